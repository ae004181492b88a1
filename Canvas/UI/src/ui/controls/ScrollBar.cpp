#include "ui/controls/ScrollBar.h"

#include "ui/core/Frame.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {
int Round(double x)
{
    return static_cast<int>(std::lround(x));
} // half away from zero
} // namespace

ScrollBar::ScrollBar(Frame* frame, Window* parent, const String& name, int orientation)
    : Window(frame, parent, name), orientation_(orientation)
{
}

ScrollBar::~ScrollBar()
{
    StopTimers();
}

int ScrollBar::GetTrackLength() const
{
    const Rect track = GetTrackRect();
    return orientation_ == 0 ? track.right - track.left + 1 : track.bottom - track.top + 1;
}

int ScrollBar::Along(const Point& point) const
{
    const Rect track = GetTrackRect();
    return orientation_ == 0 ? point.x - track.left : point.y - track.top;
}

int ScrollBar::GetThumbLength() const
{
    const int length = GetTrackLength();
    if (!HasRange() || pageSize_ <= 0)
        return length;
    const int t = Round(static_cast<double>(length) * pageSize_ /
                        (static_cast<double>(maximum_) - minimum_ + pageSize_ + 1));
    const int minimum = GetMinimumThumbLength();
    if (t < minimum)
        return minimum;
    return t > length ? length : t;
}

void ScrollBar::UpdateThumb()
{
    if (!HasRange()) {
        thumbOffset_ = 0;
        thumbLength_ = 0;
    } else {
        thumbLength_ = GetThumbLength();
        thumbOffset_ = maximum_ == minimum_ ? 0
                                            : Round(static_cast<double>(position_ - minimum_) / (maximum_ - minimum_) *
                                                    (GetTrackLength() - thumbLength_));
    }
    Invalidate(GetTrackRect());
}

void ScrollBar::SetRange(int minimum, int maximum, int position, int pageSize)
{
    const int extent = std::max(0, maximum - minimum);
    if (extent == std::max(0, maximum_ - minimum_) && std::min(minimum, maximum) == std::min(minimum_, maximum_) &&
        position == position_ && pageSize == pageSize_)
        return;
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = maximum < minimum ? 0 : std::clamp(position, minimum, maximum);
    pageSize_ = pageSize;
    UpdateThumb();
}

void ScrollBar::MoveTo(int target)
{
    target = std::max(std::min(target, maximum_), minimum_);
    if (target == position_)
        return;
    position_ = target;
    UpdateThumb();
    PositionChanged(position_);
}

void ScrollBar::StepBy(int delta)
{
    MoveTo(position_ + delta);
}

void ScrollBar::SetPositionAndNotify(int position)
{
    MoveTo(position);
}

int ScrollBar::PixelToPosition(double pixel, int span) const
{
    if (span == 0)
        return minimum_;
    return minimum_ + Round(pixel / span * (static_cast<double>(maximum_) - minimum_));
}

void ScrollBar::OnSizeChanged()
{
    UpdateThumb();
}

void ScrollBar::StartPress(int mode)
{
    pressMode_ = mode;
    GetFrame()->SetCaptureWindow(this);
    Invalidate();
}

void ScrollBar::StartDelay()
{
    if (delayRunning_)
        GetFrame()->StopTimer(static_cast<uint32_t>(delayTimer_));
    delayTimer_ = static_cast<int>(GetFrame()->StartTimer(this, static_cast<uint32_t>(GetRepeatDelay()), false));
    delayRunning_ = true;
}

void ScrollBar::StopTimers()
{
    if (delayRunning_)
        GetFrame()->StopTimer(static_cast<uint32_t>(delayTimer_));
    if (repeatRunning_)
        GetFrame()->StopTimer(static_cast<uint32_t>(repeatTimer_));
    delayRunning_ = false;
    repeatRunning_ = false;
}

bool ScrollBar::OnMouseDown(const MouseEvent& event)
{
    const bool inDecrement = GetDecrementButtonRect().Contains(event.position);
    const bool inIncrement = !inDecrement && GetIncrementButtonRect().Contains(event.position);
    if (!HasRange()) {
        if (inDecrement || inIncrement)
            ScrolledPastEnd(inIncrement);
        return true;
    }
    if (inDecrement) {
        StartPress(kDecrement);
        if (position_ > minimum_)
            StepBy(-(pageSize_ / 10));
        else
            ScrolledPastEnd(false);
        StartDelay();
    } else if (inIncrement) {
        StartPress(kIncrement);
        if (position_ < maximum_)
            StepBy(pageSize_ / 10);
        else
            ScrolledPastEnd(true);
        StartDelay();
    } else if (GetTrackRect().Contains(event.position)) {
        const int p = Along(event.position);
        if (p >= thumbOffset_ && p <= thumbOffset_ + thumbLength_ - 1) {
            grabOffset_ = p - thumbOffset_;
            grabbed_ = true;
            StartPress(kThumbDrag);
        } else {
            StartPress(kTrackPaging);
            StepBy(p < thumbOffset_ ? -pageSize_ : pageSize_);
            StartDelay();
        }
    }
    return true;
}

void ScrollBar::OnTimer(int id)
{
    if (delayRunning_ && id == delayTimer_) {
        delayRunning_ = false;
        repeatTimer_ = static_cast<int>(GetFrame()->StartTimer(this, static_cast<uint32_t>(GetRepeatInterval()), true));
        repeatRunning_ = true;
        return;
    }
    if (!repeatRunning_ || id != repeatTimer_)
        return;
    const Point mouse = GetFrame()->GetMousePosition();
    const Point origin = GetAbsolutePosition();
    const Point point {mouse.x - origin.x, mouse.y - origin.y};
    switch (pressMode_) {
    case kDecrement:
        if (GetDecrementButtonRect().Contains(point))
            StepBy(-(pageSize_ / 10));
        break;
    case kIncrement:
        if (GetIncrementButtonRect().Contains(point))
            StepBy(pageSize_ / 10);
        break;
    case kTrackPaging:
        if (GetTrackRect().Contains(point)) {
            const int p = Along(point);
            if (p < thumbOffset_)
                StepBy(-pageSize_);
            else if (p > thumbOffset_ + thumbLength_ - 1)
                StepBy(pageSize_);
        }
        break;
    default:
        break;
    }
}

bool ScrollBar::OnMouseMove(const MouseEvent& event)
{
    if (maximum_ > minimum_ && pressMode_ == kThumbDrag) {
        const int span = GetTrackLength() - thumbLength_;
        if (span > 0)
            SetPositionAndNotify(PixelToPosition(Along(event.position) - grabOffset_, span));
    }
    return true;
}

bool ScrollBar::OnMouseUp(const MouseEvent&)
{
    if (GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
    EndPress();
    return true;
}

void ScrollBar::EndPress()
{
    pressMode_ = kNone;
    Invalidate();
    grabOffset_ = 0;
    grabbed_ = false;
    StopTimers();
}

bool ScrollBar::OnMouseWheel(const MouseEvent& event)
{
    if (!HasRange())
        return true;
    const double step = wheelInValueUnits ? wheelStep : 3.0;
    double e = event.wheelDelta / -120.0 * step;
    if (event.modifiers.Shift())
        e *= 10;
    if (event.modifiers.Control())
        e /= 3;
    if (wheelInValueUnits) {
        MoveTo(Round(position_ + e));
    } else {
        const int t = Round(thumbOffset_ + e);
        const int span = GetTrackLength() - thumbLength_;
        if (span > 0)
            SetPositionAndNotify(minimum_ +
                                 Round(static_cast<double>(t) / span * (static_cast<double>(maximum_) - minimum_)));
    }
    return true;
}

} // namespace UI
