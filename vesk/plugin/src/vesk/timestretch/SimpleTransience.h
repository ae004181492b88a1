#pragma once

#include "vesk/timestretch/RunningHann.h"

#include "dsp/blocks/AlignedFloats.h"
#include "dsp/blocks/DataTailT.h"
#include "dsp/blocks/OversampledFilterbank.h"

#include <boost/noncopyable.hpp>

#include <cstdint>
#include <vector>

namespace DSP {

// Onset detection: per hop of a small Hann filterbank, every bin's level (smoothed
// across bins and in time) is compared with its level 10 ms earlier; the scores make
// one onset value per hop, whose peaks above 0.1 become transients {position,
// strength}, kept for about a second and queried by position range.
//
// Configure allocates (configuration thread). Analyze and FindTransient are
// real-time safe; one thread at a time.
class SimpleTransience : private boost::noncopyable {
public:
    struct Transient {
        int64_t position = 0; // in hops while listed, in frames from FindTransient
        float strength = 0.0f;
    };

    // mono: channels 0 and 1 are summed and analysed as one.
    explicit SimpleTransience(bool mono = true) : mono_(mono) {}
    virtual ~SimpleTransience();

    // history: the most frames one Analyze call hands over.
    void Configure(int channels, double rate, int history);
    void Analyze(const float* const* channels, int frames, int offset = 0);
    // Real-time safe: the other's analysis state copied into this one's storage;
    // both configured alike.
    void CopyStateFrom(const SimpleTransience& other);
    // The strongest transient positioned within [from, to] (frames); {0, 0} for none.
    Transient FindTransient(int64_t from, int64_t to) const;

    // Frames from an onset in the input to its report: (a + f / 2) u + M / 2.
    int GetLatency() const { return (halfLength_ + tenMsHops_ / 2) * hop_ + fftSize_ / 2; }
    int GetHop() const { return hop_; }
    int GetFFTSize() const { return fftSize_; }
    int GetHalfLength() const { return halfLength_; }
    int GetTenMsHops() const { return tenMsHops_; }
    int GetSpacing() const { return spacing_; }
    int64_t GetHopCount() const { return hops_; }
    // The latest onset value.
    float GetOnset() const { return onsets_.empty() ? 0.0f : onsets_[size_t(onsetIndex_)]; }

private:
    // One hop of input and its spectrum (the index among the filterbank's last ones).
    void ProcessHop(const float* const* frames, int spectrum);
    void PickPeak();
    // The hop, within reach of the latest, where the input's high-passed energy rose
    // most; -1 when no hop there rose clearly.
    int64_t FindJump() const;

    bool mono_;
    int channels_ = 0;
    int analysed_ = 0;
    int fftSize_ = 0;
    int hop_ = 1;
    int bins_ = 0;
    int tenMsHops_ = 1;
    int halfLength_ = 0;
    int spacing_ = 1;
    double rate_ = 0.0;
    OversampledFilterbank filterbank_;
    DataTailT<float> input_;
    // analysed x hops x stride: every spectrum as aligned as the first, so the transform
    // writes it in place rather than through its work buffer.
    AlignedFloats spectra_;
    int stride_ = 0;
    std::vector<float*> spectraPointers_;
    std::vector<const float*> hopPointers_;
    std::vector<float> levels_; // per channel its bin magnitudes, 4 reflected bins each side
    std::vector<float> smoothed_;
    std::vector<double> ratios_; // one channel's bins: their averages
    float kernel_[9] = {};
    std::vector<float> history_; // f slots x analysed x K
    int slot_ = 0;
    RunningHanns<double> averages_; // analysed x K
    std::vector<float> onsets_;
    int onsetIndex_ = 0;
    std::vector<Transient> accepted_;
    int acceptedIndex_ = -1;
    int acceptedCount_ = 0;
    Transient lastCandidate_;
    int64_t hops_ = 0;
    int energyIndex_ = 0; // hops_ modulo hopEnergy_'s size
    int64_t riseStart_ = 0;
    // Per hop, the energy of the input's second difference (what a click or an attack
    // adds most to), for the last hops within reach of a peak; and per analysed
    // channel the two input samples before the current hop.
    std::vector<double> hopEnergy_;
    std::vector<float> lastInputs_;
};

} // namespace DSP
