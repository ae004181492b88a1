/*
 * Splits a height into equal channel lanes and rounds doubles to integers without casting a value
 * the type cannot hold.
 */
#include "vesk/display/ScaleBasics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace UI {

int LaneRowCount(int lanes, int height)
{
    if (lanes <= 0)
        return 0;
    // Between n lanes lie n - 1 empty rows: 2 lanes in 101 rows get 50 each, at 0..49 and 51..100.
    return (height - lanes + 1) / lanes;
}

value_range<int> LaneRows(int lanes, int height, int lane)
{
    if (lane < 0 || lane >= lanes)
        return {1, 0};
    const int rows = LaneRowCount(lanes, height);
    const int top = lane * (rows + 1);
    return {top, top + rows - 1};
}

ScaleValue<int64_t> RoundToInt64(double x)
{
    // 2^63 is exact in a double; everything below it in magnitude fits.
    constexpr double kLimit = 9223372036854775808.0;
    const double r = std::round(x);
    // Written as a negated test so that NaN, which fails both comparisons, is refused too.
    if (!(r > -kLimit && r < kLimit))
        return {};
    return {int64_t(r), true};
}

ScaleValue<int> RoundToInt(double x)
{
    const double r = std::round(x);
    if (!(r >= double(std::numeric_limits<int>::min()) && r <= double(std::numeric_limits<int>::max())))
        return {};
    return {int(r), true};
}

uint64_t RoundToUInt64(double x)
{
    constexpr double kLimit = 18446744073709551616.0; // 2^64
    const double r = std::round(x);
    if (!(r > 0.0))
        return 0;
    // The type's largest value is not exact in a double, so the test is against 2^64.
    if (r >= kLimit)
        return std::numeric_limits<uint64_t>::max();
    return uint64_t(r);
}

} // namespace UI
