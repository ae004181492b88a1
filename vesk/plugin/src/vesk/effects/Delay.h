#pragma once

#include "dsp/blocks/AllpassLattice.h"
#include "dsp/blocks/CrossfadeDelayLine.h"
#include "dsp/blocks/SmoothIIRFilter.h"
#include "dsp/blocks/SmoothedValue.h"
#include "dsp/element/ElementDispatcher.h"

#include "vesk/effects/DelaySteadyPasses.h"
#include "vesk/effects/FractionalDelayLine.h"
#include "vesk/effects/ReverseDelayLine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace DSP::Delay {

// The canopy's stereo delay: per channel a digital (crossfading), analog (gliding,
// cubic) or reverse line, with a shaper, four allpass diffusers, a low- and a high-cut
// and a soft limiter in the feedback path, cross-mixed feedback, a 200 ms hold loop and
// the panned wet signal mixed with the dry one. Two channels in place (one when mono).
// Change callbacks and ProcessAudio run on the processing side under the processing
// lock and are real-time safe.
class Delay : public ElementDispatcher {
public:
    enum Param : uint32_t {
        kDelayTimeL,
        kDelayTimeR,
        kDelayTimeLocked,
        kFeedbackPercentL,
        kFeedbackPercentR,
        kFeedbackPercentLocked,
        kDelayLevelL,
        kDelayLevelR,
        kDelayLevelLocked,
        kPanL,
        kPanR,
        kCrossMix,
        kDistortion,
        kLowCutoff,
        kLowQ,
        kHighCutoff,
        kHighQ,
        kDiffusionTime,
        kDiffusionAmount,
        kReverseXFadeLength,
        kMix,
        kOutputGain,
        kBypass,
        kInvert,
        kLock,
        kEnableDistortionFilter,
        kHold,
        kDelayMode,
        kDistortionMode,
        kParamCount
    };
    enum Mode : uint32_t { kDigital, kAnalog, kReverse };
    enum Shape : uint32_t { kShapeNone, kShapeTape, kShapeTube, kShapeTapeTube, kShapeAnalog, kShapeLoFi };
    static constexpr uint32_t kCrossfadeLength = 128;
    // The floor of the level parameters, dB.
    static constexpr float kMinLevel = -18.0f;

    // While the element set is being built.
    Delay(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~Delay() override;

    // One feedback-path sample of channel through the current shaper (and its filter).
    float Shape(uint32_t channel, float x) KV_REALTIME;
    // The limiter of the feedback path: passes |d| < 0.95, bends towards 0.975 above.
    static float SoftLimit(float d) KV_REALTIME;

    // Inspection, processing side.
    uint32_t GetHoldLength() const { return holdLength_; }
    uint32_t GetFractionalLineSize() const;
    double GetGlide(uint32_t channel) const { return channels_[channel & 1]->glide.current; }
    uint32_t GetLoFiMask() const { return loFiMask_; }
    uint32_t GetDigitalDelay(uint32_t channel) const { return channels_[channel & 1]->digital.GetDelay(); }
    // A silent block through the analog lines has been seen to leave every setting and
    // state as it was and to give a silent wet signal, while the lines hold only +0:
    // further silent blocks skip the lines and the feedback path.
    bool IsAtRest() const { return atRest_; }
    // Off: every block takes the full path (the tests compare the two).
    void SetRestSkipping(bool on) { restSkipping_ = on; }

protected:
    void OnReset() KV_REALTIME override;
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;

private:
    // A second-order section in direct form II.
    struct Biquad {
        std::array<double, 6> c {1, 0, 0, 1, 0, 0};
        double w1 = 0.0;
        double w2 = 0.0;
        double Process(double x) KV_REALTIME;
        void Reset() { w1 = w2 = 0.0; }
    };
    struct Channel {
        Channel(float sampleRate, uint32_t maxDelay, uint32_t fractionalSize, uint32_t maxFade);
        CrossfadeDelayLine<float> digital;
        FractionalDelayLine<float, InterpolatorCubic> analog;
        ReverseDelayLine reverse;
        SmoothIIRFilter smooth;
        Biquad shaperFilter;
        std::array<PlateReverb::AllpassLattice, 4> allpasses;
        float feedback = 0.0f;
        BasicSmoothedValue<double> glide;
        std::vector<float> hold;
        uint32_t holdCursor = 0;
        float toLeft = 0.5f;
        float toRight = 0.5f;
    };

    void OnParamChanged(uint32_t index);
    void ApplyDelayTime(uint32_t channel, float ms) KV_REALTIME;
    void UpdateFeedbackGains() KV_REALTIME;
    void UpdateLevel(uint32_t channel, float dB) KV_REALTIME;
    void UpdateDistortionAmount() KV_REALTIME;
    void UpdateFilters(bool lowSection) KV_REALTIME;
    void UpdateMix() KV_REALTIME;
    void UpdateShaperFilter() KV_REALTIME;
    void OnLockChanged() KV_REALTIME;
    // One call's frames the full way, its wet samples rendered into the two scratch buffers.
    void ProcessFrames(uint32_t frames, float** channels, float* const* wet) KV_REALTIME;
    // The whole of a stereo digital block in two passes over the lines' own samples,
    // when nothing in it moves: steady delays, gains and levels, no shaper, diffusers, limiter or hold, filters that
    // pass. False, with nothing changed, when the block needs the full path.
    bool ProcessSteadyDigital(uint32_t frames, float** channels, float* const* wet) KV_REALTIME;
    // The scratch the two wet buffers of a call take, each frames + 1 floats.
    static uint32_t WetBytes(uint32_t frames);
    uint32_t RoundSamples(float ms) const;
    bool LimiterOn(uint32_t channel) const;
    static constexpr uint32_t kRun = 64;

    // What channel's line takes in for one frame of input: the input and the feedback, through
    // the shaper, and clamped in the analog mode.
    template <uint32_t Mode> float LineInput(uint32_t channel, float input) KV_REALTIME;
    // Each channel's count inputs into its line, behind its read heads.
    template <uint32_t Mode> void WriteLines(uint32_t count, const float (&line)[2][kRun]) KV_REALTIME;
    // Both channels' feedback from frame n of the wet signal, the gains a step on.
    void StepFeedback(const float* const* wet, uint32_t n) KV_REALTIME;
    // One sample of channel through its line and the feedback path; the flags are the
    // block's (diffusers on, limiter on).
    template <uint32_t Mode> float Render(uint32_t channel, float input, bool diffuse, bool limit) KV_REALTIME;
    // The wet signal of every frame and the feedback it sends: in runs as long as every
    // line's shortest delay where the mode allows, frame by frame elsewhere.
    template <uint32_t Mode> void RenderWet(uint32_t frames, float* const* channels, float* const* wet) KV_REALTIME;
    // How many frames up to count, at most kRun, the lines can give before an input of
    // those frames reaches them.
    template <uint32_t Mode> uint32_t RunAhead(uint32_t count) const;
    // Frames [at, at + count) in passes: each line's outputs, then the diffusers, filters
    // and limiter over the run, then the feedback and the lines' inputs frame by frame.
    template <uint32_t Mode>
    void RenderRun(uint32_t at, uint32_t count, float* const* channels, float* const* wet, bool diffuse,
                   const bool* limit) KV_REALTIME;

    static constexpr uint32_t kRestValues = 64;

    // Fills wet and answers true when the block is silent in the analog mode with the
    // lines at rest: skipped at a known fixed point, or else run once and compared.
    bool SkipAtRest(uint32_t frames, float* const* channels, float* const* wet) KV_REALTIME;
    // Everything a silent block reads or moves besides the lines: settings, feedback,
    // glides, gains and filter states, bit for bit.
    void CaptureRest(std::array<double, kRestValues>& out) const KV_REALTIME;

    float sampleRate_;
    uint32_t channelCount_;
    std::array<float, kBypass> floats_ {};
    std::array<bool, kDelayMode - kBypass> bools_ {};
    uint32_t mode_ = kAnalog;
    uint32_t shape_ = kShapeAnalog;
    std::vector<std::unique_ptr<Channel>> channels_;
    SteadyPasses steadyPasses_ = BestSteadyPasses();
    uint32_t holdLength_;
    std::array<SmoothedValue, 2> own_ {};
    std::array<SmoothedValue, 2> cross_ {};
    std::array<SmoothedValue, 2> level_ {};
    float tapeDrive_ = 1.24f;
    float tapeNormaliser_ = 1.0f;
    float analogExponent_ = 7.5f;
    uint32_t loFiMask_ = 0;
    float wetGain_ = 1.0f;
    float dryGain_ = 0.0f;
    // Frames since a write into the analog lines was other than +0; once past their
    // size the lines hold +0 throughout, wherever they are read.
    uint64_t quietWrites_ = 0;
    bool writesQuiet_ = true;
    bool restSkipping_ = true;
    bool atRest_ = false;
    std::array<double, kRestValues> restState_ {};
    std::array<double, kRestValues> probeState_ {};
};

} // namespace DSP::Delay
