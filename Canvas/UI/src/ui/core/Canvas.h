#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/PropertySerializer.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "kvbase/util/text/String.h"
#include "kvbase/util/text/Translation.h"
#include "ui/core/CommandManager.h"
#include "ui/core/DefaultWidgetFactory.h"
#include "ui/core/DesignHooks.h"
#include "ui/core/Geometry.h"
#include "ui/core/MouseEvent.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/WindowFactory.h"

#include <boost/noncopyable.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Util {
class ConfigFile;
}

namespace UI {

class DesignAid;
class Font;
class Frame;
class Palette;
class StringWidthCache;
class TextImageCache;
enum class DefaultFont;
class Window;
class CanvasUICodeToken;
namespace Native {
class FileDialogPresenter;
class HostWindow;
} // namespace Native

// The toolkit's top-level context: what all frames and windows of one program or plug-in
// instance share (registries, palette, fonts, settings, published values) and the tool-tip
// machinery with its own host window. Key paths that widgets resolve start here.
// UI thread only; the tick comes from the host windows' timer on that thread.
class Canvas : private boost::noncopyable, public Controller::KeyValueCoding {
public:
    static constexpr uint32_t kToolTipDelay = 750;
    static constexpr uint32_t kToolTipReshowWindow = 1000;

    explicit Canvas(const String& name, int productCode = 0, int secondCode = 0, const String& thirdText = String(),
                    const String& layoutFolder = "UI/Layout", bool stringWidthCacheAllowed = false,
                    const String& cacheFolder = String());
    ~Canvas() override;

    // Key-value coding over the published values.
    std::any ValueForKey(const String& key) override;
    std::set<String> AllKeys() const override;
    // A key keeps the first value published under it.
    void SetValueForKey(const String& key, std::any value);
    void RemoveValueForKey(const String& key);

    String GetName() const { return name_; }
    int GetProductCode() const { return productCode_; }
    int GetSecondCode() const { return secondCode_; }
    String GetThirdText() const { return thirdText_; }
    String GetLayoutFolder() const { return layoutFolder_; }
    String GetOverrideSettingName() const { return overrideSettingName_; }

    Util::PropertySerializer& GetPropertySerializer() { return serializer_; }
    WindowFactory& GetWindowFactory() { return windowFactory_; }
    DefaultWidgetFactory& GetDefaultWidgetFactory() { return defaultWidgets_; }
    Command::CommandManager& GetCommandManager() { return commands_; }
    const std::shared_ptr<Util::ConfigFile>& GetSettings() const { return settings_; }
    Language::Translator& GetTranslator();
    const std::shared_ptr<CanvasUICodeToken>& GetUICodeToken() const { return codeToken_; }
    void SetUICodeToken(std::shared_ptr<CanvasUICodeToken> token) { codeToken_ = std::move(token); }
    const std::shared_ptr<StringWidthCache>& GetStringWidthCache() const { return stringWidthCache_; }

    // Frames register in creation order; not owned.
    void RegisterFrame(Frame* frame);
    void UnregisterFrame(Frame* frame);
    const std::vector<Frame*>& GetFrames() const { return frames_; }
    Frame* GetMainFrame() const { return mainFrame_; }
    void SetMainFrame(Frame* frame) { mainFrame_ = frame; }
    Frame* GetDefaultFrame() const { return defaultFrame_; }
    void SetDefaultFrame(Frame* frame) { defaultFrame_ = frame; }
    // Where keys that a tool window's frame leaves unhandled go next.
    Frame* GetKeyForwardFrame() const { return keyForwardFrame_; }
    void SetKeyForwardFrame(Frame* frame) { keyForwardFrame_ = frame; }

    // Palette: the getters are empty and the setters do nothing without one.
    void SetPalette(std::unique_ptr<Palette> palette);
    Palette* GetPalette() const { return palette_.get(); }
    std::optional<uint32_t> GetPaletteColor(const String& name) const;
    std::optional<uint8_t> GetPaletteAlpha(const String& name) const;
    std::optional<bool> GetPaletteBool(const String& name) const;
    std::optional<int> GetPaletteInt(const String& name) const;
    void SetPaletteColor(const String& name, std::optional<uint32_t> value);
    void SetPaletteAlpha(const String& name, std::optional<uint8_t> value);
    void SetPaletteBool(const String& name, std::optional<bool> value);
    void SetPaletteInt(const String& name, std::optional<int> value);
    void ListPaletteColorNames(std::vector<String>& names) const;
    void ListPaletteAlphaNames(std::vector<String>& names) const;
    void ListPaletteBoolNames(std::vector<String>& names) const;
    void ListPaletteIntNames(std::vector<String>& names) const;

    // Fonts: out of range gives the first font, or null when strict; an empty table null.
    void SetFont(unsigned index, std::shared_ptr<Font> font);
    std::shared_ptr<Font> GetFont(checked_value<unsigned> index, bool strict) const;
    // Fallback sets 0-2 are made on first request.
    std::shared_ptr<Font> GetFallbackFont(checked_value<unsigned> index);
    std::shared_ptr<Font> GetDefaultFont(DefaultFont which) { return GetFallbackFont(static_cast<unsigned>(which)); }

    // Tool tips.
    Frame* GetToolTipHostFrame();
    void SetToolTipWindow(Window* window);
    Window* GetToolTipWindow() const { return toolTipWindow_; }
    Native::HostWindow* GetToolTipHost() const { return toolTipHost_.get(); }
    Window* GetToolTipShownFor() const { return shownFor_; }
    void ShowToolTip(Window* window);
    void HideToolTip();
    // Every frame's mouse dispatch calls this first, with the event in the frame's client
    // coordinates.
    void OnFrameMouseEvent(Frame* frame, const MouseEvent& event);
    void Tick();

    // Drawing support.
    void PushDrawingWindow(Window* window) { drawing_.push_back(window); }
    // Pops only when window is on top.
    void PopDrawingWindow(Window* window);
    Window* GetDrawingWindow() const { return drawing_.empty() ? nullptr : drawing_.back(); }
    // Text in a text-caching window (or its descendants) is drawn from finished images.
    void AddTextCachingWindow(Window* window);
    Window* FindTextCachingWindow(const Window* window) const;
    // Made on first use.
    TextImageCache& GetTextImageCache();

    // Drops the tool-tip references to a window; frames call it when they forget one.
    void ForgetWindow(Window* window);
    Native::NativeWindow GetDialogOwnerWindow() const;
    void ShowPaletteEditor(Frame* frame);
    Native::HostWindow* GetPaletteEditorHost() const { return paletteEditorHost_.get(); }
    void EnsureDesignAid();
    DesignAid* GetDesignAid() const { return designAid_ ? &designAid_->GetDesignAid() : nullptr; }
    DesignAidHooks* GetDesignAidHooks() const { return designAid_.get(); }
    // Cleared while a design host window is made, so that its own frame takes no design mode.
    bool IsDesignAllowed() const { return designAllowed_; }
    void SetDesignAllowed(bool allowed) { designAllowed_ = allowed; }
    Native::HostWindow* GetDesignAidHost() const { return designAidHost_.get(); }
    // The file dialogs the toolkit's own panels ask for (the design aid's folder chooser and its
    // saved zoom area) go through the program's presenter, so that a program that installs none
    // links no dialog. None installed: those panels' dialogs answer as cancelled.
    void SetFileDialogPresenter(Native::FileDialogPresenter* presenter) { fileDialogPresenter_ = presenter; }
    Native::FileDialogPresenter* GetFileDialogPresenter() const { return fileDialogPresenter_; }
    void ReloadDesignSettings();
    Native::NativeWindow WindowFromPoint(const Point& screenPoint) const;
    bool HandleCommand(const Command::CommandInvocation& invocation) { return commands_.Invoke(invocation); }

    std::function<String(const String&)> textFilter;

private:
    struct TipWindowSearch;
    static uint32_t Now();
    static bool HasTip(const Window* window);
    bool IsCovered(const Window* window, const Point& point) const;
    Window* SearchWindow(Window* window, const Point& point) const;
    Window* SearchFrame(const Frame* frame, const Point& point) const;
    void ResetTipState();

    String name_;
    int productCode_;
    int secondCode_;
    String thirdText_;
    String layoutFolder_;
    Util::PropertySerializer serializer_;
    WindowFactory windowFactory_;
    DefaultWidgetFactory defaultWidgets_;
    Command::CommandManager commands_;
    std::map<String, std::any> published_;
    std::vector<Frame*> frames_;
    Frame* mainFrame_ = nullptr;
    Frame* defaultFrame_ = nullptr;
    Frame* keyForwardFrame_ = nullptr;
    std::vector<Window*> drawing_;
    std::vector<std::shared_ptr<Font>> fonts_;
    std::vector<std::shared_ptr<Font>> fallbackFonts_;
    unsigned fallbackFontsCreated_ = 0; // bits 0-2
    std::unique_ptr<TextImageCache> textImageCache_;
    std::vector<Window*> textCacheRoots_;
    bool stringWidthCacheAllowed_;
    String overrideSettingName_;
    Window* toolTipWindow_ = nullptr;
    std::unique_ptr<Native::HostWindow> toolTipHost_;
    Window* shownFor_ = nullptr;
    Window* lastTipWindow_ = nullptr;
    uint32_t initialDelay_ = kToolTipDelay;
    uint32_t reshowWindow_ = kToolTipReshowWindow;
    uint32_t restTick_ = 0;
    bool armed_ = false;
    uint32_t hiddenTick_ = 0;
    bool recentlyHidden_ = false;
    uint32_t lastCheckTick_ = 0;
    bool checkedOnce_ = false;
    std::optional<Point> lastMousePosition_;
    bool tipCancelled_ = false;
    bool tipInProgress_ = false;
    std::unique_ptr<Palette> palette_;
    std::unique_ptr<Language::Translator> translator_;
    std::shared_ptr<CanvasUICodeToken> codeToken_;
    std::shared_ptr<StringWidthCache> stringWidthCache_;
    std::shared_ptr<Util::ConfigFile> settings_;
    std::shared_ptr<Native::HostWindow> designAidHost_;
    std::unique_ptr<DesignAidHooks> designAid_;
    Native::FileDialogPresenter* fileDialogPresenter_ = nullptr;
    bool designAllowed_ = true;
    std::unique_ptr<Native::HostWindow> paletteEditorHost_;
};

} // namespace UI
