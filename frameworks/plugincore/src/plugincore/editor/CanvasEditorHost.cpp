/*
 * Runs the editor side of a plug-in instance: it owns the canvas, the editor window, the UI timer
 * and the file watcher, and passes host events on to the editor or its frame. PrepareCanvas comes
 * before OpenEditor, which hands the canvas to the new editor; the canvas then stays until
 * ReleaseCanvas. Timer and watcher are made and destroyed through the acquired UI thread. Canvas,
 * timer and watcher are all given the same token, built with the instance's UI lock, and
 * editorMutex_ keeps the audio switch notice away from an editor being replaced.
 */
#include "plugincore/editor/CanvasEditorHost.h"

#include "plugincore/Plugin.h"
#include "plugincore/PluginDefinition.h"
#include "plugincore/PluginFactory.h"
#include "plugincore/editor/FileChangeChecker.h"
#include "plugincore/editor/MainPluginWindow.h"
#include "plugincore/editor/PluginUICodeToken.h"
#include "plugincore/editor/PluginUIThread.h"

#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MessageBox.h"
#include "ui/core/RedrawFlash.h"
#include "ui/core/TestAutomation.h"
#include "ui/platform/SimpleTimer.h"

namespace {

// The message boxes' icon kinds.
constexpr int kStopIcon = 1;
constexpr int kInformationIcon = 4;

// The host names its window by the id its window system gives: a server id on X11, our own
// handle on the headless system.
uint64_t ParentHandle(uint64_t parent)
{
    using namespace Platform::Window;
    WindowSystem& system = WindowSystem::Current();
    // Zero means no parent and stays zero, and a headless handle is already the system's own; just
    // an X11 id needs adopting.
    if (parent == 0 || dynamic_cast<HeadlessWindowSystem*>(&system) != nullptr)
        return parent;
    return AdoptX11Window(system, static_cast<unsigned long>(parent));
}

} // namespace

CanvasEditorHost::CanvasEditorHost(Plugin& instance)
    : instance_(instance),
      token_(std::make_shared<PluginUICodeToken>(instance.GetThreadController().GetSharedUILock(), &instance))
{
}

CanvasEditorHost::~CanvasEditorHost() = default;

void CanvasEditorHost::RunOnUIThread(const std::function<void()>& work)
{
    ::RunOnUIThread(uiThread_, work);
}

void CanvasEditorHost::StartUITimer(uint32_t intervalMs, std::function<void()> tick)
{
    // Made where its window's queue is pumped.
    uiThread_ = PluginUIThread::Acquire();
    ::RunOnUIThread(uiThread_, [this, intervalMs, &tick] {
        // The work holds tick by reference and moves from it, so this relies on RunOnUIThread
        // finishing the work before it returns.
        timer_ = std::make_unique<UI::SimpleTimer>(std::move(tick), intervalMs, false, token_, 0);
    });
}

void CanvasEditorHost::DeleteUITimer()
{
    // On its own thread, so no tick runs after this.
    ::RunOnUIThread(uiThread_, [this] { timer_.reset(); });
}

void CanvasEditorHost::WatchFiles(int intervalMs, std::vector<String>& paths,
                                  std::function<void(const String&)> changed)
{
    // A thread already acquired for the timer is kept, so timer and watcher share it.
    if (!uiThread_)
        uiThread_ = PluginUIThread::Acquire();
    ::RunOnUIThread(uiThread_, [this, intervalMs, &paths, &changed] {
        // paths and changed are captured by reference as well, so the caller's objects have to
        // last until this work is done.
        watcher_ = std::make_unique<UI::FileChangeChecker>(intervalMs, paths, token_);
        watcher_->ConnectChanged(std::move(changed));
    });
}

void CanvasEditorHost::StopWatchingFiles()
{
    ::RunOnUIThread(uiThread_, [this] { watcher_.reset(); });
}

void CanvasEditorHost::EnterUICode()
{
    // This and the four calls below act on the token that canvas, timer and watcher were given, so
    // its state is common to all of them.
    token_->Enter();
}
void CanvasEditorHost::LeaveUICode()
{
    token_->Leave();
}
void CanvasEditorHost::EnterHostCall()
{
    token_->OnEnterHostCall();
}
void CanvasEditorHost::LeaveHostCall()
{
    token_->OnLeaveHostCall();
}
void CanvasEditorHost::Unlink()
{
    token_->Unlink();
}

void CanvasEditorHost::PrepareCanvas(uint64_t messageParent, const String& resourceOverride)
{
    // A second call keeps the first canvas and does not show the override message again; after
    // ReleaseCanvas both happen anew.
    if (canvas_)
        return;
    const PluginDefinition& definition = instance_.GetDefinition();
    TestAutomation::Start(String("PLG:%1").Arg(definition.GetShortName()));
    canvas_ = std::make_unique<UI::Canvas>(definition.GetShortName(), definition.GetVersionNumber(), 0, String(),
                                           String("UI/Layout"), true, instance_.GetStringWidthCacheFolder());
    canvas_->SetUICodeToken(token_);
    if (!resourceOverride.IsEmpty())
        UI::Native::ShowMessageBox(
            static_cast<UI::Native::NativeWindow>(messageParent), String("Resource Directory"),
            String("The resource directory is overridden, so resources will be loaded from \"%1\" rather than "
                   "from the resource bundle. To clear this, type \"resourcedir\" with no additional arguments "
                   "into the plugin console, and press enter.")
                .Arg(resourceOverride),
            false, kInformationIcon);
}

void CanvasEditorHost::ShowErrorMessage(uint64_t owner, const String& caption, const String& text)
{
    UI::Native::ShowMessageBox(static_cast<UI::Native::NativeWindow>(owner), caption, text, false, kStopIcon);
}

void CanvasEditorHost::ReleaseCanvas()
{
    // The editor was created with a plain pointer to this canvas, so the editor has to be
    // destroyed first.
    canvas_.reset();
}

std::optional<uint64_t> CanvasEditorHost::OpenEditor(uint64_t parent, uint64_t attached, bool canvasOption)
{
    PluginFactory* factory = GetPluginFactory(&instance_.GetHostRecord());
    {
        // The old editor goes before the new one is made, so the two never share the canvas. The
        // lock covers just the two swaps: while CreateEditor runs, editor_ is null and an audio
        // switch notice finds nobody to tell.
        const std::lock_guard<std::mutex> guard(editorMutex_);
        editor_.reset();
    }
    std::unique_ptr<UI::MainPluginWindow> made;
    if (factory != nullptr)
        made.reset(factory->CreateEditor(canvas_.get(), ParentHandle(parent), nullptr, &instance_,
                                         std::make_shared<UI::HostWindowHolder>()));
    // With no factory, or one that made no window, the caller gets no value, and the former editor
    // is already gone.
    if (!made)
        return std::nullopt;
    {
        const std::lock_guard<std::mutex> guard(editorMutex_);
        editor_ = std::move(made);
    }
    editor_->Open();
    editor_->SetAttachedWindow(attached);
    if (canvas_) {
        // The canvas outlives its editors: each opening states the flag anew.
        canvas_->RemoveValueForKey(String(kCanvasOptionKey));
        canvas_->SetValueForKey(String(kCanvasOptionKey), std::any(canvasOption));
    }
    UI::Native::HostWindow* host = editor_->GetHostWindow();
    // Answers the editor's own native window where it has one; a missing host window or a zero
    // handle falls back to the parent as the host gave it.
    return host != nullptr && host->GetNativeWindow() != 0 ? host->GetNativeWindow() : parent;
}

void CanvasEditorHost::OnEditorOpened()
{
    // Needs a successful OpenEditor first, as there is no test for a missing editor here.
    editor_->CustomHook2();
}

void CanvasEditorHost::DestroyEditor()
{
    // Destroying under the lock means an audio switch notice either finishes on the living editor
    // first or fails to get the lock and skips it.
    const std::lock_guard<std::mutex> guard(editorMutex_);
    editor_.reset();
}

void CanvasEditorHost::OnStateWillLoad()
{
    // State can be loaded with no editor open, so a null editor is an ordinary case here.
    if (editor_)
        editor_->OnStateWillLoad();
}

void CanvasEditorHost::OnStateLoaded()
{
    if (editor_)
        editor_->OnStateLoaded();
}

void CanvasEditorHost::OnParameterChanged(DSP::Element* element, const String& parameter)
{
    // Elsewhere the editor may be going on its own thread.
    if (editor_ && token_->InsideOnThisThread())
        editor_->OnParameterChanged(element, parameter);
}

void CanvasEditorHost::OnAudioActiveChanged(bool active)
{
    // Never waits: the thread replacing or destroying the editor may itself wait for the
    // processing lock this caller holds, and an editor going away need not hear the switch.
    const std::unique_lock<std::mutex> guard(editorMutex_, std::try_to_lock);
    // Ownership is tested first, so editor_ is read here only while the lock is held.
    if (guard.owns_lock() && editor_)
        editor_->OnActiveChanged(active);
}

void CanvasEditorHost::OnEditorActivation(bool active, bool flag)
{
    if (editor_)
        editor_->OnActivation(active, flag);
}

bool CanvasEditorHost::CanCloseEditor()
{
    // Like the native message, size and host message calls, this expects an open editor; the key
    // and mouse handlers accept a missing one.
    return editor_->CanClose();
}

bool CanvasEditorHost::HandleNativeMessage(uint32_t message, uint64_t first, int64_t second)
{
    return editor_->HandleNativeMessage(message, first, second);
}

void CanvasEditorHost::SetFrameSize(int32_t width, int32_t height)
{
    editor_->SetFrameSize(UI::Size {width, height});
}

void CanvasEditorHost::SetHostSize(int32_t width, int32_t height)
{
    editor_->SetHostSize(width, height);
}

bool CanvasEditorHost::HandleKeyEvent(KvKeyRecord& record)
{
    // Without an editor or a frame the key counts as unhandled, and the record and the return
    // value say the same.
    UI::Frame* frame = editor_ ? editor_->GetFrame() : nullptr;
    // Just the low byte of value is passed on: 0x141 arrives as 0x41.
    const bool handled = frame != nullptr &&
                         frame->DispatchKeyEvent(static_cast<int>(record.kind), static_cast<int>(record.key),
                                                 static_cast<int>(record.value & 0xFF), record.word, record.flag != 0);
    record.handled = handled ? 1 : 0;
    return handled;
}

bool CanvasEditorHost::HandleMouseEvent(KvMouseRecord& record)
{
    UI::Frame* frame = editor_ ? editor_->GetFrame() : nullptr;
    if (frame == nullptr) {
        record.handled = 0;
        return false;
    }
    // With useCurrentPosition set, the record's x and y are ignored and the frame supplies the
    // mouse position.
    const UI::Point point = record.useCurrentPosition != 0 ? frame->GetMousePosition() : UI::Point {record.x, record.y};
    // The record carries the kind's number and the toolkit's modifier bits across the host boundary.
    if (record.type > static_cast<uint32_t>(UI::MouseEventKind::CursorUpdate)) {
        record.handled = 0;
        return false;
    }
    // The cast stays within the enum's range because numbers past CursorUpdate have already
    // returned as unhandled.
    const UI::MouseEvent event(static_cast<UI::MouseEventKind>(record.type), point,
                               UI::MouseModifiers::FromBits(record.modifiers), record.wheel);
    const bool handled = frame->DispatchMouseEvent(event);
    record.handled = handled ? 1 : 0;
    return handled;
}

bool CanvasEditorHost::HandleHostMessage(uint32_t code, uint64_t first, uint64_t second)
{
    // The second value changes to signed on the way: a host's UINT64_MAX reaches the editor as -1.
    return editor_->CustomHook1(static_cast<int>(code), first, static_cast<int64_t>(second));
}

bool CanvasEditorHost::PostEditorMessage(uint64_t window, unsigned code, uint8_t data)
{
    // Posts by window handle and does not touch editor_, so neither the editor pointer nor its
    // lock is needed.
    return Platform::Window::WindowSystem::Current().Post(static_cast<Platform::Window::Handle>(window),
                                                          UI::MainPluginWindow::GetCustomMessage(), code, data);
}

void CanvasEditorHost::SetRedrawFlashMode(uint32_t mode)
{
    // A mode the aid does not know would never flash: off, as the toolkit reads it.
    UI::RedrawFlash::SetMode(mode <= UI::RedrawFlash::kAlways ? static_cast<int>(mode) : UI::RedrawFlash::kOff);
}

void CanvasEditorHost::SetRedrawFlashTextOnly(bool textOnly)
{
    // The redraw aid is reached through static calls, so this setting is not tied to one editor;
    // the mode and the text hook work the same way.
    UI::RedrawFlash::SetTextOnly(textOnly);
}

void CanvasEditorHost::SetTextDrawHook(void* hook, void* context)
{
    // The cast checks nothing: hook must really point to a function of type TextDrawHook.
    UI::RedrawFlash::SetTextDrawHook(reinterpret_cast<UI::RedrawFlash::TextDrawHook>(hook), context);
}

CanvasEditorHost* CanvasEditorHostOf(const Plugin& instance)
{
    // Gives null both when the instance has no editor host and when its host is of another kind;
    // the three lookups below pass that null on.
    return dynamic_cast<CanvasEditorHost*>(instance.GetEditorHost());
}

UI::MainPluginWindow* EditorOf(const Plugin& instance)
{
    const CanvasEditorHost* host = CanvasEditorHostOf(instance);
    // Also null while no editor is open. The caller does not own the result, and the next
    // OpenEditor or DestroyEditor ends its life.
    return host != nullptr ? host->GetEditor() : nullptr;
}

UI::Canvas* CanvasOf(const Plugin& instance)
{
    const CanvasEditorHost* host = CanvasEditorHostOf(instance);
    // The canvas remains available between editors, so a non-null answer does not mean that an
    // editor is open.
    return host != nullptr ? host->GetCanvas() : nullptr;
}

UI::FileChangeChecker* ResourceWatcherOf(const Plugin& instance)
{
    const CanvasEditorHost* host = CanvasEditorHostOf(instance);
    return host != nullptr ? host->GetResourceWatcher() : nullptr;
}
