#include "kvbase/util/threads/DenormalGuard.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

// Kept out of the optimiser's reach so the arithmetic happens at run time.
volatile float gSmallest = FLT_MIN;
volatile float gHalf = 0.5f;

float HalfOfSmallestNormal()
{
    return gSmallest * gHalf;
}

TEST(DenormalGuardTest, FlushesDenormalsOnlyWhileItLives)
{
#if defined(__x86_64__) || defined(__i386__)
    ASSERT_EQ(std::fpclassify(HalfOfSmallestNormal()), FP_SUBNORMAL);
    {
        Util::DenormalGuard guard;
        EXPECT_EQ(HalfOfSmallestNormal(), 0.0f);
        {
            Util::DenormalGuard nested;
            EXPECT_EQ(HalfOfSmallestNormal(), 0.0f);
        }
        // The inner guard restores the flushing mode the outer one set.
        EXPECT_EQ(HalfOfSmallestNormal(), 0.0f);
    }
    EXPECT_EQ(std::fpclassify(HalfOfSmallestNormal()), FP_SUBNORMAL);
#else
    Util::DenormalGuard guard;
    SUCCEED();
#endif
}

TEST(DenormalGuardTest, SupportIsStable)
{
    const bool first = Util::SupportsDenormalsAreZero();
    EXPECT_EQ(Util::SupportsDenormalsAreZero(), first);
#if defined(__x86_64__)
    // Every 64-bit x86 processor in use has it.
    EXPECT_TRUE(first);
#endif
}

} // namespace
