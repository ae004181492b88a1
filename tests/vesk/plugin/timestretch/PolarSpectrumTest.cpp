#include "vesk/timestretch/PolarSpectrum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using Limits = std::numeric_limits<float>;

float Atan2Lane(float y, float x, int lane)
{
    alignas(16) float ys[4] = {1.0f, 1.0f, 1.0f, 1.0f}, xs[4] = {1.0f, 1.0f, 1.0f, 1.0f}, out[4];
    ys[lane] = y;
    xs[lane] = x;
    _mm_store_ps(out, DSP::Atan2(_mm_load_ps(ys), _mm_load_ps(xs)));
    return out[lane];
}

// The bound is 0 ulp: the vocoder's phases feed back frame to frame, so the kernel must
// give the library's bits (signs of zero included), or the stretched sound drifts.
TEST(PolarSpectrum, Atan2IsTheLibrarysToTheBit)
{
    const float inf = Limits::infinity(), tiny = Limits::denorm_min(), least = Limits::min(), most = Limits::max();
    const float values[] = {0.0f,
                            -0.0f,
                            tiny,
                            -tiny,
                            3 * tiny,
                            least,
                            -least,
                            1e-30f,
                            -1e-30f,
                            1e-20f,
                            0.3f,
                            -0.3f,
                            0.4375f,
                            0.6875f,
                            1.0f,
                            -1.0f,
                            1.1875f,
                            2.4375f,
                            -2.4375f,
                            3.0f,
                            1e7f,
                            3.4e7f,
                            -1e20f,
                            1e30f,
                            most,
                            -most,
                            inf,
                            -inf,
                            Limits::quiet_NaN()};
    for (float y : values)
        for (float x : values)
            for (int lane = 0; lane < 4; ++lane) {
                const float got = Atan2Lane(y, x, lane), expected = std::atan2(y, x);
                if (std::isnan(expected))
                    EXPECT_TRUE(std::isnan(got)) << y << ", " << x;
                else
                    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected))
                        << "atan2(" << y << ", " << x << ") lane " << lane;
            }
}

// Ratios |y / x| over every reduction interval and its edges, in all four quadrants.
TEST(PolarSpectrum, Atan2AgreesOverRatiosAndQuadrants)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> exponent(0x1e000000u, 0x60000000u); // 2^-66 ... 2^66
    std::uniform_int_distribution<uint32_t> mantissa(0u, 0x7fffffu);
    std::uniform_real_distribution<float> scale(-40.0f, 40.0f);
    int mismatches = 0;
    for (int i = 0; i < 400000 && mismatches < 10; i += 4) {
        alignas(16) float ys[4], xs[4], out[4];
        for (int j = 0; j < 4; ++j) {
            const float ratio = std::bit_cast<float>((exponent(rng) & 0x7f800000u) | mantissa(rng));
            xs[j] = std::ldexp(1.0f + mantissa(rng) * 0x1p-23f, int(scale(rng))) * ((i + j) % 2 ? -1.0f : 1.0f);
            ys[j] = xs[j] * ratio * ((i + j) % 4 < 2 ? -1.0f : 1.0f);
        }
        _mm_store_ps(out, DSP::Atan2(_mm_load_ps(ys), _mm_load_ps(xs)));
        for (int j = 0; j < 4; ++j)
            if (std::bit_cast<uint32_t>(out[j]) != std::bit_cast<uint32_t>(std::atan2(ys[j], xs[j]))) {
                ADD_FAILURE() << "atan2(" << ys[j] << ", " << xs[j] << ") = " << out[j];
                ++mismatches;
            }
    }
}

// Every bin as the scalar loop gives it: an odd count (the last bin goes alone), silent
// bins kept at the floor, and a NaN bin staying NaN.
TEST(PolarSpectrum, ToPolarMatchesTheScalarFunctions)
{
    constexpr int kBins = 23;
    constexpr float kFloor = 1e-12f;
    std::mt19937 rng(3);
    std::normal_distribution<float> value(0.0f, 10.0f);
    std::vector<float> spectrum(2 * kBins);
    for (float& v : spectrum)
        v = value(rng);
    spectrum[1] = 0.0f;
    spectrum[4] = spectrum[5] = 0.0f;
    spectrum[6] = -0.0f;
    spectrum[7] = 1e-40f;
    spectrum[9] = Limits::quiet_NaN();
    spectrum[2 * kBins - 1] = 0.0f;
    std::vector<float> magnitudes(kBins), phases(kBins);
    DSP::ToPolar(spectrum.data(), kBins, kFloor, magnitudes.data(), phases.data());
    for (int k = 0; k < kBins; ++k) {
        const float re = spectrum[size_t(2 * k)], im = spectrum[size_t(2 * k + 1)];
        const float magnitude = std::max(std::sqrt(re * re + im * im), kFloor), phase = std::atan2(im, re);
        if (std::isnan(magnitude)) {
            EXPECT_TRUE(std::isnan(magnitudes[size_t(k)]) && std::isnan(phases[size_t(k)])) << k;
            continue;
        }
        EXPECT_EQ(std::bit_cast<uint32_t>(magnitudes[size_t(k)]), std::bit_cast<uint32_t>(magnitude)) << k;
        EXPECT_EQ(std::bit_cast<uint32_t>(phases[size_t(k)]), std::bit_cast<uint32_t>(phase)) << k;
    }
}

} // namespace
