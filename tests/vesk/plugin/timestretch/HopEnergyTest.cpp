#include "vesk/timestretch/HopEnergy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using DSP::AddSecondDifferenceEnergy;

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The onset detector's jump test compares these energies hop against hop: the lanes must
// add the very squares the sample-by-sample sum adds, in its order.
double OneByOne(const std::vector<float>& x, double before, double last)
{
    double energy = 0.0;
    for (float v : x) {
        const double d = double(v) - 2.0 * last + before;
        energy += d * d;
        before = last;
        last = v;
    }
    return energy;
}

// Values whose squares and sums round: small and large, signs mixed.
std::vector<float> Signal(size_t n, uint32_t seed)
{
    std::vector<float> x(n);
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23) * ((seed & 7) == 0 ? 1e4f : 0.37f);
    }
    return x;
}

TEST(HopEnergy, EveryLengthAddsTheSameSquaresInSampleOrderAndCarriesTheLastTwoSamples)
{
    // Lengths short of a run, at a run and between runs; the hop before carried in.
    for (int n = 0; n <= 21; ++n) {
        const std::vector<float> x = Signal(size_t(n), uint32_t(n + 1));
        const float before0 = 0.6f, last0 = -0.25f;
        float before = before0, last = last0;
        const double got = AddSecondDifferenceEnergy(x.data(), n, before, last, 0.0);
        EXPECT_TRUE(SameBits(got, OneByOne(x, before0, last0))) << n << " samples";
        const float expectedBefore = n >= 2 ? x[size_t(n - 2)] : n == 1 ? last0 : before0;
        const float expectedLast = n >= 1 ? x[size_t(n - 1)] : last0;
        EXPECT_EQ(before, expectedBefore) << n << " samples";
        EXPECT_EQ(last, expectedLast) << n << " samples";
    }
}

TEST(HopEnergy, HopsInTurnSumAsOneRun)
{
    // Sixteen-sample hops (the detector's at 22.05 kHz) after one another, the energy of each
    // added to the one before: as the whole run one by one.
    const std::vector<float> x = Signal(80, 99);
    float before = 0.0f, last = 0.0f;
    double energy = 0.0;
    for (size_t at = 0; at < x.size(); at += 16)
        energy = AddSecondDifferenceEnergy(x.data() + at, 16, before, last, energy);
    EXPECT_TRUE(SameBits(energy, OneByOne(x, 0.0, 0.0)));
}

} // namespace
