/*
 * Checks the cross-fade table's values against the formula, then the two methods that multiply a
 * buffer by it. Fading in reads the table forwards and fading out reads it from the end. A range
 * that does not fit in the table must leave the buffer unchanged.
 */
#include "vesk/synth/pools/XFadeTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(XFadeTableTest, HoldsTheRaisedCosineCurveAndItsMirror)
{
    // The only entry sits at the middle of the curve, where the squared sine is 0.5.
    EXPECT_NEAR(DSP::Vesk::XFadeTable(1).Value(0), std::pow(0.5, 0.7), 1e-6);
    const DSP::Vesk::XFadeTable table(176);
    ASSERT_EQ(table.Size(), 176u);
    for (uint32_t i = 0; i < table.Size(); ++i) {
        const double s = std::sin((i + 0.5) * M_PI / (2.0 * 176));
        EXPECT_NEAR(table.Value(i), std::pow(s * s, 0.7), 1e-6) << i;
        // Undoing the power of 0.7 gives back squared sines. Entries i and 175 - i belong to
        // complementary angles, so the two add up to 1.
        const double a = std::pow(table.Value(i), 1 / 0.7);
        const double b = std::pow(table.Value(175 - i), 1 / 0.7);
        EXPECT_NEAR(a + b, 1.0, 1e-5) << i;
    }
}

TEST(XFadeTableTest, AppliesWithinTheTableOnly)
{
    const DSP::Vesk::XFadeTable table(8);
    struct Case {
        uint64_t count;
        uint64_t offset;
        bool applied;
    };
    // The last two cases catch overflow: UINT64_MAX + 2 wraps round to 1, and 0x100000000 cut to
    // 32 bits is 0, so both would pass a careless range check.
    for (const Case& c : {Case {4, 4, true}, Case {8, 0, true}, Case {5, 4, false}, Case {1, 8, false},
                          Case {2, UINT64_MAX, false}, Case {0x100000000ull, 0, false}}) {
        std::vector<float> in(8, 2.0f);
        std::vector<float> out(8, 2.0f);
        table.ApplyFadeIn(c.count, c.offset, in.data());
        table.ApplyFadeOut(c.count, c.offset, out.data());
        if (!c.applied) {
            EXPECT_EQ(in, std::vector<float>(8, 2.0f)) << c.count << "+" << c.offset;
            EXPECT_EQ(out, std::vector<float>(8, 2.0f)) << c.count << "+" << c.offset;
            continue;
        }
        for (uint64_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(in[i], 2.0f * table.Value(static_cast<uint32_t>(c.offset + i)));
            // With offset 4 and count 4 the fade-out uses entries 3, 2, 1 and 0.
            EXPECT_EQ(out[i], 2.0f * table.Value(static_cast<uint32_t>(7 - c.offset - i)));
        }
    }
}

} // namespace
