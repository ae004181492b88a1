/*
 * Slides the focus window to new bounds through the frame's animator. MoveTo first cancels any
 * running slide, so two never compete for the bounds.
 */
#include "ui/core/FocusIndicator.h"

#include "ui/core/Frame.h"
#include "ui/core/WindowAnimator.h"

namespace UI {

FocusIndicator::FocusIndicator(Frame* frame, Window* parent) : Window(frame, parent, "FocusIndicator")
{
    SetLayoutMode(kLayoutHidden);
}

FocusIndicator::~FocusIndicator()
{
    // The slide's callback captures this, so it must not outlive the window.
    CancelAnimation();
}

void FocusIndicator::MoveTo(const Rect& rect, int style, bool immediate)
{
    CancelAnimation();
    if (style != style_) {
        style_ = style;
        SetBoundsRect(rect);
        return;
    }
    WindowAnimator& animator = GetFrame()->GetAnimator();
    if (!animator.IsFocusAnimationEnabled() || immediate) {
        SetBoundsRect(rect);
        return;
    }
    animationId_ = animator.AnimateBounds(
        std::nullopt, this, kSlideMilliseconds, GetBounds(), rect, std::nullopt,
        [this] {
            animationId_ = 0;
            animating_ = false;
        },
        false);
    // Id 0 means no slide was started, leaving CancelAnimation nothing to stop.
    animating_ = animationId_ != 0;
}

void FocusIndicator::CancelAnimation()
{
    if (!animating_)
        return;
    GetFrame()->GetAnimator().Stop(animationId_, false);
    animationId_ = 0;
    animating_ = false;
}

} // namespace UI
