#pragma once

#include "dsp/blocks/DCBlockerBank.h"
#include "dsp/blocks/SampleRateReducer.h"
#include "dsp/blocks/SmoothedValue.h"
#include "dsp/element/ElementDispatcher.h"

#include "vesk/effects/ToneControl.h"

#include <array>
#include <memory>
#include <vector>

namespace DSP::Distortion {

// The canopy's distortion: Amount-dependent drive into one of six shapers, make-up
// gain, DC removal and a per-channel tone control, in place on the block.
// Change callbacks and ProcessAudio run on the processing side under the processing
// lock and are real-time safe.
class Distortion : public ElementDispatcher {
public:
    enum Type : uint32_t { kTube, kSaturate, kClipping, kAsymmetrical, kScream, kAliasing };
    static constexpr uint32_t kCurvePoints = 861;
    // One curve: [0] for inputs at or above 0, [1] for negative inputs, in 1/32767 units.
    using Curve = std::array<std::array<float, kCurvePoints>, 2>;

    // While the element set is being built.
    Distortion(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~Distortion() override;

    void OnAmountChanged(float amount);
    void OnToneChanged(float tone);
    void OnTypeChanged(uint32_t type);

    // The pure shapers, one sample (curves: one channel, the offset added afterwards).
    static float ShapeTube(float x) KV_REALTIME;
    static float ShapeSaturate(float x) KV_REALTIME;
    static float ShapeClipping(float x) KV_REALTIME;
    static float ShapeCurve(const Curve& curve, float x) KV_REALTIME;
    // The common value of both curves at zero input, cancelled after each channel.
    static constexpr float kCurveOffset = 0.0680628f;

    const Curve& GetCurveA() const { return curveA_; }
    const Curve& GetCurveB() const { return curveB_; }
    const GainRamp& GetPreGain() const { return preGain_; }
    const GainRamp& GetPostGain() const { return postGain_; }
    const SampleRateReducer& GetReducer() const { return *reducer_; }
    // A silent sample has been seen to leave every state as it was and put out silence:
    // the distortion sits at a fixed point, and further silent blocks are skipped.
    bool IsAtRest() const { return atRest_; }
    // Off: every block takes the full path (the tests compare the two).
    void SetRestSkipping(bool on) { restSkipping_ = on; }

protected:
    void OnReset() override;
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;

private:
    void UpdateGains();
    void Shape(uint32_t frames, float** channels) KV_REALTIME;
    void Run(uint32_t frames, float** channels) KV_REALTIME;
    bool SkipAtRest(uint32_t frames, float** channels) KV_REALTIME;
    // Everything a sample can move, and what it moves with: gains, tone, type, filter states.
    void CaptureState(double* out) const KV_REALTIME;

    float amount_ = 0.0f;
    float tone_ = 50.0f;
    uint32_t type_ = 0;
    float toneValue_ = 50.0f;
    std::vector<std::shared_ptr<Filter::ToneControl>> toneControls_;
    std::vector<Filter::ToneControl*> toneChannels_;
    std::unique_ptr<SampleRateReducer> reducer_;
    std::unique_ptr<DCBlocker> dcBlocker_;
    GainRamp preGain_;
    GainRamp postGain_;
    Curve curveA_;
    Curve curveB_;
    bool restSkipping_ = true;
    bool atRest_ = false;
    // The state at rest, and a second capture to compare it with.
    std::vector<double> restState_;
    std::vector<double> probeState_;
    std::vector<float*> afterFirst_;
};

} // namespace DSP::Distortion
