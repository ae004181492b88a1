#pragma once

#include "kvbase/util/ValueRange.h"

#include <cstdint>

// What the display's axes share: results with a validity flag, range equality,
// channel lanes and rounding. Any thread; real-time safe.
namespace UI {

// A converted value and whether it is a good answer. An invalid value keeps
// what the conversion computed (a pixel just outside the view stays useful)
// unless the conversion says otherwise.
template <typename T>
struct ScaleValue {
    T value{};
    bool valid = false;
};

// Equal sizes (spans for floats; 0 when empty), then equal smaller ends (an
// empty range's last end).
bool SameRange(const value_range<unsigned long long>& a, const value_range<unsigned long long>& b);
bool SameRange(const value_range<float>& a, const value_range<float>& b);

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
