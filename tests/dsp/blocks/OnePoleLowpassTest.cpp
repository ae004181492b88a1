/*
 * Checks the in-place one-pole smoother and the helper that turns a time constant into its
 * coefficient. A run is passed as begin and end pointers; the smoother overwrites it and carries
 * `state` and `firstUse` into the next call, so the tests set those fields directly to choose a
 * starting point. Expected values are worked by hand or come from a plain per-sample loop.
 */
#include "dsp/blocks/OnePoleLowpass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(OnePoleLowpassTest, SeedsFromTheFirstSampleThenFollowsTheInput)
{
    DSP::Vesk::OnePoleLowpass smoother;
    smoother.coefficient = 0.5f;
    // The first sample seeds the state with 4; then (0 - 4) * 0.5 + 4 = 2 and (0 - 2) * 0.5 + 2 =
    // 1.
    std::vector<float> run {4.0f, 0.0f, 0.0f};
    smoother.ProcessInPlace(run.data(), run.data());
    EXPECT_TRUE(smoother.firstUse) << "an empty run does not count";
    smoother.ProcessInPlace(run.data(), run.data() + run.size());
    EXPECT_EQ(run, (std::vector<float> {4.0f, 2.0f, 1.0f}));
    EXPECT_FALSE(smoother.firstUse);

    // At the target it stays exactly there.
    std::vector<float> steady(16, 1.0f);
    smoother.state = 1.0f;
    smoother.ProcessInPlace(steady.data(), steady.data() + steady.size());
    EXPECT_EQ(steady, std::vector<float>(16, 1.0f));

    // Towards 0 it ends at exactly 0 instead of in denormals.
    smoother.state = 1e-17f;
    // Halving 1e-17 gives 5e-18, 2.5e-18, 1.25e-18 and then 6.25e-19, so the fourth sample is the
    // first one below the 1e-18 cut-off.
    std::vector<float> decay(4, 0.0f);
    smoother.ProcessInPlace(decay.data(), decay.data() + decay.size());
    EXPECT_EQ(decay[3], 0.0f);
    EXPECT_EQ(smoother.state, 0.0f);
}

// A run the smoother passes over as a whole must come out as a sample at a time would.
TEST(OnePoleLowpassTest, ARunMatchesTheSampleAtATimeRecurrence)
{
    struct Case {
        const char* name;
        float state;
        std::vector<float> run;
    };
    // Floats just above 1 are about 1.2e-7 apart, while a step is only about 3.6e-7 * 0.001 =
    // 3.6e-10, far less than half that spacing.
    const float stuck = 1.0f + 3e-7f; // one step towards 1 rounds back onto itself
    const std::vector<Case> cases = {
        {"arrived", 0.25f, std::vector<float>(32, 0.25f)},
        {"stuck just off the target", stuck, std::vector<float>(32, 1.0f)},
        {"moving", 0.0f, std::vector<float>(32, 1.0f)},
        {"arrived, then a change late in the run", 0.5f,
         [] {
             // Only the last sample differs, so looking at the start of the run is not enough to
             // treat it as constant.
             std::vector<float> r(32, 0.5f);
             r[31] = 0.75f;
             return r;
         }()},
        {"a value too small to keep", 0.0f, std::vector<float>(32, 1e-20f)},
        {"not a number", 0.5f, std::vector<float>(32, std::nanf(""))},
    };
    for (const Case& c : cases) {
        DSP::Vesk::OnePoleLowpass smoother;
        smoother.coefficient = 0.001f;
        // With firstUse left true, the first sample would replace the starting state of the case.
        smoother.firstUse = false;
        smoother.state = c.state;
        std::vector<float> ours = c.run, theirs = c.run;
        float state = c.state;
        for (float& x : theirs) {
            state = (x - state) * smoother.coefficient + state;
            // Both comparisons are false for NaN, so a NaN state is kept and not flushed to 0.
            if (state > -1e-18f && state < 1e-18f)
                state = 0.0f;
            x = state;
        }
        smoother.ProcessInPlace(ours.data(), ours.data() + ours.size());
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_TRUE(ours[i] == theirs[i] || (std::isnan(ours[i]) && std::isnan(theirs[i])))
                << c.name << ", sample " << i << ": " << ours[i] << " against " << theirs[i];
        EXPECT_TRUE(smoother.state == state || (std::isnan(smoother.state) && std::isnan(state))) << c.name;
    }
}

TEST(OnePoleLowpassTest, CoefficientOfATimeConstant)
{
    // 0.05 s at 44100 Hz is 2205 samples.
    EXPECT_NEAR(DSP::Vesk::OnePoleCoefficient(0.05f, 44100.0f), 1.0 - std::exp(-1.0 / 2205.0), 1e-9);
    EXPECT_NEAR(DSP::Vesk::OnePoleCoefficient(0.05f, 44100.0f), 0.000453, 1e-6);
    EXPECT_NEAR(DSP::Vesk::OnePoleCoefficient(0.05f, 48000.0f), 0.000417, 1e-6);
    // With a coefficient of 1 the recurrence lands on the input at once, so no smoothing is left.
    for (float t : {0.0f, -1.0f})
        EXPECT_EQ(DSP::Vesk::OnePoleCoefficient(t, 44100.0f), 1.0f) << t;
}

} // namespace
