#include "ui/core/Frame.h"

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

Frame::Frame(Canvas* canvas, Native::NativeWindow nativeWindow) : canvas_(canvas), nativeWindow_(nativeWindow) {}

void Frame::AddTopLevelWindow(Window* window)
{
    if (std::find(topLevel_.begin(), topLevel_.end(), window) == topLevel_.end())
        topLevel_.push_back(window);
}

void Frame::PlaceTopLevelAbove(Window* window, Window* sibling)
{
    Place(topLevel_, window, sibling, true);
    window->InvalidateAll();
}

void Frame::PlaceTopLevelBelow(Window* window, Window* sibling)
{
    Place(topLevel_, window, sibling, false);
    window->InvalidateAll();
}

void Frame::RemoveWindow(Window* window, bool)
{
    removed_.push_back(window);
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

void Frame::UpdateFocusIndicator(bool) { ++focusIndicatorUpdates_; }

Window* Frame::FindCursorWindow(const Point& point) const
{
    for (auto window = topLevel_.rbegin(); window != topLevel_.rend(); ++window) {
        if (Window* found = Deepest(*window, point))
            return found;
    }
    return nullptr;
}

bool Frame::HandleCommand(const Command::CommandInvocation& invocation)
{
    commands_.push_back(invocation);
    return false;
}

} // namespace UI
