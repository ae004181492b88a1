#pragma once

#include "dsp/blocks/DataTailT.h"
#include "dsp/blocks/FFTImpl.h"

#include "kvbase/util/threads/CriticalSection.h"

#include <memory>
#include <vector>

namespace DSP {

// Sharpens a short-time power spectrum column by column: each bin's energy moves
// to the time and frequency where the frame concentrates it, estimated from
// transforms with the window, its frequency-derivative and (for windows other than
// the Gaussian) its time-weighted window. A column comes out `delay` calls after its
// input went in, since energy moves up to that many columns either way.
// One thread at a time per object; copies share the transform and its lock, so
// copies may run on different threads.
class Reassignment {
public:
    Reassignment();
    Reassignment(const Reassignment& other) = default;
    Reassignment& operator=(const Reassignment& other) = default;
    virtual ~Reassignment();

    // Discards all history. A user window of another length falls back to the
    // Gaussian. Allocates.
    void Configure(unsigned channelCount, unsigned windowLength, unsigned fftSize, unsigned hop, unsigned delay);
    // sigma: the Gaussian's width as a fraction of the window length.
    void SetGaussianWindow(float sigma);
    void SetWindow(const double* values, unsigned count);
    void BuildWindowDerivatives();

    // Takes hop new frames per channel from inputs[c] + inputOffset and writes one
    // finished column of binCount powers to outputs[c] + outputOffset.
    void ProcessColumn(const double* const* inputs, float* const* outputs, int inputOffset, int outputOffset);
    void Reset();

    unsigned GetBinCount() const { return binCount; }
    unsigned GetDelay() const { return delay; }
    double GetTimeSpread() const { return timeSpread; }
    bool IsGaussian() const { return gaussian; }
    const std::vector<double>& GetWindow() const { return window; }

private:
    // X = fft(frame x shape) of channel c's newest windowLength frames.
    void Transform(int channel, const std::vector<double>& shape, DataTailT<double>& result);

    bool gaussian = true;
    unsigned channelCount = 0;
    unsigned windowLength = 0;
    unsigned fftSize = 0;
    unsigned binCount = 0;
    unsigned hop = 0;
    unsigned delay = 0;
    unsigned historyLength = 0;
    int column = 0;
    float sigma = 0.16f;
    double timeSpread = 0.0;
    std::shared_ptr<FFTImpl<double>> fft;
    std::vector<double> window;
    std::vector<double> derivativeWindow;
    std::vector<double> timeWindow;
    DataTailT<double> input;
    DataTailT<double> frame;
    DataTailT<double> spectrum;
    DataTailT<double> derivativeSpectrum;
    DataTailT<double> timeSpectrum;
    DataTailT<float> accumulator;
    std::shared_ptr<Atomic::CriticalSection> fftLock;
};

} // namespace DSP
