/*
 * Computes and joins min/max ranges, with x and y handled separately, so a point whose x is NaN
 * still contributes its y.
 */
#include "dsp/selection/FloatPoint.h"

#include <cmath>

namespace Math {

namespace {

// Starts the range from the first numeric value, then widens it.
void Take(value_range<double>& range, bool& started, double value)
{
    // A NaN taken as the first value would stay, since no later comparison with it is true.
    if (std::isnan(value))
        return;
    if (!started) {
        range = {value, value};
        started = true;
        return;
    }
    if (value < range.first)
        range.first = value;
    if (value > range.last)
        range.last = value;
}

} // namespace

void GetPointBounds(const FloatPoint* points, std::size_t count, value_range<double>& x, value_range<double>& y)
{
    bool xStarted = false;
    bool yStarted = false;
    for (std::size_t i = 0; i < count; ++i) {
        Take(x, xStarted, points[i].x);
        Take(y, yStarted, points[i].y);
    }
}

void MergeRange(value_range<double>& range, const value_range<double>& incoming)
{
    // Widening an empty (1, 0) by (5, 9) would give (1, 9), so it is replaced.
    if (range.IsEmpty()) {
        range = incoming;
        return;
    }
    if (incoming.IsEmpty())
        return;
    if (incoming.first < range.first)
        range.first = incoming.first;
    if (incoming.last > range.last)
        range.last = incoming.last;
}

} // namespace Math
