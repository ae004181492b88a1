/*
 * Lays out and draws a ruler of time or sample labels for the visible range of a TimeScale, and
 * lets the mouse drag, scroll and zoom that range. RebuildLabels derives a step from the range and
 * the width, then fills the label windows and tick lists that are drawn. The mouse handlers leave
 * the labels alone: they change the scale, and its signals lead back to RebuildLabels. While a
 * drag is held outside the ruler, OnMouseMove stops moving the range and the timer scrolls it
 * instead.
 */
#include "vesk/display/TimeRuler.h"

#include "vesk/display/RulerGestures.h"
#include "vesk/display/RulerSteps.h"
#include "vesk/display/ScaleBasics.h"
#include "vesk/display/TimeRulerSteps.h"

#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

using namespace RulerSteps;

constexpr const char* kUnitSeconds = "s";
constexpr const char* kUnitHms = "hms";
constexpr const char* kUnitSamples = "smp";

uint8_t AlphaOf(uint32_t color)
{
    return uint8_t(color >> 24);
}

// Picks the smallest step of at least q seconds from 6, 3 and 1.2 times a power of ten, which
// gives 30, 60, 120, 300 and 600 seconds. For q = 50 the candidates are 60, 300 and 120, so the
// step is 60.
Steps SexagesimalSteps(float q)
{
    Steps s;
    s.e1 = TimeRulerCeilLog10(q / 6.0f);
    s.e2 = TimeRulerCeilLog10(2.0f * q / 6.0f);
    s.e3 = TimeRulerCeilLog10(5.0f * q / 6.0f);
    s.c1 = 6.0 * std::pow(10.0, s.e1);
    s.c2 = 3.0 * std::pow(10.0, s.e2);
    s.c3 = 1.2 * std::pow(10.0, s.e3);
    s.step = std::min({s.c1, s.c2, s.c3});
    return s;
}

// The end of the visible range chooses the format along with v, so that all labels of one layout
// look alike: 5 seconds reads 0:05 when the range ends at 70. 3725 seconds reads 1:02:05.
String SecondsText(double v, double last, int decimals)
{
    if (v >= 3600.0 || last >= 3600.0) {
        const unsigned h = unsigned(v / 3600.0);
        const unsigned n = unsigned(v - 3600.0 * h) / 60;
        const double s = v - 3600.0 * h - 60.0 * n;
        String text = String("%1:").ArgUInt(h);
        if (n < 10)
            text = text + "0";
        text = text + String("%1:").ArgUInt(n);
        if (s < 10.0)
            text = text + "0";
        return text + String("%1").ArgDouble(s, decimals);
    }
    if (v >= 60.0 || last >= 60.0) {
        const unsigned n = unsigned(v / 60.0);
        const float s = float(v - 60.0 * n);
        String text = String("%1:").ArgUInt(n);
        if (s < 10.0f)
            text = text + "0";
        return text + String("%1").ArgFloat(s, decimals);
    }
    return String("%1").ArgDouble(v, decimals);
}

} // namespace

TimeRuler::TimeRuler(AudioCanvas* audioCanvas, Frame* frame, Window* parent, const String& name, TimeScale* scale,
                     int mode, LabelFont baseFont)
    : Window(frame, parent, name), AudioCanvasWindow(audioCanvas), mode_(mode), scale_(scale), baseFont_(baseFont)
{
    if (canvas != nullptr)
        connections_.emplace_back(canvas->sampleRateChanged.connect([this](float) { RebuildLabels(); }));
    connections_.emplace_back(scale_->rangeEmptied.connect([this] { RebuildLabels(); }));
    connections_.emplace_back(scale_->rangeChanged.connect([this] { RebuildLabels(); }));
    // Created before SetHeight, because a bounds change can lead to RebuildLabels, which uses this
    // label without a null check.
    unitLabel_ = new Text(frame, this, "Time Ruler Unit Label", String(), baseFont_.id, kLayoutNameOnly, std::nullopt,
                          std::nullopt, std::nullopt, true);
    unitLabel_->SetPosition(2, 4);
    SetHeight(kHeight);
    if (frame != nullptr)
        timer_ = frame->StartTimer(this, 10, true);
    RebuildLabels();
}

TimeRuler::~TimeRuler()
{
    // The handlers capture this, so they go first and no scale signal can rebuild labels during
    // the teardown.
    connections_.clear();
    if (timer_ != 0 && GetFrame() != nullptr)
        GetFrame()->StopTimer(timer_);
    if (GetFrame() != nullptr && GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
    recycled_.clear();
    labels_.clear();
}

uint64_t TimeRuler::VisibleLength() const
{
    const auto range = scale_->GetVisibleRange();
    return range.first > range.last ? 0 : uint64_t(range.last - range.first + 1);
}

int TimeRuler::PixelOf(double position, bool& valid) const
{
    const ScaleValue<int64_t> pixel = scale_->PositionToPixel(position, true);
    valid = pixel.valid;
    // Far positions are held within 2^30 either way, which fits an int and leaves room for the
    // offsets PlaceLabel adds.
    return int(std::clamp<int64_t>(pixel.value, -(int64_t(1) << 30), int64_t(1) << 30));
}

void TimeRuler::SetMode(int mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    RebuildLabels();
}

void TimeRuler::SetLabelFont(std::optional<LabelFont> font)
{
    const bool differs = font.has_value() != labelFont_.has_value() || (font && font->id != labelFont_->id);
    labelFont_ = font;
    if (differs)
        RebuildLabels();
}

void TimeRuler::SetLabelsLeftAligned(bool on)
{
    if (on == leftAligned_)
        return;
    leftAligned_ = on;
    RebuildLabels();
}

void TimeRuler::SetMinLabelSpacing(unsigned pixels)
{
    if (pixels == minLabelSpacing_)
        return;
    minLabelSpacing_ = pixels;
    RebuildLabels();
}

void TimeRuler::SetLabelShadow(bool on)
{
    if (on == labelShadows_)
        return;
    labelShadows_ = on;
    RebuildLabels();
}

void TimeRuler::UpdateRangeCursor()
{
    if (VisibleLength() != 0)
        SetCursorWithOverride(Cursor::FromKind(2), false);
    else
        ResetCursor();
}

// Hides the current labels and files them by text, so that PlaceLabel can reuse a window instead
// of creating one. Windows the previous layout did not reuse are dropped first. Of two labels with
// the same text only the later survives.
void TimeRuler::RecycleLabels()
{
    recycled_.clear();
    for (LabelEntry& entry : labels_) {
        entry.window->Hide();
        // The move is only a cast until the assignment runs, so the key is still copied from an
        // intact entry.text.
        recycled_[entry.text] = std::move(entry);
    }
    labels_.clear();
}

void TimeRuler::RefreshTickPixels()
{
    majorPixels_.clear();
    minorPixels_.clear();
    for (const TickMark& t : majorTicks_)
        majorPixels_.push_back(t.pixel);
    for (const TickMark& t : minorTicks_)
        minorPixels_.push_back(t.pixel);
}

// Reuses or creates the window for a text and returns whether it is shown. A label that would
// cross an edge or run into the unit label is hidden but still kept in labels_, so a later layout
// can reuse it. Its tick depends only on x lying inside the ruler.
bool TimeRuler::PlaceLabel(int x, uint64_t position, const String& text, bool withTick)
{
    std::shared_ptr<Text> window;
    const auto found = recycled_.find(text);
    if (found != recycled_.end()) {
        window = std::move(found->second.window);
        recycled_.erase(found);
    } else {
        window = std::make_shared<Text>(GetFrame(), this, String("TimeRuler Label %1").Arg(text), text, baseFont_.id,
                                        kLayoutNameOnly, std::nullopt, std::nullopt, std::nullopt, true);
        // The shared pointer owns the window, so the parent must not delete it as well.
        window->SetDeleteWithParent(false);
    }
    window->SetColor(labelColor_);
    window->SetAlpha(AlphaOf(labelColor_));
    const int width = window->Width();
    const int left = leftAligned_ ? x + 3 : x - width / 2;
    window->SetBounds(left, leftAligned_ ? 2 : 4, width, window->Height());
    if (labelShadows_)
        window->SetDropShadowColor(shadowColor_, shadowDx_, shadowDy_);
    if (labelFont_)
        window->SetFont(labelFont_->id);
    const int w = Width();
    const bool hidden = left < 0 || left + window->Width() >= w ||
                        (unitLabel_->IsVisible() && left < unitLabel_->GetBounds().left + unitLabel_->Width());
    if (hidden)
        window->Hide();
    else
        window->Show();
    if (withTick && x >= 0 && x <= w - 1)
        majorTicks_.push_back({x, position});
    labels_.push_back({text, x, std::move(window)});
    RefreshTickPixels();
    return !hidden;
}

void TimeRuler::RebuildLabels()
{
    if (mode_ == kTimecode) {
        RebuildTimecodeLabels();
        return;
    }
    UpdateRangeCursor();
    RecycleLabels();
    majorTicks_.clear();
    minorTicks_.clear();
    RefreshTickPixels();
    const bool samples = mode_ == kSamples;
    const char* unit = samples ? kUnitSamples : kUnitHms;
    unitLabel_->SetColor(labelColor_);
    unitLabel_->SetAlpha(AlphaOf(labelColor_));

    const auto range = scale_->GetVisibleRange();
    const int w = Width();
    const double r = SampleRate();
    // A canvas rate of 0 would put every label at infinity; a range that wraps to 0 has no length.
    if (range.first > range.last || range.last - range.first + 1 == 0 || w < 2 || (!samples && !(r > 0.0))) {
        Invalidate();
        return;
    }
    const double S = double(range.first), E = double(range.last), N = double(scale_->GetLength());
    const double unitScale = samples ? 1.0 : r;
    // Each sample covers half a unit to either side of its index, hence the 0.5. A and B are
    // clamped to the material, while p, the pixels per second or sample, uses the whole range:
    // 48000 samples at 48000 Hz over 480 pixels give 480 pixels per second.
    const double A = std::max(S - 0.5, 0.0) / unitScale;
    const double B = std::min(E + 0.5, N - 1.0) / unitScale;
    const double span = B - A;
    const double p = double(w) / (((E + 0.5) - (S - 0.5)) / unitScale);

    if (!samples && B < 60.0)
        unit = kUnitSeconds;
    unitLabel_->SetText(unit);

    const float Bf = float(B), spanF = float(span), M = float(minLabelSpacing_);
    int m = 0;
    // The label spacing follows the zoom. For times under an hour it shrinks by up to 10 pixels as
    // the span grows from 10 to 30 seconds, so a minimum of 60 becomes 55 at 20 seconds. At 5 ms
    // or less it grows by 40 to make room for more decimals.
    if ((samples && Bf < 10000.0f) || (!samples && Bf < 3600.0f && spanF > 10.0f)) {
        const float t = spanF <= 10.0f ? 0.0f : spanF >= 30.0f ? 1.0f : (spanF - 10.0f) / 20.0f;
        m = int(M - 10.0f * t);
    } else if (!samples && spanF < 0.01f) {
        const float t = spanF <= 0.005f ? 0.0f : spanF >= 0.01f ? 1.0f : (spanF - 0.005f) / 0.005f;
        m = int(M + 40.0f * (1.0f - t));
    } else if ((samples && Bf >= 10000000.0f) || (!samples && spanF < 1.0f)) {
        m = int(M + 20.0f);
    } else {
        m = int(M);
    }
    // The smallest step that keeps labels m pixels apart: 60 pixels at 480 pixels per second need
    // 0.125 seconds. Samples never step by less than one.
    float q = float(m) / float(p);
    if (samples)
        q = std::max(q, 1.0f);

    Steps steps = DecimalSteps(q, TimeRulerCeilLog10);
    int subdivisions = 5;
    // Decimal steps of 50 seconds and more would miss the full minutes. Steps of 30 and 60 seconds
    // are divided by 3 and 6, so both get a minor tick every 10 seconds.
    if (!samples && steps.step > 49.0) {
        steps = SexagesimalSteps(q);
        if (std::fabs(steps.step - 30.0) <= 1.0)
            subdivisions = 3;
        else if (std::fabs(steps.step - 60.0) <= 1.0)
            subdivisions = 6;
    }
    const double step = steps.step;
    const int decimals = Decimals(steps);
    // A zero spacing gives a zero step, which would never get past the first label.
    if (!(step > 0.0) || !std::isfinite(step)) {
        Invalidate();
        return;
    }
    // Starts at the label at or before the left edge, whose minor ticks may already be in view:
    // with A = 0.25 and a step of 0.2 it begins at 0.2, and a minor tick at 0.3 is visible.
    const double first = RoundHalfAway(std::floor(A / step));
    const double last = std::max(RoundHalfAway(std::floor(B / step)), first);
    // A step taken from c3, such as 120 seconds, gets a single minor tick halfway; the others get
    // one less than their subdivisions.
    const int minorCount = step == steps.c3 ? 1 : subdivisions - 1;
    const double minorStep = step / (minorCount + 1);
    // Minor ticks closer than one sample would mark positions that do not exist.
    const bool minorTicks = !(samples && minorStep < 1.0);
    // However the numbers fall, no ruler holds more labels than this.
    const double limit = 2.0 * w + 2.0;
    for (double k = first, placed = 0; k <= last && placed < limit; k += 1.0, placed += 1.0) {
        const double v = k * step;
        const double x = samples ? v : v * r;
        bool valid = false;
        const int pixel = PixelOf(x, valid);
        const uint64_t position = samples ? (x > 0.0 ? uint64_t(x) : 0) : RoundToUInt64(v * r);
        String text = samples ? String("%1").ArgDouble(v, decimals) : SecondsText(v, B, decimals);
        PlaceLabel(pixel, position, text, true);
        if (!minorTicks)
            continue;
        for (int j = 1; j <= minorCount; ++j) {
            const double mv = v + j * minorStep;
            const double mx = samples ? mv : mv * r;
            const int mp = PixelOf(mx, valid);
            const uint64_t mpos = samples ? (mx > 0.0 ? uint64_t(mx) : 0) : RoundToUInt64(mv * r);
            if (mp >= 0 && mp <= w - 1)
                minorTicks_.push_back({mp, mpos});
        }
    }
    // PlaceLabel refreshed the pixel lists after each label, but the minor ticks of the last one
    // came later.
    RefreshTickPixels();
    laidOutWidth_ = w;
    laidOut_ = true;
    AfterLayout();
    TicksChanged();
    Invalidate();
}

void TimeRuler::Draw(DrawContext& context)
{
    const int w = Width(), h = Height();
    const uint8_t a = AlphaOf(borderColor_);
    context.DrawRect({1, w - 2, 1, h - 2}, 1, backgroundColor_, 255);
    context.DrawRect({0, w - 1, 0, h - 1}, 0, borderColor_, a);
    context.DrawLine({0, 1}, {0, h - 2}, borderColor_, false, a);
    context.DrawLine({w - 1, 1}, {w - 1, h - 2}, borderColor_, false, a);
    // Ticks hang from the top border, major ones down to row 4 and minor ones to row 2.
    for (const TickMark& t : majorTicks_)
        context.DrawLine({t.pixel, 1}, {t.pixel, 4}, tickColor_, false, a);
    for (const TickMark& t : minorTicks_)
        context.DrawLine({t.pixel, 1}, {t.pixel, 2}, tickColor_, false, a);
    Window::Draw(context);
}

void TimeRuler::OnBoundsChanged()
{
    if (IsLaidOutAtWidth())
        return;
    RebuildLabels();
}

void TimeRuler::OnPaletteChanged()
{
    for (LabelEntry& entry : labels_) {
        entry.window->SetColor(labelColor_);
        entry.window->SetAlpha(AlphaOf(labelColor_));
        if (labelShadows_)
            entry.window->SetDropShadowColor(shadowColor_, shadowDx_, shadowDy_);
    }
    unitLabel_->SetDropShadowColor(shadowColor_, shadowDx_, shadowDy_);
}

void TimeRuler::AnchorAt(int x)
{
    dragAnchor_ = scale_->PixelToPosition(x, false, true);
}

bool TimeRuler::OnMouseDown(const MouseEvent& event)
{
    outside_ = false;
    if (scale_->GetLength() == 0 || VisibleLength() == 0)
        return true;
    AnchorAt(event.position.x);
    GetFrame()->SetCaptureWindow(this);
    DragStarted();
    return true;
}

bool TimeRuler::OnMouseMove(const MouseEvent& event)
{
    const int w = Width();
    if (event.position.x < 0 || event.position.x >= w) {
        outside_ = true;
        return true;
    }
    // The timer may have scrolled the view meanwhile, so the drag takes a new anchor; with the old
    // one the view would jump back.
    if (outside_) {
        outside_ = false;
        AnchorAt(event.position.x);
    }
    if (GetFrame()->GetCaptureWindow() != this || !dragAnchor_)
        return false;
    const uint64_t L = VisibleLength();
    const uint64_t N = scale_->GetLength();
    // Finds the first visible position that puts the anchor back under the pointer: anchor 1000,
    // 480 visible samples and x = 120 of 480 pixels give 880. The clamp keeps the view inside the
    // material, and a view that already shows everything stays put.
    double t = w == 0 ? double(*dragAnchor_) : double(*dragAnchor_) - double(L) * event.position.x / w;
    if (N > L)
        t = std::clamp(t, 0.0, double(N - L));
    else
        t = double(scale_->GetVisibleRange().first);
    // ZoomAround takes the centre of the view, so half the length is added to its start.
    scale_->ZoomAround(int64_t(L), std::floor(double(L) / 2.0) + t, false);
    return true;
}

bool TimeRuler::OnMouseUp(const MouseEvent&)
{
    RulerGestures::ReleaseOwnCapture(*this);
    dragAnchor_.reset();
    DragEnded();
    return true;
}

bool TimeRuler::OnDoubleClick(const MouseEvent&)
{
    const uint64_t N = scale_->GetLength();
    // N - 1 would wrap on an empty scale, so the reset is made conditional on N.
    return RulerGestures::ResetOnDoubleClick(N != 0, [&] { scale_->SetVisibleRange({0, N - 1}, false); });
}

bool TimeRuler::OnRightMouseUp(const MouseEvent&)
{
    return RulerGestures::ReportRightClick(RightClicked);
}

// A pointer held still sends no move events, so the scrolling outside the ruler has to come from
// the timer.
void TimeRuler::OnTimer(int)
{
    if (const std::optional<Point> pointer = RulerGestures::CapturedPointer(*this))
        AutoScroll(*pointer);
}

void TimeRuler::AutoScroll(const Point& point)
{
    const auto edge = RulerGestures::HeldOutside(*this, point, false);
    if (!edge)
        return;
    const uint64_t L = VisibleLength();
    const double c = double(scale_->GetVisibleRange().first) + double(L) / 2.0;
    // A tenth of the visible length per tick, times the factor: 1000 samples and a factor of 1
    // move the view by 100. The centre changes in the same sense as in a drag, where pulling to
    // the left leads to later positions.
    const double moved = 0.1 * double(L) * double(edge->factor);
    scale_->ZoomAround(int64_t(L), edge->before ? c + moved : c - moved, false);
}

bool TimeRuler::OnMouseWheel(const MouseEvent& event)
{
    const uint64_t N = scale_->GetLength();
    if (N == 0)
        return true;
    const double steps = double(event.wheelDelta) / 120.0;
    if (steps == 0.0)
        return true;
    const uint64_t L = VisibleLength();
    // One wheel notch is 120 and scales the length by 1.2, so a notch up turns 1000 samples into
    // 833.
    const float factor = float(std::pow(double(1.2f), double(float(-steps))));
    uint64_t length = RoundToUInt64(double(factor * float(L)));
    const uint64_t w = uint64_t(std::max(Width(), 0));
    if (w != 0) {
        const uint64_t k = RoundToUInt64(double(length) / double(w));
        // From two samples per pixel on, the length snaps to whole samples per pixel. If that
        // lands on the current length, the zoom would stick, so it moves on by one: at 400 pixels,
        // 800 samples zoomed out give 960, which snaps back to 800 and so becomes 1200. Zooming in
        // from there keeps the unsnapped 667, as one sample per pixel would be too big a jump.
        if (k >= 2) {
            if (w * k != L)
                length = w * k;
            else if (steps < 0.0)
                length = w * (k + 1);
            else if (length >= 2 * w)
                length = w * (k - 1);
        }
    }
    if (length == 0)
        return true;
    const auto range = scale_->GetVisibleRange();
    double anchor = scale_->PixelToPositionF(event.position.x, false, true);
    // At the ends the outer edge of the first or last sample is pinned, so zooming there does not
    // shift that end of the view.
    if (event.position.x <= 0)
        anchor = double(range.first) - 0.5;
    else if (event.position.x >= int(w) - 1)
        anchor = double(range.last) + 0.5;
    scale_->ZoomAnchored(int64_t(std::min<uint64_t>(length, uint64_t(INT64_MAX))), anchor, false);
    return true;
}

} // namespace UI
