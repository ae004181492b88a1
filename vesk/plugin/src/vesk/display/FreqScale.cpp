/*
 * Maps frequencies to pixels and back for a display split into channel lanes, and holds the
 * visible range that this mapping depends on. A conversion takes two steps: Transform and the
 * range turn a frequency into a fractional row counted from the low end, then the lane's top and
 * inverted_ place that row on a pixel. The way back undoes the same steps in reverse. Panning,
 * zooming and resetting all end in SetRange, and the lanes share one range, so a change moves them
 * together.
 */
#include "vesk/display/FreqScale.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

// The range's ends lie this far outside the centres of the first and last row. Staying just below
// one half keeps both ends within the half-row tolerance that LaneRow tests.
constexpr double kEdge = 0.4999;
constexpr double kMelFactor = 1127.01048;

// The natural logarithm, except for arguments too close to 0 to have one.
double SafeLog(double v)
{
    // A huge finite value instead of minus infinity keeps the interpolation arithmetic usable.
    // Negative arguments still give NaN, which LaneRow filters out.
    if (v > -1e-36 && v < 1e-36)
        return -1e35;
    return std::log(v);
}

} // namespace

const char* const FreqScale::kTypeNames[kTypeCount] = {"Linear", "Mel", "Bark", "Log", "Extended Log", "Flat Log"};

FreqScale::FreqScale(const String& name, bool inverted)
    : Object(name), inverted_(inverted), range_(1.0f, 0.0f, 0.0f, 20000.0f, [this] { rangeChanged(); })
{
    range_.High()->SetDefaultValue(20000.0f);
    range_.Low()->SetDefaultValue(20.0f);
}

FreqScale::~FreqScale() = default;

double FreqScale::Transform(int type, double f)
{
    switch (type) {
    case kLinear:
        return f;
    case kMel:
        return kMelFactor * SafeLog(1.0 + f / 700.0);
    // Six times the inverse hyperbolic sine of f / 600; the inverse is therefore 600 * sinh(v /
    // 6), written out with two exponentials.
    case kBark:
        return 6.0 * SafeLog(f / 600.0 + std::sqrt((f / 600.0) * (f / 600.0) + 1.0));
    case kLog:
        return SafeLog(f + 100.0);
    case kExtendedLog:
        return SafeLog(f + 20.0);
    case kFlatLog:
        // The pool's limits start at 0 Hz, where a plain logarithm would put
        // every other frequency on the range's upper row.
        return SafeLog(std::max(f, 1.0));
    default:
        return 0.0;
    }
}

double FreqScale::InverseTransform(int type, double v)
{
    switch (type) {
    case kLinear:
        return v;
    case kMel:
        return 700.0 * (std::exp(v / kMelFactor) - 1.0);
    case kBark:
        return 300.0 * (std::exp(v / 6.0) - std::exp(-v / 6.0));
    case kLog:
        return std::exp(v) - 100.0;
    case kExtendedLog:
        return std::exp(v) - 20.0;
    // Not an exact inverse below 1 Hz: Transform sends 0 Hz to 0, which comes back here as 1 Hz.
    case kFlatLog:
        return std::exp(v);
    default:
        return 0.0;
    }
}

value_range<float> FreqScale::GetRange() const
{
    return range_.GetRange();
}

value_range<float> FreqScale::GetLimits() const
{
    return {range_.Low()->GetRange().first, range_.High()->GetRange().last};
}

value_range<float> FreqScale::GetDefaultRange() const
{
    return {range_.Low()->GetDefaultValue(), range_.High()->GetDefaultValue()};
}

void FreqScale::SetLimits(float low, float high)
{
    // The parameters keep their values through a range change; the scale's
    // values must lie in its limits.
    for (const auto& param : {range_.High(), range_.Low()}) {
        param->SetRange(low, high);
        param->SetValue(param->GetValue());
    }
}

void FreqScale::ResetRange()
{
    SetRange(GetDefaultRange(), false);
}

void FreqScale::SetScaleType(int type)
{
    if (type < 0 || type >= kTypeCount || type == scaleType_)
        return;
    scaleType_ = type;
    // The range's values stay the same, but the frequencies between its ends move to other rows,
    // so range listeners must hear of it too.
    rangeChanged();
    typeChanged();
}

void FreqScale::SetHeight(int pixels)
{
    if (pixels > 0)
        height_ = pixels;
}

void FreqScale::SetRange(const value_range<float>& range, bool force)
{
    if (range_.Write(range, force, false))
        rangeChanged();
}

// Keeps the anchor at the same fraction of the range, measured in Hz whatever the scale type. With
// 0 to 20000 shown, anchor 5000 and span 10000, the fraction is 0.25, giving 2500 to 12500.
void FreqScale::SetSpanAround(float span, float anchor, bool force)
{
    const value_range<float> limits = GetLimits();
    const double maximum = limits.last;
    const double width = std::max(0.0, maximum - double(limits.first));
    const double s = std::clamp(double(span), 0.0, width);
    const value_range<float> current = GetRange();
    const double lo = current.first, hi = current.last;
    const double r = lo == hi ? 0.0 : std::clamp((anchor - lo) / (hi - lo), 0.0, 1.0);
    const double below = s * r;
    const double above = s - below;
    value_range<float> next;
    if (anchor <= below)
        next = {0.0f, float(s)};
    else if (anchor >= maximum - above)
        next = {float(maximum - s), float(maximum)};
    else
        next = {float(anchor - below), float(anchor + above)};
    SetRange(next, force);
}

void FreqScale::ScrollPixels(double distance)
{
    const value_range<float> limits = GetLimits();
    if (SameRange(GetRange(), limits))
        return;
    const value_range<int> positions = Positions();
    const double a = positions.first - kEdge;
    const double b = positions.last + kEdge;
    // The new ends are the values now found distance pixels before each edge. They are read
    // unclamped because they may lie outside the current range. A positive distance lowers the
    // range, or raises it when inverted_.
    const double fromB = PixelToValue(0, b - distance, false);
    const double fromA = PixelToValue(0, a - distance, false);
    double low = inverted_ ? fromB : fromA;
    double high = inverted_ ? fromA : fromB;
    // At a limit, the other end moves only as many pixels as the limit needs to reach its edge,
    // which keeps the zoom in rows. If the lower limit lies 10 pixels before edge a on an upright
    // scale, high is read at b - 10.
    if (low < limits.first) {
        low = limits.first;
        const double p = ValueToPixel(0, limits.first);
        high = PixelToValue(0, (inverted_ ? a : b) - ((inverted_ ? b : a) - p), false);
    } else if (high > limits.last) {
        high = limits.last;
        const double p = ValueToPixel(0, limits.last);
        low = PixelToValue(0, (inverted_ ? b : a) - ((inverted_ ? a : b) - p), false);
    }
    low = std::min(std::max(low, double(limits.first)), double(limits.last));
    high = std::min(std::max(high, double(limits.first)), double(limits.last));
    SetRange({float(low), float(high)}, false);
}

value_range<int> FreqScale::ChannelLane(int lane) const
{
    return LaneRows(laneCount, height_, lane);
}

value_range<int> FreqScale::Positions() const
{
    // No lanes gives an empty range, with last before first.
    if (laneCount <= 0)
        return {1, 0};
    return {0, LaneRowCount(laneCount, height_) - 1};
}

int FreqScale::LanePixels(int lane, int* top) const
{
    const value_range<int> rows = ChannelLane(lane);
    *top = rows.first;
    return rows.last - rows.first + 1;
}

double FreqScale::ValueToPosition(double frequency) const
{
    if (scaleType_ < 0 || scaleType_ >= kTypeCount)
        return 0.0;
    const value_range<float> range = GetRange();
    const double tLow = Transform(scaleType_, range.first);
    const double tHigh = Transform(scaleType_, range.last);
    // Both ends transform to the same value, so there is nothing to divide by; every frequency
    // then sits at the low edge.
    if (tHigh == tLow)
        return -kEdge;
    const value_range<int> positions = Positions();
    // With 100 rows and a linear range of 0 to 20000, 0 Hz gives -0.4999, 10000 Hz gives 49.5 and
    // 20000 Hz gives 99.4999. Frequencies outside the range continue past these ends.
    return (Transform(scaleType_, frequency) - tLow) / (tHigh - tLow) *
               (double(positions.last - positions.first) + kEdge + kEdge) -
           kEdge;
}

double FreqScale::PositionToValue(double position, bool clamp) const
{
    const value_range<float> range = GetRange();
    const double lo = range.first, hi = range.last;
    const value_range<int> positions = Positions();
    const double e = double(positions.last - positions.first) + kEdge;
    double value;
    if (e + kEdge == 0.0) {
        value = scaleType_ == kLinear ? lo : InverseTransform(scaleType_, Transform(scaleType_, lo));
    } else {
        const double x = (position + kEdge) / (e + kEdge);
        if (scaleType_ == kLinear) {
            value = lo + x * (hi - lo);
        } else {
            const double tLow = Transform(scaleType_, lo);
            // Interpolates between the transformed ends, not in Hz, to match ValueToPosition.
            value = InverseTransform(scaleType_, tLow + x * (Transform(scaleType_, hi) - tLow));
        }
    }
    if (clamp)
        value = std::min(std::max(value, lo), hi);
    return value;
}

ScaleValue<int> FreqScale::ValueToLaneRow(double frequency, bool clip) const
{
    bool hasRow;
    return LaneRow(frequency, clip, &hasRow);
}

ScaleValue<int> FreqScale::LaneRow(double frequency, bool clip, bool* hasRow) const
{
    // NaN and the infinities have no row, not even an invalid one; the casts
    // below would make one up.
    const double position = ValueToPosition(frequency);
    *hasRow = std::isfinite(frequency) && std::isfinite(position);
    if (!*hasRow)
        return {};
    const value_range<int> positions = Positions();
    double d = position;
    bool valid = true;
    if (clip) {
        d = std::min(std::max(d, double(positions.first)), double(positions.last));
    } else {
        // Unclipped rows keep their place but are marked invalid. With 100 rows over a linear 0 to
        // 20000, 30000 Hz lands near row 149 and is invalid; clipped, it becomes row 99 and valid.
        // The bound of 1e9 keeps far positions within int.
        valid = float(positions.first - 0.5) <= d && d <= float(positions.last + 0.5);
        if (!valid)
            d = std::clamp(d, -1e9, 1e9);
    }
    return {RoundToInt(d).value, valid};
}

double FreqScale::ValueToPixel(int lane, double frequency) const
{
    int top;
    const int pixels = LanePixels(lane, &top);
    const double d = ValueToPosition(frequency);
    return inverted_ ? (top + pixels - 1) - d : top + d;
}

ScaleValue<int> FreqScale::ValueToPixelRounded(int lane, double frequency, bool clip) const
{
    bool hasRow;
    const ScaleValue<int> row = LaneRow(frequency, clip, &hasRow);
    // Must return before the lane offset is added, or the empty result would turn into a plausible
    // pixel.
    if (!hasRow)
        return {};
    int top;
    const int pixels = LanePixels(lane, &top);
    // Mirrors the already rounded row: in an inverted 100-pixel lane with top 0, row 2 becomes
    // pixel 97.
    return {inverted_ ? (top + pixels - 1) - row.value : top + row.value, row.valid};
}

double FreqScale::PixelToValue(int lane, double pixel, bool clamp) const
{
    int top;
    const int pixels = LanePixels(lane, &top);
    const double d = inverted_ ? (top + pixels - 1) - pixel : pixel - top;
    return PositionToValue(d, clamp);
}

} // namespace UI
