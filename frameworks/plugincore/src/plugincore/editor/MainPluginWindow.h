#pragma once

#include "plugincore/editor/ConsoleCommand.h"

#include "kvbase/util/Object.h"
#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/TestAutomation.h"
#include "ui/platform/KeyboardMessageHandler.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class Plugin;
class PluginDefinition;

namespace DSP {
class Element;
}

namespace Util {
struct HelpContext;
}

namespace UI {

class Canvas;
class DSPFrame;
class Frame;
class PulseOverlayTimer;
class Window;
namespace Native {
class HostWindow;
}

// The native host window an editor draws into; it may outlive one editor window and be
// reused by the next.
struct MainPluginWindowNativeState {
    std::unique_ptr<Native::HostWindow> hostWindow;
    ~MainPluginWindowNativeState();
};

// What the host side hands a new editor: empty, or the native state of an earlier editor.
class HostWindowHolder {
public:
    std::shared_ptr<MainPluginWindowNativeState> state;
};

// The reply of a GetPluginInfo query: typed entries by key.
class PluginInfoReply {
public:
    virtual ~PluginInfoReply() = default;
    virtual void SetInteger(const String& key, int64_t value) = 0;
    virtual void SetText(const String& key, const String& value) = 0;
    virtual void SetReal(const String& key, double value) = 0;
};

// The top object of a plug-in editor: the native host window inside the host's editor window,
// the frame drawing into it, the "dsp" entry widgets find parameters by, the pulse timer, the
// developer console, and the hooks through which the instance tells the editor what happens.
// The product's editor derives from it and builds its views in CreateContent. UI thread only,
// but for OnAudioActivation and OnActiveChanged, which run on the thread that switches audio.
class MainPluginWindow : public Object,
                         public KeyboardMessageHandler,
                         public ConsoleCommand::Delegate,
                         public TestAutomation::MainWindowHandler {
public:
    boost::signals2::signal<void()> Signal0;
    boost::signals2::signal<void(int)> Signal1;
    boost::signals2::signal<void()> OpenedSignal;
    boost::signals2::signal<void(const std::pair<String, String>&)> ConsoleValueSignal;
    boost::signals2::signal<void(const String&)> UnmatchedCommandSignal;

    // parent: the host's window (another program's on X11: the editor is embedded in it).
    MainPluginWindow(Canvas* canvas, Native::NativeWindow parent, const Point* topLeft, Plugin* instance,
                     std::shared_ptr<HostWindowHolder> holder);
    ~MainPluginWindow() override;
    MainPluginWindow(const MainPluginWindow&) = delete;
    MainPluginWindow& operator=(const MainPluginWindow&) = delete;

    virtual bool CanClose() { return true; }
    virtual bool CustomHook1(int /*code*/, uint64_t /*first*/, int64_t /*second*/) { return false; }
    virtual void OnParameterChanged(DSP::Element* /*element*/, const String& /*parameter*/) {}
    virtual void OnStateLoaded() {}
    virtual void OnStateWillLoad() {}
    virtual void ExecuteConsoleCommand(const String& line);
    virtual bool GetPluginInfo(const String& query, const void* argument, PluginInfoReply& reply);
    virtual void ShowHelp(checked_value<uint32_t> topic);
    // The alpha the window shows; 255 when nothing changed.
    virtual int SetOpacity(float percent);
    virtual void CreateContent() = 0;
    virtual void CustomHook2() {}
    virtual void OnRefresh() {}
    virtual void OnIdle() {}
    virtual void OnActivation(bool /*active*/, bool /*flag*/) {}
    virtual void OnAudioActivation(bool /*active*/) {}
    virtual void OnResized(const Size& /*size*/) {}
    virtual bool OnPostedMessage(unsigned /*type*/) { return false; }
    virtual bool HandleKeyboardMessage(int /*phase*/, int /*type*/, int /*key*/, int /*rawKey*/, unsigned /*modifiers*/,
                                       bool /*repeat*/, bool& /*passToHost*/)
    {
        return false;
    }
    virtual bool CustomHook3(int, int, int, int, int) { return false; }
    virtual bool CustomHook4(int, int, int, int) { return false; }
    virtual bool CustomHook5(int, int, int, int) { return false; }
    virtual int GetRefreshInterval() { return kRefreshIntervalMs; }
    virtual void OnHelpUnavailable(const String& /*text*/) {}

    // The editor-hosting side.
    void Open();
    bool HandleNativeMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    void SetHostSize(int width, int height);
    void SetFrameSize(const Size& size);
    Size GetFrameSize() const;
    // The value the host hands its editor beside the window; 0 when it gave none.
    void SetAttachedWindow(uint64_t value) { attachedWindow_ = value; }
    uint64_t GetAttachedWindow() const { return attachedWindow_; }
    // Posts editor message 3 after telling the audio side's listener at once. Any thread.
    void OnActiveChanged(bool active);
    // The hidden console entry: true when a command line was shown (only with developer tools).
    bool OpenCommandLine();

    // The registered message the instance posts editor messages with: wParam the type, lParam
    // the payload byte (type 3: the activation). Nothing travels on the heap, so a message
    // still queued when the editor goes leaks nothing.
    static uint32_t GetCustomMessage();
    // Any thread; false when the host window is gone.
    bool PostEditorMessage(unsigned type, uint8_t payload);

    // The host window's tick: the callback it is given.
    static void HostWindowTick(void* window);
    void OnHostWindowTick();

    // KeyboardMessageHandler.
    bool HandleKey(int phase, int type, int key, int rawKey, unsigned modifiers, bool repeat,
                   bool& passToHost) override;

    // TestAutomation::MainWindowHandler: commands go to GetPluginInfo, lines to the console.
    bool HandleAutomationCommand(const String& command, Window* widget,
                                 TestAutomation::AutomationResponse& response) override;
    void RunConsoleCommand(const String& line) override;

    // ConsoleCommand::Delegate.
    Frame* GetFrame() override;
    Util::ConfigFile* GetSettings() override;
    void OnUnmatchedCommand(const String& line) override;
    void ShowPaletteEditor() override;
    void SetResourceDirectory(const std::optional<String>& path) override;
    String GetVersionDescription() override;
    DSP::DSPSetBase* GetDSPSet() override;
    DSP::ParamSetImpl* GetParamSet() override;
    void RefreshEditor() override;
    void EmitConsoleValue(const std::pair<String, String>& value) override;
    void ShowScriptConsole() override {}
    void GetBuildInfo(std::map<String, String>& info) override;

    Plugin* GetInstance() const { return instance_; }
    Native::HostWindow* GetHostWindow() const { return hostWindow_; }
    Native::NativeWindow GetParentWindow() const { return parentWindow_; }
    PulseOverlayTimer* GetPulseTimer() const { return pulseTimer_; }
    ConsoleCommand::Manager* GetConsole() const { return console_.get(); }
    const std::shared_ptr<HostWindowHolder>& GetHolder() const { return holder_; }
    bool IsPaintSuspended() const { return paintSuspended_; }
    uint8_t GetOpacity() const { return opacity_; }
    void SetHelpContext(int count, const Util::HelpContext* topics)
    {
        helpTopicCount_ = count;
        helpTopics_ = topics;
    }

    static constexpr int kRefreshIntervalMs = 33;
    static constexpr const char* kCustomMessageName = "ZoRiduz_WM_KV_AUDIO_CUSTOM";
    // The console's command line: position in the frame and width.
    static constexpr int kCommandLineX = 100;
    static constexpr int kCommandLineY = 10;
    static constexpr int kCommandLineWidth = 150;
    // The process-wide frame colours every editor frame starts with.
    static const uint32_t kFrameColors[8];

private:
    int64_t OnCustomMessage(uint64_t type, int64_t payload);
    Canvas* canvas_;
    const PluginDefinition* definition_ = nullptr;
    Native::NativeWindow parentWindow_;
    Plugin* instance_;
    PulseOverlayTimer* pulseTimer_ = nullptr;
    uint64_t attachedWindow_ = 0;
    std::shared_ptr<HostWindowHolder> holder_;
    std::shared_ptr<MainPluginWindowNativeState> nativeState_;
    Native::HostWindow* hostWindow_ = nullptr;
    bool publishedDSP_ = false; // the "dsp" entry is this window's to remove
    bool paintSuspended_ = true;
    bool redrawDone_ = false;
    uint8_t opacity_ = 255;
    uint32_t lastTickTime_ = 0;
    int helpTopicCount_ = 0;
    const Util::HelpContext* helpTopics_ = nullptr;
    std::unique_ptr<ConsoleCommand::Manager> console_;
};

} // namespace UI
