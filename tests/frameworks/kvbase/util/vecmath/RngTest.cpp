/*
 * Checks the integer generator against fixed outputs for seed 1, its replay after reseeding, and
 * the seed it takes from the clock by default.
 */
#include "kvbase/util/vecmath/Rng.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(RngTest, SequenceFromSeed)
{
    Util::Rng rng(1u);
    EXPECT_EQ(rng.Next(), 41u);
    EXPECT_EQ(rng.Next(), 18467u);
    EXPECT_EQ(rng.Next(), 6334u);
    EXPECT_EQ(rng.GetSeed(), 1u);
    EXPECT_FLOAT_EQ(rng.Scale(), 1.0f / 32767.0f);
}

TEST(RngTest, ReseedRestartsAndValuesStayInRange)
{
    Util::Rng rng(0xDEADBEEFu);
    uint32_t first[100];
    for (uint32_t& v : first) {
        v = rng.Next();
        EXPECT_LE(v, 32767u);
    }
    rng.Reseed(0xDEADBEEFu);
    for (uint32_t v : first)
        EXPECT_EQ(rng.Next(), v);
}

TEST(RngTest, AbsentSeedIsTheTimeInSeconds)
{
    const uint32_t before = uint32_t(uint64_t(std::time(nullptr)));
    Util::Rng rng;
    // Reading the clock on both sides brackets the constructor's own reading, so a second ticking
    // over in between cannot fail the test.
    const uint32_t after = uint32_t(uint64_t(std::time(nullptr)));
    EXPECT_GE(rng.GetSeed(), before);
    EXPECT_LE(rng.GetSeed(), after);
}

} // namespace
