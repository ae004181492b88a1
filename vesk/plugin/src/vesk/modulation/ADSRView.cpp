/*
 * Edits travel in a loop: pointer positions become parameter values, and parameter values become
 * node positions again. OnBoundsChanged derives the plot geometry, and UpdateNodes combines it
 * with the bound values to place the nodes, their hit rectangles and the tooltip windows. Hit
 * tests and Draw work from those placed nodes. A press records the start state, moves write
 * parameters whose bindings call UpdateNodes, and the release sends the label and clears the
 * state. The static mapping functions keep no state, so each direction can be traced with plain
 * numbers.
 */
#include "vesk/modulation/ADSRView.h"

#include "vesk/ui/UndoRequest.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/PropertyTypes.h"

#include "kvbase/util/params/FloatParam.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

const char* const kWidthProperties[3] = {"ADSR Piecewise Width 1", "ADSR Piecewise Width 2", "ADSR Piecewise Width 3"};
const char* const kTimeProperties[3] = {"ADSR Piecewise Time 1", "ADSR Piecewise Time 2", "ADSR Piecewise Time 3"};
// Widths and times pair up by index as cumulative fractions: the first 8% of the time range gets
// half the width, 30% is reached at 60% of it, and 60% at 85%. Both lists must ascend, because
// Pieces uses them as successive boundaries.
constexpr float kWidthDefaults[3] = {0.5f, 0.6f, 0.85f};
constexpr float kTimeDefaults[3] = {0.08f, 0.3f, 0.6f};

const char* const kTips[3] = {
    "Drag this node to change the Attack time.Click and drag on the line segment to change the Attack time curve.",
    ("Drag this node from left to right to change the Decay time. Drag drag this node up and down to change the "
     "Sustain level. Drag the line segment to change the Decay time curve."),
    "Drag this node to change the Release time. Drag on the line segment to change the Release time curve.",
};
const char* const kCurveNames[3] = {"Envelope Attack Curve", "Envelope Decay Curve", "Envelope Release Curve"};
// Indexed by the segment number that SegmentAt returns, in step with kCurveNames.
constexpr ADSRView::Param kCurves[3] = {ADSRView::AttackCurve, ADSRView::DecayCurve, ADSRView::ReleaseCurve};

// A linear stretch of the scale. Both ends are inclusive, so neighbouring pieces share their
// boundary and a scan in order takes the earlier one.
struct Segment {
    double valueFrom, valueTo;
    int pixelFrom, pixelTo;
};

// The four pieces of a time scale over [min, max] onto pixels 0 .. last.
std::array<Segment, 4> Pieces(value_range<float> range, int last, const ADSRView::Piecewise& scale)
{
    // An inverted range counts as length 0, which puts the three inner time boundaries at 0.
    const double length = range.first > range.last ? 0.0 : double(range.last) - double(range.first);
    int p[3];
    double t[3];
    for (int k = 0; k < 3; ++k) {
        // Truncated to whole pixels: last = 72 with the default widths gives 36, 43 and 61.
        p[k] = static_cast<int>(static_cast<float>(last) * scale.widths[size_t(k)]);
        // A range of 0 to 10000 with the default fractions gives boundaries near 800, 3000 and
        // 6000.
        t[k] = double(scale.times[size_t(k)]) * length;
    }
    return {{{double(range.first), t[0], 0, p[0]},
             {t[0], t[1], p[0], p[1]},
             {t[1], t[2], p[1], p[2]},
             {t[2], double(range.last), p[2], last}}};
}

} // namespace

// One parameter binding that runs the node update on every change.
class ADSRView::Binding : public ParamView<float> {
public:
    Binding(Controller::FloatParam* param, std::function<void()> changed)
        : ParamView<float>(nullptr, param), changed_(std::move(changed))
    {
    }
    void OnValueChanged(float) override
    {
        if (changed_)
            changed_();
    }
    // After this a parameter change no longer reaches the view, which lets the destructor silence
    // every binding before the members go.
    void Mute() { changed_ = nullptr; }

private:
    std::function<void()> changed_;
};

ADSRView::ADSRView(Frame* frame, Window* parent, const String& name, const std::array<String, kParamCount>& keyPaths)
    : Window(frame, parent, name)
{
    for (size_t i = 0; i < kParamCount; ++i) {
        Controller::FloatParam* param = nullptr;
        if (frame) {
            const std::any resolved = frame->ResolveKeyPath(keyPaths[i]);
            // The pointer form of any_cast returns null on a type mismatch, so a path that
            // resolves to something else leaves param null.
            if (Controller::FloatParam* const* found = std::any_cast<Controller::FloatParam*>(&resolved))
                param = *found;
        }
        bindings_[i] = std::make_unique<Binding>(param, [this] { UpdateNodes(); });
    }
    background_ = GetImageResource(String("UI/png/Skin/Envelope/env_display_back.png"));
    nodeImage_ = GetImageResource(String("UI/png/Skin/Envelope/env_node.png"));
    // Registered as properties so the scale can be changed from outside. GetPiecewise reads them
    // afresh, so a new value takes effect at the next node update or drag.
    for (int k = 0; k < 3; ++k) {
        AddProperty<float>(String(kWidthProperties[k]), String(PropertyType::kFloat), kWidthDefaults[k]);
        AddProperty<float>(String(kTimeProperties[k]), String(PropertyType::kFloat), kTimeDefaults[k]);
    }
    for (int k = 0; k < 3; ++k) {
        Window* tip = new Window(frame, this, String("ADSR Tooltip Window %1").ArgInt(k));
        tip->SetToolTip(String(kTips[k]));
        tips_[size_t(k)] = tip;
    }
    SetBounds(GetBounds().left, GetBounds().top, kDefaultWidth, kDefaultHeight);
    // SendLabel only emits the signal; this connection is what turns a label into an undo request
    // for this window.
    undoConnection_ = UndoLabel.connect([this](const String& label) { SendAddToUndoStack(this, label); });
    UpdateNodes();
    SetLayoutMode(kLayoutFull);
    if (frame) {
        timerId_ = static_cast<int>(frame->StartTimer(this, 0, true));
        timerRunning_ = true;
    }
    OnPaletteChanged();
}

ADSRView::~ADSRView()
{
    if (timerRunning_ && GetFrame())
        GetFrame()->StopTimer(static_cast<uint32_t>(timerId_));
    // bindings_ is declared before the geometry, nodes and tips, so it is destroyed after them.
    // Without muting, a late change could run UpdateNodes on members that are already gone.
    for (auto& binding : bindings_)
        binding->Mute();
}

ADSRView::Piecewise ADSRView::GetPiecewise() const
{
    Piecewise scale;
    for (size_t k = 0; k < 3; ++k) {
        // A missing property reads as 0. If all six are 0 and the range starts at 0, the first
        // three pieces collapse and the last one maps the whole range linearly.
        scale.widths[k] = GetProperty<float>(kWidthProperties[k]).ValueOr(0.0f);
        scale.times[k] = GetProperty<float>(kTimeProperties[k]).ValueOr(0.0f);
    }
    return scale;
}

// Finds the piece that holds the value and interpolates inside it. The result runs from 0 to span
// inclusive.
int ADSRView::TimeToPixel(float value, value_range<float> range, int span, const Piecewise& scale)
{
    // The lower bound is the smaller end because std::clamp needs low <= high; an inverted range
    // then yields its last value.
    const double v = std::clamp(double(value), double(std::min(range.first, range.last)), double(range.last));
    for (const Segment& s : Pieces(range, span, scale)) {
        if (v < s.valueFrom || v > s.valueTo)
            continue;
        // A collapsed piece has no slope, and interpolating in it would divide by zero.
        if (s.valueTo == s.valueFrom)
            return s.pixelFrom;
        // With range 0 to 10000, span 72 and the default scale, 400 lies in the first piece: 400 /
        // 800 * 36 = pixel 18.
        return static_cast<int>(s.pixelFrom +
                                (v - s.valueFrom) / (s.valueTo - s.valueFrom) * (s.pixelTo - s.pixelFrom));
    }
    return 0;
}

// Inverse of TimeToPixel for dragging, over pixels 0 to span - 1. It is close rather than exact:
// span 72 puts the first boundary at pixel 35, so pixel 18 gives 18 / 35 * 800, about 411.
float ADSRView::PixelToTime(int pixel, value_range<float> range, int span, const Piecewise& scale)
{
    const int last = span - 1;
    // A span of 0 makes last -1; the max keeps the upper clamp bound from falling below the lower
    // one, and the result is then range.first.
    const int p = std::clamp(pixel, 0, std::max(last, 0));
    for (const Segment& s : Pieces(range, last, scale)) {
        if (p < s.pixelFrom || p > s.pixelTo)
            continue;
        if (s.pixelTo == s.pixelFrom)
            return static_cast<float>(s.valueFrom);
        return static_cast<float>(s.valueFrom + double(p - s.pixelFrom) / double(s.pixelTo - s.pixelFrom) *
                                                    (s.valueTo - s.valueFrom));
    }
    return range.first;
}

// Two linear halves joined at kReleaseKnee. With span 110, values up to 3000 take pixels 0 to 55
// and longer ones 56 to 110; 1500 in a range from 0 lands on 27.5, rounded to 28.
int ADSRView::ReleaseToPixel(float value, value_range<float> range, int span)
{
    const int half = static_cast<int>((span + 1) * 0.5);
    double v0 = range.first, v1 = kReleaseKnee;
    int p0 = 0, p1 = half;
    if (value > kReleaseKnee) {
        v0 = kReleaseKnee;
        v1 = range.last;
        p0 = half + 1;
        p1 = span;
    }
    const double v = std::clamp(double(value), std::min(v0, v1), std::max(v0, v1));
    // A range that ends exactly at the knee leaves a half without length, so its first pixel is
    // used instead of dividing by zero.
    const double pixel = v1 == v0 ? p0 : p0 + (v - v0) / (v1 - v0) * (p1 - p0);
    return static_cast<int>(std::round(pixel));
}

// Picks the half by pixel instead of by value. With span 110, pixels 55 and 56 both give 3000, and
// pixel 109 gives the end of the range; pixels outside are clamped, so a drag may overshoot.
float ADSRView::PixelToRelease(int pixel, value_range<float> range, int span)
{
    const int half = static_cast<int>(span * 0.5);
    double v0 = range.first, v1 = kReleaseKnee;
    int p0 = 0, p1 = half;
    if (pixel > half) {
        v0 = kReleaseKnee;
        v1 = range.last;
        p0 = half + 1;
        p1 = span - 1;
    }
    const int p = std::clamp(pixel, std::min(p0, p1), std::max(p0, p1));
    if (p1 == p0)
        return static_cast<float>(v0);
    return static_cast<float>(v0 + double(p - p0) / double(p1 - p0) * (v1 - v0));
}

std::vector<std::pair<double, double>> ADSRView::CurvePoints(Point p, Point q, float c)
{
    // With no width, as for a zero attack time, the curve becomes a vertical line of two points.
    if (q.x <= p.x)
        return {{p.x, p.y}, {p.x, q.y}};
    const int n = q.x - p.x + 1;
    std::vector<std::pair<double, double>> points(static_cast<size_t>(n));
    const double denominator = 1.0 - std::exp(double(c));
    for (int i = 0; i < n; ++i) {
        const double t = 1.0 - double(i) / n;
        // c = 0 would make the denominator 0, so the straight line is handled apart. c = 2 at t =
        // 0.5 gives h of about 0.27, c = -2 about 0.73.
        const double h = c != 0.0f ? (1.0 - std::exp(double(c) * t)) / denominator : t;
        points[size_t(i)] = {double(p.x + i), p.y + (q.y - p.y) * (1.0 - h)};
    }
    // t ends at 1 / n, not 0, so the last point would stop short of q. Over four columns from y 10
    // to 0 the straight line gives 10, 7.5, 5 and 2.5; the last is set to 0.
    points.front().second = p.y;
    points.back().second = q.y;
    return points;
}

// ValueOf, RangeOf and Set use this pointer directly, so they need a binding whose key path
// resolved to a parameter.
Controller::FloatParam* ADSRView::GetParam(Param which) const
{
    return bindings_[which]->GetController();
}

value_range<float> ADSRView::RangeOf(Param which) const
{
    return GetParam(which)->GetRange();
}

float ADSRView::ValueOf(Param which) const
{
    return GetParam(which)->GetValue();
}

void ADSRView::Set(Param which, float value)
{
    GetParam(which)->SetValueWithGrab(value);
}

// At the default 352 by 89 the plot spans x 10 to 337 and y 9 to 74, releaseStart is 218, attack
// and decay get 72 pixels each and the release 110.
void ADSRView::OnBoundsChanged()
{
    Geometry& g = geometry_;
    g.x0 = 10;
    g.x1 = (Width() - 1) - 14;
    g.y0 = 9;
    g.y1 = (Height() - 1) - 14;
    const int w = g.x1 - g.x0 + 1;
    g.releaseStart = static_cast<int>(static_cast<float>(w) * 0.666666f);
    if (g.releaseStart % 2 != 0)
        ++g.releaseStart;
    // Each gets a third of the room before the release, so even at full length the decay node
    // stays left of the plateau's end.
    g.attackSpan = g.decaySpan = g.releaseStart / 3;
    g.releaseSpan = g.x1 - g.releaseStart - g.x0 + 1;
    UpdateNodes();
}

// Recomputes what depends on values or size, then repaints. It runs on parameter changes, resizes
// and resets, so it must not write parameters itself.
void ADSRView::UpdateNodes()
{
    // The constructor fills the last slot last, so its presence means every binding can be read.
    if (!bindings_[kParamCount - 1])
        return;
    const Geometry& g = geometry_;
    const Piecewise scale = GetPiecewise();
    attackWidth_ = TimeToPixel(ValueOf(Attack), RangeOf(Attack), g.attackSpan, scale);
    decayWidth_ = TimeToPixel(ValueOf(Decay), RangeOf(Decay), g.decaySpan, scale);
    releaseWidth_ = ReleaseToPixel(ValueOf(Release), RangeOf(Release), g.releaseSpan);
    double v = g.y1 - g.y0;
    const value_range<float> sustain = RangeOf(Sustain);
    // The offset counts down from the top: 75 in a range of 0 to 100 over 65 pixels gives 16.25,
    // cut to 16. An empty range keeps the full height, which is the bottom.
    if (sustain.last > sustain.first)
        v *= 1.0 - (double(ValueOf(Sustain)) - sustain.first) / (double(sustain.last) - sustain.first);
    sustainOffset_ = static_cast<int>(v);
    // The decay node is placed relative to the attack node, but the release node starts from the
    // fixed releaseStart, so changing attack or decay never moves it.
    nodes_ = {Point {g.x0 + attackWidth_, g.y0}, Point {g.x0 + attackWidth_ + decayWidth_, g.y0 + sustainOffset_},
              Point {g.x0 + g.releaseStart + releaseWidth_, g.y1}};
    for (size_t k = 0; k < 3; ++k) {
        const Point n = nodes_[k];
        nodeRects_[k] = {n.x - kNodeHalf, n.x + kNodeHalf, n.y - kNodeHalf, n.y + kNodeHalf};
        if (tips_[k])
            tips_[k]->SetBounds(n.x - kNodeHalf, n.y - kNodeHalf, 2 * kNodeHalf + 1, 2 * kNodeHalf + 1);
    }
    InvalidateAll();
}

// The scan doesn't stop at the first hit. Where nodes overlap the later one wins, which is also
// the one Draw paints on top.
std::optional<int> ADSRView::NodeAt(const Point& point) const
{
    std::optional<int> found;
    for (int k = 0; k < 3; ++k) {
        const Rect& r = nodeRects_[size_t(k)];
        if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom)
            found = k;
    }
    return found;
}

// Only x counts, so a press far above or below the line still hits its segment. The columns of the
// first two nodes and the plateau belong to no segment.
std::optional<int> ADSRView::SegmentAt(const Point& point) const
{
    const int x = point.x;
    if (x < nodes_[0].x)
        return 0;
    if (nodes_[0].x < x && x < nodes_[1].x)
        return 1;
    // The release begins where the plateau ends, R pixels into the plot.
    if (geometry_.x0 + geometry_.releaseStart < x && x < nodes_[2].x)
        return 2;
    return std::nullopt;
}

// Reads the value at the time of the call, so it must follow the Set it reports.
void ADSRView::SendLabel(const char* name, Param which)
{
    UndoLabel(String("%1: %2%3").Arg(String(name)).ArgFloat(ValueOf(which)).Arg(GetUndoUnits()));
}

// A node takes precedence over a segment. The middle node carries two parameters, so both are
// reset and each sends its own label.
void ADSRView::Reset(std::optional<int> node, std::optional<int> segment)
{
    const auto reset = [this](Param which, const char* name) {
        Set(which, GetParam(which)->GetDefaultValue());
        SendLabel(name, which);
    };
    if (node) {
        switch (*node) {
        case 0:
            reset(Attack, "Envelope Attack");
            break;
        case 1:
            reset(Decay, "Envelope Decay");
            reset(Sustain, "Envelope Sustain");
            break;
        default:
            reset(Release, "Envelope Release");
            break;
        }
    } else if (segment) {
        reset(kCurves[*segment], kCurveNames[*segment]);
    }
}

bool ADSRView::OnMouseDown(const MouseEvent& event)
{
    const std::optional<int> node = NodeAt(event.position);
    if (event.modifiers.Alt()) {
        // The segment is looked up only when no node was hit, since a node's rectangle also covers
        // parts of the neighbouring segments.
        const std::optional<int> segment = node ? std::nullopt : SegmentAt(event.position);
        if (!node && !segment)
            return false;
        Reset(node, segment);
        UpdateNodes();
        return true;
    }
    if (node) {
        // Capture keeps the moves coming when the pointer leaves the view during the drag.
        GetFrame()->SetCaptureWindow(this);
        press_ = event.position;
        dragNode_ = node;
        // Moves are applied to this position instead of the pointer's, so a node grabbed off
        // centre doesn't jump.
        nodeStart_ = nodes_[size_t(*node)];
    } else if (const std::optional<int> segment = SegmentAt(event.position)) {
        GetFrame()->SetCaptureWindow(this);
        press_ = event.position;
        dragSegment_ = segment;
    }
    return true;
}

// Offsets are measured from the press, not from the previous move, so rounding doesn't build up
// over a long drag.
bool ADSRView::OnMouseMove(const MouseEvent& event)
{
    if (!press_ || (!dragNode_ && !dragSegment_))
        return false;
    const Geometry& g = geometry_;
    const int dx = event.position.x - press_->x;
    const int dy = event.position.y - press_->y;
    if (dragNode_) {
        const Point start = *nodeStart_;
        switch (*dragNode_) {
        case 0:
            Set(Attack, PixelToTime(start.x + dx - g.x0, RangeOf(Attack), g.attackSpan, GetPiecewise()));
            break;
        case 1: {
            // Decay time is measured from the attack node, hence the subtraction of attackWidth_.
            Set(Decay, PixelToTime(start.x + dx - attackWidth_ - g.x0, RangeOf(Decay), g.decaySpan, GetPiecewise()));
            const value_range<float> range = RangeOf(Sustain);
            float sustain = range.last;
            // Inverts the sustain mapping of UpdateNodes: 16 pixels below the top of a 65 pixel
            // plot in a range of 0 to 100 gives about 75.4.
            if (g.y1 != g.y0)
                sustain = range.last + float(start.y + dy - g.y0) / float(g.y1 - g.y0) * (range.first - range.last);
            Set(Sustain, std::clamp(sustain, std::min(range.first, range.last), range.last));
            break;
        }
        default:
            Set(Release, PixelToRelease(start.x + dx - g.releaseStart - g.x0, RangeOf(Release), g.releaseSpan));
            break;
        }
        return true;
    }
    const Param curve = kCurves[*dragSegment_];
    const value_range<float> range = RangeOf(curve);
    // Taken on the first move and kept until the release, because ValueOf already includes the
    // earlier moves of this drag.
    if (!curveStart_)
        curveStart_ = ValueOf(curve);
    // A move of one plot height down bends the curve by a quarter of its range.
    const int h = g.y1 - g.y0 + 1;
    const float offset = float(dy) / float(4 * h) * (range.last - range.first);
    Set(curve, std::clamp(*curveStart_ + offset, std::min(range.first, range.last), range.last));
    if (dx != 0 || dy != 0)
        UpdateNodes();
    return true;
}

// The label goes out here and not per move, so a whole drag reports only the value it ended on.
// The drag state is cleared afterwards because the label is chosen from it.
bool ADSRView::OnMouseUp(const MouseEvent&)
{
    if (!dragNode_ && !dragSegment_)
        return false;
    if (dragNode_) {
        switch (*dragNode_) {
        case 0:
            SendLabel("Envelope Attack", Attack);
            break;
        case 1:
            SendLabel("Envelope Decay", Decay);
            break;
        default:
            SendLabel("Envelope Release", Release);
            break;
        }
    } else {
        SendLabel(kCurveNames[*dragSegment_], kCurves[*dragSegment_]);
    }
    dragNode_.reset();
    dragSegment_.reset();
    press_.reset();
    nodeStart_.reset();
    curveStart_.reset();
    // Another window may have taken the capture meanwhile, and its capture must be left alone.
    if (GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
    return true;
}

bool ADSRView::OnDoubleClick(const MouseEvent& event)
{
    const std::optional<int> node = NodeAt(event.position);
    const std::optional<int> segment = node ? std::nullopt : SegmentAt(event.position);
    if (!node && !segment)
        return false;
    Reset(node, segment);
    UpdateNodes();
    return true;
}

void ADSRView::OnEnabledChanged()
{
    SetAlpha(IsEnabled() ? 255 : GetPaletteAlpha(String("VeskDisabledAlpha")).value_or(255));
    InvalidateAll();
}

void ADSRView::OnPaletteChanged()
{
    const uint32_t line = GetPaletteColor(String("VeskADSRLineColor")).value_or(0xFFFFFFFFu);
    lineColours_[0] = lineColours_[1] = line;
    InvalidateAll();
}

void ADSRView::OnTimer(int id)
{
    // Without a native window there is no pointer position to read.
    if (id != timerId_ || !GetFrame() || GetFrame()->GetNativeWindow() == 0)
        return;
    // A pointer outside the frame is over no node, and reading it is a round trip to the window
    // server every tick.
    if (!GetFrame()->IsMouseInside() && !dragNode_ && !dragSegment_) {
        ResetCursor();
        return;
    }
    const Point mouse = GetFrame()->GetMousePosition();
    // The frame reports the pointer in its own coordinates, while the node rectangles are relative
    // to this view.
    const Point at {mouse.x - GetAbsolutePosition().x, mouse.y - GetAbsolutePosition().y};
    // During a drag the cursor stays set even when the pointer has left the node, as it does once
    // a value reaches its limit.
    if (NodeAt(at) || dragNode_ || dragSegment_)
        SetCursorWithOverride(Cursor::FromKind(2), false);
    else
        ResetCursor();
}

void ADSRView::Draw(DrawContext& context)
{
    const Geometry& g = geometry_;
    const int width = Width(), height = Height();
    if (width > 0 && height > 0) {
        std::shared_ptr<DIBits> layer = DIBits::Create(width, height, 0, true);
        layer->SetHasAlpha(true);
        std::vector<float> xs, ys;
        const auto add = [&xs, &ys](const std::vector<std::pair<double, double>>& points) {
            for (const auto& [x, y] : points) {
                xs.push_back(float(x));
                ys.push_back(float(y));
            }
        };
        const Point start {g.x0, g.y1};
        const Point sustainEnd {g.x0 + g.releaseStart, g.y0 + sustainOffset_};
        // The attack value is negated because this segment rises: a larger value then makes it sag
        // below the straight line, just as it does for decay and release, and a downward drag
        // bends each curve down.
        add(CurvePoints(start, nodes_[0], -ValueOf(AttackCurve)));
        add(CurvePoints(nodes_[0], nodes_[1], ValueOf(DecayCurve)));
        add({{double(nodes_[1].x), double(nodes_[1].y)}, {double(sustainEnd.x), double(sustainEnd.y)}});
        add(CurvePoints(sustainEnd, nodes_[2], ValueOf(ReleaseCurve)));
        {
            AGGRenderer renderer(*layer, Rect {0, width - 1, 0, height - 1}, true);
            const uint32_t fill = GetPaletteColor(String("VeskADSRFillColor")).value_or(0);
            // The start point is added again to close the polygon along the base line, and removed
            // before stroking so that the outline has no bottom edge.
            xs.push_back(float(start.x));
            ys.push_back(float(start.y));
            renderer.FillPolygonGradient(xs.data(), ys.data(), int(xs.size()), fill, fill, true);
            xs.pop_back();
            ys.pop_back();
            renderer.StrokePolylineGradient(xs.data(), ys.data(), int(xs.size()), 1.5f, lineColours_[0],
                                            lineColours_[1], true, 1.0f);
        }
        if (background_)
            context.DrawImage(*background_, background_->Bounds(), {width - background_->Width(), 0},
                              GetEffectiveAlpha());
        context.DrawImage(*layer, layer->Bounds(), {0, 0}, GetEffectiveAlpha());
    }
    // Nodes are painted after the curve and only while the view is enabled. Each image is centred
    // on its 13 pixel rectangle, whatever its own size.
    if (IsEnabled() && nodeImage_)
        for (const Rect& r : nodeRects_)
            context.DrawImage(*nodeImage_, nodeImage_->Bounds(),
                              {r.left + 13 / 2 - nodeImage_->Width() / 2, r.top + 13 / 2 - nodeImage_->Height() / 2},
                              GetEffectiveAlpha());
    Window::Draw(context);
}

} // namespace UI
