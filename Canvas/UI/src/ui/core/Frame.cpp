#include "ui/core/Frame.h"

#include "ui/core/Canvas.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Window.h"

#include <algorithm>

namespace UI {

namespace {

void Erase(std::vector<Window*>& list, Window* window) { std::erase(list, window); }

void Place(std::vector<Window*>& list, Window* window, Window* sibling, bool above)
{
    Erase(list, window);
    auto at = std::find(list.begin(), list.end(), sibling);
    if (sibling == nullptr || at == list.end())
        at = above ? list.end() : list.begin();
    else if (above)
        ++at;
    list.insert(at, window);
}

Window* Deepest(Window* window, const Point& point)
{
    if (!window->IsVisible() || !window->IsEnabled() || !window->GetFrameRect().Contains(point))
        return nullptr;
    const auto& children = window->GetChildren();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (Window* found = Deepest(*child, point))
            return found;
    }
    return window->IsCursorSetByCode() ? window : nullptr;
}

} // namespace

Frame::Frame(Canvas* canvas, Native::NativeWindow nativeWindow) : canvas_(canvas), nativeWindow_(nativeWindow)
{
    if (canvas_ == nullptr)
        return;
    canvas_->RegisterFrame(this);
    focusIndicator_ = canvas_->GetDefaultWidgetFactory().CreateFocusIndicator(this, nullptr);
    if (focusIndicator_ != nullptr)
        focusIndicator_->Hide();
}

Frame::~Frame()
{
    delete focusIndicator_;
    if (canvas_ != nullptr)
        canvas_->UnregisterFrame(this);
}

void Frame::AddTopLevelWindow(Window* window)
{
    if (std::find(topLevel_.begin(), topLevel_.end(), window) != topLevel_.end())
        return;
    // The focus indicator stays on top of everything.
    auto at = topLevel_.end();
    if (focusIndicator_ != nullptr && !topLevel_.empty() && topLevel_.back() == focusIndicator_)
        at = topLevel_.end() - 1;
    topLevel_.insert(at, window);
}

void Frame::PlaceTopLevelAbove(Window* window, Window* sibling)
{
    Place(topLevel_, window, sibling, true);
    KeepFocusIndicatorOnTop();
    window->InvalidateAll();
}

void Frame::PlaceTopLevelBelow(Window* window, Window* sibling)
{
    Place(topLevel_, window, sibling, false);
    KeepFocusIndicatorOnTop();
    window->InvalidateAll();
}

void Frame::KeepFocusIndicatorOnTop()
{
    if (focusIndicator_ != nullptr && std::find(topLevel_.begin(), topLevel_.end(), focusIndicator_) != topLevel_.end())
        Place(topLevel_, focusIndicator_, nullptr, true);
}

void Frame::RemoveWindow(Window* window, bool)
{
    removed_.push_back(window);
    if (window == focusIndicator_)
        focusIndicator_ = nullptr;
    if (window == root_)
        root_ = nullptr;
    std::erase_if(animations_, [window](const auto& entry) { return entry.second.window == window; });
    if (canvas_ != nullptr)
        canvas_->ForgetWindow(window);
    Erase(topLevel_, window);
    Erase(dropRefreshes_, window);
    if (focus_ == window)
        focus_ = nullptr;
    if (capture_ == window)
        capture_ = nullptr;
}

void Frame::RemoveFromTabOrder(Window* window) { Erase(tabOrder_, window); }

void Frame::SetFocusWindow(Window* window)
{
    if (window != nullptr && window->GetFocusDelegate() != nullptr)
        window = window->GetFocusDelegate();
    if (window == focus_)
        return;
    Window* previous = focus_;
    focus_ = window;
    if (previous != nullptr)
        previous->SetFocused(false);
    if (window != nullptr)
        window->SetFocused(true);
    UpdateFocusIndicator(true);
}

void Frame::UpdateFocusIndicator(bool animate)
{
    ++focusIndicatorUpdates_;
    if (focusIndicator_ == nullptr)
        return;
    if (!focusCue_ || focus_ == nullptr) {
        focusIndicator_->Hide();
        return;
    }
    Rect rect = focus_->GetFocusRect();
    focusIndicator_->AdjustRect(rect);
    const int style = focus_->GetFocusIndicatorStyle();
    if (focusIndicator_->IsVisible()) {
        focusIndicator_->MoveTo(rect, style, !animate);
        return;
    }
    focusIndicator_->SetStyle(style);
    focusIndicator_->CancelAnimation();
    focusIndicator_->SetBoundsRect(rect);
    focusIndicator_->Show();
}

void Frame::SetFocusCueActive(bool active)
{
    focusCue_ = active;
    UpdateFocusIndicator(false);
}

Window* Frame::FindCursorWindow(const Point& point) const
{
    for (auto window = topLevel_.rbegin(); window != topLevel_.rend(); ++window) {
        if (*window == focusIndicator_)
            continue;
        if (Window* found = Deepest(*window, point))
            return found;
    }
    return nullptr;
}

bool Frame::HandleCommand(const Command::CommandInvocation& invocation)
{
    commands_.push_back(invocation);
    return canvas_ != nullptr && canvas_->HandleCommand(invocation);
}

void Frame::SetRootWindow(Window* window)
{
    root_ = window;
    if (window != nullptr)
        window->SetBounds(0, 0, clientSize_.width, clientSize_.height);
}

int Frame::AnimateBounds(Window* window, int milliseconds, const Rect& from, const Rect& to,
                         std::function<void()> completion)
{
    if (!animationsEnabled_)
        return 0;
    const int id = nextAnimation_++;
    animations_[id] = {window, milliseconds, from, to, std::move(completion)};
    return id;
}

void Frame::FinishAnimation(int id)
{
    auto found = animations_.find(id);
    if (found == animations_.end())
        return;
    BoundsAnimation animation = std::move(found->second);
    animations_.erase(found);
    animation.window->SetBoundsRect(animation.to);
    if (animation.completion)
        animation.completion();
}

} // namespace UI
