// Built with the baseline flags: only the functions marked KV_AVX2 use AVX2 and FMA,
// through the target attribute, so no inline function another file shares can come out
// of here with them.
#include "dsp/blocks/RaiseKernels.h"

#include <immintrin.h>

#include <algorithm>

#define KV_AVX2 __attribute__((target("avx2,fma")))

namespace IPP {

namespace {

// V vectors of four iterations, U phases each: U x V accumulators.
template <int U, int V>
[[gnu::always_inline]] inline void RunSse(const float* __restrict taps, const float* newest, int delays,
                                          float* __restrict out)
{
    __m128 acc[U][V];
    for (int q = 0; q < U; ++q)
        for (int v = 0; v < V; ++v)
            acc[q][v] = _mm_setzero_ps();
    for (int k = 0; k < delays; ++k) {
        __m128 x[V];
        for (int v = 0; v < V; ++v)
            x[v] = _mm_loadu_ps(newest - k + 4 * v);
        const float* t = taps + k * U;
        for (int q = 0; q < U; ++q) {
            const __m128 h = _mm_set1_ps(t[q]);
            for (int v = 0; v < V; ++v)
                acc[q][v] = _mm_add_ps(acc[q][v], _mm_mul_ps(h, x[v]));
        }
    }
    alignas(16) float lanes[U][4 * V];
    for (int q = 0; q < U; ++q)
        for (int v = 0; v < V; ++v)
            _mm_store_ps(lanes[q] + 4 * v, acc[q][v]);
    for (int i = 0; i < 4 * V; ++i)
        for (int q = 0; q < U; ++q)
            out[i * U + q] = lanes[q][i];
}

template <int U, int V>
KV_AVX2 [[gnu::always_inline]] inline void RunAvx2(const float* __restrict taps, const float* newest, int delays,
                                                   float* __restrict out)
{
    __m256 acc[U][V];
    for (int q = 0; q < U; ++q)
        for (int v = 0; v < V; ++v)
            acc[q][v] = _mm256_setzero_ps();
    for (int k = 0; k < delays; ++k) {
        __m256 x[V];
        for (int v = 0; v < V; ++v)
            x[v] = _mm256_loadu_ps(newest - k + 8 * v);
        const float* t = taps + k * U;
        for (int q = 0; q < U; ++q) {
            const __m256 h = _mm256_broadcast_ss(t + q);
            for (int v = 0; v < V; ++v)
                acc[q][v] = _mm256_fmadd_ps(h, x[v], acc[q][v]);
        }
    }
    alignas(32) float lanes[U][8 * V];
    for (int q = 0; q < U; ++q)
        for (int v = 0; v < V; ++v)
            _mm256_store_ps(lanes[q] + 8 * v, acc[q][v]);
    for (int i = 0; i < 8 * V; ++i)
        for (int q = 0; q < U; ++q)
            out[i * U + q] = lanes[q][i];
}

// Four iterations in the lower lanes, summed as RunAvx2's lanes sum them.
template <int U>
KV_AVX2 [[gnu::always_inline]] inline void RunAvx2Four(const float* __restrict taps, const float* newest, int delays,
                                                       float* __restrict out)
{
    __m128 acc[U];
    for (int q = 0; q < U; ++q)
        acc[q] = _mm_setzero_ps();
    for (int k = 0; k < delays; ++k) {
        const __m128 x = _mm_loadu_ps(newest - k);
        const float* t = taps + k * U;
        for (int q = 0; q < U; ++q)
            acc[q] = _mm_fmadd_ps(_mm_broadcast_ss(t + q), x, acc[q]);
    }
    alignas(16) float lanes[U][4];
    for (int q = 0; q < U; ++q)
        _mm_store_ps(lanes[q], acc[q]);
    for (int i = 0; i < 4; ++i)
        for (int q = 0; q < U; ++q)
            out[i * U + q] = lanes[q][i];
}

// Four phases, four iterations: two iterations' phases to a vector, so one broadcast of
// the taps and two permutes of the inputs serve all sixteen outputs of a delay, which
// then lie in output order. Each lane sums as RunAvx2Four's (the same fused steps).
[[gnu::always_inline]] KV_AVX2 inline void RunAvx2FourPhasesFour(const float* __restrict taps, const float* newest,
                                                                 int delays, float* __restrict out)
{
    const __m256i first = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i second = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    __m256 acc0 = _mm256_setzero_ps(), acc1 = _mm256_setzero_ps();
#pragma GCC unroll 4
    for (int k = 0; k < delays; ++k) {
        const __m256 x = _mm256_castps128_ps256(_mm_loadu_ps(newest - k));
        const __m256 h = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(taps + k * 4));
        acc0 = _mm256_fmadd_ps(h, _mm256_permutevar8x32_ps(x, first), acc0);
        acc1 = _mm256_fmadd_ps(h, _mm256_permutevar8x32_ps(x, second), acc1);
    }
    _mm256_storeu_ps(out, acc0);
    _mm256_storeu_ps(out + 8, acc1);
}

// A dozen or so accumulators keep the adds busy without spilling. Runs of fewer lanes
// follow for what is left (a short call is common), each lane summing as in the widest.
template <int U> constexpr int Vectors()
{
    return U <= 4 ? 2 : 1;
}

template <int U> void RaiseSse(const float* taps, const float* x, int delays, float* output, int iterations)
{
    int it = 0;
    if constexpr (Vectors<U>() > 1)
        for (; it + 8 <= iterations; it += 8)
            RunSse<U, 2>(taps, x + it, delays, output + it * U);
    for (; it + 4 <= iterations; it += 4)
        RunSse<U, 1>(taps, x + it, delays, output + it * U);
    if (it < iterations) {
        float scratch[4 * U];
        RunSse<U, 1>(taps, x + it, delays, scratch);
        std::copy_n(scratch, (iterations - it) * U, output + it * U);
    }
}

// Fewer iterations than a run of four: each iteration's phases side by side in the lanes
// instead (eight or four to a vector), every output still summed for k = 0, 1, ... with
// the same fused multiply-add, so it comes out as in a run of iterations. N iterations.
template <int U, int N>
KV_AVX2 [[gnu::always_inline]] inline void RunAvx2Phases(const float* __restrict taps, const float* newest, int delays,
                                                         float* __restrict out)
{
    if constexpr (U % 8 == 0) {
        constexpr int W = U / 8;
        __m256 acc[N][W];
        for (int i = 0; i < N; ++i)
            for (int w = 0; w < W; ++w)
                acc[i][w] = _mm256_setzero_ps();
        for (int k = 0; k < delays; ++k) {
            const float* t = taps + k * U;
            for (int i = 0; i < N; ++i) {
                const __m256 x = _mm256_broadcast_ss(newest + i - k);
                for (int w = 0; w < W; ++w)
                    acc[i][w] = _mm256_fmadd_ps(_mm256_loadu_ps(t + 8 * w), x, acc[i][w]);
            }
        }
        for (int i = 0; i < N; ++i)
            for (int w = 0; w < W; ++w)
                _mm256_storeu_ps(out + i * U + 8 * w, acc[i][w]);
    } else {
        constexpr int W = U / 4;
        __m128 acc[N][W];
        for (int i = 0; i < N; ++i)
            for (int w = 0; w < W; ++w)
                acc[i][w] = _mm_setzero_ps();
        for (int k = 0; k < delays; ++k) {
            const float* t = taps + k * U;
            for (int i = 0; i < N; ++i) {
                const __m128 x = _mm_broadcast_ss(newest + i - k);
                for (int w = 0; w < W; ++w)
                    acc[i][w] = _mm_fmadd_ps(_mm_loadu_ps(t + 4 * w), x, acc[i][w]);
            }
        }
        for (int i = 0; i < N; ++i)
            for (int w = 0; w < W; ++w)
                _mm_storeu_ps(out + i * U + 4 * w, acc[i][w]);
    }
}

template <int U> KV_AVX2 void RaiseAvx2(const float* taps, const float* x, int delays, float* output, int iterations)
{
    int it = 0;
    if constexpr (Vectors<U>() > 1)
        for (; it + 16 <= iterations; it += 16)
            RunAvx2<U, 2>(taps, x + it, delays, output + it * U);
    for (; it + 8 <= iterations; it += 8)
        RunAvx2<U, 1>(taps, x + it, delays, output + it * U);
    for (; it + 4 <= iterations; it += 4) {
        if constexpr (U == 4)
            RunAvx2FourPhasesFour(taps, x + it, delays, output + it * U);
        else
            RunAvx2Four<U>(taps, x + it, delays, output + it * U);
    }
    // A short call (the stretcher's low band gives two iterations) would otherwise pay
    // for a whole run of four into scratch.
    if constexpr (U % 4 == 0) {
        switch (iterations - it) {
        case 1:
            return RunAvx2Phases<U, 1>(taps, x + it, delays, output + it * U);
        case 2:
            return RunAvx2Phases<U, 2>(taps, x + it, delays, output + it * U);
        case 3:
            return RunAvx2Phases<U, 3>(taps, x + it, delays, output + it * U);
        default:
            return;
        }
    }
    if (it < iterations) {
        float scratch[4 * U];
        RunAvx2Four<U>(taps, x + it, delays, scratch);
        std::copy_n(scratch, (iterations - it) * U, output + it * U);
    }
}

bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

} // namespace

static_assert(kRaiseReadAhead >= 16, "a run reads up to 16 inputs ahead");

RaiseKernel BestRaiseKernel(int up)
{
    const bool avx2 = HasAvx2();
    switch (up) {
    case 2:
        return avx2 ? RaiseAvx2<2> : RaiseSse<2>;
    case 3:
        return avx2 ? RaiseAvx2<3> : RaiseSse<3>;
    case 4:
        return avx2 ? RaiseAvx2<4> : RaiseSse<4>;
    case 8:
        return avx2 ? RaiseAvx2<8> : RaiseSse<8>;
    default:
        return nullptr;
    }
}

} // namespace IPP
