#pragma once

#include "vesk/envelope/ShapeSequence.h"

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>

namespace DSP::Envelope {

// The synthesizer's envelope generator: an attack-hold-decay-sustain sequence and a
// one-segment release, run a sample at a time from a gate. Times are in samples. Built off
// the audio thread; everything else runs on the audio thread and is real-time safe.
class PerSampleEG {
public:
    PerSampleEG();
    virtual ~PerSampleEG();
    PerSampleEG(const PerSampleEG&) = delete;
    PerSampleEG& operator=(const PerSampleEG&) = delete;

    // Each stage keeps the others' lengths.
    void SetAttack(float samples) KV_REALTIME;
    void SetHold(float samples) KV_REALTIME;
    void SetDecay(float samples) KV_REALTIME;
    void SetRelease(float samples) KV_REALTIME;
    void SetSustain(float level) KV_REALTIME;
    void SetAttackShape(ShapeSequence::Shape shape) { main_.SetShape(0, std::move(shape)); }
    void SetDecayShape(ShapeSequence::Shape shape) { main_.SetShape(2, std::move(shape)); }
    void SetReleaseShape(ShapeSequence::Shape shape) { release_.SetShape(0, std::move(shape)); }
    // The stages drawn as EnvelopeFunctions::VariableExp of the curvature stored there.
    void SetAttackCurve(const std::atomic<float>* curvature) { main_.SetCurve(0, curvature); }
    void SetDecayCurve(const std::atomic<float>* curvature) { main_.SetCurve(2, curvature); }
    void SetReleaseCurve(const std::atomic<float>* curvature) { release_.SetCurve(0, curvature); }

    // A gate value other than 0 is high.
    void Process(const float* gate, uint32_t count, float* output) KV_REALTIME;
    // The same with the gate held at one value throughout.
    void Process(bool gate, uint32_t count, float* output) KV_REALTIME;

    bool IsIdle() const;
    bool IsSustaining() const;
    void ResetState();
    // Continues from another envelope's position.
    void RestoreState(uint32_t notePosition, bool gate);

    uint32_t GetNotePosition() const { return notePosition_; }
    bool IsInNote() const { return inNote_; }
    const ShapeSequence& GetMainSequence() const { return main_; }

private:
    template <typename Gate> void Run(const Gate& gate, uint32_t count, float* output) KV_REALTIME;
    // Of the next n note positions from the current one, how many come before the
    // sustain (n when none of them lies in it); the current one is not in it.
    uint32_t FramesBeforeSustain(uint32_t n) const;

    float sustain_ = 1.0f;
    uint32_t notePosition_ = 0;
    bool inNote_ = true;
    uint32_t releasePosition_ = 0;
    bool released_ = false;
    bool previousGate_ = false;
    ShapeSequence main_;
    ShapeSequence release_;
};

} // namespace DSP::Envelope
