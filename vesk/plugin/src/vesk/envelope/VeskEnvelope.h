#pragma once

#include "vesk/envelope/EnvelopeFunctions.h"
#include "vesk/envelope/PerSampleEG.h"
#include "vesk/instrument/PatchableBuffer.h"

#include "dsp/blocks/OnePoleLowpass.h"

#include "kvbase/util/threads/RealTime.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace DSP::Envelope {

// The synthesizer's envelope: PerSampleEG with times in milliseconds turned into
// samples at each start, one exponential curve per segment, sustain in percent,
// modulated times and sustain (taken once, then held until Reset), a 1 ms smoothed
// modulated sustain and an inverted output. Renders at most one chunk (32 frames)
// at a time.
//
// Rendering, Start, Stop, Reset and the take-overs run on the audio thread and are
// real-time safe. The parameter setters may run on the UI thread meanwhile: they
// write single atomic values, and the curves are evaluated from their atomic
// curvatures on the audio side, so no shape object is ever replaced under it.
class VeskEnvelope {
public:
    static constexpr uint32_t kMaxFrames = 32;
    using Input = std::shared_ptr<Instrument::PatchableBuffer<float>>;

    struct Latched {
        float samples = 0.0f;
        bool latched = false;
    };

    explicit VeskEnvelope(float sampleRate);
    VeskEnvelope(const VeskEnvelope&) = delete;
    VeskEnvelope& operator=(const VeskEnvelope&) = delete;
    virtual ~VeskEnvelope();

    // UI thread.
    void SetAttackCurve(float a) { attackCurve_.store(a, std::memory_order_relaxed); }
    void SetDecayCurve(float a) { decayCurve_.store(a, std::memory_order_relaxed); }
    void SetReleaseCurve(float a) { releaseCurve_.store(a, std::memory_order_relaxed); }
    void SetAttackTime(float ms) { attackTime_.store(ms / 1000.0f, std::memory_order_relaxed); }
    void SetDecayTime(float ms) { decayTime_.store(ms / 1000.0f, std::memory_order_relaxed); }
    void SetReleaseTime(float ms) { releaseTime_.store(ms / 1000.0f, std::memory_order_relaxed); }
    // Reaches the engine at its next rendered chunk (or Start).
    void SetSustainPercent(float percent) { sustain_.store(percent / 100.0f, std::memory_order_relaxed); }
    void SetInverted(bool on) { inverted_.store(on, std::memory_order_relaxed); }

    // Build time: the envelope module's input channels for this voice.
    void SetAttackInput(Input input) { attackInput_ = std::move(input); }
    void SetDecayInput(Input input) { decayInput_ = std::move(input); }
    void SetSustainInput(Input input) { sustainInput_ = std::move(input); }
    void SetReleaseInput(Input input) { releaseInput_ = std::move(input); }

    // Audio thread.
    void Start() KV_REALTIME;
    void Stop() KV_REALTIME { gate_ = false; }
    bool IsIdle() const { return engine_.IsIdle(); }
    void Reset() KV_REALTIME;
    void Render(uint32_t frames, float* out) KV_REALTIME;
    void TakeOverLatched(float attackSamples, bool attackLatched, float decaySamples, bool decayLatched,
                         float releaseSamples, bool releaseLatched) KV_REALTIME;
    void TakeOverPosition(uint32_t position, bool lastGate) KV_REALTIME;

    bool IsInverted() const { return inverted_.load(std::memory_order_relaxed); }
    // The sustain level as a fraction.
    float GetSustain() const { return sustain_.load(std::memory_order_relaxed); }
    bool GetGate() const { return gate_; }
    Latched GetLatchedAttack() const { return latchedAttack_; }
    Latched GetLatchedDecay() const { return latchedDecay_; }
    Latched GetLatchedSustain() const { return latchedSustain_; }
    Latched GetLatchedRelease() const { return latchedRelease_; }
    float GetSampleRate() const { return sampleRate_; }
    const PerSampleEG& GetEngine() const { return engine_; }
    // The curve records as the audio side evaluates them.
    EnvelopeFunctions::VariableExp<float> GetAttackCurve() const;
    EnvelopeFunctions::VariableExp<float> GetDecayCurve() const;
    EnvelopeFunctions::VariableExp<float> GetReleaseCurve() const;

    // ms x 0.001 x rate in floats, rounded half away from zero.
    static float MsToSamples(float ms, float sampleRate);

private:
    float SecondsToSamples(float seconds) const;
    void ApplyPlainSustain() KV_REALTIME;

    float sampleRate_;
    bool gate_ = false;
    PerSampleEG engine_;
    std::atomic<float> attackCurve_ {0.0f};
    std::atomic<float> decayCurve_ {0.0f};
    std::atomic<float> releaseCurve_ {0.0f};
    Input attackInput_, decayInput_, sustainInput_, releaseInput_;
    std::atomic<float> attackTime_ {0.001f};
    std::atomic<float> decayTime_ {1.0f};
    std::atomic<float> releaseTime_ {0.2f};
    std::atomic<float> sustain_ {1.0f};
    // The plain sustain level last handed to the engine (audio side).
    float appliedSustain_ = 1.0f;
    Latched latchedAttack_, latchedDecay_, latchedSustain_, latchedRelease_;
    std::atomic<bool> inverted_ {false};
    Vesk::OnePoleLowpass smoother_;
    std::array<float, kMaxFrames> scratch_ {};
};

} // namespace DSP::Envelope
