/*
 * Keeps a small strip of the whole sample in step with the selection and with the range of a
 * second, main time scale, and turns drags on the strip into changes of that range. Signals
 * recompute the spans and the box in pixels, and Draw paints these stored values. A press picks
 * one drag mode, moves apply it to the main scale, and the release ends it. The mouse code does
 * not move the box itself: it follows once the main scale reports its new range.
 */
#include "vesk/sampleeditor/OverviewAudioDisplayFrame.h"

#include "vesk/controllers/SelectionController.h"
#include "vesk/display/AmpScale.h"
#include "vesk/display/TimeScale.h"

#include "dsp/selection/Region.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"

#include <algorithm>
#include <cmath>

namespace UI {

OverviewAudioDisplayFrame::OverviewAudioDisplayFrame(Frame* frame, AudioCanvas* canvas, Window* parent,
                                                     const String& name, SelectionController* selection,
                                                     TimeScale* mainScale, TimeScale* overviewScale, AmpScale* ampScale,
                                                     uint32_t pool)
    : VeskAudioDisplayFrame(canvas, frame, parent, name, overviewScale, ampScale, nullptr, nullptr), pool_(pool),
      selection_(selection), main_(mainScale)
{
    // The connections are scoped and held in the last declared member, so they are cut before the
    // other members go and no callback reaches a half-destroyed frame.
    if (selection_)
        connections_.emplace_back(selection_->SelectionChanged.connect([this](uint32_t) { OnSelectionChanged(); }));
    if (main_)
        connections_.emplace_back(main_->rangeChanged.connect([this] { OnViewChanged(); }));
    SetTracksHover(true);
    SetBounds(GetBounds().left, GetBounds().top, Width(), kHeight);
    if (frame)
        frame->StartTimer(this, 0, true);
    for (Window* display : GetDisplays())
        display->SetColor(kDisplayColor);
}

OverviewAudioDisplayFrame::~OverviewAudioDisplayFrame() = default;

double OverviewAudioDisplayFrame::PositionAt(double x) const
{
    return timeScale->PixelToPositionF(x, false, false);
}

// Both ends are included: a box of {100, 199} is 100 wide, and the empty box {1, 0} gives 0.
int OverviewAudioDisplayFrame::BoxWidth() const
{
    return box_.second < box_.first ? 0 : box_.second - box_.first + 1;
}

// Takes x in display pixels, one less than the strip's own. Passing on the size the view already
// has makes this a scroll, not a zoom.
void OverviewAudioDisplayFrame::CentreOn(double x)
{
    const auto view = main_->GetVisibleRange();
    main_->ZoomAround(int64_t(view.Size()), PositionAt(x));
}

void OverviewAudioDisplayFrame::OnSelectionChanged()
{
    if (timeScale->GetLength() == 0 || timeScale->GetVisibleRange().IsEmpty())
        return;
    spans_.clear();
    const auto region = selection_ ? selection_->GetRegion(pool_) : nullptr;
    if (region && !region->IsEmpty()) {
        std::vector<value_range<double>> ranges;
        region->GetPolygonBag().GetMergedXRanges(ranges);
        // The waveform displays start one pixel in from the left, so a column of the time scale is
        // one less than the strip's.
        for (const auto& r : ranges)
            spans_.emplace_back(int(timeScale->PositionToPixel(r.first, false).value) + 1,
                                int(timeScale->PositionToPixel(r.last, false).value) + 1);
    }
    InvalidateAll();
}

void OverviewAudioDisplayFrame::OnViewChanged()
{
    const auto view = main_->GetVisibleRange();
    if (view.IsEmpty()) {
        box_ = {1, 0};
        leftZone_ = rightZone_ = interior_ = {0, -1, 0, -1};
    } else {
        int left = 0, right = Width() - 1;
        if (timeScale->GetLength() != 0) {
            left = int(timeScale->SamplePositionToPixel(view.first, false).value) + 1;
            right = int(timeScale->SamplePositionToPixel(view.last, false).value) + 1;
        }
        box_ = {left, right};
        const int h = Height();
        // For a box from 100 to 200 the edge zones cover 97 to 103 and 197 to 203, and the
        // interior 103 to 195. A press on the shared column 103 takes the edge, which is tested
        // first. A box of fewer than 9 columns has no interior.
        leftZone_ = {left - 3, left + 3, 0, h - 1};
        rightZone_ = {right - 3, right + 3, 0, h - 1};
        interior_ = {left + 3, right - 5, 0, h - 1};
    }
    InvalidateAll();
}

void OverviewAudioDisplayFrame::OnSizeChanged()
{
    const Size size {Width(), Height()};
    if (size.width < 2 || size.height < 3 || size == laidOut_)
        return;
    laidOut_ = size;
    // Both scales need their new size before the box and the spans are converted to pixels.
    timeScale->SetPixelWidth(size.width - 2);
    ampScale->SetHeight(size.height - 6);
    OnViewChanged();
    OnSelectionChanged();
    for (Window* display : GetDisplays())
        display->SetBounds(1, 3, size.width - 2, size.height - 6);
}

void OverviewAudioDisplayFrame::Draw(DrawContext& context)
{
    VeskAudioDisplayFrame::Draw(context);
    const int h = Height();
    if (BoxWidth() > 0)
        context.DrawRect({box_.first, box_.second, 0, h - 1}, 0, kBoxColor, GetEffectiveAlpha());
    for (const auto& [a, b] : spans_)
        if (b >= a)
            context.DrawRect({a, b, 3, h - 4}, 1, kSpanColor, kSpanAlpha);
}

void OverviewAudioDisplayFrame::OnTimer(int)
{
    Frame* frame = GetFrame();
    if (!frame || !frame->IsMouseInside())
        return;
    const Point p = frame->GetMousePosition();
    UpdatePointer({p.x - GetAbsolutePosition().x, p.y - GetAbsolutePosition().y});
}

void OverviewAudioDisplayFrame::UpdatePointer(const Point& point)
{
    unsigned kind = 0;
    // A jump is tested first: the box edge then follows the pointer, and an edge zone would
    // otherwise win.
    if (jumpLeft_ || jumpRight_)
        kind = 2;
    else if (leftZone_.Contains(point) || rightZone_.Contains(point) || edgeDrag_)
        kind = 7;
    else if (interior_.Contains(point) || boxMove_)
        kind = 2;
    SetCursorWithOverride(Cursor::FromKind(kind), false);
}

bool OverviewAudioDisplayFrame::OnMouseDown(const MouseEvent& event)
{
    if (timeScale->GetVisibleRange().IsEmpty())
        return true;
    GetFrame()->SetCaptureWindow(this);
    // With Alt the capture is taken but no drag begins, so moves change no range and the release
    // only gives the capture back.
    if (event.modifiers.Alt())
        return true;
    const int x = event.position.x;
    const bool onLeft = leftZone_.Contains(event.position), onRight = rightZone_.Contains(event.position);
    if (!onLeft && !onRight) {
        const bool interiorEmpty = interior_.left > interior_.right;
        if (interior_.Contains(event.position)) {
            boxMove_ = true;
            grab_ = x - box_.first;
        } else if (!interiorEmpty && x < interior_.left) {
            jumpLeft_ = true;
            // Puts the left edge of the box under the pointer: for a width of 100 and a press at
            // 40, the centre is asked for at 89, which is column 90 of the strip.
            CentreOn(BoxWidth() / 2 + x - 1);
        } else if (interiorEmpty || x <= interior_.right) {
            return true;
        } else {
            jumpRight_ = true;
            CentreOn(x - BoxWidth() / 2 - 1);
        }
        NavigationStarted();
        return true;
    }
    const auto view = main_->GetVisibleRange();
    edgeDrag_ = true;
    // The opposite end is stored now because the main range changes with the moves of the drag.
    fixedEnd_ = onLeft ? view.last : view.first;
    grab_ = onLeft ? x - box_.first : x - box_.second;
    NavigationStarted();
    return true;
}

bool OverviewAudioDisplayFrame::OnMouseMove(const MouseEvent& event)
{
    UpdatePointer(event.position);
    if (GetFrame()->GetCaptureWindow() != this || !(edgeDrag_ || boxMove_ || jumpLeft_ || jumpRight_))
        return false;
    const int x = event.position.x;
    if (edgeDrag_ && fixedEnd_) {
        // Subtracting the grab offset keeps the edge as far from the pointer as it was at the
        // press.
        const int d = x - grab_.value_or(0);
        const double q = PositionAt(std::max(d - 1, 0));
        const double s = d > 0 ? q + 0.5 : q - 0.5;
        const uint64_t p = s > 0.0 ? uint64_t(std::round(s)) : 0;
        const uint64_t fixed = *fixedEnd_;
        // An edge dragged past the fixed end swaps roles with it: with 1000 fixed, 1500 gives
        // {1000, 1500} and 400 gives {400, 1000}.
        main_->SetVisibleRange(p >= fixed ? value_range<unsigned long long> {fixed, p}
                                          : value_range<unsigned long long> {p, fixed});
    } else if (boxMove_) {
        CentreOn(BoxWidth() / 2 + x - grab_.value_or(0) - 1);
    } else if (jumpLeft_) {
        CentreOn(x + BoxWidth() / 2 - 1);
    } else if (jumpRight_) {
        CentreOn(x - BoxWidth() / 2 - 1);
    }
    return true;
}

void OverviewAudioDisplayFrame::ClearDrag()
{
    grab_.reset();
    fixedEnd_.reset();
    edgeDrag_ = boxMove_ = jumpLeft_ = jumpRight_ = false;
}

bool OverviewAudioDisplayFrame::OnMouseUp(const MouseEvent&)
{
    if (GetFrame()->GetCaptureWindow() != this)
        return false;
    GetFrame()->ReleaseCapture();
    const bool navigating = edgeDrag_ || boxMove_ || jumpLeft_ || jumpRight_;
    ClearDrag();
    if (navigating)
        NavigationEnded();
    return true;
}

bool OverviewAudioDisplayFrame::OnMouseWheel(const MouseEvent& event)
{
    const double n = event.wheelDelta / 120.0;
    const value_range<float> limits = ampScale->GetLimits();
    if (timeScale->GetLength() == 0 || limits.first > limits.last || n == 0.0)
        return true;
    const double high = ampScale->GetRange().last;
    // A notch of +120 turns a range of 1.0 into about 0.909, which makes the waveform taller; the
    // limits are about 0.0316 and 1.0.
    const double v = std::clamp(high * std::pow(1.1, -n), std::pow(10.0, -1.5), 1.0);
    ampScale->SetRange({float(-v), float(v)});
    return true;
}

} // namespace UI
