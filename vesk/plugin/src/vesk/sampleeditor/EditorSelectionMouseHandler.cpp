/*
 * Turns pointer input over the time and frequency display into selection edits, sample edits,
 * zooming and panning, all carried out through a delegate that supplies the scales, the tool and
 * the selection. A press is offered to a sample dot, then to a selection handle, then to the
 * current tool, and whichever takes it sets a flag that routes the moves that follow. The release
 * copies those flags, clears them and finishes the gesture. Rectangle, reshape and move drags keep
 * the region from before the drag and build each step from it, so steps do not add up. Selection
 * changes return through the delegate's signals and rebuild the outlines, which serve both
 * repainting and handle hit tests.
 */
#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"
#include "vesk/display/AmpScale.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/sampleeditor/EditorSelectionBrushCursor.h"

#include "dsp/selection/Region.h"
#include "kvbase/util/text/String.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace UI {

namespace {

// The Only tests demand that the other two keys are up. Code that reads a single field instead
// accepts that key together with others.
struct Modifiers {
    bool shift, ctrl, alt;

    static Modifiers Of(MouseModifiers held) { return {held.Shift(), held.Control(), held.Alt()}; }
    bool ShiftOnly() const { return shift && !ctrl && !alt; }
    bool AltOnly() const { return alt && !ctrl && !shift; }
};

// (t0, f0), (t0, f1), (t1, f1), (t1, f0), (t0, f0).
Math::PolygonBag::Loop RectangleLoop(double t0, double t1, double f0, double f1)
{
    return {{t0, f0}, {t0, f1}, {t1, f1}, {t1, f0}, {t0, f0}};
}

// The same extent and the same lower end; an empty range has extent 0.
template <typename T> bool SameView(const value_range<T>& a, const value_range<T>& b)
{
    // A reversed range is caught before subtracting, since an unsigned type would wrap to a huge
    // extent. The empty range {1, 0} therefore compares equal to {0, 0}.
    const auto extent = [](const value_range<T>& r) { return r.first > r.last ? T {} : T(r.last - r.first); };
    return extent(a) == extent(b) && std::min(a.first, a.last) == std::min(b.first, b.last);
}

} // namespace

// The delegate may be null: nothing is connected then, and the input methods return early. The
// clock counts seconds on the steady clock, so setting the system time does not make it jump.
EditorSelectionMouseHandler::EditorSelectionMouseHandler(Frame* frame, Window* parent, const String& name,
                                                         EditorSelectionMouseHandlerDelegate* delegate)
    : Window(frame, parent, name), delegate_(delegate),
      clock_([] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); })
{
    if (delegate_) {
        connections_.emplace_back(delegate_->GetAmpScale().rangeChanged.connect([this] { OnDisplayChanged(); }));
        connections_.emplace_back(delegate_->SelectionChanged.connect([this](int) { OnSelectionChanged(); }));
        connections_.emplace_back(delegate_->ViewChanged.connect([this] { OnViewChanged(); }));
        connections_.emplace_back(delegate_->SampleChanged.connect([this] { RebuildOutlines(); }));
        // Repaints just the outlines' bounds, not the whole window.
        connections_.emplace_back(delegate_->RedrawRequested.connect([this] {
            for (const SelectionOutline& outline : outlines_)
                if (!outline.IsEmpty())
                    Invalidate(outline.bounds);
        }));
    }
    brushCursor_ = new EditorSelectionBrushCursor(frame, this, "Brush Cursor", delegate_);
    brushCursor_->Hide();
    stencilContext_ = std::make_shared<MemoryDrawContext>("Stencil Draw Context");
    if (delegate_) {
        // Hover is refreshed for a pointer that has not moved. While some window holds the capture
        // a drag is running, and that drag looks after the hover. The frame's mouse position is
        // made relative to this window first.
        connections_.emplace_back(delegate_->HoverRefreshRequested.connect([this] {
            if (!GetFrame() || GetFrame()->GetCaptureWindow())
                return;
            const Point p = GetFrame()->GetMousePosition();
            const Point at {p.x - GetAbsolutePosition().x, p.y - GetAbsolutePosition().y};
            if (LocalBounds().Contains(at))
                UpdateHover(at);
        }));
        // Forgetting the last point makes the next NotifyHover report even if the pointer is at
        // rest, because the same point now lies over another sample.
        connections_.emplace_back(delegate_->SampleChanged.connect([this] { hover_.reset(); }));
        connections_.emplace_back(delegate_->ToolSettingsChanged.connect([this] { OnDisplayChanged(); }));
    }
    // The pointer is followed without a button held: the brush ring and the tool cursors.
    SetTracksHover(true);
    if (frame)
        frame->StartTimer(this, 0, true);
    RefreshColours();
}

// Repeats the hover work while the pointer rests, since the keys held or the picture under it can
// change without a mouse move. The hover is brought up to date before AutoScroll runs.
void EditorSelectionMouseHandler::OnTimer(int)
{
    Frame* frame = GetFrame();
    if (!delegate_ || !frame || !frame->IsMouseInside() || !IsVisibleUpTo(nullptr))
        return;
    const Point p = frame->GetMousePosition();
    const Point at {p.x - GetAbsolutePosition().x, p.y - GetAbsolutePosition().y};
    UpdateHover(at);
    NotifyHover(at);
    AutoScroll(at);
}

// Without a frame, no key counts as held.
MouseModifiers EditorSelectionMouseHandler::LastModifiers() const
{
    const Frame* frame = GetFrame();
    return frame != nullptr ? frame->GetLastModifiers() : MouseModifiers();
}

// Reports each new point together with the one before it. The first report has no earlier point
// and passes the new one twice.
void EditorSelectionMouseHandler::NotifyHover(const Point& point)
{
    if (hover_ && *hover_ == point)
        return;
    delegate_->NotifyPointChanged(point, hover_.value_or(point));
    hover_ = point;
}

void EditorSelectionMouseHandler::CentreBrushCursor(const Point& point)
{
    // Whole-number halves: a ring 21 pixels wide at x 100 starts at 90 and so has its middle pixel
    // on the pointer.
    const int w = brushCursor_->Width(), h = brushCursor_->Height();
    brushCursor_->SetBounds(point.x - w / 2, point.y - h / 2, w, h);
}

// Another program's window (or another of ours) over the handler takes the pointer.
bool EditorSelectionMouseHandler::FramesOwnWindowUnder(const Point& point) const
{
    const Frame* frame = GetFrame();
    if (!frame)
        return false;
    // Screen position is the frame's origin on the screen, plus this window's place in the frame,
    // plus the local point.
    const Point origin = frame->GetScreenOrigin();
    const Point at = GetAbsolutePosition();
    const Point screen {origin.x + at.x + point.x, origin.y + at.y + point.y};
    const Native::NativeWindow native = frame->GetNativeWindow();
    if (Native::PlatformSupportFactory::Instance().WindowFromPoint(screen) == native)
        return true;
    // The toolkit's own answer knows only the windows it was told of: a real window system knows the rest.
    return native != 0 && Platform::Window::WindowSystem::Current().WindowFromPoint({screen.x, screen.y}) == native;
}

// Chooses the mouse cursor and shows or hides the brush ring. The order is the rule: a running
// move or reshape comes first, then an empty view, a sample dot, a handle, and last the tool. It
// must be called again whenever the keys, the tool or the view change, as it keeps no record of
// them.
void EditorSelectionMouseHandler::UpdateHover(const Point& point)
{
    Window* capture = GetFrame() ? GetFrame()->GetCaptureWindow() : nullptr;
    // Where the pointer is not ours only the ring is hidden; the cursor is left as it was.
    if ((capture && capture != this) || !LocalBounds().Contains(point) || !FramesOwnWindowUnder(point)) {
        brushCursor_->Hide();
        return;
    }
    const Modifiers keys = Modifiers::Of(LastModifiers());
    std::optional<unsigned> kind;
    int variant = 0;
    const Cursor current = GetCursor();
    if (moving_) {
        // An edge being dragged keeps its cursor for the whole drag, since crossing the opposite
        // edge does not change its direction.
        kind = 18;
    } else if (reshaping_ && (current.GetKind() == 5 || current.GetKind() == 7)) {
        kind = current.GetKind();
    } else if (reshaping_ && (current.GetKind() == 4 || current.GetKind() == 6)) {
        // A corner can be pulled across the fixed corner, which swaps the diagonal, so its cursor
        // is worked out at every call. Taking off the grab offset gives the corner's own place.
        // Right and above, or left and below, is kind 4, otherwise 6: a top-right corner pulled
        // below the fixed one changes from 4 to 6, the kind a bottom-right handle has.
        if (!fixedTime_ || !fixedFreq_)
            return;
        const auto column = delegate_->GetTimeScale().PositionToPixel(double(*fixedTime_) + 0.5, true).value;
        const int row = delegate_->GetFreqScale().ValueToPixelRounded(reshapeLane_, *fixedFreq_, true).value;
        const bool right = point.x - grabOffset_.x - column >= 0, below = point.y - grabOffset_.y - row >= 0;
        kind = right != below ? 4u : 6u;
    } else if (delegate_->GetTimeScale().GetVisibleRange().IsEmpty()) {
        kind = 0;
    } else if (editing_ || HitTestSampleDot(point)) {
        kind = 2;
    } else {
        const std::optional<int> lane = LaneAt(point.y);
        // Once a selection gesture has started the handles are ignored, so the tool's cursor does
        // not flicker when the drag passes over one.
        if (!gestureStarted_ && lane)
            if (const auto hit = HitTestHandle(point, *lane)) {
                using H = SelectionHandle;
                switch (hit->handle) {
                case H::TopLeft:
                case H::BottomRight:
                    kind = 6;
                    break;
                case H::Top:
                case H::Bottom:
                    kind = 5;
                    break;
                case H::TopRight:
                case H::BottomLeft:
                    kind = 4;
                    break;
                case H::Left:
                case H::Right:
                    kind = 7;
                    break;
                case H::Inside:
                    kind = 17;
                    break;
                }
            }
        if (!kind) {
            const bool eraser = delegate_->IsEraserTool();
            variant = keys.ShiftOnly() ? 1 : keys.AltOnly() || eraser ? 2 : 0;
            if (delegate_->IsTimeSelectTool())
                kind = 14;
            else if (delegate_->IsTimeFreqSelectTool())
                kind = 16;
            else if (delegate_->IsFreqSelectTool())
                kind = 15;
            else if (delegate_->IsLassoTool())
                kind = 19;
            else if (delegate_->IsWandTool())
                kind = 20;
            else if (delegate_->IsBrushTool() || eraser) {
                // The ring is a window of its own that has to be moved along by hand. A running
                // fade is cancelled and full opacity restored, and the early return keeps the code
                // at the end from hiding the ring again.
                CentreBrushCursor(point);
                SetCursor(Cursor::FromKind(8, variant), false);
                fadeEnd_.reset();
                brushCursor_->SetAlpha(255);
                brushCursor_->Refresh();
                brushCursor_->Show();
                brushCursor_->SetEraserMode(eraser || keys.alt);
                return;
            } else {
                // The variants belong to the selection tools, so the value chosen above is dropped
                // for zoom and hand.
                variant = 0;
                if (delegate_->IsZoomTool())
                    kind = keys.alt ? 13u : 12u;
                else if (delegate_->IsHandTool())
                    kind = 7;
            }
        }
    }
    // Reached by the brush only where something else set the cursor, such as a handle. The ring
    // keeps following the pointer there as long as fadeEnd_ is set.
    if (fadeEnd_ && delegate_->IsBrushTool()) {
        CentreBrushCursor(point);
        brushCursor_->Show();
    } else {
        brushCursor_->Hide();
    }
    // No kind chosen means kind 0.
    SetCursor(Cursor::FromKind(kind.value_or(0), variant), false);
}

EditorSelectionMouseHandler::~EditorSelectionMouseHandler() = default;

// Tells a drag of our own from moves that merely pass over the window.
bool EditorSelectionMouseHandler::HoldsCapture() const
{
    return GetFrame() && GetFrame()->GetCaptureWindow() == this;
}

// With these tools the frequency axis is left out of handles, anchors and drags. IsFreqOnly is the
// counterpart for time, and a tool in neither group works on both axes.
bool EditorSelectionMouseHandler::IsTimeOnly() const
{
    return delegate_->IsTimeAxisToolA() || delegate_->IsTimeSelectTool() || delegate_->IsTimeAxisToolB();
}

bool EditorSelectionMouseHandler::IsFreqOnly() const
{
    return delegate_->IsFreqAxisToolA() || delegate_->IsFreqSelectTool() || delegate_->IsFreqAxisToolB();
}

bool EditorSelectionMouseHandler::IsRectangleTool() const
{
    return delegate_->IsTimeSelectTool() || delegate_->IsTimeFreqSelectTool() || delegate_->IsFreqSelectTool();
}

bool EditorSelectionMouseHandler::IsSelectionTool() const
{
    return IsRectangleTool() || delegate_->IsLassoTool() || delegate_->IsBrushTool() || delegate_->IsWandTool() ||
           delegate_->IsEraserTool();
}

// Both end rows belong to the lane. A row in no lane gives nothing, and callers must handle that
// before using a lane index.
std::optional<int> EditorSelectionMouseHandler::LaneAt(int y) const
{
    const FreqScale& freq = delegate_->GetFreqScale();
    for (int lane = 0; lane < freq.laneCount; ++lane) {
        const value_range<int> rows = freq.ChannelLane(lane);
        if (rows.first <= y && y <= rows.last)
            return lane;
    }
    return std::nullopt;
}

float EditorSelectionMouseHandler::FrequencyAt(int lane, int y) const
{
    return float(delegate_->GetFreqScale().PixelToValue(lane, y, true));
}

// Signed, so that it can be compared with drag positions that fall before frame 0.
int64_t EditorSelectionMouseHandler::LengthOf() const
{
    return int64_t(delegate_->GetTimeScale().GetLength());
}

SelectionCombineMode EditorSelectionMouseHandler::ChooseCombineMode() const
{
    const Modifiers keys = Modifiers::Of(LastModifiers());
    SelectionCombineMode mode = SelectionCombineMode::Add;
    if (keys.shift && keys.ctrl)
        mode = SelectionCombineMode::Replace;
    // Tested last, so the eraser subtracts whichever keys are held.
    if (keys.AltOnly() || delegate_->IsEraserTool())
        mode = SelectionCombineMode::Subtract;
    return mode;
}

// Replace shares the union with Add: BeginSelectionGesture has cleared the selection for it by
// then, so the union starts from nothing.
Math::PolygonBag::SetOp EditorSelectionMouseHandler::ModeToOperation(SelectionCombineMode mode)
{
    switch (mode) {
    case SelectionCombineMode::Intersect:
        return Math::PolygonBag::SetOp::Intersection;
    case SelectionCombineMode::Subtract:
        return Math::PolygonBag::SetOp::Subtraction;
    default:
        return Math::PolygonBag::SetOp::Union;
    }
}

// The return value says whether the press was used. The order matters where targets overlap: a
// sample dot wins over a handle, and a handle over the tool.
bool EditorSelectionMouseHandler::HandleMouseDown(const Point& point, unsigned)
{
    if (!delegate_)
        return false;
    // OnSelectionChanged reads this to put off drawing the stencil while a drag is changing the
    // selection.
    buttonDown_ = true;
    // Without a visible range or a lane there is nothing to convert pixels with, so the press is
    // swallowed before any gesture begins.
    if (delegate_->GetTimeScale().GetVisibleRange().IsEmpty() || delegate_->GetFreqScale().laneCount <= 0)
        return true;
    const std::optional<int> lane = LaneAt(point.y);
    if (!lane)
        return true;
    if (const auto dot = HitTestSampleDot(point)) {
        BeginSampleEdit(point, *dot);
        return true;
    }
    if (const auto hit = HitTestHandle(point, *lane)) {
        if (hit->handle == SelectionHandle::Inside)
            return BeginPolygonMove(point, *lane);
        BeginHandleDrag(point, *lane, hit->handle, hit->polygon);
        return true;
    }
    if (IsSelectionTool()) {
        BeginSelectionGesture(point, ChooseCombineMode(), *lane);
        return true;
    }
    if (delegate_->IsZoomTool()) {
        BeginZoomGesture(point, *lane);
        return true;
    }
    if (delegate_->IsHandTool()) {
        BeginPan(point);
        return true;
    }
    return false;
}

// Finds the polygon and the part of it under the point. A polygon that contains the point is
// preferred; only when none does are the handles of the others tried, which can be grabbed from
// slightly outside.
std::optional<EditorSelectionMouseHandler::HandleHit> EditorSelectionMouseHandler::HitTestHandle(const Point& point,
                                                                                                 int lane)
{
    const RegionPtr selection = delegate_->GetSelection();
    if (!selection)
        return std::nullopt;
    const Modifiers keys = Modifiers::Of(LastModifiers());
    // These keys and tools act on the spot itself, so an existing selection must not catch the
    // press.
    if (keys.AltOnly() || keys.ShiftOnly() || delegate_->IsEraserTool() || delegate_->IsHandTool() ||
        delegate_->IsZoomTool() || delegate_->IsWandTool())
        return std::nullopt;
    const double time = delegate_->GetTimeScale().PixelToPositionF(point.x, false, false);
    const double frequency = FrequencyAt(lane, point.y);
    const Math::PolygonBag& bag = selection->GetPolygonBag();
    const std::optional<uint32_t> found = bag.FindPolygonAt(time, frequency);
    if (keys.ctrl && keys.shift)
        return std::nullopt;
    const size_t count = bag.GetPolygonCount();
    const auto record = [&](uint32_t polygon) -> const SelectionOutline* {
        // Outlines are stored lane after lane, one per polygon: with 3 polygons, polygon 2 in lane
        // 1 is at index 5. The size check covers outlines that do not match the current selection.
        const size_t index = size_t(lane) * count + polygon;
        return index < outlines_.size() ? &outlines_[index] : nullptr;
    };
    if (found) {
        // Only rectangles have edges to drag. Alt with Shift skips them on purpose, so the press
        // counts as inside and moves the polygon even close to an edge.
        if (bag.IsRectangle(*found) && !(keys.alt && keys.shift && !keys.ctrl))
            if (const SelectionOutline* outline = record(*found))
                if (const auto handle = HitTestOutlineHandles(*outline, point))
                    return HandleHit {*handle, *found};
        return HandleHit {SelectionHandle::Inside, *found};
    }
    for (uint32_t j = 0; j < count; ++j)
        if (const SelectionOutline* outline = record(j))
            if (const auto handle = HitTestOutlineHandles(*outline, point))
                return HandleHit {*handle, j};
    return std::nullopt;
}

// Tests the corners before the edges, because an edge's area includes the corners at its ends and
// would take their presses. Where the areas of two opposite edges overlap in a small rectangle,
// the one tested first wins.
std::optional<SelectionHandle> EditorSelectionMouseHandler::HitTestOutlineHandles(const SelectionOutline& outline,
                                                                                  const Point& point) const
{
    if (!outline.rectangle || outline.IsEmpty())
        return std::nullopt;
    // Pixels on each side: an edge at x 100 is caught from 95 to 105.
    constexpr int kReach = 5;
    const Rect& r = outline.bounds;
    const auto near = [&](int left, int right, int top, int bottom) {
        return point.x >= left - kReach && point.x <= right + kReach && point.y >= top - kReach &&
               point.y <= bottom + kReach;
    };
    const bool timeOnly = IsTimeOnly(), freqOnly = IsFreqOnly();
    // A side marked hidden cannot be grabbed, nor can the corners it belongs to.
    const bool left = !outline.hiddenLeft, right = !outline.hiddenRight;
    const bool top = !outline.hiddenTop, bottom = !outline.hiddenBottom;
    // A corner changes both axes, so tools bound to one axis get only the edges of that axis.
    if (!freqOnly && !timeOnly) {
        if (left && top && near(r.left, r.left, r.top, r.top))
            return SelectionHandle::TopLeft;
        if (right && bottom && near(r.right, r.right, r.bottom, r.bottom))
            return SelectionHandle::BottomRight;
        if (right && top && near(r.right, r.right, r.top, r.top))
            return SelectionHandle::TopRight;
        if (left && bottom && near(r.left, r.left, r.bottom, r.bottom))
            return SelectionHandle::BottomLeft;
    }
    if (!freqOnly) {
        if (left && near(r.left, r.left, r.top, r.bottom))
            return SelectionHandle::Left;
        if (right && near(r.right, r.right, r.top, r.bottom))
            return SelectionHandle::Right;
    }
    if (!timeOnly) {
        if (top && near(r.left, r.right, r.top, r.top))
            return SelectionHandle::Top;
        if (bottom && near(r.left, r.right, r.bottom, r.bottom))
            return SelectionHandle::Bottom;
    }
    return std::nullopt;
}

// Sample edits and polygon moves are served first and do not depend on the tool or the keys. With
// Shift held, moves without the capture are left to others; without Shift each move is taken, as
// it also updates the hover.
bool EditorSelectionMouseHandler::OnMouseMove(const MouseEvent& event)
{
    if (!delegate_)
        return false;
    if (editing_) {
        if (HoldsCapture())
            ContinueSampleEdit(event.position);
        return true;
    }
    if (moving_) {
        ContinuePolygonMove(event.position);
        return true;
    }
    if (event.modifiers.Shift()) {
        if (!HoldsCapture())
            return false;
        if (delegate_->IsZoomTool() || delegate_->IsHandTool()) {
            ContinueDrag(false, event.position);
        } else if (reshaping_) {
            ContinueHandleDrag(event.position);
        } else if (gestureStarted_) {
            if (delegate_->IsBrushTool())
                UpdateHover(event.position);
            ContinueSelectionGesture(event.position);
        }
        return true;
    }
    ContinueDrag(false, event.position);
    return true;
}

void EditorSelectionMouseHandler::ContinueDrag(bool fromAutoScroll, const Point& point)
{
    // On an auto-scroll step the timer has already updated the hover for this point.
    if (!fromAutoScroll)
        UpdateHover(point);
    if (!HoldsCapture())
        return;
    // The tool is asked again at every step, so switching tools in the middle of a drag stops the
    // old gesture from following the pointer. A reshape does not depend on the tool and goes on.
    if (reshaping_)
        ContinueHandleDrag(point);
    else if (gestureStarted_ && IsSelectionTool())
        ContinueSelectionGesture(point);
    else if (zooming_ && delegate_->IsZoomTool())
        ContinueZoomDrag(point);
    else if (panning_ && delegate_->IsHandTool())
        ContinuePan(point);
}

// Ends whichever gesture was running. A release without the capture is not ours and is passed on.
bool EditorSelectionMouseHandler::OnMouseUp(const MouseEvent& event)
{
    if (!delegate_ || !HoldsCapture())
        return false;
    // Cleared first, so that the OnSelectionChanged calls below see the button up and draw the
    // stencil that may have been put off during the drag.
    buttonDown_ = false;
    GetFrame()->ReleaseCapture();
    // The flags are copied because ResetDragState wipes them, and the reset has to come before the
    // finishing calls so that these find no drag in progress.
    const bool armed = armed_, moved = moving_, reshaped = reshaping_, started = gestureStarted_;
    const bool zoomed = zooming_, zoomArmed = zoomArmed_;
    const SelectionCombineMode mode = mode_;
    const bool modeSet = modeSet_, edited = editing_;
    ResetDragState();
    if (edited)
        return true;
    if (moved) {
        SelectionGestureEnded();
        OnSelectionChanged();
        return true;
    }
    if (reshaped) {
        SelectionGestureEnded();
        return true;
    }
    if (started && IsSelectionTool()) {
        // The lasso only collects points while dragging; its shape is applied here.
        if (delegate_->IsLassoTool())
            CommitStroke(ModeToOperation(mode), true);
        // Still armed means the pointer never strayed more than one pixel from the press. Such a
        // click moves an edge of the selection instead of drawing a rectangle.
        if (IsRectangleTool() && armed && modeSet && mode == SelectionCombineMode::Add)
            ClickToMoveEdge(event.position);
        ClearStroke();
        SelectionGestureEnded();
        OnSelectionChanged();
        return true;
    }
    if (zoomed && delegate_->IsZoomTool()) {
        EndZoomGesture(event.position, zoomArmed);
        return true;
    }
    return delegate_->IsHandTool();
}

void EditorSelectionMouseHandler::OnBoundsChanged()
{
    const Rect bounds = GetBounds();
    // Nothing is rebuilt when the same bounds are set again.
    if (bounds == lastBounds_)
        return;
    lastBounds_ = bounds;
    if (delegate_) {
        RebuildOutlines();
        RenderStencil();
    }
}

// Brings all per-drag state back to rest; a new drag flag has to be added here too, or it would
// leak into the next gesture. The anchors and the lane keep their old values, and the cleared
// valid flags mark the anchors as stale.
void EditorSelectionMouseHandler::ResetDragState()
{
    gestureStarted_ = armed_ = false;
    anchorTimeValid_ = anchorFreqValid_ = false;
    moving_ = false;
    movePolygon_.reset();
    moveAll_ = false;
    reshaping_ = false;
    reshapeStartTaken_ = false;
    reshapePolygonValid_ = reshapeRangesValid_ = false;
    // First above last is an empty range.
    reshapeTime_ = {1.0, 0.0};
    reshapeFreq_ = {1.0, 0.0};
    fixedTime_.reset();
    fixedFreq_.reset();
    grabOffset_ = {};
    baseRegion_.reset();
    reshapeStart_.reset();
    previousStamp_.reset();
    zooming_ = zoomArmed_ = false;
    panning_ = false;
    modeSet_ = false;
    editing_ = false;
    editWritten_ = false;
    editNumber_ = 0;
}

// Records the anchor and takes the capture. Brush, eraser and wand act at once, so a plain click
// has an effect; a rectangle waits for the first moves.
void EditorSelectionMouseHandler::BeginSelectionGesture(const Point& point, SelectionCombineMode mode, int lane)
{
    delegate_->NotifyMousePoint(point);
    mode_ = mode;
    modeSet_ = true;
    lane_ = lane;
    GetFrame()->SetCaptureWindow(this);
    const int64_t anchor = delegate_->PixelToPosition(point);
    // The x goes through the position and back, just as ContinueSelectionGesture computes its own,
    // so that the two can be subtracted.
    dragStart_ = {int(delegate_->GetTimeScale().PositionToPixel(double(anchor), false).value), point.y};
    gestureStarted_ = armed_ = true;
    // A tool bound to one axis leaves the other anchor invalid.
    if (!IsFreqOnly()) {
        anchorTime_ = anchor;
        anchorTimeValid_ = true;
    }
    if (!IsTimeOnly()) {
        anchorFreq_ = FrequencyAt(lane, point.y);
        anchorFreqValid_ = true;
    }
    lastDrag_ = point;
    if (delegate_->IsBrushTool() || delegate_->IsEraserTool()) {
        if (mode == SelectionCombineMode::Replace)
            delegate_->ClearSelection();
        previousStamp_.reset();
        StampBrush(point, ModeToOperation(mode));
    } else if (delegate_->IsWandTool()) {
        // The wand does all its work on the press; later moves add nothing to it.
        WandClick(point);
    } else {
        if (mode == SelectionCombineMode::Replace)
            delegate_->ClearSelection();
        if (delegate_->IsLassoTool())
            AddLassoPoint(point);
    }
}

void EditorSelectionMouseHandler::ContinueSelectionGesture(const Point& point)
{
    delegate_->NotifyMousePoint(point);
    const int64_t position = delegate_->PixelToPosition(point);
    const int64_t pixel = delegate_->GetTimeScale().PositionToPixel(double(position), false).value;
    const int64_t dx = std::llabs(pixel - dragStart_.x);
    const int dy = std::abs(point.y - dragStart_.y);
    // Once disarmed a gesture stays so: coming back to the starting point does not make it a click
    // again.
    if (armed_ && (dx > 1 || dy > 1))
        armed_ = false;
    // A rectangle needs 3 pixels on each axis the tool uses. With a tool for both axes, 10 across
    // and 2 down is not enough.
    const bool significant = IsTimeOnly() ? dx > 2 : IsFreqOnly() ? dy >= 3 : dx > 2 && dy >= 3;
    if (IsRectangleTool())
        ContinueRectangle(point, position, significant);
    else if (delegate_->IsLassoTool())
        AddLassoPoint(point);
    else if (delegate_->IsBrushTool() || delegate_->IsEraserTool())
        StampBrush(point, ModeToOperation(mode_));
    lastDrag_ = point;
}

// Builds the dragged rectangle from the anchor. Both ranges start empty, and one that is still
// empty at the end stands for an axis the tool does not use.
void EditorSelectionMouseHandler::ContinueRectangle(const Point& point, int64_t position, bool significant)
{
    double t0 = 1.0, t1 = 0.0, f0 = 1.0, f1 = 0.0;
    if (significant) {
        // The anchor acts as a boundary between frames, and both ends of the range are included.
        // From anchor 1000, dragging to 800 selects 800 to 999 and dragging to 1200 selects 1000
        // to 1199. No distance still gives one frame.
        if (!IsFreqOnly()) {
            if (position < anchorTime_)
                t0 = double(position), t1 = double(anchorTime_ - 1);
            else if (position > anchorTime_)
                t0 = double(anchorTime_), t1 = double(position - 1);
            else
                t0 = t1 = double(anchorTime_);
        }
        if (!IsTimeOnly()) {
            const float frequency = FrequencyAt(lane_, point.y);
            f0 = std::min(anchorFreq_, frequency);
            f1 = std::max(anchorFreq_, frequency);
        }
    }
    if (IsTimeOnly())
        f0 = 1.0, f1 = 0.0;
    if (!modeSet_ || mode_ == SelectionCombineMode::Replace) {
        // The overlay's rectangle covers the whole sample; a combined one reaches past both ends.
        if (IsFreqOnly() && f0 <= f1)
            t0 = 0.0, t1 = double(LengthOf());
        SelectRectangle(int64_t(t0), int64_t(t1), float(f0), float(f1));
        return;
    }
    // While combining, a drag this short leaves the selection as the last step made it.
    if (!significant)
        return;
    // Time is empty here only for a frequency tool. Reaching 1000 past each end makes sure the
    // combination leaves no sliver at the sample's borders; the frequency axis gets the same
    // below.
    if (t0 > t1)
        t0 = -1000.0, t1 = double(LengthOf()) + 1000.0;
    if (f0 > f1)
        f0 = -1000.0, f1 = double(delegate_->GetFreqScale().GetLimits().last) + 1000.0;
    // Taken once, at the first step large enough. Each later step combines with this copy, so a
    // drag that shrinks again gives back what it had covered. Without any selection an empty
    // region is the base.
    if (!baseRegion_) {
        baseRegion_ = delegate_->GetSelection();
        if (!baseRegion_)
            baseRegion_ = std::make_shared<DSP::Region>(0.0f);
    }
    const Math::PolygonBag::Loop rectangle = RectangleLoop(t0, t1, f0, f1);
    // A subtracted or intersected rectangle does not show up as such in the result, so it is
    // handed over as the stroke as well.
    if (ModeToOperation(mode_) != Math::PolygonBag::SetOp::Union)
        SetStrokeFromPolygon(rectangle);
    Math::PolygonBag combined;
    // If the operation fails, the selection stays as it was.
    if (baseRegion_->GetPolygonBag().SimplifyAndApplyOperation({rectangle}, ModeToOperation(mode_), combined))
        delegate_->ApplySelection(std::make_shared<DSP::Region>(combined, baseRegion_->GetValue()));
}

// A time range reaches the overlay's unsigned arguments only inside the sample: a drag past
// its start would otherwise wrap and clear the selection or take the whole sample.
void EditorSelectionMouseHandler::SelectRectangle(int64_t first, int64_t last, float low, float high)
{
    // An empty range must go through untouched: with a sample of one frame, clamping 1 to 0 would
    // give 0 to 0, which is a real frame. A range of -50 to 200 becomes 0 to 200.
    if (first <= last) {
        const int64_t end = std::max<int64_t>(LengthOf() - 1, 0);
        first = std::clamp<int64_t>(first, 0, end);
        last = std::clamp<int64_t>(last, 0, end);
    }
    delegate_->SelectRectangle(uint64_t(first), uint64_t(last), low, high);
}

// Moves the edge nearest to the click, separately for each axis the tool uses. A click outside the
// rectangle extends it. Only a selection made of a single rectangle has edges this clear.
void EditorSelectionMouseHandler::ClickToMoveEdge(const Point& point)
{
    const RegionPtr selection = delegate_->GetSelection();
    if (!selection || !selection->IsSingleRectangle())
        return;
    value_range<unsigned long long> time;
    value_range<float> frequency;
    selection->GetBounds(time, frequency);
    int64_t first = int64_t(time.first), last = int64_t(time.last);
    if (!IsFreqOnly() && !time.IsEmpty()) {
        const int64_t clicked = delegate_->PixelToPosition(point);
        // With frames 100 to 199 the middle is 150: a click at 150 moves the end and one at 149
        // the start.
        if (clicked >= first + (last - first + 1) / 2)
            last = clicked;
        else
            first = clicked;
    }
    if (!IsTimeOnly() && !frequency.IsEmpty()) {
        const int lane = LaneAt(point.y).value_or(0);
        const FreqScale& freq = delegate_->GetFreqScale();
        const float clicked = FrequencyAt(lane, point.y);
        const int lowRow = freq.ValueToPixelRounded(lane, frequency.first, true).value;
        const int highRow = freq.ValueToPixelRounded(lane, frequency.last, true).value;
        // Compared in rows and not in hertz, so the middle is the one seen on screen whatever the
        // scale's curve. Rows grow downwards, so a click below the middle moves the lower
        // frequency.
        if ((lowRow + highRow) / 2 < point.y)
            frequency.first = clicked;
        else
            frequency.last = clicked;
    }
    SelectRectangle(first, last, frequency.first, frequency.last);
}

// A click inside an existing polygon works on that polygon: Alt alone removes it, anything else
// extends it to its harmonics. A click elsewhere starts a new wand selection from that point.
void EditorSelectionMouseHandler::WandClick(const Point& point)
{
    const double position = delegate_->GetTimeScale().PixelToPositionF(point.x, false, false);
    const std::optional<int> lane = LaneAt(point.y);
    if (!lane)
        return;
    const float frequency = FrequencyAt(*lane, point.y);
    const RegionPtr selection = delegate_->GetSelection();
    if (selection && !selection->IsEmpty()) {
        const Math::PolygonBag& bag = selection->GetPolygonBag();
        if (const auto found = bag.FindPolygonAt(position, frequency)) {
            if (Modifiers::Of(LastModifiers()).AltOnly()) {
                // Polygons refer to their loops by index, so the loop list is passed on whole;
                // dropping the removed polygon's loops would shift the others' indices.
                std::vector<Math::PolygonBag::Polygon> kept = bag.GetPolygons();
                kept.erase(kept.begin() + *found);
                delegate_->ApplySelection(std::make_shared<DSP::Region>(
                    Math::PolygonBag(std::move(kept), bag.GetEdgeLoops()), selection->GetValue()));
            } else {
                delegate_->WandSelectHarmonics(*found, 1);
            }
            return;
        }
    }
    // Negative positions are lifted to 0 before the unsigned cast, which would wrap them.
    delegate_->WandSelectAt(uint64_t(std::max(std::llround(position), 0ll)), frequency, selection);
}

// Notes which edges stay fixed and how far from the dragged edge the press was. An edge handle
// fixes one axis only, and the other axis keeps the polygon's full range throughout the drag.
void EditorSelectionMouseHandler::BeginHandleDrag(const Point& point, int lane, SelectionHandle handle,
                                                  uint32_t polygon)
{
    GetFrame()->SetCaptureWindow(this);
    reshaping_ = true;
    reshapeLane_ = lane;
    reshapePolygon_ = polygon;
    reshapePolygonValid_ = true;
    const RegionPtr selection = delegate_->GetSelection();
    // The drag is already marked as running here, but the ranges are not yet valid, so
    // ContinueHandleDrag will change nothing.
    if (!selection || polygon >= selection->GetPolygonBag().GetPolygonCount())
        return;
    const Math::PolygonBag& bag = selection->GetPolygonBag();
    const uint32_t outer = bag.GetPolygons()[polygon].outer;
    reshapeTime_ = bag.GetLoopBoundsX(outer);
    reshapeFreq_ = bag.GetLoopBoundsY(outer);
    reshapeRangesValid_ = true;
    const TimeScale& time = delegate_->GetTimeScale();
    using H = SelectionHandle;
    grabOffset_ = {};
    // The offset keeps the edge from jumping to the pointer: with the edge at 200 and a press at
    // 203 it is 3, and moving to 253 puts the edge at 250.
    if (handle == H::TopLeft || handle == H::BottomLeft || handle == H::Left) {
        fixedTime_ = int64_t(reshapeTime_.last);
        grabOffset_.x = point.x - int(time.PositionToPixel(reshapeTime_.first, true).value);
    } else if (handle == H::TopRight || handle == H::Right || handle == H::BottomRight) {
        fixedTime_ = int64_t(reshapeTime_.first);
        grabOffset_.x = point.x - int(time.PositionToPixel(reshapeTime_.last, true).value);
    }
    const FreqScale& freq = delegate_->GetFreqScale();
    // The upper handles move the high frequency, so the low one is fixed.
    if (handle == H::TopLeft || handle == H::Top || handle == H::TopRight) {
        fixedFreq_ = float(reshapeFreq_.first);
        grabOffset_.y = point.y - freq.ValueToPixelRounded(lane, reshapeFreq_.last, true).value;
    } else if (handle == H::BottomRight || handle == H::Bottom || handle == H::BottomLeft) {
        fixedFreq_ = float(reshapeFreq_.last);
        grabOffset_.y = point.y - freq.ValueToPixelRounded(lane, reshapeFreq_.first, true).value;
    }
}

// Replaces the polygon by a new rectangle at every step. The rest of the selection is stored
// without it on the first move, and each step joins the new rectangle to that copy. The dragged
// polygon may therefore merge with others and part from them again within one drag.
void EditorSelectionMouseHandler::ContinueHandleDrag(const Point& point)
{
    const Point edge {point.x - grabOffset_.x, point.y - grabOffset_.y};
    delegate_->NotifyMousePoint(edge);
    if (!reshapeRangesValid_ || !reshapePolygonValid_)
        return;
    if (!reshapeStartTaken_) {
        const RegionPtr selection = delegate_->GetSelection();
        if (!selection || reshapePolygon_ >= selection->GetPolygonBag().GetPolygonCount())
            return;
        std::vector<Math::PolygonBag::Polygon> others = selection->GetPolygonBag().GetPolygons();
        others.erase(others.begin() + reshapePolygon_);
        reshapeStart_ = std::make_shared<DSP::Region>(
            Math::PolygonBag(std::move(others), selection->GetPolygonBag().GetEdgeLoops()), selection->GetValue());
        reshapeStartTaken_ = true;
    }
    if (fixedTime_) {
        const int64_t position = delegate_->PixelToPosition(edge);
        const int64_t fixed = *fixedTime_;
        // The fixed frame belongs to the range on both sides, so an edge can be pulled across it:
        // with 999 fixed, 800 gives 800 to 999 and 1200 gives 999 to 1199.
        if (position < fixed)
            reshapeTime_ = {double(position), double(fixed)};
        else if (position > fixed)
            reshapeTime_ = {double(fixed), double(position - 1)};
        else
            reshapeTime_ = {double(fixed), double(fixed)};
    }
    if (fixedFreq_) {
        const float frequency = FrequencyAt(reshapeLane_, edge.y);
        // Sorted, because the dragged edge may have crossed the fixed one.
        reshapeFreq_ = {std::min<double>(frequency, *fixedFreq_), std::max<double>(frequency, *fixedFreq_)};
    }
    Math::PolygonBag combined;
    if (reshapeStart_->GetPolygonBag().SimplifyAndApplyOperation(
            {RectangleLoop(reshapeTime_.first, reshapeTime_.last, reshapeFreq_.first, reshapeFreq_.last)},
            Math::PolygonBag::SetOp::Union, combined))
        delegate_->ApplySelection(std::make_shared<DSP::Region>(combined, reshapeStart_->GetValue()));
}

// Hit-tests once more to learn the polygon's index and returns false without taking the capture if
// nothing is there. The region is kept for the whole drag, and each step moves that original.
bool EditorSelectionMouseHandler::BeginPolygonMove(const Point& point, int lane)
{
    lane_ = lane;
    const auto hit = HitTestHandle(point, lane);
    if (!hit)
        return false;
    // With Ctrl the whole selection moves, otherwise only the polygon under the pointer.
    moveAll_ = Modifiers::Of(LastModifiers()).ctrl;
    GetFrame()->SetCaptureWindow(this);
    armed_ = true;
    moving_ = true;
    movePolygon_ = hit->polygon;
    anchorFreq_ = FrequencyAt(lane, point.y);
    anchorFreqValid_ = true;
    anchorTime_ = int64_t(delegate_->GetTimeScale().PixelToPosition(point.x, false, false));
    anchorTimeValid_ = true;
    baseRegion_ = delegate_->GetSelection();
    return true;
}

// Splits the kept region into polygons that stay and polygons that move, then joins the shifted
// ones to the rest. Since it starts from the region at the press, polygons that overlap on the way
// are not merged for good.
void EditorSelectionMouseHandler::ContinuePolygonMove(const Point& point)
{
    if (!HoldsCapture() || delegate_->IsZoomTool() || !movePolygon_ || !baseRegion_)
        return;
    armed_ = false;
    const Math::PolygonBag& bag = baseRegion_->GetPolygonBag();
    const auto& loops = bag.GetEdgeLoops();
    std::vector<Math::PolygonBag::Polygon> staying, moving;
    for (uint32_t j = 0; j < bag.GetPolygonCount(); ++j)
        (moveAll_ || j == *movePolygon_ ? moving : staying).push_back(bag.GetPolygons()[j]);
    Math::PolygonBag result(std::move(staying), loops);
    const TimeScale& time = delegate_->GetTimeScale();
    const FreqScale& freq = delegate_->GetFreqScale();
    // Measured from the anchor's place in the current view and not from the pressed pixel, so the
    // shape stays under the pointer when the view scrolls during the drag.
    const double dx = point.x - time.PositionToPixelF(double(anchorTime_), false).value;
    const double dy = point.y - freq.ValueToPixel(lane_, anchorFreq_);
    const bool timeOnly = IsTimeOnly(), freqOnly = IsFreqOnly();
    // Each point is turned into pixels, shifted and turned back. The shape thus keeps its look on
    // screen even where equal pixel steps are unequal steps in frequency.
    const auto moved = [&](const Math::PolygonBag::Loop& loop, bool outer) {
        Math::PolygonBag::Loop shifted = loop;
        for (Math::FloatPoint& p : shifted) {
            if (!freqOnly)
                p.x = time.PixelToPositionF(time.PositionToPixelF(p.x, false).value + dx, false, false);
            if (!timeOnly)
                p.y = freq.PixelToValue(lane_, freq.ValueToPixel(lane_, p.y) + dy, !outer);
        }
        return shifted;
    };
    bool any = false;
    for (const Math::PolygonBag::Polygon& polygon : moving) {
        // Loop indices are checked before use; a polygon without its outer loop is left out, and a
        // missing hole is skipped.
        if (polygon.outer >= loops.size())
            continue;
        std::vector<Math::PolygonBag::Loop> drawn {moved(loops[polygon.outer], true)};
        for (uint32_t hole : polygon.inner)
            if (hole < loops.size())
                drawn.push_back(moved(loops[hole], false));
        // Joined one at a time, holes together with their outline, and a polygon that fails does
        // not stop the others.
        any |= result.SimplifyAndApplyOperation(drawn, Math::PolygonBag::SetOp::Union, result);
    }
    if (any)
        delegate_->ApplySelection(std::make_shared<DSP::Region>(result, baseRegion_->GetValue()));
}

// Brings outlines and stencil in line with the delegate's selection. It is called by the signal
// during a drag and again by OnMouseUp, so it has to be harmless when nothing changed: the
// outlines are rebuilt only for another region object.
void EditorSelectionMouseHandler::OnSelectionChanged()
{
    if (!delegate_)
        return;
    const RegionPtr selection = delegate_->GetSelection();
    if (selection != lastSelection_) {
        const RegionPtr previous = lastSelection_;
        lastSelection_ = selection;
        RebuildOutlines();
        // Put back because the test further down needs to know whether there was a selection
        // before.
        lastSelection_ = previous;
    }
    const bool eraser = delegate_->IsEraserTool();
    // Put off while the button is down, except for the eraser or when a published stencil would
    // otherwise be out of date.
    if (!buttonDown_ || eraser || stencilPublished_)
        RenderStencil();
    // The selection has gone: listeners get a null stencil once, since the next call finds no last
    // selection.
    if ((!selection || outlines_.empty()) && lastSelection_ && (!buttonDown_ || eraser)) {
        stencil_.reset();
        stencilPublished_ = false;
        StencilChanged(nullptr);
    }
    lastSelection_ = selection;
}

void EditorSelectionMouseHandler::OnViewChanged()
{
    if (!delegate_)
        return;
    const auto time = delegate_->GetTimeScale().GetVisibleRange();
    const auto frequency = delegate_->GetFreqScale().GetRange();
    // The signal can arrive without a visible change, and then the costly rebuild is spared.
    if (SameView(time, lastTimeRange_) && SameView(frequency, lastFreqRange_))
        return;
    lastTimeRange_ = time;
    lastFreqRange_ = frequency;
    ReadDisplayedSamples();
    RebuildOutlines();
    RenderStencil();
}

// Invalidates the old outlines before replacing them and the new ones after, so both the places
// left and the places reached are repainted. The paths are kept in the same order as the outlines.
// A delegate is required, and callers check for it.
void EditorSelectionMouseHandler::RebuildOutlines()
{
    for (const SelectionOutline& outline : outlines_)
        if (!outline.IsEmpty())
            Invalidate(outline.bounds);
    const RegionPtr selection = delegate_->GetSelection();
    outlines_ = BuildSelectionOutlines(*delegate_, selection.get(), Width(), Height());
    antsPaths_.clear();
    for (const SelectionOutline& outline : outlines_)
        antsPaths_.emplace_back(outline);
    if (!selection || selection->IsEmpty())
        InvalidateAll();
    for (const SelectionOutline& outline : outlines_)
        if (!outline.IsEmpty())
            Invalidate(outline.bounds);
}

} // namespace UI
