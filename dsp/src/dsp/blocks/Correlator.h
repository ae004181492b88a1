#pragma once

#include "dsp/blocks/AlignedFloats.h"
#include "dsp/blocks/FFTImpl.h"

#include <boost/noncopyable.hpp>

namespace DSP {

// Short-time auto- and cross-correlation of frames through the FFT, divided per lag
// by the correlation of the analysis window with itself, so a lag's value does not
// fall off only because the window tapers. Frames of L samples are windowed with
// 1 - cos(2 pi (i + 0.5) / L) (a Hann window of peak 2) and zero-padded to M points,
// M a power of two of at least L + K, so lags below K do not wrap.
//
// Auto forms give lag t as (M / 2) x the direct sum of x[i] x[i + t]; the cross form
// gives (M / 2) x the sum of a[i + t] x b[i], so a frame correlated with itself
// equals its autocorrelation. Then each is multiplied by the lag norm.
//
// Init allocates and plans FFTs (configuration thread). The correlation calls are
// real-time safe; one thread at a time.
class Correlator : private boost::noncopyable {
public:
    Correlator();
    virtual ~Correlator();

    // L: frame length; K: the second length (-1: L); cross builds the second spectrum.
    void Init(int frameLength, int secondLength = -1, bool cross = false);

    // Lags 0 .. maxLag of the power autocorrelation of n (-1: L) samples; a maxLag of
    // -1 or of n or more becomes n - 1.
    void AutoCorrelate(const float* input, float* output, int maxLag = -1, int n = -1, bool window = true);
    // The same from the magnitude spectrum; the lag norms only with normalise.
    void MagnitudeCorrelate(const float* input, float* output, int maxLag = -1, int n = -1, bool window = true,
                            bool normalise = true);
    // Lags -a .. a (2a + 1 values, the most negative first); a of -1: n / 2 - 1.
    // Whitening divides every bin of the cross spectrum by the root of its magnitude.
    void CrossCorrelate(const float* first, const float* second, float* output, int maxLag = -1, int n = -1,
                        bool window = true, bool whitening = false);

    int GetFrameLength() const { return frameLength_; }
    int GetTransformSize() const { return size_; }
    int GetBinCount() const { return size_ / 2 + 1; }
    const float* GetWindow() const { return window_.Data(); }
    // 2L values: index L + t holds lag t's norm.
    const float* GetLagNorms() const { return lagNorm_.Data(); }

private:
    int Length(int n) const;
    void PrepareFrame(const float* input, int n, bool window, float* spectrum, bool reversed = false);
    // Lags 0 .. M / 2 of the spectrum's powers (or magnitudes) into output.
    void CorrelateSpectrum(bool magnitude, bool clearTiny, float* lags);

    int frameLength_ = 0;
    int size_ = 0;
    FFTImpl<float> fft_;
    FFTImpl<float> halfFft_;
    AlignedFloats window_;
    AlignedFloats work_;
    AlignedFloats spectrum_;
    AlignedFloats spectrum2_;
    AlignedFloats lags_;
    AlignedFloats sineTable_;
    AlignedFloats cosineTable_;
    AlignedFloats lagNorm_;
};

} // namespace DSP
