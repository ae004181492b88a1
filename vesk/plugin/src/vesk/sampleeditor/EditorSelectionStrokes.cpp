// The free-hand tools of the selection mouse handler: the lasso's path, the brush and eraser
// stamps, the smoothing of drawn paths and the brush size from the wheel.

#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"

#include "dsp/blocks/RaisedCosineSmooth.h"
#include "dsp/selection/Region.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace UI {

namespace {

// Points of padding at either end of a path while it is smoothed. It is also the half-width given
// to the smoothing and the number of points over which an open path's ends fade into it.
constexpr int kPad = 8;
// Points put on the edge that closes a stroke. They are spaced in 32nds, so the last one lies at
// 30/32 of the way and does not repeat the first point of the stroke.
constexpr int kClosingPoints = 30;

} // namespace

// The point is stored as time and frequency, not pixels, so the stroke keeps its place when the
// view changes. Each new point smooths the whole path again.
void EditorSelectionMouseHandler::AddLassoPoint(const Point& point)
{
    const double time = delegate_->GetTimeScale().PixelToPositionF(point.x, false, false);
    const float frequency = FrequencyAt(lane_, point.y);
    stroke_.AddPointDistinct({time, double(frequency)});
    UpdateStrokeArea(true);
}

// Updating after the stroke is emptied repaints the area the old path covered, since drawn_ still
// holds it at that moment.
void EditorSelectionMouseHandler::ClearStroke()
{
    stroke_ = Math::DrawnPath();
    UpdateStrokeArea(false);
}

void EditorSelectionMouseHandler::SetStrokeFromPolygon(const Math::PolygonBag::Loop& polygon)
{
    ClearStroke();
    stroke_ = Math::DrawnPath(polygon);
    UpdateStrokeArea(false);
}

// Builds the outline of one stamp in pixels, converts it point by point and commits it. The first
// stamp is a circle; a later one is a capsule from the previous stamp to this one, so fast pointer
// moves leave no gaps.
void EditorSelectionMouseHandler::StampBrush(const Point& point, Math::PolygonBag::SetOp operation)
{
    // Slightly more than half the diameter: a brush of 20 gets a radius of 10.1.
    const double r = double(delegate_->GetBrushDiameter()) * 0.505;
    ClearStroke();
    const TimeScale& time = delegate_->GetTimeScale();
    const FreqScale& freq = delegate_->GetFreqScale();
    const auto add = [&](double x, double y) {
        stroke_.AddPointDistinct({time.PixelToPositionF(x, false, false), freq.PixelToValue(lane_, y, false)});
        UpdateStrokeArea(false);
    };
    constexpr double kStep = std::numbers::pi / 8.0;
    // Without movement there is no direction for a capsule, so 16 points 22.5 degrees apart form a
    // full circle.
    if (!previousStamp_ || *previousStamp_ == point) {
        for (int k = 0; k < 16; ++k)
            add(point.x + r * std::cos(k * kStep), point.y + r * std::sin(k * kStep));
    } else {
        const double dx = point.x - previousStamp_->x, dy = point.y - previousStamp_->y;
        // The angle at right angles to the movement. For dx = 10, dy = 0 it is -90 degrees: the
        // first half circle runs from above the new point round its right side to below it, and
        // the second from below the previous point round its left side to above it.
        const double b = std::atan2(-dx, dy);
        for (int k = 0; k <= 8; ++k)
            add(point.x + r * std::cos(b + k * kStep), point.y + r * std::sin(b + k * kStep));
        for (int k = 0; k <= 8; ++k)
            add(previousStamp_->x + r * std::cos(b + std::numbers::pi + k * kStep),
                previousStamp_->y + r * std::sin(b + std::numbers::pi + k * kStep));
    }
    // A stamp wholly outside the frequency limits selects nothing but still moves the brush on.
    const value_range<float> limits = freq.GetLimits();
    if (stroke_.GetYMax() >= limits.first && stroke_.GetYMin() <= limits.last) {
        // The previous stamp moves on only after a successful commit, so after a failure the next
        // capsule still starts at the last committed stamp.
        if (CommitStroke(operation, false))
            previousStamp_ = point;
    } else {
        previousStamp_ = point;
        ClearStroke();
    }
}

// Closes the stroke, turns it into drawn_ and combines that with the selection. The stroke is
// cleared whether or not this succeeds; the result tells whether the selection was applied.
bool EditorSelectionMouseHandler::CommitStroke(Math::PolygonBag::SetOp operation, bool smooth)
{
    RegionPtr selection = delegate_->GetSelection();
    const float value = delegate_->GetSelectionRegionValue();
    if (!selection || selection->IsEmpty())
        selection = std::make_shared<DSP::Region>(value);
    const Math::PolygonBag::Loop& points = stroke_.GetPoints();
    // Brush outlines come through here too: their last point differs from the first, so they are
    // closed in the same way as a lasso.
    if (points.size() > 2 && !(points.front() == points.back())) {
        const TimeScale& time = delegate_->GetTimeScale();
        const FreqScale& freq = delegate_->GetFreqScale();
        // Both ends are read before the loop because points refers to the stroke itself, whose
        // back changes with each AddPoint. Interpolating in pixels keeps the closing edge straight
        // on the screen, whatever the frequency scale.
        const double x0 = time.PositionToPixelF(points.back().x, false).value;
        const double y0 = freq.ValueToPixel(0, points.back().y);
        const double x1 = time.PositionToPixelF(points.front().x, false).value;
        const double y1 = freq.ValueToPixel(0, points.front().y);
        for (int k = 1; k <= kClosingPoints; ++k) {
            const double f = k / 32.0;
            stroke_.AddPoint({time.PixelToPositionF(x0 + (x1 - x0) * f, false, false),
                              freq.PixelToValue(0, y0 + (y1 - y0) * f, false)});
        }
    }
    if (smooth)
        SmoothStroke(true);
    else
        drawn_ = Math::DrawnPath(stroke_.GetPoints());
    Math::PolygonBag combined;
    const bool ok = selection->GetPolygonBag().SimplifyAndApplyOperation(drawn_.GetLoops(), operation, combined);
    if (ok)
        delegate_->ApplySelection(std::make_shared<DSP::Region>(combined, value));
    ClearStroke();
    return ok;
}

// Rebuilds drawn_ from stroke_, which stays as it was. Positions are smoothed, then the distance
// each point may move is limited by the local segment length and by how steadily the path turns. A
// short, jittery stretch is smoothed most; a long or evenly curved one keeps its shape better.
void EditorSelectionMouseHandler::SmoothStroke(bool closed)
{
    const Math::PolygonBag::Loop& points = stroke_.GetPoints();
    const int n = int(points.size());
    // A turning angle needs three points, so shorter strokes are taken as they are.
    if (n < 3) {
        drawn_ = Math::DrawnPath(points);
        return;
    }
    const TimeScale& time = delegate_->GetTimeScale();
    const FreqScale& freq = delegate_->GetFreqScale();
    const int padded = n + 2 * kPad;
    std::vector<double> x(padded), y(padded);
    for (int j = -kPad; j < n + kPad; ++j) {
        int k = j;
        // A closed path wraps: j = -1 takes the last point and j = n the first. An open path
        // repeats its end points. The clamp serves strokes shorter than the padding: with n = 5, j
        // = -8 gives -3, which becomes 0.
        if (j < 0)
            k = closed ? std::clamp(n + j, 0, n - 1) : 0;
        else if (j >= n)
            k = closed ? std::clamp(j - n, 0, n - 1) : n - 1;
        x[j + kPad] = time.PositionToPixelF(points[k].x, false).value;
        y[j + kPad] = freq.ValueToPosition(points[k].y);
    }
    const double* px = x.data() + kPad;
    const double* py = y.data() + kPad;
    std::vector<double> length(padded), angle(padded), turn(padded);
    double* pl = length.data() + kPad;
    double* pa = angle.data() + kPad;
    double* pt = turn.data() + kPad;
    for (int k = 0; k + 1 < n; ++k)
        pl[k] = std::hypot(px[k + 1] - px[k], py[k + 1] - py[k]);
    // The last point has no segment after it and borrows the length of the one before.
    pl[n - 1] = pl[n - 2];
    for (int k = 1; k + 1 < n; ++k) {
        const double ix = px[k] - px[k - 1], iy = py[k] - py[k - 1];
        const double ox = px[k + 1] - px[k], oy = py[k + 1] - py[k];
        // The small addend avoids a division by zero for coinciding points and keeps the cosine of
        // a straight run from rounding above 1, where acos is undefined.
        const double a = std::acos((ix * ox + iy * oy) / (pl[k - 1] * pl[k] + 0.001));
        // The sign of the cross product tells left turns from right ones, so opposite turns cancel
        // out when the angles are smoothed. The absolute copy in turn does not cancel.
        pa[k] = ix * oy - iy * ox > 0.0 ? a : -a;
    }
    pa[0] = pa[1];
    pa[n - 1] = pa[n - 2];
    for (int k = 0; k < n; ++k)
        pt[k] = std::abs(pa[k]);
    // These three are mirrored about the end points, for closed paths too, with the index limited
    // for strokes shorter than the padding.
    for (double* s : {pl, pa, pt})
        for (int m = 1; m <= kPad; ++m) {
            s[-m] = s[std::min(m, n - 1)];
            s[n - 1 + m] = s[n - 1 - std::min(m, n - 1)];
        }
    std::vector<double> sx(padded), sy(padded), sl(padded), sa(padded), st(padded);
    Math::RaisedCosineSmooth(x.data(), sx.data(), padded, kPad);
    Math::RaisedCosineSmooth(y.data(), sy.data(), padded, kPad);
    Math::RaisedCosineSmooth(length.data(), sl.data(), padded, kPad);
    Math::RaisedCosineSmooth(angle.data(), sa.data(), padded, kPad);
    Math::RaisedCosineSmooth(turn.data(), st.data(), padded, kPad);

    drawn_ = Math::DrawnPath();
    // A closed path leaves out its last input point; the first output point is repeated after the
    // loop instead, so that the ends meet exactly.
    const int outputs = closed ? n - 1 : n;
    for (int k = 0; k < outputs; ++k) {
        const double ox = px[k], oy = py[k];
        double qx = sx[k + kPad], qy = sy[k + kPad];
        if (!closed) {
            // Fades the smoothing in from the ends of an open path: the end point has weight 0 and
            // stays put, the third 2/8, and from the ninth on it is full.
            const double w = std::min({k, n - 1 - k, kPad}) / double(kPad);
            qx = ox + (qx - ox) * w;
            qy = oy + (qy - oy) * w;
        }
        const double root = std::sqrt(sl[k + kPad]);
        // 0 for smoothed lengths up to 4 and 1 from 16 on. A length of 9 has the root 3 and gives
        // 0.5.
        const double c = root <= 2.0 ? 0.0 : root >= 4.0 ? 1.0 : (root - 2.0) * 0.5;
        // Signed turning against absolute turning: close to 1 where the path bends steadily one
        // way, close to 0 where it jitters to and fro.
        const double q = std::abs(sa[k + kPad]) / (st[k + kPad] + 0.0001);
        const double b = q <= 0.2 ? 0.0 : q >= 0.5 ? 1.0 : (q - 0.2) / 0.3;
        // The farthest a point may move: 2 when b and c are both 0, nothing when both are 1, and
        // about 0.59 when one of them is 1.
        const double limit = 2.0 - 2.0 * std::sqrt((b * b + c * c) * 0.5);
        const double distance = std::hypot(qx - ox, qy - oy);
        if (distance > limit) {
            qx = ox + (qx - ox) * (limit / distance);
            qy = oy + (qy - oy) * (limit / distance);
        }
        double frequency = freq.PositionToValue(qy, false);
        if (frequency < 0.1)
            frequency = 0.0;
        drawn_.AddPoint({time.PixelToPositionF(qx, false, false), frequency});
    }
    if (closed)
        drawn_.AddPoint(drawn_.GetPoints().front());
}

// Rebuilds drawn_ and invalidates what the old and the new path cover together. The old bounds
// must be read first, because the rebuild overwrites them.
void EditorSelectionMouseHandler::UpdateStrokeArea(bool smooth)
{
    const bool hadPoints = !drawn_.GetPoints().empty();
    const double oldX0 = drawn_.GetXMin(), oldX1 = drawn_.GetXMax();
    const double oldY0 = drawn_.GetYMin(), oldY1 = drawn_.GetYMax();
    if (smooth)
        SmoothStroke(false);
    else
        drawn_ = Math::DrawnPath(stroke_.GetPoints());
    const bool hasPoints = !drawn_.GetPoints().empty();
    if (!hadPoints && !hasPoints)
        return;
    double x0 = drawn_.GetXMin(), x1 = drawn_.GetXMax(), y0 = drawn_.GetYMin(), y1 = drawn_.GetYMax();
    // The bounds of an empty path must not enter the union, so when one of the two paths is empty
    // the other's bounds are used alone.
    if (hadPoints && hasPoints) {
        x0 = std::min(x0, oldX0), x1 = std::max(x1, oldX1);
        y0 = std::min(y0, oldY0), y1 = std::max(y1, oldY1);
    } else if (hadPoints) {
        x0 = oldX0, x1 = oldX1, y0 = oldY0, y1 = oldY1;
    }
    y0 = std::max(y0, 0.0);
    y1 = std::max(y1, 0.0);
    const TimeScale& time = delegate_->GetTimeScale();
    const FreqScale& freq = delegate_->GetFreqScale();
    const auto left = time.PositionToPixel(x0, true), right = time.PositionToPixel(x1, true);
    // An end without a valid pixel falls back to the edge of the view on its side.
    const int l = left.valid ? int(left.value) : 0;
    const int r = right.valid ? int(right.value) : Width() - 1;
    for (int lane = 0; lane < freq.laneCount; ++lane) {
        // The higher frequency is looked up first, but min and max below make the rectangle right
        // for a scale running either way.
        const int top = freq.ValueToPixelRounded(lane, y1, true).value;
        const int bottom = freq.ValueToPixelRounded(lane, y0, true).value;
        // One pixel more on each side covers the stroke's width.
        Invalidate(Rect {l - 1, r + 1, std::min(top, bottom) - 1, std::max(top, bottom) + 1});
    }
}

// Takes the wheel only for the brush or eraser with Control held alone; otherwise false leaves the
// event to the caller. It returns true even when the diameter is already at its limit.
bool EditorSelectionMouseHandler::SizeBrushFromWheel(int delta, MouseModifiers held)
{
    if (!(delegate_->IsBrushTool() || delegate_->IsEraserTool()) || !(held.Control() && !held.Shift() && !held.Alt()))
        return false;
    const value_range<float> range = delegate_->GetBrushDiameterRange();
    // One step of 120 scales by 1.2: a diameter of 50 grows to 60, or shrinks to about 41.7 for
    // -120. Steps in opposite directions cancel out unless a limit was reached.
    const double grown = double(delegate_->GetBrushDiameter()) * std::pow(1.2, delta / 120.0);
    delegate_->SetBrushDiameter(float(std::clamp(grown, double(range.first), double(range.last))));
    fadeEnd_ = clock_() + 1.0;
    return true;
}

} // namespace UI
