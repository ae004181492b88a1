// The navigation gestures of the selection mouse handler: the zoom tool's clicks and rubber
// band, the hand tool's pan and the wheel's zoom.

#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"

#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/ScreenCapture.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

// std::round sends halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The result must
// fit a signed 64-bit integer for the cast to be defined.
int64_t RoundHalfAway(double x)
{
    return int64_t(std::round(x));
}

// Both ends of the visible range belong to it, so 100 to 199 counts 100 samples. An empty range
// counts as 0, which callers test before they build a range from the size.
int64_t VisibleSize(const TimeScale& time)
{
    const auto view = time.GetVisibleRange();
    return view.IsEmpty() ? 0 : int64_t(view.last - view.first + 1);
}

} // namespace

// The rubber band and the pan send their time ranges through here. With delegatedZoom_ set the
// range goes to the listeners of ZoomRequested and the time scale is left untouched, so code that
// runs after this call cannot count on the view having changed.
void EditorSelectionMouseHandler::ApplyTimeRange(const value_range<unsigned long long>& range)
{
    if (delegatedZoom_)
        ZoomRequested(range);
    else
        delegate_->GetTimeScale().SetVisibleRange(range);
}

// Doubles the view with Alt held and halves it otherwise, around the clicked point. An axis the
// tool leaves alone keeps its size and its own middle, so the shared calls further down can run
// for both axes without moving that one.
void EditorSelectionMouseHandler::ZoomAt(const Point& point, int lane)
{
    TimeScale& time = delegate_->GetTimeScale();
    FreqScale& freq = delegate_->GetFreqScale();
    const bool out = LastModifiers().Alt();
    const auto view = time.GetVisibleRange();
    int64_t size = VisibleSize(time);
    double centre = double((view.first + view.last) / 2);
    if (!IsFreqOnly()) {
        // Halving a one-sample view would ask for none and leave every tool without a view.
        size = out ? size * 2 : std::max<int64_t>(size / 2, 1);
        // For positions from zero up, adding a half and then rounding gives the next whole number
        // above the floor: 9.2 and 9.7 both become 10. BeginZoomGesture places its anchor by the
        // same rule, so keep the two alike.
        centre = double(RoundHalfAway(time.PixelToPositionF(point.x, false, false) + 0.5));
    }
    const value_range<float> band = freq.GetRange();
    // An empty frequency range gives a span of zero, and the test for a positive span below then
    // keeps SetRange from being called with it.
    double span = band.IsEmpty() ? 0.0 : double(band.last - band.first);
    double middle = (double(band.first) + double(band.last)) * 0.5;
    if (!IsTimeOnly()) {
        span = out ? span * 2.0 : span * 0.5;
        middle = FrequencyAt(lane, point.y);
    }
    // In delegated mode the click hands over a time range and ends here, so the frequency values
    // worked out above are not used and the frequency scale stays as it is.
    if (delegatedZoom_) {
        ZoomRequested(time.ComputeZoomAround(size, centre));
        return;
    }
    time.ZoomAnchored(size, centre);
    if (span > 0.0) {
        const value_range<float> limits = freq.GetLimits();
        // Each end is held to the limits separately, so near a limit the band gets narrower
        // instead of sliding. With limits of 0 to 20000, a middle of 500 and a span of 2000, the
        // result is 0 to 1500.
        freq.SetRange({float(std::max<double>(middle - span * 0.5, limits.first)),
                       float(std::min<double>(middle + span * 0.5, limits.last))});
    }
}

// With Alt the press zooms out at once and starts no drag, so neither the capture nor the zooming
// state is set. Otherwise the press just records its anchors, and the zoom waits for
// EndZoomGesture, which decides between a click and a rubber band.
void EditorSelectionMouseHandler::BeginZoomGesture(const Point& point, int lane)
{
    if (LastModifiers().Alt()) {
        ZoomAt(point, lane);
        return;
    }
    zoomLane_ = lane;
    GetFrame()->SetCaptureWindow(this);
    zoomGrab_ = point;
    // Armed means the gesture still counts as a click. ContinueZoomDrag takes the flag away once
    // the pointer has really moved.
    zooming_ = zoomArmed_ = true;
    zoomAnchorTime_ = RoundHalfAway(delegate_->GetTimeScale().PixelToPositionF(point.x, false, false) + 0.5);
    zoomAnchorFreq_ = FrequencyAt(lane, point.y);
}

void EditorSelectionMouseHandler::ContinueZoomDrag(const Point& point)
{
    delegate_->NotifyMousePoint(point);
    const int64_t position = delegate_->PixelToPosition(point);
    // The horizontal distance is measured from the pixel of the sample under the pointer, not from
    // the raw x. More than one pixel on either axis ends the click, and moving back to the start
    // does not arm it again.
    const int64_t pixel = delegate_->GetTimeScale().PositionToPixel(double(position), false).value;
    if (zoomArmed_ && (std::llabs(pixel - zoomGrab_.x) > 1 || std::abs(point.y - zoomGrab_.y) > 1))
        zoomArmed_ = false;
    // The anchor acts as a boundary between samples, so the band stops short of it on the left and
    // starts on it on the right. With an anchor of 100, position 90 gives 90 to 99, position 110
    // gives 100 to 109, and position 100 gives the single sample 100.
    if (!IsFreqOnly()) {
        if (position < zoomAnchorTime_)
            bandTime_ = {position, zoomAnchorTime_ - 1};
        else if (position > zoomAnchorTime_)
            bandTime_ = {zoomAnchorTime_, position - 1};
        else
            bandTime_ = {zoomAnchorTime_, zoomAnchorTime_};
    }
    // The pointer may go above or below the anchor, so the two frequencies are sorted. A tool
    // limited to time skips this and leaves the band inverted, which EndZoomGesture reads as no
    // frequency band.
    if (!IsTimeOnly()) {
        const float frequency = FrequencyAt(zoomLane_, point.y);
        bandFreq_ = {std::min(zoomAnchorFreq_, frequency), std::max(zoomAnchorFreq_, frequency)};
    }
    RebuildDragOutline();
}

// A click zooms at the release point but in the lane of the press. A drag applies whichever bands
// it produced, each axis on its own, and both paths then clear the bands and their outline.
void EditorSelectionMouseHandler::EndZoomGesture(const Point& point, bool armed)
{
    if (armed) {
        ZoomAt(point, zoomLane_);
    } else {
        if (!bandTime_.IsEmpty()) {
            // The last sample index is kept at 0 or more because std::clamp needs its lower bound
            // not to exceed the upper. A length of 0 would otherwise give an upper bound of -1.
            const int64_t end = std::max<int64_t>(int64_t(delegate_->GetTimeScale().GetLength()) - 1, 0);
            ApplyTimeRange({uint64_t(std::clamp<int64_t>(bandTime_.first, 0, end)),
                            uint64_t(std::clamp<int64_t>(bandTime_.last, 0, end))});
            hover_.reset();
        }
        if (bandFreq_.last >= bandFreq_.first) {
            delegate_->GetFreqScale().SetRange(bandFreq_);
            hover_.reset();
        }
    }
    // An inverted pair stands for no band. Resetting before RebuildDragOutline makes that call
    // repaint the area of the old outlines and build no new ones.
    bandTime_ = {1, 0};
    bandFreq_ = {1.0f, 0.0f};
    RebuildDragOutline();
}

void EditorSelectionMouseHandler::RebuildDragOutline()
{
    // The old outlines are invalidated before the list is cleared, since their bounds are the sole
    // record of which pixels have to be repainted.
    for (const SelectionOutline& outline : dragOutlines_)
        if (!outline.IsEmpty())
            Invalidate(outline.bounds);
    dragOutlines_.clear();
    const bool hasTime = !bandTime_.IsEmpty(), hasFreq = bandFreq_.last >= bandFreq_.first;
    const double length = double(delegate_->GetTimeScale().GetLength());
    // An axis without a band spans everything, so a band in frequency alone runs over the whole
    // length of the sample.
    const double t0 = hasTime ? double(bandTime_.first) : 0.0, t1 = hasTime ? double(bandTime_.last) : length;
    if (hasFreq) {
        for (int lane = 0; lane < delegate_->GetFreqScale().laneCount; ++lane)
            dragOutlines_.push_back(
                BuildRectangleOutline(*delegate_, t0, t1, bandFreq_.first, bandFreq_.last, lane, Width()));
    } else if (hasTime) {
        // A band in time alone is built from lane 0 and then stretched over the full height of the
        // handler. One rectangle thus covers every lane, and its top and bottom edges are hidden
        // because they mark no frequency bound.
        const value_range<float> limits = delegate_->GetFreqScale().GetLimits();
        SelectionOutline outline = BuildRectangleOutline(*delegate_, t0, t1, limits.first, limits.last, 0, Width());
        if (!outline.IsEmpty()) {
            outline.bounds.top = 0;
            outline.bounds.bottom = Height() - 1;
            outline.hiddenTop = outline.hiddenBottom = true;
        }
        dragOutlines_.push_back(outline);
    }
    for (const SelectionOutline& outline : dragOutlines_)
        if (!outline.IsEmpty())
            Invalidate(outline.bounds);
}

// Remembers the time position under the pointer, which ContinuePan keeps there, but just the last
// y, because the vertical axis moves by differences. A press outside the lanes counts as lane 0.
void EditorSelectionMouseHandler::BeginPan(const Point& point)
{
    GetFrame()->SetCaptureWindow(this);
    panning_ = true;
    lane_ = LaneAt(point.y).value_or(0);
    panAnchor_ = delegate_->GetTimeScale().PixelToPosition(point.x, false, true);
    panLastY_ = point.y;
}

void EditorSelectionMouseHandler::ContinuePan(const Point& point)
{
    TimeScale& time = delegate_->GetTimeScale();
    if (!IsFreqOnly() && Width() > 0) {
        const int64_t size = VisibleSize(time);
        const int64_t length = int64_t(time.GetLength());
        // Solves for the view start that puts the grabbed position back under the pointer. With
        // anchor 5000, x 200, width 800 and 1000 visible samples, the start is 5000 - 250 = 4750
        // and the view 4750 to 5749.
        double start = double(panAnchor_) - double(point.x) / Width() * double(size);
        // The start stops at length minus size so that the view ends on the last sample. A view at
        // least as long as the sample has nowhere to go and keeps its start.
        if (length > size)
            start = std::clamp(start, 0.0, double(length - size));
        else
            start = double(time.GetVisibleRange().first);
        const int64_t first = RoundHalfAway(start);
        // With a size of 0 the last position would come out one below the first, and at position 0
        // it would wrap to a huge unsigned value.
        if (size > 0)
            ApplyTimeRange({uint64_t(first), uint64_t(first + size - 1)});
    }
    if (!IsTimeOnly()) {
        delegate_->GetFreqScale().ScrollPixels(point.y - panLastY_);
        // The scroll is relative to the previous move, so without this update the distance already
        // covered would be added again on the next one.
        panLastY_ = point.y;
    }
}

// Returns false when the wheel had nothing to act on, and those checks come before either scale is
// changed. Sizing the brush takes precedence over zooming.
bool EditorSelectionMouseHandler::HandleWheel(const Point& point, int delta, unsigned flags)
{
    if (!delegate_)
        return false;
    TimeScale& time = delegate_->GetTimeScale();
    if (time.GetLength() == 0)
        return false;
    const double n = delta / 120.0;
    if (n == 0.0)
        return false;
    const MouseModifiers held = MouseModifiers::FromBits(flags);
    if (SizeBrushFromWheel(delta, held))
        return true;
    const bool alt = held.Alt(), shift = held.Shift();
    // The plain wheel zooms time, Alt alone zooms frequency, and Shift, with or without Alt, zooms
    // both.
    const bool zoomTime = !(alt && !shift), zoomFreq = alt || shift;
    // Each notch of 120 scales the view by 1.2: with 1000 visible samples, one notch forward
    // leaves 833 and one back gives 1200. Smaller deltas give fractional powers.
    const double factor = std::pow(1.2, -n);
    const int64_t size = VisibleSize(time);
    int64_t newSize = std::max<int64_t>(RoundHalfAway(double(size) * factor), 0);
    // Rounding would trap small views when zooming out, as 2 * 1.2 = 2.4 rounds back to 2. The
    // extra sample makes it 3.
    if (n < 0 && newSize == size)
        ++newSize;
    if (zoomTime && newSize == 0)
        return false;
    FreqScale& freq = delegate_->GetFreqScale();
    const value_range<float> band = freq.GetRange();
    const double span = band.IsEmpty() ? 0.0 : double(band.last - band.first) + 1.0;
    // This value decides whether to go on, while the new range is derived from the lane's rows
    // further down. An empty frequency range gives 0 when zooming in, and then the time half of a
    // Shift zoom is skipped too.
    double newSpan = span * factor;
    if (n < 0 && newSpan == span)
        newSpan += 1.0;
    if (zoomFreq && newSpan == 0.0)
        return false;
    if (zoomTime) {
        const auto view = time.GetVisibleRange();
        double anchor = time.PixelToPositionF(point.x, false, false);
        // In the first and last pixel columns the anchor moves to the outer edge of the first or
        // last visible sample, half a sample out, so zooming there holds that edge of the view in
        // place.
        if (point.x < 1)
            anchor = double(view.first) - 0.5;
        else if (point.x >= Width() - 1)
            anchor = double(view.last) + 0.5;
        time.ZoomAnchored(newSize, anchor);
    }
    if (zoomFreq) {
        const std::optional<int> lane = LaneAt(point.y);
        if (lane) {
            const value_range<int> rows = freq.ChannelLane(*lane);
            const double t = rows.first, b = rows.last, y = point.y, w = std::pow(1.2, n);
            const value_range<float> limits = freq.GetLimits();
            // Distances are counted up from the lane's bottom row and divided by w on both sides
            // of the pointer. With rows 0 to 99, y 49 and w 1.2, the new range spans rows 8.3 to
            // 91.7, and the pointer's row 50 stays in the middle.
            const double low = freq.PositionToValue((b - y) - (b - y) / w, false);
            const double high = freq.PositionToValue((b - y) + (y - t + 1.0) / w, false);
            freq.SetRange({float(std::clamp<double>(low, limits.first, limits.last)),
                           float(std::clamp<double>(high, limits.first, limits.last))});
        }
    }
    return true;
}

// Scrolls while a captured drag is held outside the handler, then runs the gesture again, because
// the same pointer position now lies over other samples and frequencies.
void EditorSelectionMouseHandler::AutoScroll(const Point& point)
{
    if (!delegate_ || !HoldsCapture() || LocalBounds().Contains(point))
        return;
    // A timer drives this, between events: the keys last seen stand for those held now.
    const MouseModifiers held = LastModifiers();
    if (delegate_->IsZoomTool() && held.Alt())
        return;
    // Room left of the handler on its monitor: a handler near the screen's edge scrolls at full
    // speed sooner.
    const Point screen = GetFrame()->GetScreenOrigin();
    const int left = screen.x + GetAbsolutePosition().x;
    const Rect work = Native::GetMonitorWorkArea({left, left + Width() - 1, screen.y, screen.y + Height() - 1});
    // This is how many pixels past the left edge give full speed. With 80 pixels of room, a
    // pointer 40 pixels out scrolls at half speed, while the other three sides use a fixed 200.
    const double margin = std::clamp(left - work.left, 30, 200);
    double leftAmount = 0.0, rightAmount = 0.0, upAmount = 0.0, downAmount = 0.0;
    if (!IsFreqOnly()) {
        if (point.x < 0)
            leftAmount = std::min(-point.x / margin, 1.0);
        else if (point.x >= Width())
            rightAmount = std::min((point.x - Width()) / 200.0, 1.0);
    }
    if (!IsTimeOnly()) {
        if (point.y < 0)
            upAmount = std::min(-point.y / 200.0, 1.0);
        else if (point.y >= Height())
            downAmount = std::min((point.y - Height()) / 200.0, 1.0);
    }
    TimeScale& time = delegate_->GetTimeScale();
    const int64_t size = VisibleSize(time);
    const double centre = double(time.GetVisibleRange().first + uint64_t(size / 2));
    // Zooming to the unchanged size around a shifted centre is a plain scroll, by at most a tenth
    // of the view per call: up to 100 samples when 1000 are visible.
    if (leftAmount > 0.0)
        time.ZoomAround(size, centre - double(size) * 0.1 * leftAmount);
    else if (rightAmount > 0.0)
        time.ZoomAround(size, centre + double(size) * 0.1 * rightAmount);
    FreqScale& freq = delegate_->GetFreqScale();
    if (!freq.GetRange().IsEmpty()) {
        const value_range<int> lane = freq.ChannelLane(0);
        const double height = double(lane.last - lane.first + 1);
        if (upAmount > 0.0)
            freq.ScrollPixels(0.2 * upAmount * height);
        else if (downAmount > 0.0)
            freq.ScrollPixels(-0.2 * downAmount * height);
    }
    if (moving_)
        ContinuePolygonMove(point);
    else if (held.Shift())
        OnMouseMove(MouseEvent(MouseEventKind::Move, point, held));
    else
        ContinueDrag(true, point);
}

} // namespace UI
