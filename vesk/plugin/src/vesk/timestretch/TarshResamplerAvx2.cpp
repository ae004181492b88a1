// Built with the baseline flags: only these functions use AVX2 and FMA, through the target
// attribute, so no inline function another file shares can come out of here with them.
#include "vesk/timestretch/TarshResamplerKernels.h"

#include <immintrin.h>

#define KV_AVX2 __attribute__((target("avx2,fma")))

namespace KvTarsh {

namespace {

// The 16 taps most phases of the unstretched table have: the first eight products fused onto
// the rounded last eight, written out so that no compiler fuses them another way. Every path
// reads a 16-tap frame through here: a frame's value must not depend on which path its group
// of eight took, or the output would depend on where the host's blocks split the run.
KV_AVX2 inline __m256 Accumulate16(const float* x, const float* h)
{
    const __m256 high = _mm256_mul_ps(_mm256_loadu_ps(x + 8), _mm256_loadu_ps(h + 8));
    return _mm256_fmadd_ps(_mm256_loadu_ps(x), _mm256_loadu_ps(h), high);
}

// The products of count taps folded into eight lanes; the last partial group of eight
// reads only the taps it has, so no window reads past its end.
KV_AVX2 inline __m256 Accumulate(int count, const float* x, const float* h)
{
    if (count == 16)
        return Accumulate16(x, h);
    __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        s0 = _mm256_fmadd_ps(_mm256_loadu_ps(x + i), _mm256_loadu_ps(h + i), s0);
        s1 = _mm256_fmadd_ps(_mm256_loadu_ps(x + i + 8), _mm256_loadu_ps(h + i + 8), s1);
    }
    if (i + 8 <= count) {
        s0 = _mm256_fmadd_ps(_mm256_loadu_ps(x + i), _mm256_loadu_ps(h + i), s0);
        i += 8;
    }
    if (i < count) {
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lanes);
        s1 = _mm256_fmadd_ps(_mm256_maskload_ps(x + i, mask), _mm256_maskload_ps(h + i, mask), s1);
    }
    return _mm256_add_ps(s0, s1);
}

// Lane k of the mask at kTails + 8 - n is set for k < n: the tail of n taps.
alignas(64) constexpr int32_t kTails[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

KV_AVX2 inline __m256i TailMask(int taps)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTails + 8 - taps));
}

// Accumulate for a count of Base to Base + 7 taps (Base a multiple of 8), with the blocks of 16
// and 8 unrolled: the same products in the same order through the same accumulators, and only
// the masked tail's length left to the count, so the two counts of a stretched table's rows
// (16 and 17, 25 and 26, 54 and 55) share one path. At a count of Base the tail adds +0 to an
// accumulator that began at +0 and so is never -0, which changes nothing: a frame reads the
// same bits whether its group of eight took this path or the general one. Only the samples'
// tail is masked: the taps past a phase are finite (its zeros, the next phase's or the table's
// padding), so each product with a masked sample is a zero, as in Accumulate, and a zero's sign
// does not reach a sum that the last + 0 leaves.
template <int Base>
[[gnu::always_inline]] KV_AVX2 inline __m256 AccumulateTail(__m256i tail, const float* x, const float* h)
{
    static_assert(Base % 8 == 0 && Base >= 16);
    __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
#pragma GCC unroll 16
    for (int i = 0; i + 16 <= Base; i += 16) {
        s0 = _mm256_fmadd_ps(_mm256_loadu_ps(x + i), _mm256_loadu_ps(h + i), s0);
        s1 = _mm256_fmadd_ps(_mm256_loadu_ps(x + i + 8), _mm256_loadu_ps(h + i + 8), s1);
    }
    if constexpr (Base % 16 == 8)
        s0 = _mm256_fmadd_ps(_mm256_loadu_ps(x + Base - 8), _mm256_loadu_ps(h + Base - 8), s0);
    s1 = _mm256_fmadd_ps(_mm256_maskload_ps(x + Base, tail), _mm256_loadu_ps(h + Base), s1);
    return _mm256_add_ps(s0, s1);
}

template <int Base>
[[gnu::always_inline]] KV_AVX2 inline __m256 AccumulateFrom(int count, const float* x, const float* h)
{
    if (Base == 16 && count == 16)
        return Accumulate16(x, h);
    return AccumulateTail<Base>(TailMask(count - Base), x, h);
}

// Each of eight vectors' lane sum, side by side in one vector.
KV_AVX2 inline __m256 Fold8(const __m256* v)
{
    const __m256 t0 = _mm256_hadd_ps(v[0], v[1]);
    const __m256 t1 = _mm256_hadd_ps(v[2], v[3]);
    const __m256 t2 = _mm256_hadd_ps(v[4], v[5]);
    const __m256 t3 = _mm256_hadd_ps(v[6], v[7]);
    const __m256 u0 = _mm256_hadd_ps(t0, t1);
    const __m256 u1 = _mm256_hadd_ps(t2, t3);
    const __m256 sums = _mm256_add_ps(_mm256_permute2f128_ps(u0, u1, 0x20), _mm256_permute2f128_ps(u0, u1, 0x31));
    // A sum of products that are all -0 is +0, as the four-lane kernel gives it.
    return _mm256_add_ps(sums, _mm256_setzero_ps());
}

// Four positions' whole parts and phases, as the vector finder works them out: floor, and the
// fraction's phase rounded as the current rounding mode rounds (as the scalar finder's shift
// by 2^52 does).
KV_AVX2 inline void WholeAndPhase(__m256d a, __m256d P, __m128i& index, __m128i& j)
{
    const __m256d whole = _mm256_floor_pd(a);
    const __m256d x = _mm256_mul_pd(_mm256_sub_pd(a, whole), P);
    j = _mm256_cvtpd_epi32(_mm256_round_pd(x, _MM_FROUND_CUR_DIRECTION));
    index = _mm256_cvtpd_epi32(whole);
}

// Eight frames of one ring, each folded as Fold8 folds it. Base as for AccumulateFrom, with
// counts[f] where the frame's tail mask starts in kTails (Base + 8 - count); 0 for any count
// (Accumulate), 1 for 16 taps at every frame (Accumulate16).
template <int Base>
[[gnu::always_inline]] KV_AVX2 inline __m256 ReadGroup(const float* ring, const int32_t* firsts, const int32_t* counts,
                                                       const float* coefficients, const int32_t* taps)
{
    __m256 v[8];
#pragma GCC unroll 8
    for (int f = 0; f < 8; ++f) {
        const float* x = ring + firsts[f];
        const float* h = coefficients + taps[f];
        if constexpr (Base == 1)
            v[f] = Accumulate16(x, h);
        else if constexpr (Base == 0)
            v[f] = Accumulate(counts[f], x, h);
        else if (Base == 16 && counts[f] == 8)
            v[f] = Accumulate16(x, h);
        else
            v[f] = AccumulateTail<Base>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTails + counts[f])), x, h);
    }
    return Fold8(v);
}

// ReadRunsAvx2 for a table whose two row lengths take AccumulateFrom<Base> (0: Accumulate).
template <int Base>
KV_AVX2 bool ReadRuns(const TapLayout& t, double& position, double step, int run, int64_t ringLength,
                      const float* const* rings, int channels, float* const* to, int64_t offset)
{
    const __m256d P = _mm256_set1_pd(t.phases);
    const __m256i one = _mm256_set1_epi32(1), phaseCount = _mm256_set1_epi32(t.phaseCount);
    const __m256i centreRest = _mm256_set1_epi32(t.centreRest), centreWhole = _mm256_set1_epi32(t.centreWhole);
    const __m256i lengthRest = _mm256_set1_epi32(t.lengthRest), shortLength = _mm256_set1_epi32(t.shortLength);
    const __m256i stride = _mm256_set1_epi32(t.stride), sixteen = _mm256_set1_epi32(16);
    // Indices within 2^30 either way keep every window's end in 32 bits; not a number converts
    // to the least int and lands outside with the rest.
    const __m256i reach = _mm256_set1_epi32(1 << 30), lowest = _mm256_set1_epi32(-(1 << 30));
    const __m256i end = _mm256_set1_epi32(int32_t(ringLength < 0x7fffffff ? ringLength : 0x7fffffff));
    const bool longPhases = t.shortLength + 1 > t.stride;
    // The taps of the whole run first, and none read where a window leaves the ring.
    double a = position;
    alignas(32) int32_t firsts[kOnePassRun], counts[kOnePassRun], taps[kOnePassRun];
    uint32_t sixteens = 0;
    for (int g = 0, i = 0; i < run; ++g, i += 8) {
        const int n = run - i < 8 ? run - i : 8;
        // Each position the previous one plus the step, as the frames have always advanced.
        __m256d a0, a1;
        if (n == 8) {
            const double p0 = a, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step, p4 = p3 + step, p5 = p4 + step,
                         p6 = p5 + step, p7 = p6 + step;
            a = p7 + step;
            a0 = _mm256_setr_pd(p0, p1, p2, p3);
            a1 = _mm256_setr_pd(p4, p5, p6, p7);
        } else {
            // The last position again in the lanes past the run: they read inside whenever it does.
            alignas(32) double padded[8];
            for (int f = 0; f < 8; ++f) {
                padded[f] = a;
                if (f + 1 < n)
                    a += step;
            }
            a += step;
            a0 = _mm256_load_pd(padded);
            a1 = _mm256_load_pd(padded + 4);
        }
        __m128i index0, j0, index1, j1;
        WholeAndPhase(a0, P, index0, j0);
        WholeAndPhase(a1, P, index1, j1);
        const __m256i index = _mm256_set_m128i(index1, index0), j = _mm256_set_m128i(j1, j0);
        // As the vector finder: early where j <= centreRest, and one tap more where d <= lengthRest.
        const __m256i early = _mm256_cmpgt_epi32(_mm256_add_epi32(centreRest, one), j);
        const __m256i d = _mm256_add_epi32(_mm256_sub_epi32(centreRest, j), _mm256_andnot_si256(early, phaseCount));
        const __m256i first = _mm256_add_epi32(_mm256_sub_epi32(index, centreWhole), _mm256_andnot_si256(early, one));
        const __m256i count = _mm256_sub_epi32(shortLength, _mm256_cmpgt_epi32(_mm256_add_epi32(lengthRest, one), d));
        const __m256i outside = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(index, reach), _mm256_cmpgt_epi32(lowest, index)),
            _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), first),
                            _mm256_cmpgt_epi32(_mm256_add_epi32(first, count), end)));
        if (!_mm256_testz_si256(outside, outside))
            return false;
        _mm256_store_si256(reinterpret_cast<__m256i*>(firsts + i), first);
        // What ReadGroup<Base> reads of the count.
        _mm256_store_si256(reinterpret_cast<__m256i*>(counts + i),
                           Base > 1 ? _mm256_sub_epi32(_mm256_set1_epi32(Base + 8), count) : count);
        _mm256_store_si256(reinterpret_cast<__m256i*>(taps + i), _mm256_mullo_epi32(j, stride));
        if (longPhases) {
            int longs = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(count, stride)));
            if (longs != 0) {
                alignas(32) int32_t phases[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(phases), j);
                for (longs &= (1 << n) - 1; longs != 0; longs &= longs - 1) {
                    const int f = __builtin_ctz(unsigned(longs));
                    taps[i + f] = int32_t(t.starts[phases[f]]);
                }
            }
        }
        // A group of 16-tap frames throughout reads them without a look at each count.
        if (Base == 0 || Base == 16)
            sixteens |= uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(count, sixteen)) == -1) << g;
    }
    position = a;
    for (int c = 0; c < channels; ++c) {
        const float* ring = rings[c];
        float* out = to[c] + offset;
        for (int g = 0, i = 0; i < run; ++g, i += 8) {
            const __m256 sums = (sixteens >> g) & 1
                                    ? ReadGroup<1>(ring, firsts + i, counts + i, t.coefficients, taps + i)
                                    : ReadGroup<Base>(ring, firsts + i, counts + i, t.coefficients, taps + i);
            if (run - i >= 8) {
                _mm256_storeu_ps(out + i, sums);
            } else {
                alignas(32) float lanes[8];
                _mm256_store_ps(lanes, sums);
                for (int f = 0; f < run - i; ++f)
                    out[i + f] = lanes[f];
            }
        }
    }
    return true;
}

} // namespace

KV_AVX2 void ReadRunAvx2(const float* ring, const int64_t* firsts, const int* counts, const float* const* phases,
                         int run, float* to) KV_REALTIME
{
    for (int i = 0; i < run; i += 8) {
        const int n = run - i < 8 ? run - i : 8;
        __m256 v[8];
        // A full group whose counts share one multiple of 8 (one row length of a table and the
        // length one tap longer) takes that length's unrolled path.
        int eighths = 0;
        bool sixteen = false;
        if (n == 8) {
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts + i));
            const __m256i same = _mm256_cmpeq_epi32(_mm256_srli_epi32(c, 3), _mm256_set1_epi32(counts[i] >> 3));
            eighths = _mm256_movemask_epi8(same) == -1 ? counts[i] >> 3 : 0;
            sixteen = _mm256_movemask_epi8(_mm256_cmpeq_epi32(c, _mm256_set1_epi32(16))) == -1;
        }
        if (sixteen) {
            for (int f = 0; f < 8; ++f)
                v[f] = Accumulate16(ring + firsts[i + f], phases[i + f]);
        } else if (eighths == 2) {
            for (int f = 0; f < 8; ++f)
                v[f] = AccumulateFrom<16>(counts[i + f], ring + firsts[i + f], phases[i + f]);
        } else if (eighths == 3) {
            for (int f = 0; f < 8; ++f)
                v[f] = AccumulateFrom<24>(counts[i + f], ring + firsts[i + f], phases[i + f]);
        } else if (eighths == 6) {
            for (int f = 0; f < 8; ++f)
                v[f] = AccumulateFrom<48>(counts[i + f], ring + firsts[i + f], phases[i + f]);
        } else {
            for (int f = 0; f < n; ++f)
                v[f] = Accumulate(counts[i + f], ring + firsts[i + f], phases[i + f]);
            for (int f = n; f < 8; ++f)
                v[f] = _mm256_setzero_ps();
        }
        const __m256 sums = Fold8(v);
        if (n == 8) {
            _mm256_storeu_ps(to + i, sums);
        } else {
            alignas(32) float lanes[8];
            _mm256_store_ps(lanes, sums);
            for (int f = 0; f < n; ++f)
                to[i + f] = lanes[f];
        }
    }
}

KV_AVX2 bool FindTapsAvx2(const TapLayout& t, const double* positions, int run, int64_t ringLength, int64_t* firsts,
                          int* counts, const float** phases) KV_REALTIME
{
    // The indices are worked in 32 bits: a position further out (or not a number) is found
    // the scalar way.
    const __m256d lowest = _mm256_set1_pd(-1073741824.0), highest = _mm256_set1_pd(1073741824.0);
    const __m256d P = _mm256_set1_pd(t.phases);
    const __m128i one = _mm_set1_epi32(1), phaseCount = _mm_set1_epi32(t.phaseCount);
    const __m128i centreRest = _mm_set1_epi32(t.centreRest), centreWhole = _mm_set1_epi32(t.centreWhole);
    const __m128i lengthRest = _mm_set1_epi32(t.lengthRest), shortLength = _mm_set1_epi32(t.shortLength);
    const __m256i lineBytes = _mm256_set1_epi64x(int64_t(t.stride) * int64_t(sizeof(float)));
    const __m256i base = _mm256_set1_epi64x(int64_t(reinterpret_cast<intptr_t>(t.coefficients)));
    __m256d outside = _mm256_setzero_pd();
    __m128i least = _mm_set1_epi32(0x7fffffff), most = _mm_set1_epi32(-0x7fffffff - 1);
    int i = 0;
    for (; i + 4 <= run; i += 4) {
        const __m256d a = _mm256_loadu_pd(positions + i);
        outside = _mm256_or_pd(
            outside, _mm256_or_pd(_mm256_cmp_pd(a, lowest, _CMP_NGE_UQ), _mm256_cmp_pd(a, highest, _CMP_NLE_UQ)));
        __m128i index, j;
        WholeAndPhase(a, P, index, j);
        // early: j <= centreRest.
        const __m128i early = _mm_cmpgt_epi32(_mm_add_epi32(centreRest, one), j);
        const __m128i d = _mm_add_epi32(_mm_sub_epi32(centreRest, j), _mm_andnot_si128(early, phaseCount));
        const __m128i first = _mm_add_epi32(_mm_sub_epi32(index, centreWhole), _mm_andnot_si128(early, one));
        // One tap more where d <= lengthRest (the comparison's true is -1).
        const __m128i count = _mm_sub_epi32(shortLength, _mm_cmpgt_epi32(_mm_add_epi32(lengthRest, one), d));
        const __m256i taps = _mm256_add_epi64(base, _mm256_mul_epu32(_mm256_cvtepi32_epi64(j), lineBytes));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(firsts + i), _mm256_cvtepi32_epi64(first));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(counts + i), count);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(phases + i), taps);
        for (int f = i; f < i + 4; ++f)
            __builtin_prefetch(phases[f]);
        least = _mm_min_epi32(least, first);
        most = _mm_max_epi32(most, _mm_add_epi32(first, count));
    }
    if (_mm256_movemask_pd(outside) != 0)
        return FindTapsScalar(t, positions, run, ringLength, firsts, counts, phases);
    alignas(16) int lows[4], highs[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lows), least);
    _mm_store_si128(reinterpret_cast<__m128i*>(highs), most);
    bool inside = true;
    for (int f = 0; f < 4; ++f)
        inside = inside && lows[f] >= 0 && int64_t(highs[f]) <= ringLength;
    if (i < run)
        inside = FindTapsScalar(t, positions + i, run - i, ringLength, firsts + i, counts + i, phases + i) && inside;
    return inside;
}

OnePassReader OnePassReaderAvx2(const TapLayout& t)
{
    // The two row lengths of a table share one multiple of 8 unless the shorter ends a group.
    switch (t.shortLength % 8 == 7 ? 0 : t.shortLength / 8 * 8) {
    case 16:
        return ReadRuns<16>;
    case 24:
        return ReadRuns<24>;
    case 48:
        return ReadRuns<48>;
    default:
        return ReadRuns<0>;
    }
}

bool ReadRunOnePassAvx2(const TapLayout& t, double& position, double step, int run, int64_t ringLength,
                        const float* const* rings, int channels, float* const* to, int64_t offset) KV_REALTIME
{
    return run <= kOnePassRun && OnePassReaderAvx2(t)(t, position, step, run, ringLength, rings, channels, to, offset);
}

bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

RunKernel BestRunKernel()
{
    return HasAvx2() ? ReadRunAvx2 : ReadRunSse2;
}

TapFinder BestTapFinder()
{
    return HasAvx2() ? FindTapsAvx2 : FindTapsScalar;
}

} // namespace KvTarsh
