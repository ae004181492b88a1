#include "vesk/effects/SoftCurve.h"
#include "vesk/effects/NonHLVMaximizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using namespace DSP::Shared::NonHLVMaximizer;

// Ratios the curve takes: 1 up to 2^40 on a grid, the mantissa's ends and where its halves
// meet at every exponent, and the smallest and largest normal floats.
std::vector<float> Ratios()
{
    std::vector<float> ratios;
    for (int i = 0; i <= 20000; ++i)
        ratios.push_back(std::exp2(40.0f * float(i) / 20000.0f));
    for (int e = -126; e < 128; ++e)
        for (float r : {1.0f, 1.41421354f, 1.41421366f, 1.99999988f})
            ratios.push_back(std::ldexp(r, e));
    return ratios;
}

// Each kernel gives every ratio the bits of the one-frame curve, wherever the ratio stands
// in a block and however the block ends (whole lanes, or one to three frames past them),
// in place as well.
TEST(SoftCurveTest, EveryKernelGivesEachRatioTheSameBits)
{
    const std::vector<float> ratios = Ratios();
    std::vector<uint32_t> expected;
    for (const float r : ratios) {
        ASSERT_TRUE(SoftCurveTakes(r)) << r;
        expected.push_back(std::bit_cast<uint32_t>(NonHLVMaximizer::SoftGain(r)));
    }
    struct Kernel {
        const char* name;
        SoftCurveKernel run;
    };
    const Kernel kernels[] = {{"plain", PlainSoftCurve()}, {"wide", WideSoftCurve()}};
    for (const Kernel& kernel : kernels) {
        if (!kernel.run) {
            std::printf("no %s kernel on this processor\n", kernel.name);
            continue;
        }
        for (const uint32_t length : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 31u, 4096u}) {
            std::vector<float> gains(ratios.size() + 8, -1.0f);
            for (size_t at = 0; at < ratios.size(); at += length) {
                const auto n = uint32_t(std::min<size_t>(length, ratios.size() - at));
                kernel.run(ratios.data() + at, gains.data() + at, n);
            }
            for (size_t i = 0; i < ratios.size(); ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(gains[i]), expected[i])
                    << kernel.name << ", blocks of " << length << ", ratio " << ratios[i];
            // Nothing past the block is written.
            EXPECT_EQ(gains[ratios.size()], -1.0f) << kernel.name << ", blocks of " << length;
        }
        std::vector<float> inPlace(ratios.begin() + 3, ratios.begin() + 3 + 1001);
        kernel.run(inPlace.data(), inPlace.data(), uint32_t(inPlace.size()));
        for (size_t i = 0; i < inPlace.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(inPlace[i]), expected[i + 3]) << kernel.name << " in place";
    }
    const SoftCurveKernel wide = WideSoftCurve();
    EXPECT_EQ(BestSoftCurve(), wide ? wide : PlainSoftCurve());
}

// What the kernels leave to the library: zero, negative, subnormal, infinite and NaN.
TEST(SoftCurveTest, TakesPositiveNormalRatiosOnly)
{
    for (const float r : {1.0f, 1.17549435e-38f, 3.40282347e+38f, 0.5f})
        EXPECT_TRUE(SoftCurveTakes(r)) << r;
    for (const float r : {0.0f, -0.0f, -1.0f, 1e-40f, INFINITY, -INFINITY, NAN})
        EXPECT_FALSE(SoftCurveTakes(r)) << r;
}

} // namespace
