/*
 * Shows a pool's loop as a band with a handle at each end and lets the user drag either end or the
 * whole loop. The synthesizer element holds the loop's frames; UpdateLoopMarkers turns them into
 * pixels, LayOutHandles places the handles from those, and drawing, hit tests and the cursor all
 * use the results. A drag runs from OnMouseDown through OnMouseMove to OnMouseUp: each move
 * converts pixels back to frames, snaps them, stores them in the element and reads them back, and
 * the release pushes one undo state.
 */
#include "vesk/sampleeditor/EditorSelectionLoopControlView.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/sampleeditor/LoopSnap.h"
#include "vesk/synth/element/VeskElement.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "zoriduz/audio/Clip.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace UI {

namespace {

// Edges are inclusive, so a right edge below the left one means no pixels.
constexpr Rect kEmpty {0, -1, 0, -1};

} // namespace

EditorSelectionLoopControlView::EditorSelectionLoopControlView(Frame* frame, Window* parent, const String& name,
                                                               VeskController* root, PoolController* pool,
                                                               uint32_t poolIndex)
    : Window(frame, parent, name), root_(root), poolIndex_(poolIndex), pool_(pool),
      leftImage_(GetImageResource(String(kLeftImage))), rightImage_(GetImageResource(String(kRightImage)))
{
    if (pool_) {
        connections_.emplace_back(pool_->GetTimeScale().rangeChanged.connect([this] { OnScaleChanged(); }));
        connections_.emplace_back(pool_->GetTimeScale().rangeEmptied.connect([this] { OnScaleChanged(); }));
        connections_.emplace_back(pool_->GetFreqScale().rangeChanged.connect([this] { OnScaleChanged(); }));
    }
    SetHeight(kHeight);
    SetTracksHover(true);
    if (frame)
        frame->StartTimer(this, 0, true);
    RefreshColours();
}

EditorSelectionLoopControlView::~EditorSelectionLoopControlView()
{
    // A drag may still be under way; the capture must not stay with a destroyed window.
    if (GetFrame() && GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
}

void EditorSelectionLoopControlView::RefreshColours()
{
    Canvas* canvas = GetCanvas();
    bandColour_ = canvas ? canvas->GetPaletteColor(String("VeskLoopBackground")).value_or(0xFF000000u) : 0xFF000000u;
    InvalidateAll();
}

bool EditorSelectionLoopControlView::IsLoopEnabled() const
{
    const auto element = root_ ? root_->GetVeskElement() : nullptr;
    if (!element)
        return false;
    const auto value = element->GetParamValue(1, String("Pool%1_Loop_Enabled").ArgUInt(poolIndex_));
    // A value of another type counts as disabled, since std::get would throw on it.
    return std::holds_alternative<bool>(value) && std::get<bool>(value);
}

void EditorSelectionLoopControlView::Refresh()
{
    UpdateLoopMarkers();
    InvalidateAll();
}

void EditorSelectionLoopControlView::UpdateLoopMarkers()
{
    const auto element = root_ ? root_->GetVeskElement() : nullptr;
    // IsLoopEnabled is false without an element, so it has to come before the use of element.
    if (!pool_ || pool_->GetTimeScale().GetVisibleRange().IsEmpty() || !IsLoopEnabled() ||
        !element->GetPoolClip(poolIndex_)) {
        startPixel_.reset();
        endPixel_.reset();
    } else {
        const uint64_t start = element->GetPoolLoopStartFrame(poolIndex_);
        const uint64_t end = element->GetPoolLoopEndFrame(poolIndex_);
        // Inverted frames leave the previous pixels and handles in place; equal ones pass.
        if (end < start)
            return;
        const TimeScale& time = pool_->GetTimeScale();
        // Not clipped to the view: a loop may begin or end outside it, and the later code needs to
        // know on which side.
        startPixel_ = int32_t(time.SamplePositionToPixel(start, false).value);
        endPixel_ = int32_t(time.SamplePositionToPixel(end, false).value);
    }
    LayOutHandles();
    InvalidateAll();
}

void EditorSelectionLoopControlView::LayOutHandles()
{
    const int width = Width();
    leftHandle_ = rightHandle_ = kEmpty;
    // A handle is placed only when its end is in view. With images 9 wide, a start at 100 covers
    // 100 to 108 and an end at 200 covers 192 to 200, so both lie inside the band.
    if (leftImage_ && startPixel_ && *startPixel_ >= 0 && *startPixel_ < width) {
        const int x = *startPixel_;
        leftHandle_ = {x, x + leftImage_->Width() - 1, 2, leftImage_->Height() + 1};
    }
    if (rightImage_ && endPixel_ && *endPixel_ >= 0 && *endPixel_ < width) {
        const int x = *endPixel_;
        rightHandle_ = {x - rightImage_->Width() + 1, x, 2, rightImage_->Height() + 1};
    }
}

bool EditorSelectionLoopControlView::InBand(int x) const
{
    // In a view 300 wide, a loop from -50 to 120 accepts 0 to 120; one from 400 to 500 accepts
    // nothing, as 400 exceeds 299.
    return startPixel_ && endPixel_ && std::max(*startPixel_, 0) <= x && x <= std::min(*endPixel_, Width() - 1);
}

void EditorSelectionLoopControlView::Draw(DrawContext& context)
{
    const unsigned alpha = GetEffectiveAlpha();
    if (startPixel_ && endPixel_) {
        const int bottom = (leftImage_ ? leftImage_->Height() : 0) + 2;
        context.DrawRect({std::max(*startPixel_, 0), std::min(*endPixel_, Width() - 1), 3, bottom}, 1, bandColour_,
                         alpha);
    }
    if (!leftHandle_.IsEmpty())
        context.DrawImage(*leftImage_, leftImage_->Bounds(), {leftHandle_.left, leftHandle_.top}, alpha);
    if (!rightHandle_.IsEmpty())
        context.DrawImage(*rightImage_, rightImage_->Bounds(), {rightHandle_.left + 2, rightHandle_.top}, alpha);
}

EditorSelectionLoopControlView::Target EditorSelectionLoopControlView::HitTest(const Point& point) const
{
    // Handles come before the band because they lie over it. In a loop too short to keep them
    // apart, the start handle wins.
    if (leftHandle_.Contains(point))
        return Target::Start;
    if (rightHandle_.Contains(point))
        return Target::End;
    return InBand(point.x) ? Target::Whole : Target::None;
}

void EditorSelectionLoopControlView::UpdatePointer(const Point& point)
{
    const bool over = leftHandle_.Contains(point) || rightHandle_.Contains(point) || InBand(point.x);
    SetCursorWithOverride(Cursor::FromKind(over ? 2 : 0), false);
}

void EditorSelectionLoopControlView::UpdatePointerIfHovered()
{
    Frame* frame = GetFrame();
    // During a drag OnMouseMove sets the cursor, so a captured mouse is left alone.
    if (!frame || !frame->IsMouseInside() || frame->GetCaptureWindow())
        return;
    const Point p = frame->GetMousePosition();
    const Point local {p.x - GetAbsolutePosition().x, p.y - GetAbsolutePosition().y};
    if (LocalBounds().Contains(local))
        UpdatePointer(local);
}

void EditorSelectionLoopControlView::OnBoundsChanged()
{
    const Size size {Width(), Height()};
    if (size == laidOut_ || size.width < 2 || size.height < 2)
        return;
    laidOut_ = size;
    UpdateLoopMarkers();
    UpdatePointerIfHovered();
}

void EditorSelectionLoopControlView::OnScaleChanged()
{
    UpdateLoopMarkers();
    UpdatePointerIfHovered();
}

void EditorSelectionLoopControlView::OnTimer(int)
{
    Frame* frame = GetFrame();
    if (!frame || !frame->IsMouseInside())
        return;
    const Point p = frame->GetMousePosition();
    UpdatePointer({p.x - GetAbsolutePosition().x, p.y - GetAbsolutePosition().y});
}

bool EditorSelectionLoopControlView::OnMouseDown(const MouseEvent& event)
{
    if (!pool_ || pool_->GetTimeScale().GetVisibleRange().IsEmpty() || pool_->GetFreqScale().laneCount <= 0)
        return true;
    // Taken even when nothing is hit, so the release comes back here as well; target_ then stays
    // None and no undo state is pushed.
    if (GetFrame())
        GetFrame()->SetCaptureWindow(this);
    if (const Target target = HitTest(event.position); target != Target::None) {
        target_ = target;
        press_ = event.position;
        pressed_ = true;
        // Moves are measured from these pixels and not from the last move, so snapping cannot add
        // up to a drift.
        startAtPress_ = startPixel_.value_or(1);
        endAtPress_ = endPixel_.value_or(0);
        started_ = true;
    }
    return true;
}

int64_t EditorSelectionLoopControlView::FrameAt(int x) const
{
    // The unsigned conversion wraps left of the view, which sent a dragged start to the sample's end.
    const double position = pool_->GetTimeScale().PixelToPositionF(double(x), false, false);
    // Left of the first frame gives 0. The caller has to make sure of pool_.
    return std::llround(std::max(position, 0.0));
}

bool EditorSelectionLoopControlView::OnMouseMove(const MouseEvent& event)
{
    UpdatePointer(event.position);
    if (!GetFrame() || GetFrame()->GetCaptureWindow() != this || target_ == Target::None || !pressed_)
        return false;
    const auto element = root_ ? root_->GetVeskElement() : nullptr;
    if (!element)
        return true;
    const int64_t length = int64_t(pool_->GetClip() ? pool_->GetClip()->GetVersionLength(0) : 0);
    // Pressing at 105 on a start at 100 and moving to 125 puts the start at pixel 120, so the grip
    // under the pointer is kept.
    const int d = event.position.x - press_.x;
    const bool movesStart = target_ == Target::Start || target_ == Target::Whole;
    const bool movesEnd = target_ == Target::End || target_ == Target::Whole;
    const int64_t newStart = movesStart ? std::clamp<int64_t>(FrameAt(startAtPress_ + d), 0, length) : 0;
    const int64_t newEnd = movesEnd ? std::clamp<int64_t>(FrameAt(endAtPress_ + d), 0, length) : 0;
    int64_t snappedStart = 0;
    if (movesStart) {
        // For the whole loop the stored end is still the old one, so the new end is used; the end
        // is then snapped against the start as just snapped.
        const int64_t other = target_ == Target::Whole ? newEnd : int64_t(element->GetPoolLoopEndFrame(poolIndex_));
        snappedStart = SnapLoopPoint(newStart, other, true);
        SetLoopStart(snappedStart);
    }
    if (movesEnd) {
        const int64_t other = target_ == Target::Whole ? snappedStart
                                                       : int64_t(element->GetPoolLoopStartFrame(poolIndex_));
        SetLoopEnd(SnapLoopPoint(newEnd, other, true));
    }
    UpdateLoopMarkers();
    LayOutHandles();
    InvalidateAll();
    return true;
}

void EditorSelectionLoopControlView::ClearDrag()
{
    target_ = Target::None;
    pressed_ = false;
    startAtPress_ = 1;
    endAtPress_ = 0;
    started_ = false;
}

bool EditorSelectionLoopControlView::OnMouseUp(const MouseEvent&)
{
    if (!GetFrame() || GetFrame()->GetCaptureWindow() != this)
        return false;
    GetFrame()->ReleaseCapture();
    // One state per drag, and also for a press on the loop without a move.
    if (target_ != Target::None) {
        ClearDrag();
        if (const auto undo = root_ ? root_->GetUndoRedoController() : nullptr)
            undo->PushState(true);
    }
    return true;
}

void EditorSelectionLoopControlView::AfterLoopEdit()
{
    root_->RefreshSynthAndTime();
    pool_->RefreshMarkers();
    const auto element = root_->GetVeskElement();
    if (element && element->IsPoolReady(poolIndex_))
        root_->SetPoolSelection(root_->GetSelectedPool());
}

void EditorSelectionLoopControlView::SetLoopPoint(int64_t frame, bool start)
{
    const auto element = root_ ? root_->GetVeskElement() : nullptr;
    if (!element || !pool_)
        return;
    // Converted to signed before the subtraction, so a length of 0 gives -1 instead of wrapping.
    // With length 1000, frame 1000 becomes 999; with length 0, the outer max gives 0.
    const int64_t last = int64_t(pool_->GetTimeScale().GetLength()) - 1;
    const uint64_t p = uint64_t(std::max<int64_t>(std::min(frame, last), 0));
    // A point moved past the other takes the other along.
    if (start && p > element->GetPoolLoopEndFrame(poolIndex_))
        element->SetPoolLoopEndFrame(poolIndex_, p);
    if (!start && p < element->GetPoolLoopStartFrame(poolIndex_))
        element->SetPoolLoopStartFrame(poolIndex_, p);
    // The other point has moved first, so that the start is not stored past the end. With a loop
    // of 1000 to 2000, a start of 4000 first sets the end to 4000 and then the start.
    if (start)
        element->SetPoolLoopStartFrame(poolIndex_, p);
    else
        element->SetPoolLoopEndFrame(poolIndex_, p);
    AfterLoopEdit();
}

int64_t EditorSelectionLoopControlView::SnapLoopPoint(int64_t candidate, int64_t other, bool compare) const
{
    if (!pool_)
        return candidate;
    const TimeScale& time = pool_->GetTimeScale();
    // Frames covered by 20 pixels at the current zoom: at 50 frames a pixel this is 1000. Signed
    // values keep the difference from wrapping.
    const int64_t per20 = int64_t(time.PixelToPosition(20, false, false)) -
                          int64_t(time.PixelToPosition(0, false, false));
    // The prefix picks the free function; the plain name would find this method.
    return UI::SnapLoopPoint(LoopSnapSource::FromClip(pool_->GetClip()), candidate, other, compare, per20);
}

} // namespace UI
