#pragma once

// The peers our FFT layers are measured against: raw FFTW3f plans and KissFFT,
// each doing a forward plus inverse real transform of n points including the
// inverse's 1/N, as ours do.

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kissfft/kiss_fftr.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace Bench {

inline void FillSignal(float* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = float(std::sin(0.05 * i) + 0.25 * std::cos(0.31 * i));
}

// Our plans come from the wisdom processes share, measured by an earlier process; the peer
// measures its own, now. Call once our plans for every size are made and held.
inline void LetThePeerMeasureAfresh()
{
    fftwf_forget_wisdom();
}

inline void RawFftwRoundTrip(benchmark::State& state, int n)
{
    float* x = fftwf_alloc_real(size_t(n));
    fftwf_complex* spectrum = fftwf_alloc_complex(size_t(n) / 2 + 1);
    float* y = fftwf_alloc_real(size_t(n));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, x, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, y, FFTW_MEASURE | FFTW_DESTROY_INPUT);
    FillSignal(x, n);
    const float scale = 1.0f / float(n);
    for (auto _ : state) {
        fftwf_execute(forward);
        fftwf_execute(inverse); // destroys the spectrum, which the next forward rebuilds
        for (int i = 0; i < n; ++i)
            y[i] *= scale;
        benchmark::DoNotOptimize(y);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(x);
    fftwf_free(spectrum);
    fftwf_free(y);
}

inline void KissFftRoundTrip(benchmark::State& state, int n)
{
    kiss_fftr_cfg forward = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    kiss_fftr_cfg inverse = kiss_fftr_alloc(n, 1, nullptr, nullptr);
    std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    std::vector<kiss_fft_cpx> spectrum(static_cast<size_t>(n) / 2 + 1);
    FillSignal(x.data(), n);
    const float scale = 1.0f / float(n);
    for (auto _ : state) {
        kiss_fftr(forward, x.data(), spectrum.data());
        kiss_fftri(inverse, spectrum.data(), y.data());
        for (int i = 0; i < n; ++i)
            y[size_t(i)] *= scale;
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    kiss_fftr_free(forward);
    kiss_fftr_free(inverse);
}

} // namespace Bench
