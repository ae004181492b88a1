#pragma once

#include "dsp/blocks/Correlator.h"
#include "dsp/blocks/DataTail1D.h"

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <vector>

namespace DSP::Vesk {

// Estimates a sample's dominant pitch: an autocorrelation pitch tracker over 150 ms
// windows at half-window hops, whose estimates (in cents) go into a histogram
// weighted by each window's energy; the answer is the smoothed histogram's peak.
// One per sample build, on the building thread; Init allocates.
class RootNoteDetector {
public:
    static constexpr double kMidiNoteZero = 8.175798915643707;
    static constexpr int kFirstBinCents = 2251;

    RootNoteDetector();
    virtual ~RootNoteDetector();

    void Init(float sampleRate);
    // Mono samples; analyses every complete window.
    void Feed(const float* samples, uint32_t count);
    double GetRootFrequency() const;
    // "A4", "C#/Db4"; empty below 15 Hz, above 20 kHz or from octave 9 on.
    static String NoteNameForFrequency(double frequency);

    uint32_t GetWindowLength() const { return windowLength_; }
    uint32_t GetHop() const { return hop_; }
    uint32_t GetMinimumLag() const { return minimumLag_; }
    uint32_t GetMaximumLag() const { return maximumLag_; }
    const std::vector<double>& GetHistogram() const { return histogram_; }

private:
    void AnalyseWindow(const float* samples);

    float sampleRate_ = 0.0f;
    uint32_t windowLength_ = 0;
    uint32_t hop_ = 0;
    uint32_t minimumLag_ = 0;
    uint32_t maximumLag_ = 0;
    DataTail1D queue_;
    Correlator correlator_;
    std::vector<float> window_;
    std::vector<float> lagWeights_;
    std::vector<float> frame_;
    std::vector<float> lags_;
    std::vector<double> histogram_;
};

} // namespace DSP::Vesk
