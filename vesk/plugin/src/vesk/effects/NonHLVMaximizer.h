#pragma once

#include "dsp/blocks/FalloffProcessor.h"
#include "dsp/blocks/HoldReleaseFollower.h"
#include "dsp/blocks/SmoothedValue.h"
#include "dsp/element/BufferProfiler.h"
#include "dsp/element/ElementDispatcher.h"

#include "vesk/effects/SoftCurve.h"
#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/MeterResults.h"
#include "vesk/meter/SampleHistory.h"

#include <memory>
#include <vector>

namespace DSP::Shared::NonHLVMaximizer {

// The maximizer's limiter: a per-channel (optionally linked) gain from a peak envelope
// against the threshold, as a 20:1 "Soft" compressor or a "Hard" look-ahead brick wall,
// with make-up gain that maps the threshold onto the margin; publishes level and gain
// reduction meter streams. Change callbacks, the latency hook and ProcessAudio run on
// the processing side under the processing lock, real-time safe.
class NonHLVMaximizer : public ElementDispatcher {
public:
    enum Mode : uint32_t { kSoft, kHard };
    enum Param : uint32_t {
        kThreshold,
        kMargin,
        kAttack,
        kRelease,
        kZeroLatency,
        kStereoLink,
        kMode,
        kMakeupSmoothing
    };

    static constexpr const char* kTraceStream = "Maximizer Gain Reduction Trace Stream";
    static constexpr const char* kLevelStream = "Maximizer Level Value Stream";
    static constexpr const char* kLevelPeakStream = "Maximizer Level Peak Hold Value Stream";
    static constexpr const char* kGainStream = "Maximizer Gain Reduction Value Stream";
    static constexpr const char* kGainPeakStream = "Maximizer Gain Reduction Peak Hold Value Stream";

    // While the element set is being built.
    NonHLVMaximizer(ElementHost* host, float sampleRate, uint32_t channelFormat, bool zeroLatency);
    ~NonHLVMaximizer() override;

    void OnThresholdChanged(float dB);
    void OnMarginChanged(float dB);
    void OnAttackChanged(float ms);
    void OnReleaseChanged(float ms);
    void OnZeroLatencyChanged(bool on);
    void OnModeChanged(uint32_t mode);
    void OnMakeupSmoothingChanged(float seconds);

    // ratio^(-0.95), the soft curve's gain for an envelope ratio times the threshold:
    // within one float ulp of std::pow. Any thread.
    static float SoftGain(float ratio) KV_REALTIME;

    // The look-ahead in frames.
    uint32_t GetLookAhead() const { return lookAhead_; }
    float GetMakeupTarget() const { return makeup_.target; }
    float GetAttackCoefficient() const { return attack_; }
    float GetHardAttackCoefficient() const { return hardAttack_; }
    const HoldReleaseFollower& GetLevelFollower() const { return levelFollower_; }
    const HoldReleaseFollower& GetGainFollower() const { return gainFollower_; }
    float GetGain(uint32_t channel) const { return gains_[channel]; }
    // Off: "Soft" runs its passes on every block, also on silence at rest (the tests
    // compare the two).
    void SetRestSkipping(bool on) { restSkipping_ = on; }
    bool IsAtRest() const { return atRest_; }
    // Off: "Soft" runs its plain build also where the processor has AVX2 (the tests compare
    // the two). Processing side.
    void SetWidePasses(bool on);
    const SampleHistory& GetInputHistory() const { return inputHistory_; }

protected:
    int32_t OnGetLatency(int32_t side) override;
    void OnReset() override;
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;

private:
    float ComputeGain(uint32_t channel, uint32_t last) KV_REALTIME;
    // "Soft" over a block in passes: the smoothed settings, each envelope and its ratio
    // to the threshold frame by frame, the curve over every frame at once, then each
    // gain and the output. The same numbers as ComputeGain frame by frame. With ballistics
    // the unpublished meters move over the block's level and first gains as well. Scratch
    // holds 5 x frames floats: the block's level and first channel's gains come first.
    // Counts the block's +0 frames.
    void ProcessSoft(uint32_t frames, float** channels, float* scratch, bool ballistics) KV_REALTIME;
    void ProcessSoftWide(uint32_t frames, float** channels, float* scratch, bool ballistics) KV_REALTIME;
    void SoftPasses(uint32_t frames, float** channels, float* scratch, bool ballistics) KV_REALTIME;
    void FeedMeters(float level, float gain, uint32_t offset, bool publish) KV_REALTIME;
    // Every frame's update step of the published meters.
    void FeedMeterBlock(uint32_t frames, const float* level, const float* gain) KV_REALTIME;
    // Whether "Soft" would leave this block of +0 as it is and its gains where it found
    // them: the rings hold only +0, the envelopes are 0, the gains stay where the release
    // has left them and the glides have arrived. Then only the rings turn and the
    // unpublished meters' ballistics move. Counts the block's +0 frames when it comes to
    // read the samples; otherwise ProcessSoft counts them.
    bool SkipAtRest(uint32_t frames, float** channels, bool metering, bool publish) KV_REALTIME;
    // The unpublished meters' ballistics over frames of level 0 and this gain.
    [[gnu::flatten]] void FeedSteadyMeters(uint32_t frames, float gain) KV_REALTIME;
    bool AnyStreamSubscribed() const KV_REALTIME;
    // The audio rings as if they had taken every input since the last reset.
    void FillRingsFromHistory() KV_REALTIME;
    void UpdateMakeupTarget();

    BufferProfiler profiler_;
    bool zeroLatency_;
    bool stereoLink_ = true;
    uint32_t mode_ = kHard;
    float makeupSmoothing_ = 0.0f;
    float threshold_ = 0.0f;
    float margin_ = 0.0f;
    float attackMs_ = 100.0f;
    float releaseMs_ = 100.0f;
    HoldReleaseFollower levelFollower_;
    HoldReleaseFollower gainFollower_;
    std::shared_ptr<Meter::MeterResultDelegate<Meter::TraceResult>> traceStream_;
    std::shared_ptr<Meter::MeterResultDelegate<Meter::SingleValueResult>> levelStream_;
    std::shared_ptr<Meter::MeterResultDelegate<Meter::SingleValueResult>> levelPeakStream_;
    std::shared_ptr<Meter::MeterResultDelegate<Meter::SingleValueResult>> gainStream_;
    std::shared_ptr<Meter::MeterResultDelegate<Meter::SingleValueResult>> gainPeakStream_;
    // The last second of every channel's input, for readers that look back at it.
    SampleHistory inputHistory_;
    std::vector<const float*> inputCopies_;
    float attack_ = 0.0f;
    float release_ = 0.0f;
    float hardAttack_ = 0.0f;
    SmoothedValue makeup_;
    SmoothedValue thresholdGain_;
    std::vector<float> envelopes_;
    std::vector<float> gains_;
    std::vector<std::vector<float>> audioRings_;
    std::vector<std::vector<float>> gainRings_;
    std::vector<uint32_t> ringIndices_;
    // "Soft" without look-ahead turns the audio rings without writing them; the input
    // history has what they missed.
    bool ringsBehind_ = false;
    float envelopeDecay_;
    // The envelope above which its decay stays above 1e-9.
    float decayFloor_;
    std::vector<float> inputs_;
    uint32_t lookAhead_;
    std::unique_ptr<FalloffProcessor> gainFalloff_;
    std::unique_ptr<FalloffProcessor> levelFalloff_;
    // Whether the curve gives exactly 1 for frames under the threshold, so such frames need
    // no evaluation.
    bool curveKeepsOne_ = false;
    // +0 inputs in a row on every channel, up to the ring length.
    uint32_t quietFrames_ = 0;
    bool atRest_ = false;
    bool restSkipping_ = true;
    // The widest curve kernel the processor runs: every kernel gives the same gains.
    SoftCurveKernel curve_;
    // Whether the processor runs the passes' AVX2 build.
    bool wide_ = false;
};

} // namespace DSP::Shared::NonHLVMaximizer
