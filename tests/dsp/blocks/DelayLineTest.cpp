/*
 * Checks that a delay line working in place returns each sample the set number of
 * calls-independent frames later, starting with zeros. Further tests cover the delay's upper
 * limit, the silence after SetDelay or Reset, and the absence of allocations when the delay
 * changes.
 */
#include "dsp/blocks/DelayLine.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<float> Ramp(size_t n, float from = 1.0f)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = from + float(i);
    return x;
}

TEST(DelayLine, SamplesLeaveTheDelayLaterAcrossCalls)
{
    for (uint32_t delay : {0u, 1u, 5u, 32u, 77u}) {
        // 1000 Hz times 0.1 s allows delays up to 100 samples, enough for every value in the list.
        DSP::DelayLine line(1000.0f, 0.1f);
        line.SetDelay(delay);
        const std::vector<float> input = Ramp(200);
        std::vector<float> output = input;
        // Blocks of 13 do not divide 200, so the last call handles 5 samples; delays of 32 and 77
        // span several calls.
        for (size_t done = 0; done < output.size(); done += 13)
            line.Process(uint32_t(std::min<size_t>(13, output.size() - done)), output.data() + done);
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ(output[i], i < delay ? 0.0f : input[i - delay]) << "delay " << delay << " at " << i;
    }
}

TEST(DelayLine, TheDelayIsLimitedAndANewOneStartsFromSilence)
{
    DSP::DelayLine line(1000.0f, 0.1f);
    EXPECT_EQ(line.GetMaxDelay(), 100u);
    line.SetDelay(500);
    EXPECT_EQ(line.GetDelay(), 100u);
    std::vector<float> x = Ramp(150);
    line.Process(150, x.data());
    // Samples of the first ramp still in the line must not come out after this.
    line.SetDelay(3);
    std::vector<float> y = Ramp(5, 1000.0f);
    line.Process(5, y.data());
    EXPECT_EQ(y, (std::vector<float> {0.0f, 0.0f, 0.0f, 1000.0f, 1001.0f}));
    // Clears the samples but keeps the delay of 3.
    line.Reset();
    std::vector<float> z = Ramp(4, 7.0f);
    line.Process(4, z.data());
    EXPECT_EQ(z, (std::vector<float> {0.0f, 0.0f, 0.0f, 7.0f}));
}

TEST(DelayLine, ChangingTheDelayAllocatesNothing)
{
    DSP::DelayLine line(48000.0f, 1.0f);
    std::vector<float> x(32, 1.0f);
    const auto counts = RealTimeProbe::CountDuring([&] {
        for (uint32_t d = 0; d < 48000; d += 997) {
            line.SetDelay(d);
            line.Process(32, x.data());
        }
        line.Reset();
    });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(counts.locked.empty());
}

} // namespace
