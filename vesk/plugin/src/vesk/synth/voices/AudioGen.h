#pragma once

#include "vesk/instrument/Generator.h"
#include "vesk/instrument/PatchableBuffer.h"
#include "vesk/instrument/WideLoops.h"
#include "vesk/synth/SynthData.h"

#include "dsp/blocks/OnePoleLowpass.h"

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace DSP {
class DelayLine;
}

namespace DSP::Vesk {

class PanTable;

// A voice's player of one pool: the pool's gain and pan with their modulation
// inputs and the per-channel start delay. The reading itself is the subclasses'.
//
// Built off the audio thread (allocates); every operation below runs on the audio
// thread and is real-time safe unless it says otherwise.
class AudioGen : public Instrument::Generator {
public:
    using Signal = std::shared_ptr<Instrument::PatchableBuffer<float>>;

    AudioGen(float sampleRate, uint32_t channels, uint32_t maxChunk, SynthData::PoolRecord* pool,
             const PanTable* panTable);
    ~AudioGen() override;

    void Reset() KV_REALTIME override;

    virtual int64_t GetPlayPosition() const { return 0; }
    virtual uint64_t GetStretchTimePosition() const { return 0; }
    virtual bool TakeStretchStart() { return false; }
    virtual void ClearState() KV_REALTIME { ClearOutput(); }
    virtual uint32_t RenderResampled(uint32_t /*frames*/, double /*ratio*/) { return 0; }
    virtual void SetNote(uint8_t /*note*/) {}
    virtual void SetGlideTime(std::optional<float> /*seconds*/) {}
    virtual void SetPitchBend(double /*cents*/) {}
    virtual uint32_t ReadSource(uint32_t /*count*/) { return 0; }
    virtual void Prefill() {}
    virtual void ContinueFrom(const AudioGen& /*other*/) {}
    virtual void AdvanceGlide(uint32_t /*frames*/) {}

    // The modulation graph's "Gain" and "Pan" of this pool for this voice; empty when
    // not connected.
    void SetGainInput(Signal input) { gainInput_ = std::move(input); }
    void SetPanInput(Signal input) { panInput_ = std::move(input); }

    SynthData::PoolRecord* GetPool() const { return pool_; }

protected:
    // Every delay line delays by frames from now on, starting from silence.
    void RestartDelayLines(uint32_t frames) KV_REALTIME;
    // Pan (two channels), gain and the start delay over the first frames of the output.
    // ApplyPan leaves a fixed pan whose smoothers have arrived to the gain step, which takes
    // both factors in one pass: it answers true then, with the two held gains in heldPan_.
    bool ApplyPan(uint32_t frames) KV_REALTIME;
    void ApplyPanGainAndDelay(uint32_t frames) KV_REALTIME;
    // Its passes past the pan's look-up; only ever called from there.
    VESK_WIDE_LOOPS void GainAndDelaySteps(uint32_t frames, bool held) KV_REALTIME;

    static constexpr float kSettled = 1e-6f;

    // The table's gains for the last fixed pan (the table never changes); NaN: none yet.
    struct PanMemo {
        float pan = std::numeric_limits<float>::quiet_NaN();
        float left = 0.0f;
        float right = 0.0f;
    };

    SynthData::PoolRecord* pool_;
    const PanTable* panTable_;
    std::vector<std::shared_ptr<DelayLine>> delayLines_;
    std::vector<float> panBuffer_;
    std::vector<float> leftGains_, rightGains_;
    OnePoleLowpass leftSmoother_, rightSmoother_;
    Signal gainInput_, panInput_;
    PanMemo panMemo_;
    float heldPan_[2] = {1.0f, 1.0f};
};

} // namespace DSP::Vesk
