/*
 * Holds the vector conversions between rectangular and polar spectra to the bits of the scalar
 * library functions. The four-lane arctangent and sine-cosine kernels are tried directly, one lane
 * at a time and in sweeps, and the whole-spectrum functions are tried on counts that leave partial
 * groups. Spectra hold bin k's real part at 2k and its imaginary part at 2k + 1. Results are
 * compared as integers so that signs of zero count, while a NaN need only be a NaN. The long
 * sweeps stop after about ten mismatches to keep the output readable.
 */
#include "vesk/timestretch/PolarSpectrum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Limits = std::numeric_limits<float>;

// Puts one pair in the given lane, 0 to 3, and an ordinary 1 / 1 in the others, so a special value
// has to come out right while its neighbours are easy ones.
float Atan2Lane(float y, float x, int lane)
{
    // _mm_load_ps and _mm_store_ps need 16-byte alignment.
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
    // For floats min() is the smallest positive normal number; denorm_min() lies below it, among
    // the subnormals.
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
    // Pairing every value with every other covers both arguments zero and both infinite. Where x
    // is 1, y is the exact ratio, and the sign of a zero y picks the side: atan2(0, -1) is pi and
    // atan2(-0, -1) is -pi.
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

// Ratios |y / x| over every reduction interval and its edges, in all four quadrants:
// four lanes at a time, and as a spectrum, which takes eight where the processor can.
TEST(PolarSpectrum, Atan2AgreesOverRatiosAndQuadrants)
{
    // A multiple of four, so the groups of four below never read past the end.
    constexpr int kPairs = 400000;
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> exponent(0x1e000000u, 0x60000000u); // 2^-66 ... 2^66
    std::uniform_int_distribution<uint32_t> mantissa(0u, 0x7fffffu);
    std::uniform_real_distribution<float> scale(-40.0f, 40.0f);
    std::vector<float> spectrum(2 * kPairs);
    for (int i = 0; i < kPairs; ++i) {
        // Exponent and mantissa bits are drawn apart, so tiny, middling and huge ratios come up
        // about equally often. A uniform draw of the ratio itself would almost never give a small
        // one.
        const float ratio = std::bit_cast<float>((exponent(rng) & 0x7f800000u) | mantissa(rng));
        const float x = std::ldexp(1.0f + mantissa(rng) * 0x1p-23f, int(scale(rng))) * (i % 2 ? -1.0f : 1.0f);
        spectrum[size_t(2 * i)] = x;
        // The two signs take four turns: i % 4 of 0 gives x > 0 and y < 0, 1 gives x < 0 and y >
        // 0, 2 gives both positive and 3 both negative. The product stays within the normal float
        // range.
        spectrum[size_t(2 * i + 1)] = x * ratio * (i % 4 < 2 ? -1.0f : 1.0f);
    }
    std::vector<float> magnitudes(kPairs), phases(kPairs);
    // Only the phases are compared below. Many of these values have squares that overflow a float,
    // so the magnitudes say little here.
    DSP::ToPolar(spectrum.data(), kPairs, 0.0f, magnitudes.data(), phases.data());
    int mismatches = 0;
    for (int i = 0; i < kPairs && mismatches < 10; i += 4) {
        alignas(16) float ys[4], xs[4], out[4];
        for (int j = 0; j < 4; ++j) {
            xs[j] = spectrum[size_t(2 * (i + j))];
            ys[j] = spectrum[size_t(2 * (i + j) + 1)];
        }
        _mm_store_ps(out, DSP::Atan2(_mm_load_ps(ys), _mm_load_ps(xs)));
        for (int j = 0; j < 4; ++j) {
            const uint32_t expected = std::bit_cast<uint32_t>(std::atan2(ys[j], xs[j]));
            // Both routes must match: the kernel called directly and the phases from the whole
            // spectrum.
            if (std::bit_cast<uint32_t>(out[j]) != expected ||
                std::bit_cast<uint32_t>(phases[size_t(i + j)]) != expected) {
                ADD_FAILURE() << "atan2(" << ys[j] << ", " << xs[j] << ") = " << out[j] << ", "
                              << phases[size_t(i + j)];
                ++mismatches;
            }
        }
    }
}

// Every bin as the scalar loop gives it: an odd count (the last bin goes alone), silent
// bins kept at the floor, and a NaN bin staying NaN.
TEST(PolarSpectrum, ToPolarMatchesTheScalarFunctions)
{
    // Two groups of eight and three bins over.
    constexpr int kBins = 23;
    constexpr float kFloor = 1e-12f;
    std::mt19937 rng(3);
    std::normal_distribution<float> value(0.0f, 10.0f);
    std::vector<float> spectrum(2 * kBins);
    for (float& v : spectrum)
        v = value(rng);
    // Bin 0 gets a zero imaginary part, so its phase is 0 or pi by the sign of the real part.
    spectrum[1] = 0.0f;
    spectrum[4] = spectrum[5] = 0.0f;
    // Bin 3 is -0 with a subnormal imaginary part. Its square underflows to 0, so the magnitude is
    // the floor while the phase is still pi / 2.
    spectrum[6] = -0.0f;
    spectrum[7] = 1e-40f;
    // An odd index, so this is the imaginary part of bin 4.
    spectrum[9] = Limits::quiet_NaN();
    spectrum[2 * kBins - 1] = 0.0f;
    std::vector<float> magnitudes(kBins), phases(kBins);
    DSP::ToPolar(spectrum.data(), kBins, kFloor, magnitudes.data(), phases.data());
    for (int k = 0; k < kBins; ++k) {
        const float re = spectrum[size_t(2 * k)], im = spectrum[size_t(2 * k + 1)];
        // std::max returns its first argument when the comparison is false, so a NaN magnitude
        // stays NaN; swapping the arguments would turn it into the floor.
        const float magnitude = std::max(std::sqrt(re * re + im * im), kFloor), phase = std::atan2(im, re);
        if (std::isnan(magnitude)) {
            EXPECT_TRUE(std::isnan(magnitudes[size_t(k)]) && std::isnan(phases[size_t(k)])) << k;
            continue;
        }
        EXPECT_EQ(std::bit_cast<uint32_t>(magnitudes[size_t(k)]), std::bit_cast<uint32_t>(magnitude)) << k;
        EXPECT_EQ(std::bit_cast<uint32_t>(phases[size_t(k)]), std::bit_cast<uint32_t>(phase)) << k;
    }
}

// Counts the representable floats between a and b. NaNs have no place in this order, so callers
// sort them out first.
int UlpDistance(float a, float b)
{
    const auto ordered = [](float v) {
        const int32_t bits = std::bit_cast<int32_t>(v);
        // Negative floats grow in bits as they fall in value, so they are flipped below zero: -0
        // maps to 0 and the smallest negative subnormal to -1. The two zeros are thus 0 apart. The
        // subtraction is done in 64 bits because a difference of two such values can exceed 32.
        return bits < 0 ? int64_t(INT32_MIN) - bits : int64_t(bits);
    };
    return int(std::llabs(ordered(a) - ordered(b)));
}

// The library's own path to the bit (0 ulp: the synthesis phases go through it every
// frame); the other path, which the library takes on other processors, within 1 ulp.
TEST(PolarSpectrum, SinCosIsTheLibrarysToTheBit)
{
    const float pi = std::numbers::pi_v<float>;
    // Includes both sides of 2^-12 and of 120, the multiples of pi / 4 and pi / 2 where the
    // quadrant changes, and phases far outside one turn.
    const float values[] = {0.0f,
                            -0.0f,
                            Limits::denorm_min(),
                            -Limits::min(),
                            0x1p-12f,
                            -0x1.fffffep-13f,
                            1e-3f,
                            pi / 4,
                            -pi / 4,
                            0.7853981f,
                            1.0f,
                            pi / 2,
                            -pi / 2,
                            2.0f,
                            pi,
                            -pi,
                            3 * pi / 2,
                            4.0f,
                            -5.5f,
                            2 * pi,
                            100.0f,
                            -119.99999f,
                            120.0f,
                            1e30f,
                            -Limits::max(),
                            Limits::infinity(),
                            Limits::quiet_NaN()};
    const DSP::SinCosPath library = DSP::LibrarySinCosPath();
    const DSP::SinCosPath other = library == DSP::SinCosPath::Fused ? DSP::SinCosPath::Plain : DSP::SinCosPath::Fused;
    for (float x : values)
        for (int lane = 0; lane < 4; ++lane) {
            // The other lanes hold ordinary angles from different quadrants, so a value needing
            // special care shares its vector with ones that do not.
            alignas(16) float xs[4] = {0.5f, -2.0f, 3.0f, 7.0f}, s[4], c[4];
            xs[lane] = x;
            for (DSP::SinCosPath path : {library, other}) {
                __m128 sine, cosine;
                DSP::SinCos(_mm_load_ps(xs), path, sine, cosine);
                _mm_store_ps(s, sine);
                _mm_store_ps(c, cosine);
                const float es = std::sin(x), ec = std::cos(x);
                // Infinity lands here too, as its sine and cosine are NaN.
                if (std::isnan(es)) {
                    EXPECT_TRUE(std::isnan(s[lane]) && std::isnan(c[lane])) << x;
                } else if (path == library) {
                    EXPECT_EQ(std::bit_cast<uint32_t>(s[lane]), std::bit_cast<uint32_t>(es)) << "sin " << x;
                    EXPECT_EQ(std::bit_cast<uint32_t>(c[lane]), std::bit_cast<uint32_t>(ec)) << "cos " << x;
                } else {
                    // Signs of zero do not count on this path, since both zeros are 0 ulp apart.
                    EXPECT_LE(UlpDistance(s[lane], es), 1) << "sin " << x;
                    EXPECT_LE(UlpDistance(c[lane], ec), 1) << "cos " << x;
                }
            }
        }
}

// Phases as the vocoder makes them, wrapped to [-pi, pi]: every lane of a dense sweep.
TEST(PolarSpectrum, SinCosAgreesOverWrappedPhases)
{
    const DSP::SinCosPath path = DSP::LibrarySinCosPath();
    int mismatches = 0;
    // Two million phases from -pi to just below pi, about 3e-6 apart. Each i + j is under 2^24 in
    // size and so exact as a float.
    for (int i = -(1 << 20); i < (1 << 20) && mismatches < 10; i += 4) {
        alignas(16) float xs[4], s[4], c[4];
        for (int j = 0; j < 4; ++j)
            xs[j] = float(i + j) * (std::numbers::pi_v<float> / float(1 << 20));
        __m128 sine, cosine;
        DSP::SinCos(_mm_load_ps(xs), path, sine, cosine);
        _mm_store_ps(s, sine);
        _mm_store_ps(c, cosine);
        for (int j = 0; j < 4; ++j)
            if (std::bit_cast<uint32_t>(s[j]) != std::bit_cast<uint32_t>(std::sin(xs[j])) ||
                std::bit_cast<uint32_t>(c[j]) != std::bit_cast<uint32_t>(std::cos(xs[j]))) {
                ADD_FAILURE() << "sincos(" << xs[j] << ") = " << s[j] << ", " << c[j];
                ++mismatches;
            }
    }
}

TEST(PolarSpectrum, ToCartesianMatchesTheScalarFunctions)
{
    constexpr int kBins = 19;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> phase(-4.0f, 4.0f), level(0.0f, 3.0f);
    std::vector<float> magnitudes(kBins), phases(kBins), spectrum(2 * kBins);
    for (int k = 0; k < kBins; ++k) {
        magnitudes[size_t(k)] = level(rng);
        phases[size_t(k)] = phase(rng);
    }
    phases[2] = 0.0f;
    // The sine of -0 is -0, and the sign must survive the multiplication by the magnitude.
    phases[5] = -0.0f;
    // Far outside a wrapped phase, among ordinary ones.
    phases[6] = 200.0f;
    DSP::ToCartesian(magnitudes.data(), phases.data(), kBins, spectrum.data());
    for (int k = 0; k < kBins; ++k) {
        const float m = magnitudes[size_t(k)], p = phases[size_t(k)];
        // The expected value is the magnitude times the library's cosine, rounded once as a float
        // product.
        EXPECT_EQ(std::bit_cast<uint32_t>(spectrum[size_t(2 * k)]), std::bit_cast<uint32_t>(m * std::cos(p))) << k;
        EXPECT_EQ(std::bit_cast<uint32_t>(spectrum[size_t(2 * k + 1)]), std::bit_cast<uint32_t>(m * std::sin(p))) << k;
    }
}

// A dense sweep of phases through the whole transform, eight-lane path and all: each bin
// to the bit of the scalar functions. The count leaves a partial group of eight and a
// last lone bin; a few phases the library must take sit inside groups of eight.
TEST(PolarSpectrum, ToCartesianAgreesOverADenseSweep)
{
    // The 13 bins past the last multiple of 65536 make one more group of eight, then four, then
    // one.
    constexpr int kBins = (1 << 16) + 13;
    std::vector<float> magnitudes(kBins), phases(kBins), spectrum(2 * kBins);
    for (int k = 0; k < kBins; ++k) {
        // Seven levels from 0.5 to 2 in turn; as 7 and 8 share no factor, each lane meets all of
        // them.
        magnitudes[size_t(k)] = 0.5f + float(k % 7) * 0.25f;
        // Sweeps about -2 pi to 2 pi in steps near 1.9e-4, twice the wrapped range.
        phases[size_t(k)] = float(k - kBins / 2) * (4.0f * std::numbers::pi_v<float> / float(kBins));
    }
    // The odd phases sit in lanes 3, 3, 2 and 7 of their groups of eight: index 1002, for one, is
    // 125 * 8 + 2. Their neighbours must still match.
    phases[3] = 0x1p-13f;
    phases[kBins / 2 + 5] = -0.0f;
    phases[1000 + 2] = 130.0f;
    phases[2000 + 7] = Limits::quiet_NaN();
    DSP::ToCartesian(magnitudes.data(), phases.data(), kBins, spectrum.data());
    int mismatches = 0;
    for (int k = 0; k < kBins && mismatches < 10; ++k) {
        const float m = magnitudes[size_t(k)], p = phases[size_t(k)];
        const float re = m * std::cos(p), im = m * std::sin(p);
        const float gotRe = spectrum[size_t(2 * k)], gotIm = spectrum[size_t(2 * k + 1)];
        // A NaN phase makes both parts NaN, so testing the real part is enough to choose the
        // comparison.
        const bool same = std::isnan(re) ? std::isnan(gotRe) && std::isnan(gotIm)
                                         : std::bit_cast<uint32_t>(gotRe) == std::bit_cast<uint32_t>(re) &&
                                               std::bit_cast<uint32_t>(gotIm) == std::bit_cast<uint32_t>(im);
        if (!same) {
            ADD_FAILURE() << "bin " << k << ", phase " << p << ": " << gotRe << ", " << gotIm;
            ++mismatches;
        }
    }
}

} // namespace
