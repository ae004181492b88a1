/*
 * Maps sample positions to pixels and back over an inclusive visible range, and works out the
 * ranges for zooming. The zoom calculations leave the state alone; their result goes through
 * SetVisibleRange, which fits it to the width limits and the length, stores it and signals
 * listeners. Both mappings then read the stored range and pixelWidth_. The length has to be set
 * first, as a range becomes empty while it is 0. Empty is written as {1, 0}, first above last.
 */
#include "vesk/display/TimeScale.h"

#include <boost/math/special_functions/next.hpp>

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

using boost::math::float_next;
using boost::math::float_prior;

int64_t RoundHalfAway(double x)
{
    return RoundToInt64(x).value;
}

} // namespace

// A limit of 0 or less is off.
TimeScale::TimeScale(const String& name, int64_t maxWidth, int64_t minWidth)
    : Object(name), maxWidth_(maxWidth), minWidth_(minWidth)
{
}

TimeScale::~TimeScale() = default;

// A visible range that reaches past the new length is emptied, not trimmed: 400 to 600 goes when
// the length drops to 500. Only rangeEmptied fires.
void TimeScale::SetLength(uint64_t length)
{
    length_ = length;
    if (!visible_.IsEmpty() && visible_.last >= length_) {
        visible_ = {1, 0};
        rangeEmptied();
    }
}

void TimeScale::SetVisibleRange(const value_range<unsigned long long>& range, bool force)
{
    value_range<unsigned long long> r = range;
    auto width = [&r] { return r.IsEmpty() ? int64_t(0) : int64_t(r.last - r.first); };
    // Limits apply to last - first, one less than the number of samples. The minimum comes second
    // and wins a conflict, while the trim to the length comes last and may leave less than the
    // minimum.
    if (maxWidth_ > 0 && width() > maxWidth_)
        r.last = r.first + uint64_t(maxWidth_);
    if (minWidth_ > 0 && width() < minWidth_)
        r.last = r.first + uint64_t(minWidth_);
    if (!r.IsEmpty()) {
        if (r.first >= length_)
            r = {1, 0};
        else if (r.last >= length_)
            r.last = length_ - 1;
    }
    if (!force && SameRange(r, visible_))
        return;
    visible_ = r;
    if (visible_.IsEmpty())
        rangeEmptied();
    rangeChanged();
}

void TimeScale::SetPixelWidth(int width)
{
    if (width >= 1)
        pixelWidth_ = width;
}

value_range<unsigned long long> TimeScale::ComputeZoomAround(int64_t width, double centre) const
{
    if (length_ == 0)
        return {1, 0};
    const int64_t length = int64_t(length_);
    // With length 1000 and width 100, centre 500 gives 450 to 549, while 980 would end at 1029 and
    // is shifted to 900 to 999.
    int64_t start = RoundHalfAway(centre) - width / 2;
    int64_t end = start + width - 1;
    if (start < 0)
        return {0, static_cast<unsigned long long>(width - 1)};
    if (end >= length - 1) {
        start = std::max<int64_t>(length - width, 0);
        end = length - 1;
    }
    return {static_cast<unsigned long long>(start), static_cast<unsigned long long>(end)};
}

// Keeps the anchor at the same fraction of the view: with 100 to 199 visible, anchor 149.5 sits at
// 0.5, and a width of 50 gives 125 to 174. Near either end of the source the range is pushed
// against that end.
value_range<unsigned long long> TimeScale::ComputeZoomAnchored(int64_t width, double anchor) const
{
    if (length_ == 0)
        return {1, 0};
    const int64_t length = int64_t(length_);
    width = std::min(width, length);
    const double f = double(visible_.first) - 0.5;
    const double l = double(visible_.last) + 0.5;
    const double o = double(RoundHalfAway(2.0 * anchor)) / 2.0;
    // The empty range {1, 0} makes f and l both 0.5, which would divide by zero.
    const double r = l == f ? 0.0 : std::clamp((o - f) / (l - f), 0.0, 1.0);
    const double v = double(width - 1) * r;
    if (v >= o)
        return {0, static_cast<unsigned long long>(width - 1)};
    const int64_t end = RoundHalfAway(double(width - 1) - v + o);
    if (end < length)
        return {static_cast<unsigned long long>(RoundHalfAway(o - v)), static_cast<unsigned long long>(end)};
    return {static_cast<unsigned long long>(length - width), static_cast<unsigned long long>(length - 1)};
}

void TimeScale::ZoomAround(int64_t width, double centre, bool force)
{
    SetVisibleRange(ComputeZoomAround(width, centre), force);
}

void TimeScale::ZoomAnchored(int64_t width, double anchor, bool force)
{
    SetVisibleRange(ComputeZoomAnchored(width, anchor), force);
}

double TimeScale::PixelToPositionF(double pixel, bool extendEnd, bool clamp) const
{
    const double s = double(visible_.first);
    const double e = double(visible_.last) + (extendEnd ? 1.0 : 0.0);
    // The edges lie half a sample and half a pixel out, moved one double inward so that they round
    // to the first and last values and not to a neighbour.
    const double s0 = float_next(s - 0.5);
    const double s1 = float_prior(e + 0.5);
    const double p0 = float_next(-0.5);
    const double p1 = float_prior(double(pixelWidth_) - 0.5);
    double x = p0 == p1 ? s0 : s0 + (pixel - p0) / (p1 - p0) * (s1 - s0);
    // On an empty range s0 can lie above s1, and clamp needs its bounds in order.
    if (clamp)
        x = std::clamp(x, std::min(s0, s1), std::max(s0, s1));
    return x;
}

uint64_t TimeScale::PixelToPosition(double pixel, bool extendEnd, bool clamp) const
{
    if (visible_.IsEmpty())
        return 0;
    uint64_t position = RoundToUInt64(PixelToPositionF(pixel, extendEnd, clamp));
    if (clamp)
        position = std::clamp<uint64_t>(position, visible_.first, visible_.last + (extendEnd ? 1 : 0));
    return position;
}

ScaleValue<double> TimeScale::PositionToPixelF(double position, bool clip) const
{
    const double t0 = float_next(double(visible_.first) - 0.5);
    const double t1 = float_prior(double(visible_.last) + 0.5);
    const double p0 = float_next(-0.5);
    const double p1 = float_prior(double(pixelWidth_) - 0.5);
    const double pixel = t0 == t1 ? p0 : p0 + (position - t0) / (t1 - t0) * (p1 - p0);
    const bool valid = !clip || (pixel >= 0.0 && pixel < double(pixelWidth_));
    return {pixel, valid};
}

ScaleValue<int64_t> TimeScale::PositionToPixel(double position, bool clip) const
{
    if (clip && visible_.IsEmpty())
        return {0, false};
    // Validity is tested after rounding, hence the false: -0.4 becomes pixel 0 and counts as
    // visible, though PositionToPixelF with clip would reject it.
    const ScaleValue<int64_t> pixel = RoundToInt64(PositionToPixelF(position, false).value);
    if (!pixel.valid)
        return {};
    const bool valid = !clip || (pixel.value >= 0 && pixel.value < pixelWidth_);
    return {pixel.value, valid};
}

ScaleValue<int64_t> TimeScale::SamplePositionToPixel(uint64_t position, bool clip) const
{
    return PositionToPixel(double(position), clip);
}

} // namespace UI
