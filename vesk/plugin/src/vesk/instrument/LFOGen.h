#pragma once

#include "vesk/instrument/Phasor.h"
#include "vesk/instrument/WavetableGen.h"

#include "kvbase/util/threads/RealTime.h"
#include "kvbase/util/vecmath/UniformRandom.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Instrument {

// The synthesizer's low-frequency oscillator: one channel, its own phasor, free or tempo-synced
// rate, key-synced or free-running phase with a start phase, an attack fade-in, sample-and-hold
// random mode, inversion, an output range and a depth. Built off the audio thread; setters and
// rendering run on the audio thread and are real-time safe.
class LFOGen : public WavetableGen {
public:
    // A random value shared by the free-running LFOs of all voices.
    struct RandomHolder {
        float value = 0.0f;
        bool valid = false;
    };

    LFOGen(float sampleRate, uint32_t blockLength, std::shared_ptr<Wavetable> wavetable,
           std::shared_ptr<PatchableBuffer<double>> syncInput, uint32_t seed, double clockRate);
    ~LFOGen() override;

    void Reset() override;
    void NoteOn(uint32_t offset) override;
    uint32_t Render(uint32_t frames) KV_REALTIME override;
    void ReadSample(uint32_t frame, double phase, uint32_t frameSize, float morph,
                    uint32_t channel) KV_REALTIME override;

    void SetFreeRate(double hz) { freeRate_ = hz; }
    void SetSyncedRate(double hz) { syncedRate_ = hz; }
    void SetTempoSync(bool on) { tempoSync_ = on; }
    void SetRetrigger(bool on) { retrigger_ = on; }
    void SetInvert(bool on) { invert_ = on; }
    void SetRandom(bool on) { random_ = on; }
    void SetDepth(float depth) { depth_ = depth; }
    // Degrees; values outside 0 .. 360 are ignored.
    void SetStartPhase(double degrees);
    void SetAttackMs(float ms);
    // Maps the waveform's -1 .. +1 onto low .. high.
    void SetOutputRange(float low, float high);
    void ClockReset() { clockCount_ = 0; }
    void ClockTick() { ++clockCount_; }
    void SetRandomHolder(std::shared_ptr<RandomHolder> holder) { randomHolder_ = std::move(holder); }
    void SetRateInput(std::shared_ptr<PatchableBuffer<float>> input);
    void SetAmountInput(std::shared_ptr<PatchableBuffer<float>> input) { amountInput_ = std::move(input); }
    void SetStartPhaseInput(std::shared_ptr<PatchableBuffer<float>> input) { startPhaseInput_ = std::move(input); }
    void SetAttackInput(std::shared_ptr<PatchableBuffer<float>> input) { attackInput_ = std::move(input); }

    double GetFreeRate() const { return freeRate_; }
    float GetDepth() const { return depth_; }
    bool IsRandom() const { return random_; }
    uint32_t GetAttackLength() const { return attackLength_; }
    uint32_t GetAttackPosition() const { return attackPosition_; }
    const Phasor& GetPhasor() const { return phasor_; }

private:
    void Retrigger() KV_REALTIME;
    double CurrentRate() const;
    void ClearTriggers();

    double freeRate_ = 1.0;
    double syncedRate_ = 1.0;
    bool tempoSync_ = false;
    bool retrigger_ = true;
    bool invert_ = false;
    bool random_ = false;
    Phasor phasor_;
    std::vector<uint8_t> triggers_;
    Util::RandGenerator randomGenerator_;
    float heldRandom_ = 0.0f;
    bool heldRandomValid_ = false;
    std::shared_ptr<RandomHolder> randomHolder_;
    uint32_t attackLength_ = 0;
    uint32_t attackPosition_ = 0;
    double startPhase_ = 0.0;
    double phaseOffset_ = 0.0;
    float scale_ = 1.0f;
    float offset_ = 0.0f;
    float depth_ = 1.0f;
    double clockRate_;
    uint64_t clockCount_ = 0;
    uint32_t noteOnOffset_ = 0;
    std::shared_ptr<PatchableBuffer<double>> syncInput_;
    std::shared_ptr<PatchableBuffer<float>> rateInput_;
    std::shared_ptr<PatchableBuffer<float>> amountInput_;
    std::shared_ptr<PatchableBuffer<float>> startPhaseInput_;
    std::shared_ptr<PatchableBuffer<float>> attackInput_;
};

} // namespace Instrument
