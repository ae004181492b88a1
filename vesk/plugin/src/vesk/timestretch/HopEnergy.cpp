// Built with the baseline flags: only the function marked with the AVX2 target uses it,
// without fused multiply-adds, which would round otherwise.
#include "vesk/timestretch/HopEnergy.h"

#include <immintrin.h>

namespace DSP {

namespace {

// Four differences, squared in the lanes, added to sum in order.
[[gnu::target("avx2")]] inline double AddSquares(__m128 now, __m128 previous, __m128 older, double sum)
{
    const __m256d d = _mm256_add_pd(
        _mm256_sub_pd(_mm256_cvtps_pd(now), _mm256_mul_pd(_mm256_set1_pd(2.0), _mm256_cvtps_pd(previous))),
        _mm256_cvtps_pd(older));
    const __m256d squares = _mm256_mul_pd(d, d);
    const __m128d low = _mm256_castpd256_pd128(squares), high = _mm256_extractf128_pd(squares, 1);
    sum += _mm_cvtsd_f64(low);
    sum += _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
    sum += _mm_cvtsd_f64(high);
    sum += _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
    return sum;
}

// The whole runs of four samples; the first run's two samples before it are those of
// the hop before. Returns the sample it stopped at.
[[gnu::target("avx2")]] int AddFours(const float* x, int n, float before, float last, double& energy)
{
    if (n < 4)
        return 0;
    const __m128 first = _mm_loadu_ps(x);
    double sum = AddSquares(first, _mm_setr_ps(last, x[0], x[1], x[2]), _mm_setr_ps(before, last, x[0], x[1]), energy);
    int i = 4;
    for (; i + 4 <= n; i += 4)
        sum = AddSquares(_mm_loadu_ps(x + i), _mm_loadu_ps(x + i - 1), _mm_loadu_ps(x + i - 2), sum);
    energy = sum;
    return i;
}

} // namespace

double AddSecondDifferenceEnergy(const float* x, int n, float& before, float& last, double energy)
{
    int i = __builtin_cpu_supports("avx2") ? AddFours(x, n, before, last, energy) : 0;
    if (i > 0) {
        before = x[i - 2];
        last = x[i - 1];
    }
    for (; i < n; ++i) {
        const double d = double(x[i]) - 2.0 * last + before;
        energy += d * d;
        before = last;
        last = x[i];
    }
    return energy;
}

} // namespace DSP
