#include "vesk/display/AmpScale.h"

#include <cmath>

namespace UI {

namespace {

// Nearest integer, ties to even (the default rounding mode).
double RoundToEven(double x)
{
    return std::nearbyint(x);
}

// The row of value 0 when the visible range holds it.
double ZeroRow(const value_range<int>& lane, const value_range<float>& visible)
{
    const double low = visible.first, high = visible.last;
    if (high == low)
        return lane.first;
    return RoundToEven((0.0 - high) / (low - high) * double(lane.last - lane.first) + lane.first);
}

bool HoldsZero(const value_range<float>& visible)
{
    return visible.first <= 0.0f && 0.0f <= visible.last;
}

} // namespace

AmpScale::AmpScale(const String& name) : ValueAxis(name)
{
}

AmpScale::~AmpScale() = default;

void AmpScale::SetHeight(int rows)
{
    if (rows > 0)
        height_ = rows;
}

value_range<int> AmpScale::ChannelLane(int lane) const
{
    return LaneRows(laneCount, height_, lane);
}

ScaleValue<double> AmpScale::ValueToPixel(int lane, float value, bool clip) const
{
    const double low = visible_.first, high = visible_.last;
    if (clip && (value < visible_.first || value > visible_.last))
        return {0.0, false};
    const value_range<int> rows = ChannelLane(lane);
    const double top = rows.first, bottom = rows.last;
    // A range of no height puts every value on the top row rather than
    // dividing by zero.
    if (high == low)
        return {top, true};
    if (HoldsZero(visible_))
        return {ZeroRow(rows, visible_) + (top - bottom) / (high - low) * value, true};
    return {top + (value - high) / (low - high) * (bottom - top), true};
}

ScaleValue<int> AmpScale::ValueToPixelRounded(int lane, float value, bool clip) const
{
    // A value that is not finite has no row, clipped or not.
    if (!std::isfinite(value) || (clip && (visible_.IsEmpty() || value < visible_.first || value > visible_.last)))
        return {0, false};
    const double low = visible_.first, high = visible_.last;
    const value_range<int> rows = ChannelLane(lane);
    const double top = rows.first, bottom = rows.last;
    double row;
    if (high == low)
        row = top;
    else if (HoldsZero(visible_))
        row = ZeroRow(rows, visible_) - RoundToEven((bottom - top) / (high - low) * value);
    else
        row = std::trunc(top + (value - high) / (low - high) * (bottom - top));
    return RoundToInt(row);
}

double AmpScale::PixelToValue(int lane, double row, bool clamp) const
{
    const double low = visible_.first, high = visible_.last;
    const value_range<int> rows = ChannelLane(lane);
    const double top = rows.first, bottom = rows.last;
    if (clamp) {
        if (row >= bottom)
            return low;
        if (row <= top)
            return high;
    }
    // A lane of one row holds the high value whether or not 0 has a row.
    if (bottom == top)
        return high;
    if (HoldsZero(visible_))
        return (high - low) / (bottom - top) * (ZeroRow(rows, visible_) - row);
    return (row - top) / (bottom - top) * (low - high) + high;
}

} // namespace UI
