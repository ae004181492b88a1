/*
 * Shows a frequency scale as a ruler with labels, ticks and a unit label, and lets the mouse
 * scroll and zoom that scale. The mouse handlers change only the scale; its rangeChanged signal
 * leads back to RebuildLabels, which discards the labels and ticks and lays them out again. Linear
 * or nearly linear views get evenly stepped values, the others get fixed tables of frequencies.
 * Each layout ends in Finish, which records the length laid out, and Draw later paints the stored
 * tick positions. The scale is used through a pointer and must outlive the ruler.
 */
#include "vesk/display/FreqRuler.h"

#include "vesk/display/RulerGestures.h"
#include "vesk/display/RulerSteps.h"

#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

using namespace RulerSteps;

constexpr uint32_t kBackground = 0xFF222222u;
constexpr uint32_t kFrameColor = 0xFFAEB5BEu;
constexpr uint32_t kTickColor = 0xFFE0E0E0u;
constexpr uint32_t kSeparatorColor = 0xFF868686u;

uint8_t AlphaOf(uint32_t color)
{
    return uint8_t(color >> 24);
}

// Both ends belong to the lane, and an empty lane with first above last contains nothing.
bool Inside(int p, const value_range<int>& lane)
{
    return lane.first <= p && p <= lane.last;
}

bool Contains(const Rect& r, int x, int y)
{
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

// One table of label values. It is used if low and high lie at least the layout's minimum label
// distance apart on the scale.
struct Tier {
    float low, high;
    std::vector<float> values;
};

// Four tables of label frequencies, each added while its reference pair lies far enough apart.
const std::vector<Tier>& TiersOf(bool melBark, bool vertical)
{
    static const std::vector<float> kTier3 {200,  400,  1200,  2500,  3500,  4000,  4500,  6000,
                                            8000, 9000, 12000, 25000, 35000, 40000, 55000, 60000};
    static const std::vector<Tier> kLogHorizontal {
        {1000, 10000, {1, 10, 100, 1000, 10000, 100000}},
        {500, 1000, {5, 20, 50, 200, 300, 500, 2000, 5000, 20000, 50000, 200000}},
        {500, 700, {30, 70, 300, 700, 1500, 3000, 7000, 15000, 30000, 70000}},
        {4500, 5000, kTier3}};
    // Differs from the horizontal set only in the second table, which leaves out 200 and 300.
    static const std::vector<Tier> kLogVertical {kLogHorizontal[0],
                                                 {500, 1000, {5, 20, 50, 500, 2000, 5000, 20000, 50000, 200000}},
                                                 kLogHorizontal[2],
                                                 kLogHorizontal[3]};
    static const std::vector<Tier> kMelBark {{1000, 10000, {100, 1000, 10000, 100000}},
                                             {500, 1000, {500, 2000, 5000, 20000, 50000, 200000}},
                                             {500, 700, {300, 700, 1500, 3000, 7000, 15000, 30000, 70000}},
                                             {4500, 5000, kTier3}};
    if (melBark)
        return kMelBark;
    return vertical ? kLogVertical : kLogHorizontal;
}

// A separator at or after the start, else 0.
unsigned SeparatorIn(const String& text)
{
    checked_value<unsigned> at = text.IndexOf('.');
    if (!at.IsValid())
        at = text.IndexOf(',');
    return at.IsValid() ? at.Value() : 0;
}

bool HasSeparator(const String& text)
{
    return text.IndexOf('.').IsValid() || text.IndexOf(',').IsValid();
}

// Only for text with a separator: "2.500" becomes "2.5" and "3.00" becomes "3", but a plain "100"
// would shrink to "1".
String DropTrailingZeros(String text)
{
    while (text.EndsWith("0"))
        text = text.Left(text.Length() - 1);
    if (text.EndsWith(".") || text.EndsWith(","))
        text = text.Left(text.Length() - 1);
    return text;
}

} // namespace

FreqRuler::FreqRuler(AudioCanvas* audioCanvas, Frame* frame, Window* parent, const String& name, int orientation,
                     FreqScale* scale, int thickness, bool background, std::optional<unsigned> labelFont)
    : Window(frame, parent, name), AudioCanvasWindow(audioCanvas), orientation_(orientation), scale_(scale),
      background_(background), labelFont_(labelFont)
{
    // Every range change rebuilds the labels, whether it comes from this ruler's mouse handling or
    // from elsewhere.
    connections_.emplace_back(scale_->rangeChanged.connect([this] { RebuildLabels(); }));
    // Must exist before the first RebuildLabels, which positions it without a check.
    unitLabel_ = new Text(frame, this, "Freq Ruler Unit Label", "Hz", labelFont_, kLayoutNameOnly, std::nullopt,
                          std::nullopt, std::nullopt, true);
    // Only the thickness is set here; the length comes with the bounds and reaches the scale in
    // OnBoundsChanged.
    if (orientation_ == kVertical)
        SetWidth(thickness);
    else
        SetHeight(thickness);
    // The timer keeps the scale scrolling while a drag is held outside the ruler, when no mouse
    // moves arrive. Without a frame there is none, and timer_ is checked against 0 before it is
    // stopped.
    if (frame != nullptr)
        timer_ = frame->StartTimer(this, 10, true);
    RebuildLabels();
}

FreqRuler::~FreqRuler()
{
    // Disconnected first, so that a range change cannot start a layout in a half-destroyed ruler.
    connections_.clear();
    if (timer_ != 0 && GetFrame() != nullptr)
        GetFrame()->StopTimer(timer_);
    if (GetFrame() != nullptr && GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
    // The labels name this window as their parent, so they go while it still exists.
    labels_.clear();
}

void FreqRuler::SetLabelFont(std::optional<unsigned> font)
{
    if (font == labelFont_)
        return;
    labelFont_ = font;
    unitLabel_->SetFont(font);
    // A font changes the size of the labels, and with it which of them fit.
    RebuildLabels();
}

void FreqRuler::SetLabelsBelowTicks(bool on)
{
    if (orientation_ != kVertical || on == labelsBelowTicks_)
        return;
    labelsBelowTicks_ = on;
    RebuildLabels();
}

void FreqRuler::SetAbbreviateThousands(bool on)
{
    if (on == abbreviateThousands_)
        return;
    abbreviateThousands_ = on;
    RebuildLabels();
}

// Looks at positions along the ruler's length; a position between two lanes belongs to none.
std::optional<unsigned> FreqRuler::LaneAt(int position) const
{
    for (int i = 0; i < scale_->laneCount; ++i) {
        if (Inside(position, scale_->ChannelLane(i)))
            return unsigned(i);
    }
    return std::nullopt;
}

String FreqRuler::FormatFrequency(float value, int decimals) const
{
    // The short form is tried for coarse steps only; with more than two decimals the digits are
    // needed to tell neighbours apart.
    if (abbreviateThousands_ && value >= 1000.0f && decimals <= 2) {
        String t = String("%1").ArgDouble(double(value) / 1000.0);
        if (t.IsEmpty())
            return t;
        if (HasSeparator(t))
            t = DropTrailingZeros(t);
        if (t.IsEmpty())
            return t;
        const String k = String("%1k").Arg(t);
        const String plain = String("%1").ArgFloat(value, decimals);
        const unsigned s = SeparatorIn(k);
        // Taken only if it is no longer than the plain text and has at most two digits after the
        // separator. 1500 gives "1.5k", as long as "1500"; 1250 stays "1250", since "1.25k" is
        // longer. Without a separator s is 0, which allows four characters, such as "100k".
        if (k.Length() <= plain.Length() && k.Length() <= s + 4)
            return k;
    }
    String t = String("%1").ArgFloat(value, decimals);
    const bool separated = HasSeparator(t);
    // Taken before the zeros are dropped, which does not move the separator.
    const unsigned s = SeparatorIn(t);
    if (separated)
        t = DropTrailingZeros(t);
    // Long fractional labels keep only their fraction: the neighbours carry the integer part.
    if (t.Length() > 6 && decimals >= 1 && separated)
        t = " " + t.Mid(s);
    return t;
}

std::shared_ptr<Text> FreqRuler::MakeLabel(const String& name, const String& text)
{
    auto label = std::make_shared<Text>(GetFrame(), this, name, text, labelFont_, kLayoutNameOnly, std::nullopt,
                                        std::nullopt, std::nullopt, true);
    // The shared pointer in labels_ owns the label, so the parent window must not delete it as
    // well.
    label->SetDeleteWithParent(false);
    label->SetColor(labelColor_);
    if (labelShadows_)
        label->SetDropShadowColor(shadowColor_, shadowDx_, shadowDy_);
    return label;
}

// Always starts from nothing: the old labels and ticks are dropped before it is known whether new
// ones fit. An empty range or a ruler shorter than 4 pixels leaves just the unit label.
void FreqRuler::RebuildLabels()
{
    const value_range<float> range = scale_->GetRange();
    const bool empty = range.last < range.first;
    if (!empty)
        SetCursorWithOverride(Cursor::FromKind(2), false);
    else
        ResetCursor();
    labels_.clear();
    majorTicks_.clear();
    minorTicks_.clear();
    unitLabel_->SetPosition(2, 2);
    if (empty || Length() < 4) {
        Invalidate();
        return;
    }
    LabelsChanged();

    const value_range<int> lane0 = scale_->ChannelLane(0);
    const int n = orientation_ == kHorizontal ? scale_->GetHeight() - 1 : lane0.last - lane0.first;
    bool linear = scale_->GetScaleType() == FreqScale::kLinear;
    // A zoomed-in logarithmic, mel or bark view can be almost linear, and the tables would then
    // offer few labels. The view counts as linear unless the top pixel covers more than 4 times
    // the value of the bottom one: 7 Hz against 2 Hz is linear, 9 Hz against 2 Hz is not. The
    // negated comparison also sends a NaN to the linear layout.
    if (!linear) {
        const double top = scale_->PositionToValue(n, true) - scale_->PositionToValue(n - 1, true);
        const double bottom = scale_->PositionToValue(1, true) - scale_->PositionToValue(0, true);
        linear = !(top > 4.0 * bottom);
    }
    const bool melBark = scale_->GetScaleType() == FreqScale::kMel || scale_->GetScaleType() == FreqScale::kBark;
    if (linear)
        orientation_ == kHorizontal ? LayoutLinearHorizontal() : LayoutLinearVertical();
    else
        LayoutTables(melBark ? Table::kMelBark : Table::kLog);
    // MakeLabel sets the colour but not the alpha that belongs to it; this applies it to the new
    // labels.
    OnPaletteChanged();
    AfterLayout();
}

void FreqRuler::LayoutLinearHorizontal()
{
    const value_range<int> lane0 = scale_->ChannelLane(0);
    unitLabel_->SetPosition(lane0.last - unitLabel_->Width() - 1, 4);
    const int n = scale_->GetHeight() - 1;
    // Measuring the value of a pixel takes two neighbouring pixels.
    if (n < 1) {
        Invalidate();
        return;
    }
    const value_range<float> range = scale_->GetRange();
    const double lo = range.first, span = double(range.last) - lo;
    // The value that 40 pixels cover at the right end, which is the spacing asked for between
    // labels. At 5 Hz a pixel this is 200.
    const float d = float(40.0 * (scale_->PixelToValue(0, n, true) - scale_->PixelToValue(0, n - 1, true)));
    const Steps steps = DecimalSteps(d);
    const double step = steps.step;
    // The major step is split into two parts or into five. A step of 1000 has minor ticks 500
    // apart with one between, or 200 apart with four.
    const int minorCount = step == steps.c3 ? 1 : 4;
    const double minorStep = step / (minorCount + 1);
    const int decimals = Decimals(steps);
    // A step of 0 (a view that does not move with the pixels) would never get past the first label.
    if (!(step > 0.0) || !std::isfinite(step)) {
        Finish();
        return;
    }
    // Starts at the multiple at or below the range's start, so that the minor ticks leading to the
    // first visible label are not lost. With a start of 950 and a step of 200 it begins at 800,
    // and the minor tick at 960 is still found.
    const double first = std::floor(lo / step), last = std::floor((lo + span) / step);
    // Bounds the work however small the step is: a ruler of 300 pixels gets at most 602 labels.
    const double limit = 2.0 * Length() + 2.0;
    const int unitLeft = unitLabel_->GetBounds().left;
    for (double k = 0; first + k <= last && k < limit; k += 1.0) {
        const double v = (first + k) * step;
        const String text = FormatFrequency(float(v), decimals);
        const int p = scale_->ValueToPixelRounded(0, v, false).value;
        auto label = MakeLabel(String("FreqRuler Label %1").ArgUInt(unsigned(k)), text);
        const int w = label->Width();
        label->SetPosition(p - w / 2, 4);
        const int left = p - w / 2;
        // A label that runs off the left end or reaches the unit label is hidden but stays in the
        // list, and its tick is still drawn.
        if (left < 0 || left + w - 1 >= unitLeft)
            label->Hide();
        labels_.push_back({p, std::move(label)});
        if (0 <= p && p <= n)
            majorTicks_.push_back(p);
        for (int m = 1; m <= minorCount; ++m) {
            const int q = scale_->ValueToPixelRounded(0, v + m * minorStep, false).value;
            if (0 <= q && q <= n)
                minorTicks_.push_back(q);
        }
    }
    Finish();
}

void FreqRuler::LayoutLinearVertical()
{
    unitLabel_->SetPosition(6, 2);
    const Rect unit = unitLabel_->GetBounds();
    const value_range<float> range = scale_->GetRange();
    const double lo = range.first, span = double(range.last) - lo;
    const double limit = 2.0 * Length() + 2.0;
    // Every lane shows the full range by itself, so steps, labels and ticks are worked out lane by
    // lane.
    for (int i = 0; i < scale_->laneCount; ++i) {
        const value_range<int> lane = scale_->ChannelLane(i);
        if (lane.last - lane.first + 1 < 2)
            continue;
        // The value of 12 pixels, enough for a line of text. Values grow upwards, so the upper
        // pixel is the minuend and d comes out positive.
        const float d = float(
            12.0 * (scale_->PixelToValue(i, lane.first, true) - scale_->PixelToValue(i, lane.first + 1, true)));
        const Steps steps = DecimalSteps(d);
        const double step = steps.step;
        if (!(step > 0.0) || !std::isfinite(step))
            continue;
        const int minorCount = step == steps.c3 ? 1 : 4;
        const double minorStep = step / (minorCount + 1);
        const int decimals = Decimals(steps);
        const double first = std::floor(lo / step), last = std::floor((lo + span) / step);
        for (double k = 0; first + k <= last && k < limit; k += 1.0) {
            const double v = (first + k) * step;
            const int p = scale_->ValueToPixelRounded(i, v, false).value;
            auto label = MakeLabel(String("FreqRuler Channel %1 Label %2").ArgUInt(unsigned(i)).ArgUInt(unsigned(k)),
                                   FormatFrequency(float(v), decimals));
            const int h = label->Height();
            if (labelsBelowTicks_)
                label->SetPosition(10, p + 3);
            else
                label->SetPosition(6, p - h / 2);
            const int top = label->GetBounds().top;
            // Hides a label that sticks out of its lane, and one that starts within the unit
            // label's height at the top; that room is kept free in each lane. A label of height 12
            // at 90 in a lane ending at 101 is hidden, as 102 is past the end.
            if (top < lane.first || top + h - 1 + 1 > lane.last || top < lane.first + unit.bottom + 1)
                label->Hide();
            labels_.push_back({p, std::move(label)});
            if (Inside(p, lane))
                majorTicks_.push_back(p);
            for (int m = 1; m <= minorCount; ++m) {
                const int q = scale_->ValueToPixelRounded(i, v + m * minorStep, false).value;
                if (Inside(q, lane))
                    minorTicks_.push_back(q);
            }
        }
    }
    Finish();
}

void FreqRuler::LayoutTables(Table table)
{
    const value_range<int> lane0 = scale_->ChannelLane(0);
    if (orientation_ == kHorizontal)
        unitLabel_->SetPosition(lane0.last - unitLabel_->Width() - 1, 4);
    else
        unitLabel_->SetPosition(26, lane0.last - 12);
    // Lanes shorter than this get neither labels nor ticks.
    const int shortest = orientation_ == kHorizontal ? 4 : 2;
    for (int i = 0; i < scale_->laneCount; ++i) {
        const value_range<int> lane = scale_->ChannelLane(i);
        if (lane.last - lane.first + 1 >= shortest)
            LayoutTableLane(table, unsigned(i));
    }
    Finish();
}

// Goes from coarse to fine tables, so that labels placed early keep their place and later ones
// give way. Major ticks are recorded before the label is tested, so a value without a label still
// has its tick.
void FreqRuler::LayoutTableLane(Table table, unsigned laneIndex)
{
    const bool vertical = orientation_ == kVertical;
    const bool melBark = table == Table::kMelBark;
    const int lane = int(laneIndex);
    const value_range<int> span = scale_->ChannelLane(lane);
    const value_range<float> range = scale_->GetRange();
    const Rect unit = unitLabel_->GetBounds();
    const double threshold = vertical ? 12.0 : 40.0;
    // Labels of earlier lanes come before this index and are left out of the collision tests.
    const size_t laneStart = labels_.size();
    const auto pixelOf = [&](double v) { return scale_->ValueToPixelRounded(lane, v, false).value; };
    const auto& tiers = TiersOf(melBark, vertical);
    for (size_t tier = 0; tier < tiers.size(); ++tier) {
        const Tier& t = tiers[tier];
        // The reference pairs get closer from table to table, so once one is too close the finer
        // tables are left out too. Horizontally, the second table needs 40 pixels between 500 and
        // 1000.
        if (scale_->ValueToPosition(t.high) - scale_->ValueToPosition(t.low) < threshold)
            break;
        for (size_t index = 0; index < t.values.size(); ++index) {
            const float v = t.values[index];
            if (v < range.first || v > range.last)
                continue;
            const int p = pixelOf(v);
            if (Inside(p, span))
                majorTicks_.push_back(p);
            if (vertical) {
                if (p < span.first + 6 || p > span.last - 6)
                    continue;
                if (!melBark) {
                    // Skips the label before it is made if another one in this lane is within 12
                    // pixels. Mel and bark compare the real bounds further down instead.
                    const bool crowded = std::any_of(labels_.begin() + long(laneStart), labels_.end(),
                                                     [p](const LabelEntry& e) { return std::abs(e.pixel - p) <= 12; });
                    if (crowded)
                        continue;
                }
            }
            const String name =
                vertical && melBark
                    ? String("FreqRuler Ch %3 Scale %1 Label %2")
                          .ArgUInt(unsigned(tier))
                          .ArgUInt(unsigned(index))
                          .ArgUInt(laneIndex)
                    : String("FreqRuler Scale %1 Label %2").ArgUInt(unsigned(tier)).ArgUInt(unsigned(index));
            auto label = MakeLabel(name, FormatFrequency(v, 0));
            const int w = label->Width(), h = label->Height();
            if (!vertical)
                label->SetPosition(p - w / 2, 4);
            else if (labelsBelowTicks_)
                label->SetPosition(10, p + 3);
            else
                label->SetPosition(6, p - h / 2);
            const Rect r = label->GetBounds();
            if (!vertical) {
                // Also kept are 2 pixels to the lane's ends and 4 free pixels to each visible
                // earlier label. With one at 100..130, a new label may start at 135 or end at 95.
                // Hidden labels do not block others.
                bool hide = !Inside(p - w / 2 - 2, span) || !Inside(p + w / 2 + 2, span) || r.right >= unit.left;
                for (size_t e = laneStart; e < labels_.size() && !hide; ++e) {
                    const Text& earlier = *labels_[e].window;
                    const Rect b = earlier.GetBounds();
                    hide = earlier.IsVisible() && b.left - 4 < r.right + 1 && r.left < b.right + 5;
                }
                if (hide)
                    label->Hide();
            } else {
                if (melBark) {
                    // Tests the new label's upper left and lower right corners against the labels
                    // already placed; on a hit the label is dropped altogether, not just hidden.
                    const bool overlaps = std::any_of(labels_.begin() + long(laneStart), labels_.end(), [&](auto& e) {
                        const Rect b = e.window->GetBounds();
                        return Contains(b, r.left, r.top) || Contains(b, r.right, r.bottom);
                    });
                    if (overlaps)
                        continue;
                }
                // Gives way to the unit label when both are at nearly the same height and the text
                // reaches across to it.
                if (std::abs(r.top - unit.top) < h - 4 && r.right > unit.left)
                    label->Hide();
            }
            labels_.push_back({p, std::move(label)});
        }
    }
    // The decades get a major tick even when the first table was left out for lack of room.
    // Positions may repeat ones already recorded.
    const std::vector<float> decades = melBark ? std::vector<float> {0, 100, 1000, 10000, 100000}
                                               : std::vector<float> {0, 1, 10, 100, 1000, 10000, 100000};
    for (float v : decades) {
        const int p = pixelOf(v);
        if (Inside(p, span))
            majorTicks_.push_back(p);
    }
    // With more than 3 pixels between 990 and 1000 there is room for ticks at every tenth of the
    // base: from 20 to 990 for a base of 100, instead of 200 to 900.
    const bool fine = scale_->ValueToPosition(1000.0) - scale_->ValueToPosition(990.0) > 3.0;
    const int last = fine ? 99 : 9;
    // The horizontal logarithmic layout keeps its half-decade ticks off the lane's last pixel.
    const value_range<int> halfBound {span.first, !vertical && !melBark ? span.last - 1 : span.last};
    double base = 100.0;
    for (int c = 0; c < 3; ++c, base *= 10.0) {
        for (int m = 2; m <= last; ++m) {
            const int p = pixelOf(fine ? m * base * 0.1 : m * base);
            if (Inside(p, span))
                minorTicks_.push_back(p);
        }
        // Adds ticks at 1500 and 15000, which the coarse steps would miss.
        if (c >= 1) {
            const int p = pixelOf(1.5 * base);
            if (Inside(p, halfBound))
                minorTicks_.push_back(p);
        }
    }
}

// Shared end of the layouts. New labels do not have the ruler's alpha yet, and the stored length
// lets OnBoundsChanged tell whether a new layout is needed.
void FreqRuler::Finish()
{
    const uint8_t alpha = GetAlpha();
    for (LabelEntry& entry : labels_)
        entry.window->SetAlpha(alpha);
    unitLabel_->SetAlpha(alpha);
    laidOut_ = true;
    laidOutLength_ = Length();
    Invalidate();
}

void FreqRuler::DrawTicks(DrawContext& context, uint32_t color, unsigned alpha)
{
    // Ticks start at 1, inside the frame line: major ones are 3 pixels long, minor ones a single
    // pixel.
    for (int p : majorTicks_) {
        if (orientation_ == kHorizontal)
            context.DrawLine({p, 1}, {p, 3}, color, false, alpha);
        else
            context.DrawLine({1, p}, {3, p}, color, false, alpha);
    }
    for (int p : minorTicks_) {
        if (orientation_ == kHorizontal)
            context.DrawLine({p, 1}, {p, 1}, color, false, alpha);
        else
            context.DrawLine({1, p}, {1, p}, color, false, alpha);
    }
}

void FreqRuler::Draw(DrawContext& context)
{
    const int w = Width(), h = Height();
    const unsigned alpha = GetEffectiveAlpha();
    const bool vertical = orientation_ == kVertical;
    if (vertical || background_)
        context.DrawRect({1, w - 2, 1, h - 2}, 1, kBackground, alpha);
    context.DrawRect({0, w - 1, 0, h - 1}, 0, kFrameColor, alpha);
    // Paints over the frame at the two short ends, so that a line remains along the long sides
    // only.
    if (vertical) {
        context.DrawLine({1, 0}, {w - 2, 0}, kBackground, false, alpha);
        context.DrawLine({1, h - 1}, {w - 2, h - 1}, kBackground, false, alpha);
    } else {
        context.DrawLine({0, 1}, {0, h - 2}, kBackground, false, alpha);
        context.DrawLine({w - 1, 1}, {w - 1, h - 2}, kBackground, false, alpha);
    }
    DrawTicks(context, kTickColor, alpha);
    if (vertical) {
        // Starts at 1, since a separator belongs 3 pixels above each lane but the first.
        for (int i = 1; i < scale_->laneCount; ++i) {
            const int t = scale_->ChannelLane(i).first;
            context.DrawLine({0, t - 3}, {w - 1, t - 3}, kSeparatorColor, false, alpha);
        }
    }
    // Comes last, so that what the base class draws lies over the background and the ticks.
    Window::Draw(context);
}

void FreqRuler::OnBoundsChanged()
{
    // The scale needs the new length before anything is laid out. If this already led to a layout
    // through rangeChanged, the lengths match below and the work is not done twice; a change of
    // thickness alone needs none either.
    scale_->SetHeight(Length());
    if (laidOut_ && laidOutLength_ == Length())
        return;
    RebuildLabels();
}

void FreqRuler::OnPaletteChanged()
{
    for (LabelEntry& entry : labels_) {
        entry.window->SetColor(labelColor_);
        entry.window->SetSubtreeAlpha(AlphaOf(labelColor_));
        if (labelShadows_)
            entry.window->SetDropShadowColor(shadowColor_, shadowDx_, shadowDy_);
    }
    unitLabel_->SetDropShadowColor(shadowColor_, shadowDx_, shadowDy_);
}

bool FreqRuler::OnMouseDown(const MouseEvent& event)
{
    const value_range<float> limits = scale_->GetLimits();
    if (limits.first > limits.last)
        return true;
    // Alt-click restores the default range at once and does not start a drag.
    if (event.modifiers.Alt()) {
        scale_->SetRange(scale_->GetDefaultRange(), false);
        return true;
    }
    outside_ = false;
    // A horizontal ruler drags from anywhere, while a vertical one needs a lane under the pointer;
    // a press between lanes is taken but starts nothing.
    const std::optional<unsigned> lane = orientation_ == kHorizontal ? std::optional<unsigned>(0)
                                                                     : LaneAt(event.position.y);
    if (!lane)
        return true;
    dragLane_ = lane;
    lastPosition_ = orientation_ == kHorizontal ? event.position.x : event.position.y;
    GetFrame()->SetCaptureWindow(this);
    return true;
}

bool FreqRuler::OnMouseMove(const MouseEvent& event)
{
    if (GetFrame()->GetCaptureWindow() != this || !dragLane_)
        return false;
    const int position = orientation_ == kHorizontal ? event.position.x : event.position.y;
    // Past the ends the pointer no longer drags; the timer scrolls from there until it returns.
    if (position < 0 || position > Length() - 1) {
        outside_ = true;
        return true;
    }
    // Restarts from the current position after a return. A drag that left at 10 and came back at
    // 50 would otherwise jump by 40 pixels.
    if (outside_ || !lastPosition_) {
        outside_ = false;
        lastPosition_ = position;
    }
    const int moved = position - *lastPosition_;
    lastPosition_ = position;
    scale_->ScrollPixels(moved);
    return true;
}

bool FreqRuler::OnMouseUp(const MouseEvent&)
{
    RulerGestures::ReleaseOwnCapture(*this);
    dragLane_.reset();
    lastPosition_.reset();
    return true;
}

bool FreqRuler::OnDoubleClick(const MouseEvent&)
{
    const value_range<float> limits = scale_->GetLimits();
    const value_range<float> defaults = scale_->GetDefaultRange();
    return RulerGestures::ResetOnDoubleClick(limits.first <= limits.last && defaults.first <= defaults.last,
                                             [this] { scale_->ResetRange(); });
}

bool FreqRuler::OnRightMouseUp(const MouseEvent&)
{
    return RulerGestures::ReportRightClick(RightClicked);
}

// Does something only while RulerGestures reports a captured pointer, that is during a drag.
void FreqRuler::OnTimer(int)
{
    if (const std::optional<Point> pointer = RulerGestures::CapturedPointer(*this))
        AutoScroll(*pointer);
}

void FreqRuler::AutoScroll(const Point& point)
{
    const auto edge = RulerGestures::HeldOutside(*this, point, orientation_ == kVertical);
    if (!edge || edge->factor == 0.0f)
        return;
    // Up to the edge's factor times 30 pixels a timer tick, with the sign telling which end the
    // pointer is past.
    scale_->ScrollPixels(edge->before ? -30.0 * edge->factor : 30.0 * edge->factor);
}

// Zooms around the pointer, or around the middle of the first lane if the pointer is in none.
bool FreqRuler::OnMouseWheel(const MouseEvent& event)
{
    if (scale_->laneCount <= 0)
        return true;
    const float steps = float(event.wheelDelta) / 120.0f;
    if (steps == 0.0f)
        return true;
    const std::optional<unsigned> lane = LaneAt(event.position.y);
    const value_range<int> span = scale_->ChannelLane(lane ? int(*lane) : 0);
    const int length = span.last < span.first ? 0 : span.last - span.first;
    int anchor = length / 2;
    if (lane)
        anchor = orientation_ == kVertical ? span.last - event.position.y : event.position.x - span.first;
    const value_range<float> limits = scale_->GetLimits();
    // std::clamp below requires limits in order.
    if (limits.first > limits.last)
        return true;
    // One notch of 120 zooms by 1.1. With a length of 200 and an anchor of 50, the new range runs
    // from position 4.55 to 186.36, and the anchor stays a quarter of the way along.
    const float factor = float(std::pow(double(1.1f), double(steps)));
    double low = scale_->PositionToValue(anchor - anchor / factor, false);
    double high = scale_->PositionToValue(anchor + (length - anchor) / factor, false);
    // At a limit one end stops moving, so the value under the pointer may then shift.
    low = std::clamp(low, double(limits.first), double(limits.last));
    high = std::clamp(high, double(limits.first), double(limits.last));
    scale_->SetRange({float(low), float(high)}, false);
    return true;
}

} // namespace UI
