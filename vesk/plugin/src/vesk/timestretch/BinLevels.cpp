// Built with the baseline flags: only the functions marked with the AVX2 target use it,
// and none of them uses fused multiply-adds, which would round otherwise.
#include "vesk/timestretch/BinLevels.h"

#include "vesk/timestretch/InlineMath.h"

#include <immintrin.h>

#include <algorithm>

namespace DSP {

namespace {

// Bins from `from` on, four at a time: the magnitudes.
int MagnitudesFour(const float* spectrum, int from, int bins, float* padded)
{
    int bin = from;
    for (; bin + 4 <= bins; bin += 4) {
        const __m128 low = _mm_loadu_ps(spectrum + 2 * bin), high = _mm_loadu_ps(spectrum + 2 * bin + 4);
        const __m128 re = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(padded + bin, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im))));
    }
    return bin;
}

// Bins from `from` on, four at a time: the smoothing, each lane summing its taps in order,
// and the running maxima of the four-bin groups (largest = max(largest, group) in turn).
int SmoothFour(const float* padded, int from, int bins, const float* kernel, float* smoothed, __m128& largest)
{
    int k = from;
    if (k + 4 > bins)
        return k;
    // The taps held in registers: the stores below could otherwise alias them.
    __m128 taps[9];
    for (int i = 0; i < 9; ++i)
        taps[i] = _mm_set1_ps(kernel[i]);
    __m128 most = largest;
    for (; k + 4 <= bins; k += 4) {
        __m128 v = _mm_setzero_ps();
        for (int i = 0; i < 9; ++i)
            v = _mm_add_ps(v, _mm_mul_ps(taps[i], _mm_loadu_ps(padded + k + i - 4)));
        _mm_storeu_ps(smoothed + k, v);
        most = _mm_max_ps(most, v);
    }
    largest = most;
    return k;
}

[[gnu::target("avx2")]] int MagnitudesEight(const float* spectrum, int bins, float* padded)
{
    int bin = 0;
    for (; bin + 8 <= bins; bin += 8) {
        const __m256 low = _mm256_loadu_ps(spectrum + 2 * bin), high = _mm256_loadu_ps(spectrum + 2 * bin + 8);
        // Per 128-bit half: bins 0, 1, 4, 5 and 2, 3, 6, 7; the pairs put in order after.
        const __m256 re = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 im = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
        const __m256 m = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(re, re), _mm256_mul_ps(im, im)));
        _mm256_storeu_ps(padded + bin,
                         _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(m), _MM_SHUFFLE(3, 1, 2, 0))));
    }
    return bin;
}

// As SmoothFour, eight at a time; each half joins the maxima as its own group.
[[gnu::target("avx2")]] int SmoothEight(const float* padded, int bins, const float* kernel, float* smoothed,
                                        __m128& largest)
{
    __m256 taps[9];
    for (int i = 0; i < 9; ++i)
        taps[i] = _mm256_set1_ps(kernel[i]);
    __m128 most = largest;
    int k = 0;
    for (; k + 8 <= bins; k += 8) {
        __m256 v = _mm256_setzero_ps();
        for (int i = 0; i < 9; ++i)
            v = _mm256_add_ps(v, _mm256_mul_ps(taps[i], _mm256_loadu_ps(padded + k + i - 4)));
        _mm256_storeu_ps(smoothed + k, v);
        most = _mm_max_ps(_mm_max_ps(most, _mm256_castps256_ps128(v)), _mm256_extractf128_ps(v, 1));
    }
    largest = most;
    return k;
}

// e = sqrt(ratio): 0 up to e = 2, 1 from e = 10, linear between; its square.
inline double Score(double average, double level)
{
    const double ratio = average / level;
    const double e = ratio <= 4.0 ? 0.0 : ratio >= 100.0 ? 1.0 : (SquareRoot(ratio) - 2.0) * 0.125;
    return e * e;
}

// Bins from `from` on, two at a time. A rise of at most 4 scores 0; where the average is at
// most 4 x the level (exact: 4 x is a power of two) the quotient is at most 4 or rounds to
// it, whose score is 0 as well, so the division is left out and its 0 not added. Nearly
// every bin fails the test; those that pass are scored one by one in bin order.
// max(0, x) keeps a NaN as std::max(x, 0) does.
int RisesTwo(const double* averages, float* slot, int from, int bins, double floor, double& sum)
{
    const __m128d zero = _mm_setzero_pd(), four = _mm_set1_pd(4.0), floors = _mm_set1_pd(floor);
    int k = from;
    for (; k + 2 <= bins; k += 2) {
        // Two stored levels in, two out (the 64-bit moves may alias the floats).
        const __m128d average = _mm_max_pd(zero, _mm_loadu_pd(averages + k));
        const __m128 stored = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(slot + k)));
        const __m128d level = _mm_add_pd(_mm_cvtps_pd(stored), floors);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(slot + k), _mm_castps_si128(_mm_cvtpd_ps(average)));
        const int rises = _mm_movemask_pd(_mm_cmpnle_pd(average, _mm_mul_pd(four, level)));
        if (rises == 0)
            continue;
        alignas(16) double a[2], l[2];
        _mm_store_pd(a, average);
        _mm_store_pd(l, level);
        for (int lane = 0; lane < 2; ++lane)
            if (rises & (1 << lane))
                sum += Score(a[lane], l[lane]);
    }
    return k;
}

[[gnu::target("avx2")]] int RisesFour(const double* averages, float* slot, int bins, double floor, double& sum)
{
    const __m256d zero = _mm256_setzero_pd(), four = _mm256_set1_pd(4.0), floors = _mm256_set1_pd(floor);
    double total = sum;
    int k = 0;
    for (; k + 4 <= bins; k += 4) {
        const __m256d average = _mm256_max_pd(zero, _mm256_loadu_pd(averages + k));
        const __m256d level = _mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(slot + k)), floors);
        _mm_storeu_ps(slot + k, _mm256_cvtpd_ps(average));
        // Not at most: a NaN passes, as in the pairs.
        const int rises = _mm256_movemask_pd(_mm256_cmp_pd(average, _mm256_mul_pd(four, level), _CMP_NLE_UQ));
        if (rises == 0)
            continue;
        alignas(32) double a[4], l[4];
        _mm256_store_pd(a, average);
        _mm256_store_pd(l, level);
        for (int lane = 0; lane < 4; ++lane)
            if (rises & (1 << lane))
                total += Score(a[lane], l[lane]);
    }
    sum = total;
    return k;
}

} // namespace

BinLanes BestBinLanes()
{
    return __builtin_cpu_supports("avx2") ? BinLanes::Eight : BinLanes::Four;
}

void BinMagnitudes(const float* spectrum, int bins, float* padded, BinLanes lanes)
{
    int bin = lanes == BinLanes::Eight ? MagnitudesEight(spectrum, bins, padded) : 0;
    bin = MagnitudesFour(spectrum, bin, bins, padded);
    for (; bin < bins; ++bin) {
        const float re = spectrum[2 * bin], im = spectrum[2 * bin + 1];
        padded[bin] = SquareRoot(re * re + im * im);
    }
    for (int i = 1; i <= 4; ++i) {
        padded[-i] = padded[std::min(i, bins - 1)];
        padded[bins - 1 + i] = padded[std::max(0, bins - 1 - i)];
    }
}

float SmoothBins(const float* padded, int bins, const float* kernel, float* smoothed, BinLanes lanes)
{
    // The largest by groups of four bins whatever the lanes, so that a NaN passes alike;
    // the bins short of a group one by one after.
    __m128 largestLanes = _mm_setzero_ps();
    int k = lanes == BinLanes::Eight ? SmoothEight(padded, bins, kernel, smoothed, largestLanes) : 0;
    k = SmoothFour(padded, k, bins, kernel, smoothed, largestLanes);
    for (int j = k; j < bins; ++j) {
        float v = 0.0f;
        for (int i = 0; i < 9; ++i)
            v += kernel[i] * padded[j + i - 4];
        smoothed[j] = v;
    }
    alignas(16) float four[4];
    _mm_store_ps(four, largestLanes);
    float largest = std::max(std::max(four[0], four[1]), std::max(four[2], four[3]));
    for (; k < bins; ++k)
        largest = std::max(largest, smoothed[k]);
    return largest;
}

double AddRiseScores(const double* averages, float* slot, int bins, double floor, double sum, BinLanes lanes)
{
    int k = lanes == BinLanes::Eight ? RisesFour(averages, slot, bins, floor, sum) : 0;
    k = RisesTwo(averages, slot, k, bins, floor, sum);
    for (; k < bins; ++k) {
        const double average = std::max(averages[k], 0.0);
        const double level = double(slot[k]) + floor;
        slot[k] = float(average);
        if (!(average <= 4.0 * level))
            sum += Score(average, level);
    }
    return sum;
}

} // namespace DSP
