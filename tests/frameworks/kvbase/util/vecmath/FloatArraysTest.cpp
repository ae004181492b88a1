/*
 * Pins how far two array helpers may write, using tiny vectors whose last element lies past the
 * count, so a write one element too far shows up.
 */
#include "kvbase/util/vecmath/FloatArrays.h"

#include <gtest/gtest.h>

#include <vector>

namespace Util {
namespace {

TEST(FloatArraysTest, ZeroFloatsTouchesOnlyTheCount)
{
    std::vector<float> data {1, 2, 3, 4};
    ZeroFloats(data.data(), 0);
    ZeroFloats(data.data(), -3);
    EXPECT_EQ(data, (std::vector<float> {1, 2, 3, 4}));
    ZeroFloats(data.data(), 3);
    EXPECT_EQ(data, (std::vector<float> {0, 0, 0, 4}));
}

TEST(FloatArraysTest, ShiftInFloatsMovesCurrentToPrevious)
{
    const std::vector<float> source {7, 8, 9};
    std::vector<float> current {4, 5, 6};
    std::vector<float> previous {1, 2, 3};
    // With a count of 2, {4, 5} must reach previous before {7, 8} replaces it; index 2 keeps 3 and
    // 6.
    ShiftInFloats(2, source.data(), current.data(), previous.data());
    EXPECT_EQ(previous, (std::vector<float> {4, 5, 3}));
    EXPECT_EQ(current, (std::vector<float> {7, 8, 6}));
}

} // namespace
} // namespace Util
