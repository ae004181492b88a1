/*
 * Checks the float generator: equal seeds replay equal sequences, draws include the lower bound
 * but not the upper, and the default seed comes from the clock.
 */
#include "kvbase/util/vecmath/UniformRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

namespace {

TEST(UniformRandomTest, SameSeedSameSequenceWithinRange)
{
    Util::RandGenerator a({0.0f, 1.0f}, false, 12345u);
    Util::RandGenerator b({0.0f, 1.0f}, false, 12345u);
    EXPECT_EQ(a.GetSeed(), 12345u);
    bool varied = false;
    float previous = -1.0f;
    for (int i = 0; i < 10; ++i) {
        const float va = a.Next();
        EXPECT_EQ(va, b.Next()) << i;
        EXPECT_GE(va, 0.0f);
        EXPECT_LT(va, 1.0f);
        // previous starts at -1, outside the range, so the first draw is not counted as a change.
        varied = varied || (previous >= 0.0f && va != previous);
        previous = va;
    }
    EXPECT_TRUE(varied);

    Util::RandGenerator c({0.0f, 1.0f}, false, 54321u);
    Util::RandGenerator d({0.0f, 1.0f}, false, 12345u);
    bool differs = false;
    for (int i = 0; i < 10; ++i)
        differs = differs || c.Next() != d.Next();
    EXPECT_TRUE(differs);
}

TEST(UniformRandomTest, BipolarRangeStaysHalfOpenAndCoversBothHalves)
{
    Util::RandGenerator generator({-1.0f, 1.0f}, false, 7u);
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < 100000; ++i) {
        const float v = generator.Next();
        ASSERT_GE(v, -1.0f);
        ASSERT_LT(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // The outer 0.01 at each end is 1/200 of the width 2, so about 500 of the 100000 draws should
    // land there; an empty end means a skewed generator.
    EXPECT_LT(lowest, -0.99f);
    EXPECT_GT(highest, 0.99f);
}

TEST(UniformRandomTest, AbsentSeedIsTheTimeInSeconds)
{
    const uint32_t before = uint32_t(uint64_t(std::time(nullptr)));
    Util::RandGenerator generator({0.0f, 1.0f});
    const uint32_t after = uint32_t(uint64_t(std::time(nullptr)));
    EXPECT_GE(generator.GetSeed(), before);
    EXPECT_LE(generator.GetSeed(), after);
}

TEST(UniformRandomTest, SkippedStateAnswersZero)
{
    Util::RandGenerator generator({0.5f, 1.0f}, true, 1u);
    // Zero lies outside the range 0.5 to 1, so this answer cannot be mistaken for an ordinary
    // draw.
    EXPECT_EQ(generator.Next(), 0.0f);
}

} // namespace
