#pragma once

#include "dsp/blocks/AlignedFloats.h"
#include "dsp/blocks/DataTail.h"
#include "dsp/blocks/FFTImpl.h"

#include <boost/noncopyable.hpp>

#include <cstdint>

namespace DSP {

// Short-time Fourier analysis and overlap-add resynthesis: frames of L samples every
// H samples, windowed and transformed with N points (L <= N). Spectra use the FFT
// wrapper's layout, N + 2 floats per frame, a channel's frames one after another.
// Resynthesising unchanged spectra returns the input delayed by L - H frames.
//
// Usable after SetFormat and Configure (or SetSizes), which allocate and plan (not
// the audio thread). Analyze, Synthesize and Reset are real-time safe; one thread at
// a time. Block lengths are multiples of H.
class OversampledFilterbank : private boost::noncopyable {
public:
    OversampledFilterbank();
    virtual ~OversampledFilterbank();

    // rate in frames per second; value is only stored.
    virtual void SetFormat(int channels, int rate, float value);
    // Silence in the history and the overlap accumulator.
    virtual void Reset();

    // window kind: >= 0 Kaiser-Bessel-derived with that alpha; -1 Hann; -2 Blackman;
    // other negative values a sinc-shaped analysis and Kaiser synthesis window.
    // frameLength -1 means L = N.
    void Configure(float windowSeconds, int overlap, float windowKind, int frameLength = -1);
    void SetSizes(int fftSize, int hop, float windowKind, int frameLength = -1);

    // n / H frames per channel into spectra[channel] + spectraOffset (floats), from
    // input[channel] + inputOffset. Frame e starts e x frameStride floats further on;
    // a stride of 0 means N + 2, the frames packed.
    void Analyze(const float* const* input, int n, float* const* spectra, int inputOffset = 0, int spectraOffset = 0,
                 int frameStride = 0);
    // n frames per channel into output[channel] + outputOffset from n / H spectra,
    // frameStride as for Analyze.
    void Synthesize(float* const* output, int n, const float* const* spectra, int outputOffset = 0,
                    int spectraOffset = 0, int frameStride = 0);
    // A stride of at least N + 2 floats that keeps every frame as aligned as the
    // first: the transform then writes each spectrum in place instead of through its
    // work buffer. For callers that own their spectra's layout.
    int32_t GetAlignedFrameStride() const;

    // Resizes the history and the accumulator (cleared) and computes the bin edges.
    void Rebuild();
    // Real-time safe: the other's analysis history and synthesis accumulator copied
    // into this one's storage; both configured alike.
    void CopyStateFrom(const OversampledFilterbank& other);

    // What a filterbank configured with these values would use. Any thread.
    static int FFTSizeFor(float rate, float windowSeconds);
    static int HopSizeFor(float rate, float windowSeconds, int overlap);
    static int LatencyFor(float rate, float windowSeconds, int overlap, int frameLength = -1);

    int32_t GetLatency() const { return latency_; }
    int32_t GetFFTSize() const { return fftSize_; }
    int32_t GetFrameLength() const { return frameLength_; }
    int32_t GetHopSize() const { return hop_; }
    int32_t GetChannels() const { return channels_; }
    int32_t GetRate() const { return rate_; }
    float GetValue() const { return value_; }
    // Frequency range of each bin in Hz, N / 2 + 1 values each (after Rebuild).
    const float* GetBinLowerEdges() const { return lowerEdges_.Data(); }
    const float* GetBinUpperEdges() const { return upperEdges_.Data(); }
    const float* GetAnalysisWindow() const { return analysis_.Data(); }
    const float* GetSynthesisWindow() const { return synthesis_.Data(); }

private:
    void ComputeWindows(float windowKind);

    AlignedFloats lowerEdges_;
    AlignedFloats upperEdges_;
    float value_ = 0.0f;
    int32_t channels_ = 0;
    int32_t rate_ = 0;
    int32_t latency_ = 0;
    int32_t fftSize_ = 0;
    int32_t frameLength_ = 0;
    int32_t hop_ = 0;
    int32_t historyLength_ = 0;
    DSP::FFTImpl<float> fft_;
    AlignedFloats time_;
    AlignedFloats analysis_;
    AlignedFloats synthesis_;
    DataTailCirc history_;
    DataTailCirc accumulator_;
};

} // namespace DSP
