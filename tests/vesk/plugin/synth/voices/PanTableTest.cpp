/*
 * Checks the gains Lookup writes for a pan position: fixed pairs at the ends, the centre and
 * outside the range, then a sweep in between against the cosine law.
 */
#include "vesk/synth/voices/PanTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

TEST(PanTableTest, GivesConstantPowerGainsAndClampsOutsidePans)
{
    const DSP::Vesk::PanTable table;
    struct Case {
        float pan;
        float left;
        float right;
    };
    // NaN has to come out hard left, as -1 does, and not pass into the gains.
    for (const Case& c : {Case {-1.0f, 1.0f, 0.0f}, Case {0.0f, 0.70710678f, 0.70710678f}, Case {1.0f, 0.0f, 1.0f},
                          Case {-3.0f, 1.0f, 0.0f}, Case {7.0f, 0.0f, 1.0f}, Case {NAN, 1.0f, 0.0f}}) {
        std::array<float, 5> left {};
        std::array<float, 5> right {};
        table.Lookup(4, &c.pan, left.data(), right.data());
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(left[i], c.left, 2e-3) << c.pan;
            EXPECT_NEAR(right[i], c.right, 2e-3) << c.pan;
        }
        EXPECT_EQ(left[4], 0.0f) << "only the frames asked for";
    }
    // Between entries the gains are interpolated and keep their power.
    for (float pan = -0.95f; pan < 1.0f; pan += 0.1f) {
        float l = 0.0f;
        float r = 0.0f;
        table.Lookup(1, &pan, &l, &r);
        EXPECT_NEAR(l * l + r * r, 1.0f, 1e-4) << pan;
        // Pan -1 gives cos 0 = 1 and pan 0 gives cos(pi/4) = 0.7071.
        EXPECT_NEAR(l, std::cos((pan + 1.0) * M_PI / 4.0), 1e-4) << pan;
    }
}

} // namespace
