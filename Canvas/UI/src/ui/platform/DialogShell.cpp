#include "ui/platform/DialogShell.h"

#include "platform/window/Messages.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/ModalWindowGuard.h"
#include "ui/core/Window.h"
#include "ui/platform/PlatformSupportFactoryNative.h"

#include <algorithm>

namespace UI::Native::Dialog {

namespace {

bool MovesLeft(SizingEdge edge)
{
    return edge == SizingEdge::Left || edge == SizingEdge::TopLeft || edge == SizingEdge::BottomLeft;
}

bool MovesTop(SizingEdge edge)
{
    return edge == SizingEdge::Top || edge == SizingEdge::TopLeft || edge == SizingEdge::TopRight;
}

} // namespace

Rect LimitSizingRect(Rect proposed, SizingEdge edge, const SizeLimits& limits, int frameWidth, int frameHeight)
{
    const auto width = [&](int client) {
        const int wanted = client + frameWidth;
        if (MovesLeft(edge))
            proposed.left = proposed.right - wanted + 1;
        else
            proposed.right = proposed.left + wanted - 1;
    };
    const auto height = [&](int client) {
        const int wanted = client + frameHeight;
        if (MovesTop(edge))
            proposed.top = proposed.bottom - wanted + 1;
        else
            proposed.bottom = proposed.top + wanted - 1;
    };
    if (limits.minWidth && proposed.Width() - frameWidth < *limits.minWidth)
        width(*limits.minWidth);
    if (limits.minHeight && proposed.Height() - frameHeight < *limits.minHeight)
        height(*limits.minHeight);
    if (limits.maxWidth && proposed.Width() - frameWidth > *limits.maxWidth)
        width(*limits.maxWidth);
    if (limits.maxHeight && proposed.Height() - frameHeight > *limits.maxHeight)
        height(*limits.maxHeight);
    return proposed;
}

Rect CentreOnOwner(const Rect& window, const Rect& owner, const Rect& workArea)
{
    Rect placed = window;
    const int left = owner.left + (owner.Width() - window.Width()) / 2;
    const int top = owner.top + (owner.Height() - window.Height()) / 2;
    placed = {left, left + window.Width() - 1, top, top + window.Height() - 1};
    if (workArea.IsEmpty())
        return placed;
    const auto shift = [](int low, int high, int areaLow, int areaHigh) {
        if (high > areaHigh)
            return std::max(areaLow - low, areaHigh - high);
        return low < areaLow ? areaLow - low : 0;
    };
    const int dx = shift(placed.left, placed.right, workArea.left, workArea.right);
    const int dy = shift(placed.top, placed.bottom, workArea.top, workArea.bottom);
    return {placed.left + dx, placed.right + dx, placed.top + dy, placed.bottom + dy};
}

Shell::Shell(std::unique_ptr<Frame> frame, NativeWindow owner, const String& name, const String& title,
             const HostWindowStyle& style, const Rect& client, bool centre)
    : name_(name), frame_(frame.get()), window_(dynamic_cast<DialogWindow*>(frame->GetRootWindow())), style_(style),
      owner_(owner), title_(title), rect_(client), centre_(centre)
{
    Canvas* canvas = frame->GetCanvas();
    host_ = PlatformSupportFactory::Instance().CreateHostWindow(canvas, String("%1 HostWindow").Arg(name),
                                                                std::move(frame), nullptr);
    host_->SetKeyHooks(nullptr, this);
    closeConnection_ = host_->closeRequested.connect([this] {
        host_->VetoClose();
        if (running_ && !closeLocked_)
            Cancel();
    });
}

Shell::~Shell()
{
    closeConnection_.disconnect();
    modalLock_.reset();
    if (host_)
        host_->SetKeyHooks(nullptr, nullptr);
    host_.reset();
}

Rect Shell::PlaceWindow() const
{
    auto& platform = PlatformSupportFactoryNative::Instance();
    Rect window = platform.ClientRectToWindowRect(rect_, false, style_, title_);
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    if (centre_ && owner_ != 0 && system.IsWindow(owner_)) {
        const Platform::Window::Rect owner = system.GetClientRect(owner_);
        const Platform::Window::Rect work = system.GetWorkArea();
        window = CentreOnOwner(window, {owner.left, owner.right, owner.top, owner.bottom},
                               {work.left, work.right, work.top, work.bottom});
    }
    return window;
}

bool Shell::ShowModal(std::optional<NativeWindow> owner)
{
    if (running_)
        return false;
    if (owner)
        owner_ = *owner;
    if (window_ != nullptr) {
        window_->OnShow(owner_);
        window_->OnAttach(this);
    }
    result_ = true;
    running_ = true;
    host_->minClientWidth = limits_.minWidth;
    host_->minClientHeight = limits_.minHeight;
    host_->maxClientWidth = limits_.maxWidth;
    host_->maxClientHeight = limits_.maxHeight;
    windowRect_ = PlaceWindow();
    if (host_->GetNativeWindow() == 0) {
        host_->OpenAt(owner_, 0, title_, windowRect_, false, false, style_, false);
        frame_->SetPaintEnabled(true);
    } else {
        host_->SetTitle(title_, false);
        host_->SetWindowRect(windowRect_.left, windowRect_.top, windowRect_.Width(), windowRect_.Height());
    }
    if (host_->GetNativeWindow() == 0) {
        running_ = false;
        return false;
    }
    modalLock_ = std::make_unique<ModalWindowGuard>(host_->GetNativeWindow());
    host_->Show(true);
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    system.SetFocus(host_->GetNativeWindow());
    if (onShown)
        onShown(*this);
    while (running_) {
        Platform::Window::Message message;
        if (!system.Peek(message, true)) {
            // Nothing can ever come (a headless queue without timers): nobody can answer.
            if (!system.Wait())
                Cancel();
            continue;
        }
        if (message.message == Platform::Window::WM_QUIT) {
            system.PostQuit(static_cast<int>(message.wParam)); // for the caller's loop
            Cancel();
            break;
        }
        system.Dispatch(message);
    }
    if (host_->GetNativeWindow() != 0) {
        windowRect_ = host_->GetWindowRect();
        host_->Hide();
    }
    return result_;
}

void Shell::End()
{
    if (!running_)
        return;
    modalLock_.reset();
    running_ = false;
}

void Shell::Accept()
{
    if (window_ != nullptr && !window_->CanClose())
        return;
    End();
}

void Shell::Cancel()
{
    result_ = false;
    if (window_ != nullptr)
        window_->OnCancel();
    End();
}

bool Shell::HandleKey(int phase, int type, int key, int, unsigned, bool, bool&)
{
    if (phase != 1 || type != 0 || key != static_cast<int>(Platform::Window::VK_ESCAPE) || !running_)
        return false;
    if (!closeLocked_)
        Cancel();
    return true;
}

} // namespace UI::Native::Dialog
