/*
 * The constructor sets up the buffers, both plans and the window once, and Run reuses them for
 * frame after frame without allocating. Both plans are bound to the object's own frame and
 * spectrum buffers, so calls to Run on one object must not overlap.
 */
#pragma once

// A bare FFTW3f overlap-add STFT: frames of N every hop, window, forward, inverse,
// window, overlap-add, nothing else. The peer of everything that renders a selection.

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Bench {

class BareFftwStft {
public:
    BareFftwStft(int n, int hop) : n_(n), hop_(hop), window_(size_t(n))
    {
        frame_ = fftwf_alloc_real(size_t(n));
        spectrum_ = fftwf_alloc_complex(size_t(n / 2 + 1));
        // FFTW_MEASURE overwrites the arrays while planning, so planning comes before any signal
        // is loaded.
        forward_ = fftwf_plan_dft_r2c_1d(n, frame_, spectrum_, FFTW_MEASURE);
        inverse_ = fftwf_plan_dft_c2r_1d(n, spectrum_, frame_, FFTW_MEASURE | FFTW_DESTROY_INPUT);
        // A Blackman window sampled at half steps, which makes it symmetric: near 0 at both ends,
        // close to 0.42 + 0.5 + 0.08 = 1 in the middle.
        for (int i = 0; i < n; ++i)
            window_[size_t(i)] = float(0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / n) +
                                       0.08 * std::cos(4.0 * std::numbers::pi * (i + 0.5) / n));
    }
    ~BareFftwStft()
    {
        fftwf_destroy_plan(forward_);
        fftwf_destroy_plan(inverse_);
        fftwf_free(frame_);
        fftwf_free(spectrum_);
    }
    BareFftwStft(const BareFftwStft&) = delete;
    BareFftwStft& operator=(const BareFftwStft&) = delete;

    // y must hold x.size() + N frames.
    void Run(const std::vector<float>& x, std::vector<float>& y)
    {
        std::fill(y.begin(), y.end(), 0.0f);
        const size_t n = size_t(n_);
        // Takes whole frames: with n 4, hop 2 and 11 samples, starts are 0, 2, 4 and 6, and the
        // last sample is not read. Input shorter than n leaves y all zero.
        for (size_t start = 0; start + n <= x.size(); start += size_t(hop_)) {
            const float* in = x.data() + start;
            for (size_t i = 0; i < n; ++i)
                frame_[i] = in[i] * window_[i];
            fftwf_execute(forward_);
            // FFTW does not normalise, so the frame comes back n times as large, and y keeps that
            // scale.
            fftwf_execute(inverse_);
            float* out = y.data() + start;
            for (size_t i = 0; i < n; ++i)
                out[i] += frame_[i] * window_[i];
        }
    }

private:
    // The hop must be above zero, or the loop in Run would not advance.
    int n_, hop_;
    std::vector<float> window_;
    float* frame_ = nullptr;
    fftwf_complex* spectrum_ = nullptr;
    fftwf_plan forward_ = nullptr, inverse_ = nullptr;
};

} // namespace Bench
