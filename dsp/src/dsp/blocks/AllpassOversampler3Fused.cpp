// Built with the baseline flags: only the kernel below uses AVX2 and FMA, through the target
// attribute, so no inline function another file shares can come out of here with them.
#include "dsp/blocks/AllpassOversampler3.h"

#include <immintrin.h>

#define KV_FUSED __attribute__((target("avx2,fma")))

namespace DSP {

namespace {

// Both chains' d or e of one section.
KV_FUSED inline __m128d Coefficients(int section, int which)
{
    using AllpassOversampler3Coefficients::kSections;
    return _mm_set_pd(kSections[1][section][which], kSections[0][section][which]);
}

KV_FUSED inline __m128d Fma(__m128d a, __m128d b, __m128d c)
{
    return _mm_fmadd_pd(a, b, c);
}

// c - a b
KV_FUSED inline __m128d Fnma(__m128d a, __m128d b, __m128d c)
{
    return _mm_fnmadd_pd(a, b, c);
}

// The steps of Run3 with y = u2 + d (u - y2) + e u1 - e y1: each recursion's newest output
// enters through the last fused product, so a step waits on one of them; the other terms
// are ready before.
template <bool ZeroTail>
KV_FUSED void FusedSteps(double (*history)[2][2], double& allpass, double x0, double x1, double x2,
                         double* output) KV_REALTIME
{
    __m128d u0 = _mm_set1_pd(x0), u1 = _mm_set1_pd(x1), u2 = _mm_set1_pd(x2);
    __m128d p = _mm_loadu_pd(history[0][0]), q = _mm_loadu_pd(history[0][1]);
    for (int s = 0; s < 3; ++s) {
        const __m128d d = Coefficients(s, 0), e = Coefficients(s, 1);
        const __m128d a = p, b = q;
        p = _mm_loadu_pd(history[s + 1][0]);
        q = _mm_loadu_pd(history[s + 1][1]);
        const __m128d y0 = Fnma(e, p, Fma(d, _mm_sub_pd(u0, q), Fma(e, a, b)));
        __m128d y1, y2;
        if (ZeroTail && s == 0) {
            y1 = Fnma(e, y0, Fnma(d, p, Fma(e, u0, a)));
            y2 = Fnma(e, y1, Fnma(d, y0, u0));
        } else {
            y1 = Fnma(e, y0, Fma(d, _mm_sub_pd(u1, p), Fma(e, u0, a)));
            y2 = Fnma(e, y1, Fma(d, _mm_sub_pd(u2, y0), Fma(e, u1, u0)));
        }
        _mm_storeu_pd(history[s][0], u2);
        _mm_storeu_pd(history[s][1], u1);
        u0 = y0;
        u1 = y1;
        u2 = y2;
    }
    _mm_storeu_pd(history[3][0], u2);
    _mm_storeu_pd(history[3][1], u1);
    // The first-order allpass on chain 0, a = r1 + k (a1 - r).
    const __m128d k = _mm_set_sd(AllpassOversampler3Coefficients::kFirstOrder);
    const __m128d a0 = _mm_fmadd_sd(k, _mm_sub_sd(_mm_set_sd(allpass), u0), p);
    const __m128d a1 = _mm_fmadd_sd(k, _mm_sub_sd(a0, u1), u0);
    const __m128d a2 = _mm_fmadd_sd(k, _mm_sub_sd(a1, u2), u1);
    allpass = _mm_cvtsd_f64(a2);
    // The mean of the chains: chain 1 in the high lane, the allpass in the low one.
    output[0] = (_mm_cvtsd_f64(_mm_unpackhi_pd(u0, u0)) + _mm_cvtsd_f64(a0)) * 0.5;
    if (ZeroTail) {
        output[1] = (_mm_cvtsd_f64(_mm_unpackhi_pd(u1, u1)) + _mm_cvtsd_f64(a1)) * 0.5;
        output[2] = (_mm_cvtsd_f64(_mm_unpackhi_pd(u2, u2)) + _mm_cvtsd_f64(a2)) * 0.5;
    }
}

} // namespace

template <bool ZeroTail>
void AllpassOversampler3::Run3Fused(double x0, double x1, double x2, double* output) KV_REALTIME
{
    FusedSteps<ZeroTail>(history_, allpass_, x0, x1, x2, output);
}

template void AllpassOversampler3::Run3Fused<true>(double, double, double, double*) KV_REALTIME;
template void AllpassOversampler3::Run3Fused<false>(double, double, double, double*) KV_REALTIME;

} // namespace DSP
