/*
 * Runs a plug-in's editor window: it builds the frame, places it in a native host window and links
 * both to the canvas, the instance and the developer console. The host window may outlive the
 * editor through a shared holder, so construction either reuses it or opens a new one, and
 * destruction first detaches whatever points back here. After Open, the host window's timer drives
 * the periodic work. Notices from elsewhere are posted as one registered message and handled when
 * the window receives it.
 */
#include "plugincore/editor/MainPluginWindow.h"

#include "plugincore/Plugin.h"
#include "plugincore/PluginDefinition.h"
#include "plugincore/PluginFactory.h"
#include "plugincore/TransformBase.h"
#include "plugincore/editor/DSPFrame.h"

#include "dsp/element/DSPSet.h"
#include "kvbase/util/ProgramFacts.h"
#include "kvbase/util/SystemInfo.h"
#include "platform/window/WindowSystem.h"
#include "ui/controls/PulseOverlayTimer.h"
#include "ui/core/Canvas.h"
#include "ui/core/HostWindow.h"
#include "ui/core/TestAutomation.h"
#include "ui/platform/HostWindowOpacity.h"

#include <cmath>
#include <cstring>

namespace UI {

namespace {

constexpr uint32_t kPaint = 0x000F;
constexpr uint32_t kEraseBackground = 0x0014;
constexpr uint32_t kSetCursor = 0x0020;

} // namespace

const uint32_t MainPluginWindow::kFrameColors[8] = {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FFFFu,
                                                    0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFFFFFFu};

MainPluginWindowNativeState::~MainPluginWindowNativeState() = default;

// The instance must not be null, as it is asked for its host record at once. A holder that already
// carries a host window gets just a new frame, and that window is not opened again; otherwise a
// new window is made and left in the holder for the next editor.
MainPluginWindow::MainPluginWindow(Canvas* canvas, Native::NativeWindow parent, const Point* topLeft, Plugin* instance,
                                   std::shared_ptr<HostWindowHolder> holder)
    : Object("Main Window"), canvas_(canvas), parentWindow_(parent), instance_(instance), holder_(std::move(holder))
{
    const KvHostRecord hostRecord = instance_->GetHostRecord();
    definition_ = GetPluginDefinition(&hostRecord);
    TestAutomation::Start(String("PLG:%1").Arg(definition_->GetPluginName()));
    const int width = definition_->GetEditorWidth();
    const int height = definition_->GetEditorHeight();

    const Point origin = topLeft != nullptr ? *topLeft : Point {};
    // Rectangles are left, right, top, bottom with inclusive edges, hence the minus one: an editor
    // 600 wide spans 0 to 599.
    const Rect frameRect {0, width - 1, 0, height - 1};
    // The host window sits at topLeft in the host's window; the frame draws at its own origin, or
    // the content would be shifted twice.
    auto frame = std::make_unique<DSPFrame>(canvas, 0, nullptr, nullptr, instance, String("MainPluginWindow Frame"),
                                            &frameRect, this);
    for (int i = 0; i < 8; ++i)
        frame->SetColor(i, kFrameColors[i]);
    // Ownership of the frame moves to the host window below, so this raw pointer is kept for the
    // canvas and the pulse timer.
    DSPFrame* dspFrame = frame.get();

    if (holder_ && holder_->state && holder_->state->hostWindow) {
        nativeState_ = holder_->state;
        nativeState_->hostWindow->SetFrame(std::move(frame));
    } else {
        nativeState_ = std::make_shared<MainPluginWindowNativeState>();
        nativeState_->hostWindow = Native::PlatformSupportFactory::Instance().CreateHostWindow(
            canvas, String("Main Window HostWindow"), std::move(frame), nullptr);
        // Shares the state rather than handing it over, so the window stays alive in the holder
        // when this editor drops its own reference.
        if (holder_)
            holder_->state = nativeState_;
        if (nativeState_->hostWindow) {
            Native::HostWindowStyle style;
            style.popup = false;
            style.toolWindow = false;
            style.resizable = true;
            style.minimizeBox = true;
            style.maximizeBox = true;
            style.topmost = false;
            // The host window's rectangle is shifted by the origin, while the frame's own
            // rectangle starts at zero.
            const Rect rect {origin.x, origin.x + width - 1, origin.y, origin.y + height - 1};
            nativeState_->hostWindow->OpenAt(0, parentWindow_, String("%1 HostWindow").Arg(definition_->GetShortName()),
                                             rect, false, true, style, false);
        }
    }
    hostWindow_ = nativeState_->hostWindow.get();
    if (hostWindow_ != nullptr) {
        const int32_t format = instance_->GetHostFormat();
        const String program = Util::GetProcessFileName().ToLower();
        // Both name fragments must occur, in any order and with anything between them; the name
        // was lowered first, so its case does not matter.
        if ((format == 3 || format == 4) && program.IndexOfString("pro", 0, false).IsValid() &&
            program.IndexOfString("tools", 0, false).IsValid())
            hostWindow_->SetForwardToRootWindow(true);
        // The host window becomes a drop target as soon as a widget accepts a drag type; the
        // frame routes each drop to the windows that accept its formats.
        hostWindow_->SetTickCallback(&MainPluginWindow::HostWindowTick, this);
        hostWindow_->SetKeyHooks(this, this);
        // A limit the definition leaves invalid becomes an empty optional, so Value is not read
        // from it.
        auto limit = [](checked_value<int32_t> v) {
            return v.IsValid() ? std::optional<int32_t>(v.Value()) : std::nullopt;
        };
        hostWindow_->minClientWidth = limit(definition_->GetMinEditorWidth());
        hostWindow_->minClientHeight = limit(definition_->GetMinEditorHeight());
        hostWindow_->maxClientWidth = limit(definition_->GetMaxEditorWidth());
        hostWindow_->maxClientHeight = limit(definition_->GetMaxEditorHeight());
        // Comes after all four limits are assigned, so that they are applied together.
        hostWindow_->ApplySizeLimits();
    }
    if (canvas_ != nullptr) {
        canvas_->SetMainFrame(dspFrame);
        canvas_->SetDefaultFrame(dspFrame);
        // An entry already under this key is left alone. The flag records that this editor added
        // its own, so the destructor removes just that one.
        if (!canvas_->ValueForKey(String("dsp")).has_value() && GetDSPSet() != nullptr) {
            canvas_->SetValueForKey(String("dsp"), static_cast<Controller::KeyValueCoding*>(GetDSPSet()));
            publishedDSP_ = true;
        }
    }
    // No delete matches this allocation: the timer belongs to the frame's window tree and goes
    // with it.
    pulseTimer_ = new PulseOverlayTimer(dspFrame, nullptr, String("MainPluginWindow Pulse Overlay Timer"));
    if (hostWindow_ != nullptr)
        hostWindow_->SetMessageHandlerFunction(
            [this](uint64_t type, int64_t payload) { return OnCustomMessage(type, payload); }, {GetCustomMessage()});
    if (GetDSPSet() != nullptr)
        GetDSPSet()->PollParameterChanges();
    TestAutomation::SetMainPluginWindow(this);
    console_ = std::make_unique<ConsoleCommand::Manager>(this);
}

// The host window may live on in the holder, so the message handler, key hooks and tick callback
// that point at this object are cleared before anything is torn down. Left in place, they would
// call into a destroyed editor.
MainPluginWindow::~MainPluginWindow()
{
    if (hostWindow_ != nullptr) {
        hostWindow_->SetMessageHandlerFunction(nullptr, {});
        hostWindow_->SetKeyHooks(nullptr, nullptr);
        hostWindow_->SetTickCallback(nullptr, nullptr);
        // The frame takes its window tree, the pulse timer included.
        hostWindow_->SetFrame(nullptr);
    }
    // Forgets the pointer only; the timer itself went with the frame.
    pulseTimer_ = nullptr;
    // The canvas outlives the set: a format change replaces it before the next editor comes.
    if (publishedDSP_ && canvas_ != nullptr)
        canvas_->RemoveValueForKey(String("dsp"));
    // Another editor may have registered itself since, and its registration must stay.
    if (TestAutomation::GetMainPluginWindow() == this)
        TestAutomation::SetMainPluginWindow(nullptr);
    console_.reset();
    // Gives up this editor's share. The native window goes here unless the holder, or another
    // owner, still has the state.
    nativeState_.reset();
}

// The static makes registration happen once, on first use, so the handler and the posting side
// agree on the same message number.
uint32_t MainPluginWindow::GetCustomMessage()
{
    static const uint32_t message = Platform::Window::WindowSystem::RegisterMessage(kCustomMessageName);
    return message;
}

// Returns false when there is no native window to post to. The type and payload travel as the
// message's two parameters and reach OnCustomMessage when the window's thread takes the message
// from its queue, not during this call.
bool MainPluginWindow::PostEditorMessage(unsigned type, uint8_t payload)
{
    if (hostWindow_ == nullptr || hostWindow_->GetNativeWindow() == 0)
        return false;
    return Platform::Window::WindowSystem::Current().Post(
        static_cast<Platform::Window::Handle>(hostWindow_->GetNativeWindow()), GetCustomMessage(), type, payload);
}

int64_t MainPluginWindow::OnCustomMessage(uint64_t type, int64_t payload)
{
    switch (type) {
    case 0:
        // The next change may post again.
        instance_->ClearEditorNotifyPending();
        // Runs after the pending mark is cleared, so a change that arrives during the refresh can
        // post again instead of being lost.
        OnRefresh();
        break;
    case 3:
        // Only the low byte counts, matching the one-byte payload that OnActiveChanged posts: 1
        // for active, 0 for inactive.
        OnActivation((payload & 0xFF) != 0, false);
        break;
    default:
        OnPostedMessage(static_cast<unsigned>(type));
        break;
    }
    return 0;
}

// Content is created and refreshed while painting is still held back, so the first paint finds it
// filled in. The timer starts last, so its ticks meet an editor that is already built.
void MainPluginWindow::Open()
{
    CreateContent();
    OpenedSignal();
    OnRefresh();
    paintSuspended_ = false;
    if (Frame* frame = GetFrame())
        frame->SetPaintEnabled(true);
    if (hostWindow_ != nullptr)
        hostWindow_->StartTimer(static_cast<uint32_t>(GetRefreshInterval()));
}

bool MainPluginWindow::HandleNativeMessage(uint32_t message, uint64_t /*wParam*/, int64_t /*lParam*/)
{
    switch (message) {
    case kPaint:
        if (!paintSuspended_) {
            if (Frame* frame = GetFrame())
                frame->PaintRectNow(frame->GetFrameRect());
        }
        // Reports the message as handled even while painting is suspended or no frame exists.
        return true;
    case kEraseBackground:
    case kSetCursor:
        return true;
    default:
        return false;
    }
}

// Keeps the host window's position and changes its size only. OnResized is told even when there is
// no host window.
void MainPluginWindow::SetHostSize(int width, int height)
{
    if (hostWindow_ != nullptr) {
        const Rect rect = hostWindow_->GetWindowRect();
        hostWindow_->SetWindowRect(rect.left, rect.top, width, height);
    }
    OnResized(Size {width, height});
}

void MainPluginWindow::SetFrameSize(const Size& size)
{
    if (Frame* frame = GetFrame())
        frame->SetFrameRect({0, size.width - 1, 0, size.height - 1});
}

Size MainPluginWindow::GetFrameSize() const
{
    const Frame* frame = hostWindow_ != nullptr ? hostWindow_->GetFrame() : nullptr;
    return frame != nullptr ? Size {frame->GetWidth(), frame->GetHeight()} : Size {};
}

// Works in two steps: the audio part runs at once on the calling thread, while the editor's part
// is posted as type 3 and runs later through OnCustomMessage. If there is no native window, the
// second step is dropped.
void MainPluginWindow::OnActiveChanged(bool active)
{
    OnAudioActivation(active);
    PostEditorMessage(3, active ? 1 : 0);
}

void MainPluginWindow::HostWindowTick(void* window)
{
    // The pointer is the one the constructor passed to SetTickCallback, so it must be cast back to
    // exactly this class.
    static_cast<MainPluginWindow*>(window)->OnHostWindowTick();
}

void MainPluginWindow::OnHostWindowTick()
{
    // Waiting for its rebuild, the editor shows elements the instance no longer has.
    if (instance_->IsReconfiguring() || instance_->IsEditorRebuildPending())
        return;
    // Forces one full repaint on the first tick that gets this far, and only when the editor has a
    // parent window.
    if (!redrawDone_ && parentWindow_ != 0) {
        redrawDone_ = true;
        // Our child only: the host's own window is the host's to redraw.
        if (Frame* frame = GetFrame())
            frame->Invalidate(frame->GetFrameRect(), true);
    }
    // Runs on each tick that passes the rebuild check, unlike OnIdle below, which waits for the
    // refresh interval.
    if (GetDSPSet() != nullptr)
        GetDSPSet()->ServiceUI();
    const uint32_t now = Native::PlatformSupportFactory::Instance().GetTickCount();
    // A distance on the wrapping clock: a sum would overflow near the wrap and idle every tick.
    if (now - lastTickTime_ >= static_cast<uint32_t>(kRefreshIntervalMs)) {
        // For example, a last tick of 0xFFFFFFF0 and a current one of 0x10 give a distance of 32,
        // although the current number is smaller.
        lastTickTime_ = now;
        OnIdle();
    }
    if (TestAutomation::IsActive())
        TestAutomation::Tick();
}

bool MainPluginWindow::HandleKey(int phase, int type, int key, int rawKey, unsigned modifiers, bool repeat,
                                 bool& passToHost)
{
    return HandleKeyboardMessage(phase, type, key, rawKey, modifiers, repeat, passToHost);
}

namespace {

// The automation response as the plug-in-info reply writes it.
class ResponseReply : public PluginInfoReply {
public:
    // Keeps a reference, so the reply must not outlive the response; HandleAutomationCommand makes
    // it on the stack for one call. The response takes the value before the key, the reverse of
    // this interface.
    explicit ResponseReply(TestAutomation::AutomationResponse& response) : response_(response) {}
    void SetInteger(const String& key, int64_t value) override
    {
        response_.SetInt(static_cast<int>(value), key.CStr());
    }
    void SetText(const String& key, const String& value) override { response_.SetString(value.CStr(), key.CStr()); }
    void SetReal(const String& key, double value) override
    {
        response_.SetFloat(static_cast<float>(value), key.CStr());
    }

private:
    TestAutomation::AutomationResponse& response_;
};

} // namespace

bool MainPluginWindow::HandleAutomationCommand(const String& command, Window* widget,
                                               TestAutomation::AutomationResponse& response)
{
    ResponseReply reply(response);
    return GetPluginInfo(command, widget, reply);
}

void MainPluginWindow::RunConsoleCommand(const String& line)
{
    ExecuteConsoleCommand(line);
}

void MainPluginWindow::ExecuteConsoleCommand(const String& line)
{
    // The console is created last in the constructor and released in the destructor, so a line
    // that comes outside that span is ignored.
    if (console_)
        console_->Execute(line);
}

bool MainPluginWindow::GetPluginInfo(const String& query, const void* /*argument*/, PluginInfoReply& reply)
{
    // Any other query returns false with the reply untouched, which tells the caller that it was
    // not answered here.
    if (query != String("GetPluginInfo"))
        return false;
    reply.SetInteger(String("BuildNumber"), definition_->GetBuildNumber());
    reply.SetText(String("FullName"), definition_->GetFullName());
    reply.SetText(String("ShortName"), definition_->GetShortName());
    reply.SetInteger(String("VersionNumber"), definition_->GetVersionNumber());
    reply.SetReal(String("DSP seconds"), instance_->GetHostDSPSeconds());
    reply.SetReal(String("UI seconds"), instance_->GetHostUISeconds());
    return true;
}

// Without a topic table the request is ignored. OnHelpUnavailable is the fallback for when the
// instance reports that it could not open the help.
void MainPluginWindow::ShowHelp(checked_value<uint32_t> topic)
{
    if (helpTopicCount_ == 0 || helpTopics_ == nullptr)
        return;
    if (!instance_->OpenHelp(topic, static_cast<unsigned>(helpTopicCount_), helpTopics_))
        OnHelpUnavailable(String());
}

int MainPluginWindow::SetOpacity(float percent)
{
    // Negative and oversized percentages are clamped before the conversion, which would be
    // undefined for them; both end at 255 as before.
    const double scaled = std::round(static_cast<double>(percent) / 100.0 * 255.0);
    // The negated range test also catches a value that is not a number, since both comparisons are
    // then false. As an example, 50 percent scales to 127.5 and rounds to 128.
    const uint8_t alpha = !(scaled >= 0.0 && scaled <= 255.0) ? 255 : static_cast<uint8_t>(scaled);
    if (alpha == opacity_)
        return 255;
    if (hostWindow_ == nullptr)
        return 255;
    const std::optional<uint8_t> shown = Native::SetHostWindowOpacity(hostWindow_->GetNativeWindow(), alpha);
    if (!shown)
        return 255;
    // Remembered only once the window has taken the value; after a failure the same percentage is
    // tried again instead of being skipped as unchanged.
    opacity_ = alpha;
    return *shown;
}

// The result tells DSPFrame whether to consume the click. It is true once the text edit has been
// run, even if the edit was abandoned and no command executed.
bool MainPluginWindow::OpenCommandLine()
{
    if (!ConsoleCommand::HasDeveloperTools())
        return false;
    Frame* frame = GetFrame();
    if (frame == nullptr)
        return false;
    String text;
    if (Native::PlatformSupportFactory::Instance().RunInlineTextEdit(*frame, {kCommandLineX, kCommandLineY}, text,
                                                                     kCommandLineWidth, {}, 0, 0))
        ExecuteConsoleCommand(text);
    return true;
}

Frame* MainPluginWindow::GetFrame()
{
    return hostWindow_ != nullptr ? hostWindow_->GetFrame() : nullptr;
}

Util::ConfigFile* MainPluginWindow::GetSettings()
{
    return &instance_->GetSettings();
}

void MainPluginWindow::OnUnmatchedCommand(const String& line)
{
    // Manager hands over lines that name no command; the signal passes them on to whoever is
    // connected.
    UnmatchedCommandSignal(line);
}

void MainPluginWindow::ShowPaletteEditor()
{
    if (canvas_ != nullptr)
        canvas_->ShowPaletteEditor(GetFrame());
}

void MainPluginWindow::SetResourceDirectory(const std::optional<String>& path)
{
    instance_->SetResourceOverridePath(path);
}

// Builds three lines: the plug-in with its version, the process with the module version, and the
// operating system. A host format of 0 adds a suffix to the process name.
String MainPluginWindow::GetVersionDescription()
{
    const String program = Util::GetProcessDescription();
    String text =
        String("%1%2 %3\n").Arg(definition_->GetShortName()).Arg(String()).Arg(instance_->GetVersionText(false));
    text += String("%1%2 %3\n")
                .Arg(program)
                .Arg(String(instance_->GetHostFormat() == 0 ? " SA Hook" : ""))
                .Arg(Util::GetModuleVersion());
    text += String("%1\n").Arg(Util::GetOSVersionString());
    // The lines are joined with bare line feeds above and converted to carriage return and line
    // feed in one pass.
    return text.Replace(String("\n"), String("\r\n"));
}

// Asks the instance afresh on each call, unlike the frame, which keeps the pointer it got at
// construction. Callers must allow for null while there is no transform.
DSP::DSPSetBase* MainPluginWindow::GetDSPSet()
{
    DSP::TransformBase* transform = instance_->GetTransform();
    return transform != nullptr ? transform->GetDSPSet() : nullptr;
}

DSP::ParamSetImpl* MainPluginWindow::GetParamSet()
{
    DSP::TransformBase* transform = instance_->GetTransform();
    return transform != nullptr ? transform->GetParamSet() : nullptr;
}

void MainPluginWindow::RefreshEditor()
{
    OnRefresh();
}

void MainPluginWindow::EmitConsoleValue(const std::pair<String, String>& value)
{
    ConsoleValueSignal(value);
}

// Writes four keys, replacing values already under them and leaving other entries in the map as
// they were.
void MainPluginWindow::GetBuildInfo(std::map<String, String>& info)
{
    info[String("build")] = String("%1").ArgInt(definition_->GetBuildNumber());
    info[String("format")] = instance_->GetHostFormatCode();
    info[String("host")] = Util::GetProcessDescription();
    info[String("version")] = definition_->GetVersionString();
}

} // namespace UI
