#include "ui/core/FocusIndicator.h"

#include "ui/core/Frame.h"

namespace UI {

FocusIndicator::FocusIndicator(Frame* frame, Window* parent) : Window(frame, parent, "FocusIndicator")
{
    SetLayoutMode(kLayoutHidden);
}

FocusIndicator::~FocusIndicator() { CancelAnimation(); }

void FocusIndicator::MoveTo(const Rect& rect, int style, bool immediate)
{
    CancelAnimation();
    if (style != style_) {
        style_ = style;
        SetBoundsRect(rect);
        return;
    }
    Frame* frame = GetFrame();
    if (!frame->AreAnimationsEnabled() || immediate) {
        SetBoundsRect(rect);
        return;
    }
    animationId_ = frame->AnimateBounds(this, kSlideMilliseconds, GetBounds(), rect, [this] {
        animationId_ = 0;
        animating_ = false;
    });
    animating_ = animationId_ != 0;
}

void FocusIndicator::CancelAnimation()
{
    if (!animating_)
        return;
    GetFrame()->StopAnimation(animationId_);
    animationId_ = 0;
    animating_ = false;
}

} // namespace UI
