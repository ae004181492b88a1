#pragma once

#include "vesk/instrument/PatchableBuffer.h"
#include "vesk/instrument/Voice.h"
#include "vesk/instrument/WideLoops.h"

#include "kvbase/util/threads/RealTime.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace Instrument {
class Wavetable;
}

namespace DSP::Filter {
class VeskFilter;
}

namespace DSP::Vesk {

class ModulationSources;
class PanTable;
class SamplerGen;
struct SynthData;

// One of the synthesizer's voices: four sample players (one per pool) whose sends feed the
// effects canopy's buses, mixed, filtered, scaled by the master amplitude and pan and faded by
// the voice's start and stop transitions. Owns its per-voice LFOs and envelopes. Built off the
// audio thread; note handling and rendering run on the audio thread and are real-time safe;
// the master gain and pan and the LFO appliers are called from the UI thread's notifiers.
class VeskVoice : public Instrument::Voice {
public:
    static constexpr uint32_t kMaxChunk = 32;
    static constexpr uint32_t kEffectCount = 4; // distortion, chorus, delay, reverb
    static constexpr float kTransitionMs = 20.0f;

    using Buffer = Instrument::PatchableBuffer<float>;
    using BufferHandle = std::shared_ptr<Buffer>;

    VeskVoice(uint32_t index, float sampleRate, uint32_t channelCount, uint32_t maxChunk, SynthData* synthData,
              const PanTable* panTable, std::shared_ptr<Instrument::PatchableBuffer<double>> globalPhasor,
              std::shared_ptr<Instrument::Wavetable> defaultWavetable);
    ~VeskVoice() override;

    // The voice's own note state, not its players'.
    bool IsActive() const override { return state_ != Idle; }
    void Reset() KV_REALTIME override;
    void NoteOn(uint32_t offset) KV_REALTIME override;
    void NoteOff(uint32_t offset) KV_REALTIME override;
    uint32_t Render(uint32_t frames) KV_REALTIME override;
    // Building thread. A generator of another channel count is ignored.
    void AddGenerator(std::shared_ptr<Instrument::Generator> generator) override;
    // Stopped and silent for as many frames as the last note-on lay into its chunk.
    bool IsFinished() const { return IsStopped() && framesSinceStop_ >= noteOnOffset_; }
    void OnGeneratorsRendered(uint32_t frames) KV_REALTIME override;

    // Audio thread; real-time safe. Both are no-ops for an empty other.
    void CopyEnvelopeState(const VeskVoice* other) KV_REALTIME;
    void ContinuePlayback(const VeskVoice* other) KV_REALTIME;

    // Audio thread (note set-up by the voice controller); real-time safe.
    void SetNote(uint8_t note) { note_ = note; }
    void SetVelocity(uint8_t velocity) { velocity_ = velocity; }
    void SetPressure(uint8_t pressure) { pressure_ = pressure; }
    void SetPitchBend(float cents) { pitchBend_ = cents; }
    void SetGlideSource(std::shared_ptr<VeskVoice> source) KV_REALTIME { glideSource_ = std::move(source); }
    uint8_t GetNote() const { return note_; }
    uint8_t GetVelocity() const { return velocity_; }
    uint8_t GetPressure() const { return pressure_; }
    float GetPitchBend() const { return pitchBend_; }
    const std::shared_ptr<VeskVoice>& GetGlideSource() const { return glideSource_; }
    uint32_t GetIndex() const { return index_; }
    float GetVelocityGain() const { return velocityGain_; }

    // The element's notifiers (the processing side); read once per chunk.
    void SetMasterGain(float linear) { masterGain_.store(linear, std::memory_order_relaxed); }
    void SetMasterPan(float percent) { masterPan_.store(percent, std::memory_order_relaxed); }
    float GetMasterGain() const { return masterGain_.load(std::memory_order_relaxed); }
    float GetMasterPan() const { return masterPan_.load(std::memory_order_relaxed); }

    // Any thread while the graph is built; the handle lives as long as the voice.
    BufferHandle GetModulationEndpoint(uint32_t kind, uint32_t index) const;
    // Building thread (the modulation graph's input setters).
    void SetPoolCoarseTuneInput(uint32_t pool, BufferHandle buffer);
    void SetPoolFineTuneInput(uint32_t pool, BufferHandle buffer);
    void SetPoolGainInput(uint32_t pool, BufferHandle buffer);
    void SetPoolPanInput(uint32_t pool, BufferHandle buffer);
    // The pool's send level input for effect 0-3, in the canopy's effect order.
    void SetPoolSendInput(uint32_t pool, uint32_t effect, BufferHandle buffer);
    void SetAmplitudeInput(BufferHandle buffer) { amplitudeInput_ = std::move(buffer); }
    void SetPanInput(BufferHandle buffer) { panInput_ = std::move(buffer); }

    // Audio thread (the play-head snapshot); real-time safe. Pools past the fourth answer 0/-1.
    uint64_t GetPoolTimePosition(uint32_t pool) const;
    int64_t GetPoolPlayPosition(uint32_t pool) const;
    bool TakePoolStretchStart(uint32_t pool);

    // Per-voice LFO appliers, reading the element's parameters of LFO n. The processing side.
    void SetLFOAttack(uint32_t n);
    void SetLFODepth(uint32_t n);
    void SetLFOPhase(uint32_t n);
    void SetLFORate(uint32_t n, float hz);
    void SetLFOShape(uint32_t n);
    void SetLFOInvert(uint32_t n);
    void SetLFOWavetable(uint32_t n, std::shared_ptr<Instrument::Wavetable> wavetable, bool flag);
    void ClearLFORunCounts();
    void AdvanceLFOUpdateCounts();

    const std::shared_ptr<ModulationSources>& GetModulationSources() const { return sources_; }
    const std::shared_ptr<DSP::Filter::VeskFilter>& GetFilter() const { return filter_; }
    SamplerGen* GetPlayer(uint32_t pool) const { return pool < players_.size() ? players_[pool] : nullptr; }

private:
    struct Smoother {
        float target = 0.0f;
        float current = 0.0f;
        float coefficient = 0.0f;
        bool snap = true;
    };
    using SendSmoothers = std::array<Smoother, kEffectCount>;
    struct PoolInputs {
        BufferHandle gain, pan, coarseTune, fineTune;
        std::array<BufferHandle, kEffectCount> sends;
    };

    float ComputeVelocityGain() const;
    void UpdateVelocityGain() KV_REALTIME;
    SamplerGen* StorePoolInput(uint32_t pool, BufferHandle PoolInputs::*slot, const BufferHandle& buffer);
    // The players' outputs by the velocity gain, and each pool's sends into the canopy's buses.
    VESK_WIDE_LOOPS void ScaleAndSend(uint32_t frames) KV_REALTIME;
    void FilterStep(uint32_t frames) KV_REALTIME;
    VESK_WIDE_LOOPS void AmplitudeAndPanStep(uint32_t frames) KV_REALTIME;
    // The smoother's next frames into the send ramp; true, leaving the ramp alone, when
    // every one of them would be the target.
    bool FillSendRamp(Smoother& smoother, uint32_t frames) KV_REALTIME;

    uint32_t index_;
    SynthData* synthData_;
    std::vector<SendSmoothers> sendSmoothers_;
    float sendCoefficient_;
    std::vector<float*> sendRampChannels_;
    std::vector<float> rampScratch_;
    uint8_t note_ = 60;
    uint8_t velocity_ = 0;
    uint8_t pressure_ = 0;
    float pitchBend_ = 0.0f;
    uint32_t noteOnOffset_ = 0;
    uint32_t framesSinceStop_ = 0;
    std::shared_ptr<VeskVoice> glideSource_;
    std::shared_ptr<DSP::Filter::VeskFilter> filter_;
    float filterCutoff_ = 0.0f;
    float filterResonance_ = 0.0f;
    uint32_t filterType_ = 0;
    std::shared_ptr<ModulationSources> sources_;
    std::array<float, kMaxChunk> sendRamp_ {};
    float velocityGain_ = 1.0f;
    // What velocityGain_ was worked out from (the amounts' bits); known false before the first.
    struct VelocityGainInputs {
        uint32_t amount = 0;
        uint32_t amplitudeAmount = 0;
        uint8_t velocity = 0;
        bool enabled = false;
        bool known = false;
        bool operator==(const VelocityGainInputs&) const = default;
    };
    VelocityGainInputs velocityGainInputs_;
    std::atomic<float> masterGain_ {1.0f};
    std::atomic<float> masterPan_ {0.0f};
    BufferHandle amplitudeInput_;
    BufferHandle panInput_;
    const PanTable* panTable_;
    std::array<float, kMaxChunk> leftGains_ {};
    std::array<float, kMaxChunk> rightGains_ {};
    Smoother leftGain_;
    Smoother rightGain_;
    // The table's gains for the last block's pan; NaN: none yet (a NaN pan is looked up each time).
    struct PanMemo {
        float pan = std::numeric_limits<float>::quiet_NaN();
        float left = 0.0f;
        float right = 0.0f;
    };
    PanMemo panMemo_;
    // The sample players among the generators, by pool; built with the voice.
    std::vector<SamplerGen*> players_;
    std::vector<PoolInputs> poolInputs_;
};

} // namespace DSP::Vesk
