/*
 * Holds the inline rounding, square root and ceiling to the standard library's results over chosen
 * edge values. Rounding and roots are compared by their bits, ceilings as 64-bit integers. NaN
 * results are checked apart, since their bits are not fixed.
 */
#include "vesk/timestretch/InlineMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Compares bytes because == would let -0 pass for 0.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The stretcher's phases and levels go through these: any difference from the library
// would change its sound, so they must agree to the bit, signs of zero and ties included.
TEST(InlineMath, RoundToIntegerIsRintToTheBit)
{
    // Ties go to the even neighbour in the default rounding mode: 2.5 gives 2, 1.5 gives 2 and
    // -0.5 gives -0. 0.49999999999999994 must give 0, though adding a half and flooring would give
    // 1. 4503599627370495.5 is the largest double that still has a fraction.
    const double values[] = {0.0,
                             -0.0,
                             0.3,
                             -0.3,
                             0.5,
                             -0.5,
                             1.5,
                             -1.5,
                             2.5,
                             -2.5,
                             0.49999999999999994,
                             -0.49999999999999994,
                             3.0,
                             -7.0,
                             12345.5,
                             -12346.5,
                             1e15 + 0.5,
                             -(1e15 + 0.5),
                             0x1p51 + 0.5,
                             -(0x1p51 + 0.5),
                             4503599627370495.5,
                             1e-300,
                             -1e-300,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double x : values)
        EXPECT_TRUE(SameBits(DSP::RoundToInteger(x), std::rint(x))) << x;
    EXPECT_TRUE(std::isnan(DSP::RoundToInteger(std::nan(""))));
}

TEST(InlineMath, SquareRootIsSqrtToTheBit)
{
    const double values[] = {0.0, -0.0, 1e-320, 1e-12,   0.25,
                             2.0, 3.0,  1e12,   1.7e308, std::numeric_limits<double>::infinity()};
    for (double x : values) {
        EXPECT_TRUE(SameBits(DSP::SquareRoot(x), std::sqrt(x))) << x;
        // The float overload is tested on the same values narrowed, where 1e-320 becomes 0.
        const float f = float(x);
        const float root = DSP::SquareRoot(f), expected = std::sqrt(f);
        EXPECT_EQ(std::memcmp(&root, &expected, sizeof root), 0) << f;
    }
    EXPECT_TRUE(std::isnan(DSP::SquareRoot(-1.0)));
    EXPECT_TRUE(std::isnan(DSP::SquareRoot(-1.0f)));
}

TEST(InlineMath, CeilingToIntegerIsTheLibrarysCeiling)
{
    // All values fit in int64_t, as converting a larger double would be undefined.
    // 1.0000000000000002 must give 2 where truncation gives 1, and -0.5 gives plain 0 since an
    // integer has no signed zero.
    const double values[] = {
        0.0,   -0.0, 1e-300, -1e-300, 0.5,        -0.5,          1.0,          -1.0,         1.0000000000000002,
        -1.5,  2.5,  -2.5,   12345.0, 1e15 + 0.5, -(1e15 + 0.5), 0x1p52 - 0.5, 0x1p53 + 2.0, -0x1p60,
        0x1p62};
    for (double x : values)
        EXPECT_EQ(DSP::CeilingToInteger(x), int64_t(std::ceil(x))) << x;
}

} // namespace
