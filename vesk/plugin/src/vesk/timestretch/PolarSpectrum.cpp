#include "vesk/timestretch/PolarSpectrum.h"

#include "vesk/timestretch/InlineMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace DSP {

namespace {

inline __m128 Bits(uint32_t bits)
{
    return _mm_castsi128_ps(_mm_set1_epi32(int32_t(bits)));
}
inline __m128 Select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
// Lanes whose magnitude bits are at least the given ones (both below the sign bit).
inline __m128 AtLeast(__m128i magnitude, uint32_t bits)
{
    return _mm_castsi128_ps(_mm_cmpgt_epi32(magnitude, _mm_set1_epi32(int32_t(bits - 1))));
}

constexpr float F(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// The library's constants, by their bits.
constexpr float kAtanHigh[4] = {F(0x3eed6338), F(0x3f490fda), F(0x3f7b985e), F(0x3fc90fda)};
constexpr float kAtanLow[4] = {F(0x31ac3769), F(0x33222168), F(0x33140fb4), F(0x33a22168)};
constexpr float kAt[11] = {F(0x3eaaaaab), F(0xbe4ccccd), F(0x3e124925), F(0xbde38e38), F(0x3dba2e6e), F(0xbd9d8795),
                           F(0x3d886b35), F(0xbd6ef16b), F(0x3d4bda59), F(0xbd15a221), F(0x3c8569d7)};
constexpr float kPi = F(0x40490fdb);
constexpr float kPiLow = F(0xb3bbbd2e);
constexpr float kHalfPi = F(0x3fc90fdb);

// atan(t) for lanes t >= 0, no NaN.
__m128 AtanOfMagnitude(__m128 t)
{
    const __m128i bits = _mm_castps_si128(t);
    const __m128 one = _mm_set1_ps(1.0f), half3 = _mm_set1_ps(1.5f);
    const __m128 reduced = AtLeast(bits, 0x3ee00000); // from 7/16
    const __m128 id1 = AtLeast(bits, 0x3f300000);     // from 11/16
    const __m128 id2 = AtLeast(bits, 0x3f980000);     // from 19/16
    const __m128 id3 = AtLeast(bits, 0x401c0000);     // from 39/16
    // (2t - 1) / (2 + t), (t - 1) / (t + 1), (t - 1.5) / (1 + 1.5 t), -1 / t.
    __m128 numerator = _mm_sub_ps(_mm_add_ps(t, t), one);
    __m128 denominator = _mm_add_ps(t, _mm_set1_ps(2.0f));
    numerator = Select(id1, _mm_sub_ps(t, one), numerator);
    denominator = Select(id1, _mm_add_ps(t, one), denominator);
    numerator = Select(id2, _mm_sub_ps(t, half3), numerator);
    denominator = Select(id2, _mm_add_ps(_mm_mul_ps(t, half3), one), denominator);
    numerator = Select(id3, _mm_set1_ps(-1.0f), numerator);
    denominator = Select(id3, t, denominator);
    const __m128 x = Select(reduced, _mm_div_ps(numerator, denominator), t);

    const __m128 z = _mm_mul_ps(x, x), w = _mm_mul_ps(z, z);
    __m128 odd = _mm_set1_ps(kAt[10]);
    for (int i = 8; i >= 0; i -= 2)
        odd = _mm_add_ps(_mm_mul_ps(odd, w), _mm_set1_ps(kAt[i]));
    odd = _mm_mul_ps(odd, z);
    __m128 even = _mm_set1_ps(kAt[9]);
    for (int i = 7; i >= 1; i -= 2)
        even = _mm_add_ps(_mm_mul_ps(even, w), _mm_set1_ps(kAt[i]));
    even = _mm_mul_ps(even, w);
    const __m128 product = _mm_mul_ps(_mm_add_ps(odd, even), x);

    const auto pick = [&](const float* table) {
        __m128 v = _mm_set1_ps(table[0]);
        v = Select(id1, _mm_set1_ps(table[1]), v);
        v = Select(id2, _mm_set1_ps(table[2]), v);
        return Select(id3, _mm_set1_ps(table[3]), v);
    };
    const __m128 near = _mm_sub_ps(x, product);
    const __m128 far = _mm_sub_ps(pick(kAtanHigh), _mm_sub_ps(_mm_sub_ps(product, pick(kAtanLow)), x));
    __m128 result = Select(reduced, far, near);
    // From 2^25 atan is pi / 2 in float; below 2^-29 it is t.
    result = Select(AtLeast(bits, 0x4c000000), _mm_set1_ps(kAtanHigh[3] + kAtanLow[3]), result);
    return Select(AtLeast(bits, 0x31000000), result, t);
}

} // namespace

__m128 Atan2(__m128 y, __m128 x)
{
    const __m128i magnitude = _mm_set1_epi32(0x7fffffff);
    const __m128i ix = _mm_and_si128(_mm_castps_si128(x), magnitude);
    const __m128i iy = _mm_and_si128(_mm_castps_si128(y), magnitude);
    const __m128i infinity = _mm_set1_epi32(0x7f7fffff);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi32(ix, infinity), _mm_cmpgt_epi32(iy, infinity))) != 0) {
        alignas(16) float ys[4], xs[4];
        _mm_store_ps(ys, y);
        _mm_store_ps(xs, x);
        for (int i = 0; i < 4; ++i)
            ys[i] = std::atan2(ys[i], xs[i]);
        return _mm_load_ps(ys);
    }
    const __m128 sign = Bits(0x80000000u);
    const __m128i k = _mm_srai_epi32(_mm_sub_epi32(iy, ix), 23);
    const __m128 xNegative = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(x), 31));
    const __m128 yNegative = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(y), 31));
    // |y / x| beyond 2^60 is pi / 2; below 2^-60 with x < 0 it is 0 before the turn by pi.
    const __m128 beyond = _mm_castsi128_ps(_mm_cmpgt_epi32(k, _mm_set1_epi32(60)));
    const __m128 below = _mm_and_ps(xNegative, _mm_castsi128_ps(_mm_cmplt_epi32(k, _mm_set1_epi32(-60))));
    __m128 z = AtanOfMagnitude(_mm_andnot_ps(sign, _mm_div_ps(y, x)));
    z = _mm_andnot_ps(below, z);
    z = Select(beyond, _mm_set1_ps(kHalfPi + 0.5f * kPiLow), z);

    const __m128 pi = _mm_set1_ps(kPi), piLow = _mm_set1_ps(kPiLow);
    const __m128 right = _mm_xor_ps(z, _mm_and_ps(yNegative, sign));
    const __m128 left = Select(yNegative, _mm_sub_ps(_mm_sub_ps(z, piLow), pi), _mm_sub_ps(pi, _mm_sub_ps(z, piLow)));
    __m128 result = Select(xNegative, left, right);
    // x = 0: +-pi / 2 by the sign of y; y = 0: y itself, or +-pi when x < 0.
    const __m128 xZero = _mm_castsi128_ps(_mm_cmpeq_epi32(ix, _mm_setzero_si128()));
    const __m128 yZero = _mm_castsi128_ps(_mm_cmpeq_epi32(iy, _mm_setzero_si128()));
    const __m128 ySign = _mm_and_ps(y, sign);
    result = Select(xZero, _mm_or_ps(_mm_set1_ps(kHalfPi), ySign), result);
    return Select(yZero, Select(xNegative, _mm_or_ps(pi, ySign), y), result);
}

void ToPolar(const float* spectrum, int bins, float floor, float* magnitudes, float* phases)
{
    const __m128 least = _mm_set1_ps(floor);
    int k = 0;
    for (; k + 4 <= bins; k += 4) {
        const __m128 a = _mm_loadu_ps(spectrum + 2 * k), b = _mm_loadu_ps(spectrum + 2 * k + 4);
        const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        // max(floor, m) keeps m when it is NaN, as std::max(m, floor) does.
        const __m128 power = _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
        _mm_storeu_ps(magnitudes + k, _mm_max_ps(least, _mm_sqrt_ps(power)));
        _mm_storeu_ps(phases + k, Atan2(im, re));
    }
    for (; k < bins; ++k) {
        const float re = spectrum[2 * k], im = spectrum[2 * k + 1];
        magnitudes[k] = std::max(SquareRoot(re * re + im * im), floor);
        phases[k] = std::atan2(im, re);
    }
}

} // namespace DSP
