#pragma once

#include "dsp/blocks/Resampler.h"
#include "dsp/blocks/SmoothedValue.h"
#include "dsp/element/ElementDispatcher.h"

#include <vector>

namespace DSP::ChorusEffect {

// The canopy's chorus: each channel mixed with a copy read from its own ring at a delay
// swept by one sine LFO (the second channel's sweep shifted by Width), the mix fed back
// into the ring. One or two channels; more pass untouched. Change callbacks and
// ProcessAudio run on the processing side under the processing lock, real-time safe.
class ChorusEffect : public ElementDispatcher {
public:
    // While the element set is being built.
    ChorusEffect(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~ChorusEffect() override;

    void OnDelayChanged(float ms);
    void OnDepthChanged(float depth);
    void OnRateChanged(float hz);
    void OnWidthChanged(float width);
    void OnFeedbackChanged(float feedback);

    uint32_t GetRingLength() const { return ringLength_; }
    // Nothing left in the rings or the feedback and every glide arrived: silence in gives
    // silence out, and a silent block needs only the LFO and the write position moved.
    bool IsAtRest() const KV_REALTIME;
    // Off: every block takes the full path (the tests compare the two).
    void SetRestSkipping(bool on) { restSkipping_ = on; }
    double GetLfoIncrement() const { return lfo_.k; }

protected:
    void OnReset() override;
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;

private:
    bool SkipAtRest(uint32_t frames, float* const* channels) KV_REALTIME;
    bool GlidesArrived() const KV_REALTIME;
    // The block past the rest check, for 0, 1 or 2 channels.
    template <uint32_t channelCount> void Sweep(uint32_t frames, float** channels) KV_REALTIME;

    struct Lfo {
        float sampleRate = 0.0f;
        double k = 0.0;
        double c = 1.0;
        double s = 0.0;
    };

    float delay_ = 4.0f;
    float depth_ = 75.0f;
    float rate_ = 1.2f;
    float width_ = 100.0f;
    float feedback_ = 0.0f;
    bool bypass_ = false;
    bool restSkipping_ = true;
    uint32_t writeIndex_ = 0;
    // Frames in a row whose writes were all exactly zero, up to the ring length: at the
    // ring length every slot holds zero.
    uint32_t quietWrites_ = 0;
    BasicSmoothedValue<double> delaySamples_;
    BasicSmoothedValue<double> depthSamples_;
    SmoothedValue widthCos_;
    SmoothedValue widthSin_;
    SmoothedValue feedbackGain_;
    uint32_t ringLength_;
    std::vector<std::vector<float>> rings_;
    Lfo lfo_;
    Resampler interpolator_;
    std::vector<float> feedbackStates_;
};

} // namespace DSP::ChorusEffect
