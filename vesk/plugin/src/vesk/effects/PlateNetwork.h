#pragma once

#include "dsp/blocks/CrossfadeDelayLine.h"
#include "dsp/blocks/SmoothIIRFilter.h"
#include "dsp/blocks/SmoothedValue.h"

#include "vesk/effects/TappedDelayLine.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace DSP::Reverb {

// A tank's damping: one second-order section in transposed direct form II, in double,
// run inline in the tank loop with the kit's multi-channel IIR filter's arithmetic to the
// bit (its taps normalised by a0 as it loads them). Processing thread; real-time safe.
struct DampingSection {
    // b0 b1 b2 a0 a1 a2; the state stays.
    void SetCoefficients(const double* section) KV_REALTIME;
    float Process(float x) KV_REALTIME
    {
        const double in = x;
        const double y = b0 * in + z1;
        z1 = b1 * in - a1 * y + z2;
        z2 = b2 * in - a2 * y;
        return float(y);
    }
    void Reset() KV_REALTIME { z1 = z2 = 0.0; }

    // The identity until set.
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
};

// The figure-eight plate: input band filter, pre-delay, four input diffusers and two
// cross-coupled decay tanks with damping, read out through fourteen taps. Line lengths
// scale with the size factor; every ring is allocated for size 3. Built on the
// configuration thread; the rest on the processing thread, real-time safe.
class PlateNetwork {
public:
    static constexpr float kMaxSize = 3.0f;

    explicit PlateNetwork(float sampleRate);
    PlateNetwork(const PlateNetwork&) = delete;
    PlateNetwork& operator=(const PlateNetwork&) = delete;

    // Samples; 0 becomes 1; beyond the capacity ignored.
    void SetPreDelay(uint32_t samples) KV_REALTIME;
    uint32_t GetPreDelayCapacity() const { return preDelay_.GetMaxDelay(); }
    void SetInputBand(double lowCutoff, double highCutoff) KV_REALTIME;
    void SetInputDiffusion(float first, float second) KV_REALTIME;
    void SetDecayDiffusion(float value) KV_REALTIME;
    // Every line and tap to the lengths of size s.
    void SetSize(float s) KV_REALTIME;
    // Decay gain, damping and bass shelf for decay time T, bass ratio b, damping ratio c.
    void UpdateDecay(double decayTime, double bassRatio, double dampingRatio) KV_REALTIME;

    // The band-limited mono input, in place.
    void FilterInput(uint32_t frames, double* samples) KV_REALTIME;
    // One mono sample in, the two wet outputs out.
    void ProcessSample(float x, float& left, float& right) KV_REALTIME;
    // Whether a block of these inputs leaves the pre-delay and the input diffusers giving
    // +0 into the tanks: every input +0 and the stage found holding only +0 (looked for
    // now and then while the input stays +0). Then ProcessTanks may stand in for
    // ProcessSample over the block.
    bool InputStageAtRest(uint32_t frames, const float* x) KV_REALTIME;
    // ProcessSample past the input stage, with v what the stage gave.
    void ProcessTanks(float v, float& left, float& right) KV_REALTIME;
    // ProcessSample frame by frame over a run whose decay design holds (no UpdateDecay
    // inside it), or ProcessTanks of +0 when x is null: the same samples, worked line by
    // line over pieces of the run. A tank's next inputs lie a whole second delay back in
    // the other tank, so a piece no longer than that delay needs nothing from within it.
    void ProcessRun(uint32_t frames, const float* x, float* left, float* right) KV_REALTIME;
    // Off: InputStageAtRest always answers false (the tests compare the two).
    void SetRestSkipping(bool on) { restSkipping_ = on; }
    bool IsInputStageAtRest() const { return inputAtRest_; }
    // Whether the tanks may stop over this block, quiet meaning the input stage rests: once
    // the decay gain has arrived and every tank value has stayed below kTankRestBound, the
    // tanks are emptied and give +0 (where their offset alone would give a few 1e-10) until
    // a block that is not quiet. Then neither ProcessTanks nor ProcessSample need run.
    bool TanksAtRest(uint32_t frames, bool quiet) KV_REALTIME;
    // Off: TanksAtRest always answers false (the tests compare the two).
    void SetTankResting(bool on) { tankResting_ = on; }
    bool AreTanksAtRest() const { return tanksAtRest_; }
    // -160 dBFS: a tail this small ends the same way whether the tanks run it out or not.
    static constexpr float kTankRestBound = 1e-8f;
    void Reset() KV_REALTIME;

    float GetDecayGainTarget() const { return decayGain_.target; }
    uint32_t GetLineLength(int line) const;

private:
    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

    uint32_t Samples(double ms, float size) const;
    float RunTank(int tank, float x, float g) KV_REALTIME;
    static constexpr uint32_t kPiece = 32;
    // ProcessRun over at most pieceLimit_ frames.
    void ProcessPiece(uint32_t frames, const float* x, float* left, float* right) KV_REALTIME;
    bool TanksBelow(float bound) const KV_REALTIME;
    void ClearTanks() KV_REALTIME;

    float sampleRate_;
    std::unique_ptr<SmoothIIRFilter> inputFilter_;
    CrossfadeDelayLine<float> preDelay_;
    float tankOutputs_[2] = {0.0f, 0.0f};
    TappedDelayLine inputDiffusers_[4];
    TappedDelayLine decayDiffusers_[2];
    TappedDelayLine tappedAllpasses_[2];
    TappedDelayLine firstDelays_[2];
    TappedDelayLine secondDelays_[2];
    SmoothedValue decayGain_;
    int8_t counter_ = 0;
    // The longest piece every line's runs take at the current size (0: none).
    uint32_t pieceLimit_ = 0;
    DampingSection damping_[2];
    // What the decay was last designed for: the engine asks every sample, mostly unchanged.
    double decayKey_[4] = {kUnset, kUnset, kUnset, kUnset};
    // Inputs in a row that were +0, and when to look at the input stage next.
    uint64_t quietInputs_ = 0;
    uint64_t nextLook_ = 0;
    bool inputAtRest_ = false;
    bool restSkipping_ = true;
    // Quiet frames in a row the tanks have seen, and when to look at them next.
    uint64_t quietTankFrames_ = 0;
    uint64_t nextTankLook_ = 0;
    bool tanksAtRest_ = false;
    bool tankResting_ = true;
};

} // namespace DSP::Reverb
