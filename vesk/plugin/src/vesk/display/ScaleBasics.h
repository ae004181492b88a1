#pragma once

#include "kvbase/util/ValueRange.h"

#include <cstdint>

// What the display's axes share: results with a validity flag, channel lanes
// and rounding (range equality is value_range's SameRange). Any thread; real-time safe.
namespace UI {

// A converted value and whether it is a good answer. An invalid value keeps
// what the conversion computed (a pixel just outside the view stays useful)
// unless the conversion says otherwise.
template <typename T> struct ScaleValue {
    T value {};
    bool valid = false;
};

// Rows of each of `lanes` lanes stacked in `height` rows one empty row apart.
int LaneRowCount(int lanes, int height);
// (top, bottom) of a lane; (1, 0) for a lane outside 0 .. lanes - 1.
value_range<int> LaneRows(int lanes, int height, int lane);

// Half away from zero; 0, not valid, for NaN, infinities and values outside
// the type, which a cast would turn into garbage.
ScaleValue<int64_t> RoundToInt64(double x);
ScaleValue<int> RoundToInt(double x);
// Half away from zero; negatives and NaN give 0, values beyond the type its
// largest value.
uint64_t RoundToUInt64(double x);

} // namespace UI
