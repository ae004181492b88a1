#pragma once

#include "dsp/element/ElementDispatcher.h"
#include "dsp/blocks/Resampler.h"
#include "dsp/blocks/SmoothedValue.h"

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
    double GetLfoIncrement() const { return lfo_.k; }

protected:
    void OnReset() override;
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;

private:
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
    uint32_t writeIndex_ = 0;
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
