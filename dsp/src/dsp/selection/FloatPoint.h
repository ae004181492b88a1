#pragma once

#include "kvbase/util/ValueRange.h"

#include <cstddef>

namespace Math {

// A point of the time-frequency plane: x a sample position in frames, y a
// frequency in Hz. Equal only when both coordinates are exactly equal.
struct FloatPoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const FloatPoint&) const = default;
};

// x (min, max) and y (min, max) over count points. NaN coordinates are skipped,
// so both ranges start from the first numeric value; ranges without one (and
// every range for count 0) are left as they were.
void GetPointBounds(const FloatPoint* points, std::size_t count, value_range<double>& x, value_range<double>& y);

// The bag's range rule: an empty range takes the incoming one; a non-empty one
// is widened by a non-empty incoming range and kept otherwise.
void MergeRange(value_range<double>& range, const value_range<double>& incoming);

} // namespace Math
