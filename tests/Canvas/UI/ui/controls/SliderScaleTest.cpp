/*
 * Checks the arithmetic that converts slider positions to values and back for a set of numbered
 * scale types. There are two pairs of functions, one for signed and one for unsigned positions,
 * and they do not support the same types. Tables fix known points, clamping and empty ranges; a
 * round trip over whole ranges then shows that the two directions agree. The functions are called
 * with plain numbers and the tests share no state, so they can run in any order.
 */
#include "ui/controls/SliderScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using UI::ScalePositionToValue;
using UI::ScaleUnsignedPositionToValue;
using UI::ScaleValueToPosition;
using UI::ScaleValueToUnsignedPosition;

// One row per known point; the text names the row in a failure message.
struct PositionCase {
    const char* what;
    int type;
    value_range<int32_t> positions;
    value_range<float> values;
    int32_t position;
    float value;
};

// Position to value, through both pairs wherever the type is supported by both.
TEST(SliderScaleTest, PositionsMapToValues)
{
    const PositionCase cases[] = {
        {"linear first", 0, {1, 20000}, {0, 1}, 1, 0.0f},
        {"linear last", 0, {1, 20000}, {0, 1}, 20000, 1.0f},
        {"linear below range clamps", 0, {1, 20000}, {0, 1}, -5, 0.0f},
        {"linear above range clamps", 0, {1, 20000}, {0, 1}, 40000, 1.0f},
        {"linear empty positions", 0, {7, 7}, {2, 9}, 7, 2.0f},
        {"log empty positions", 1, {7, 7}, {2, 9}, 7, 2.0f},
        {"cube empty positions", 5, {7, 7}, {2, 9}, 7, 2.0f},
        {"log shifted, first", 1, {0, 100}, {0, 10}, 0, 0.0f},
        {"log shifted, last", 1, {0, 100}, {0, 10}, 100, 10.0f},
        {"log positive, middle is the geometric mean", 1, {0, 100}, {1, 100}, 50, 10.0f},
        {"ratio log, ratio point", 3, {0, 100}, {0.25f, 4}, 50, 1.0f},
        {"ratio log, last", 3, {0, 100}, {0.25f, 4}, 100, 4.0f},
        {"ratio log, first", 3, {0, 100}, {0.25f, 4}, 0, 0.25f},
        {"ratio log, lower quarter is a reciprocal", 3, {0, 100}, {0.25f, 4}, 25, 0.5f},
        {"quartic first keeps the sign", 6, {0, 100}, {-1, 1}, 0, -1.0f},
        {"quartic middle", 6, {0, 100}, {-1, 1}, 50, 0.0f},
        {"cube root middle", 5, {0, 100}, {-8, 8}, 75, 1.0f},
        {"mirrored log of 0..10 is log above 0", 7, {0, 100}, {0, 10}, 100, 10.0f},
        {"mirrored log of 0..10, first", 7, {0, 100}, {0, 10}, 0, 0.0f},
        {"mirrored log without 0 inside", 7, {0, 100}, {1, 10}, 30, 0.0f},
        {"mirrored log, zero at 40%", 7, {0, 100}, {-100, 1000}, 40, 0.0f},
        {"mirrored log, first", 7, {0, 100}, {-100, 1000}, 0, -100.0f},
        {"mirrored log, last", 7, {0, 100}, {-100, 1000}, 100, 1000.0f},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(ScalePositionToValue(c.type, c.position, 50, c.positions, c.values), c.value);
        // Negative positions are skipped: cast to unsigned, -5 would become a huge number and
        // clamp to the last value instead of the first.
        if (c.positions.first >= 0 && c.position >= 0) {
            EXPECT_FLOAT_EQ(ScaleUnsignedPositionToValue(c.type, static_cast<uint32_t>(c.position), 50,
                                                         {uint32_t(c.positions.first), uint32_t(c.positions.last)},
                                                         c.values),
                            c.value);
        }
    }
    // The log middle really is 10 (not a linear 50.5), so the log curve is taken.
    EXPECT_FLOAT_EQ(ScalePositionToValue(1, 50, 50, {0, 100}, {1, 100}), 10.0f);
}

// The reverse direction: the value comes before the expected position here, unlike in
// PositionCase.
struct ValueCase {
    const char* what;
    int type;
    value_range<int32_t> positions;
    value_range<float> values;
    float value;
    int32_t position;
};

// Ties show the rounding. The middle of 1..20000 is 10000.5 and becomes 10001, while the middle of
// -101..0 is -50.5 and becomes -51, so halves move away from zero on both sides. An empty value
// range gives the first position, and so does a value at or below zero on the ratio scale, where
// no logarithm exists.
TEST(SliderScaleTest, ValuesMapToPositions)
{
    const ValueCase cases[] = {
        {"linear middle rounds half up", 0, {1, 20000}, {0, 1}, 0.5f, 10001},
        {"linear below range clamps", 0, {1, 20000}, {0, 1}, -3, 1},
        {"linear empty values", 0, {3, 90}, {5, 5}, 5, 3},
        {"log empty values", 1, {3, 90}, {5, 5}, 5, 3},
        {"quartic empty values", 6, {3, 90}, {5, 5}, 1, 3},
        {"ratio log, one", 3, {0, 100}, {0.25f, 4}, 1.0f, 50},
        {"ratio log, half", 3, {0, 100}, {0.25f, 4}, 0.5f, 25},
        {"ratio log, two", 3, {0, 100}, {0.25f, 4}, 2.0f, 75},
        {"ratio log, zero or below", 3, {0, 100}, {-1, 4}, -0.5f, 0},
        {"negative positions round away from zero", 0, {-101, 0}, {0, 1}, 0.5f, -51},
        {"mirrored log, zero", 7, {0, 100}, {-100, 1000}, 0, 40},
        {"mirrored log, -10 halfway down", 7, {0, 100}, {-100, 1000}, -100, 0},
        {"mirrored log without 0 inside", 7, {0, 100}, {1, 10}, 5, 0},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScaleValueToPosition(c.type, c.value, 50, c.positions, c.values), c.position);
    }
}

// Ratio - Linear and Square Root exist only in the unsigned pair; types above 7 are nothing for
// the signed pair and the mirrored log for the unsigned one.
TEST(SliderScaleTest, TypesOutsideEachPairsSet)
{
    for (const int type : {2, 4, 8, 100}) {
        SCOPED_TRACE(type);
        // Zero is outside 0.25..4, so this result cannot be mistaken for a converted position.
        EXPECT_EQ(ScalePositionToValue(type, 75, 50, {0, 100}, {0.25f, 4}), 0.0f);
        EXPECT_EQ(ScaleValueToPosition(type, 2.0f, 50, {0, 100}, {0.25f, 4}), 0);
    }
    // Ratio - Linear: 1.0 at the middle, linear above, reciprocal-linear below.
    EXPECT_FLOAT_EQ(ScaleUnsignedPositionToValue(2, 75, 50, {0, 100}, {0.25f, 4}), 2.5f);
    EXPECT_FLOAT_EQ(ScaleUnsignedPositionToValue(2, 25, 50, {0, 100}, {0.25f, 4}), 1.0f / 2.5f);
    EXPECT_EQ(ScaleValueToUnsignedPosition(2, 0.4f, 50, {0, 100}, {0.25f, 4}), 25u);
    // Square root of 0..100: a quarter of the travel is 6.25.
    EXPECT_FLOAT_EQ(ScaleUnsignedPositionToValue(4, 25, 50, {0, 100}, {0, 100}), 6.25f);
    EXPECT_EQ(ScaleValueToUnsignedPosition(4, 6.25f, 50, {0, 100}, {0, 100}), 25u);
    for (const int type : {7, 8, 1000}) {
        SCOPED_TRACE(type);
        EXPECT_FLOAT_EQ(ScaleUnsignedPositionToValue(type, 40, 50, {0, 100}, {-100, 1000}), 0.0f);
        EXPECT_EQ(ScaleValueToUnsignedPosition(type, 0.0f, 50, {0, 100}, {-100, 1000}), 40u);
    }
}

// Unsigned positions compare and convert as unsigned: a range above 2^31 works.
TEST(SliderScaleTest, UnsignedPositionsAboveTheSignedRange)
{
    const value_range<uint32_t> positions {0x80000000u, 0x80000064u};
    // Floats just above 2^31 are 256 apart, so the 50 steps from the start would vanish if the
    // position were turned into a float before the subtraction.
    EXPECT_FLOAT_EQ(ScaleUnsignedPositionToValue(0, 0x80000032u, 50, positions, {0, 1}), 0.5f);
    // Read as signed, the range would be negative and 5 would lie above it, giving 1 instead of 0.
    EXPECT_FLOAT_EQ(ScaleUnsignedPositionToValue(0, 5u, 50, positions, {0, 1}), 0.0f);
}

// Each direction inverts the other at every position of every supported type: a fault in one
// half of a mirrored or ratio scale shows as a position that does not come back.
TEST(SliderScaleTest, ValueOfEveryPositionMapsBack)
{
    struct Scale {
        int type;
        value_range<float> values;
    };
    const Scale scales[] = {
        {0, {-5, 5}},   {1, {20, 20000}},  {1, {-1, 1}}, {3, {0.1f, 10}}, {5, {-8, 27}},
        {6, {-16, 81}}, {7, {-100, 1000}}, {7, {-1, 0}}, {7, {0, 50}},
    };
    // Starting at 1 rather than 0 exposes a conversion that forgets to add or subtract the first
    // position.
    const value_range<int32_t> positions {1, 200};
    for (const Scale& s : scales) {
        for (int32_t p = positions.first; p <= positions.last; ++p) {
            const float v = ScalePositionToValue(s.type, p, 50, positions, s.values);
            ASSERT_EQ(ScaleValueToPosition(s.type, v, 50, positions, s.values), p)
                << "type " << s.type << " [" << s.values.first << ", " << s.values.last << "] value " << v;
        }
    }
    const value_range<uint32_t> unsignedPositions {1, 200};
    // Types 2 and 4 are missing from the table above because the signed pair returns 0 for them.
    for (const int type : {2, 4}) {
        for (uint32_t p = 1; p <= 200; ++p) {
            const float v = ScaleUnsignedPositionToValue(type, p, 30, unsignedPositions, {0.5f, 4});
            ASSERT_EQ(ScaleValueToUnsignedPosition(type, v, 30, unsignedPositions, {0.5f, 4}), p) << type;
        }
    }
}

// Near zero the result is a fixed, finite -1e35 instead of minus infinity or NaN. The cut-off lies
// above a magnitude of 9e-37 and below 1e-35, which still gets its true logarithm.
TEST(SliderScaleTest, LogTenOfTinyMagnitudes)
{
    EXPECT_EQ(UI::ScaleLog10(0.0f), -1e35f);
    EXPECT_EQ(UI::ScaleLog10(-9e-37f), -1e35f);
    EXPECT_FLOAT_EQ(UI::ScaleLog10(1e-35f), -35.0f);
    EXPECT_FLOAT_EQ(UI::ScaleLog10(1000.0f), 3.0f);
}

// Converting NaN to an integer is undefined in C++, so it must be caught before the cast; it ends
// at the first position, while infinity clamps to the last.
TEST(SliderScaleTest, NonFiniteValueGivesAPosition)
{
    EXPECT_EQ(ScaleValueToPosition(0, NAN, 50, {5, 100}, {0, 1}), 5);
    EXPECT_EQ(ScaleValueToPosition(0, INFINITY, 50, {5, 100}, {0, 1}), 100);
}

} // namespace
