/*
 * Drives a PerSampleEG engine as one voice's envelope and reworks what it puts out. Start loads
 * the plain times and opens the gate; each Render then latches the first value of a written time
 * or sustain input over them, runs the engine and, while it sustains, replaces its output with the
 * smoothed sustain input. Latches hold from chunk to chunk until Reset clears them or a take-over
 * writes the time latches anew. The setters touch single atomics, which the audio side picks up by
 * itself.
 */
#include "vesk/envelope/VeskEnvelope.h"

#include <algorithm>
#include <cmath>

namespace DSP::Envelope {

namespace {

constexpr float kSustainSmoothingSeconds = 0.001f;
constexpr float kPercent = 0.01f;

float RoundHalfAway(float n)
{
    // Truncation drops the fraction toward zero, so the half is added with the sign of n: 2.5
    // gives 3 and -2.5 gives -3.
    return n >= 0.0f ? std::trunc(n + 0.5f) : std::trunc(n - 0.5f);
}

bool IsWritten(const VeskEnvelope::Input& input)
{
    // An empty buffer counts as unwritten, so callers may read the first and last value without a
    // further check.
    return Instrument::IsUsable(input) && !input->values.empty();
}

} // namespace

VeskEnvelope::VeskEnvelope(float sampleRate) : sampleRate_(sampleRate)
{
    // The engine gets the addresses of this object's atomics, not their values, so a curve set
    // later needs no further call. Copying is deleted, which keeps the addresses good.
    engine_.SetAttackCurve(&attackCurve_);
    engine_.SetDecayCurve(&decayCurve_);
    engine_.SetReleaseCurve(&releaseCurve_);
    engine_.SetHold(0.0f);
    smoother_.firstUse = true;
    smoother_.state = 0.0f;
    smoother_.coefficient = Vesk::OnePoleCoefficient(kSustainSmoothingSeconds, sampleRate);
}

VeskEnvelope::~VeskEnvelope() = default;

float VeskEnvelope::MsToSamples(float ms, float sampleRate)
{
    // 10 ms at 48000 Hz gives 10 x 0.001 x 48000 = 480 samples.
    return RoundHalfAway(ms * 0.001f * sampleRate);
}

float VeskEnvelope::SecondsToSamples(float seconds) const
{
    // Going back through milliseconds takes the same float steps as MsToSamples: a plain 200 ms,
    // stored as 0.2, gives 8820 samples at 44100 Hz.
    return RoundHalfAway(seconds * 1000.0f * 0.001f * sampleRate_);
}

EnvelopeFunctions::VariableExp<float> VeskEnvelope::GetAttackCurve() const
{
    return EnvelopeFunctions::VariableExp<float>(attackCurve_.load(std::memory_order_relaxed));
}

EnvelopeFunctions::VariableExp<float> VeskEnvelope::GetDecayCurve() const
{
    return EnvelopeFunctions::VariableExp<float>(decayCurve_.load(std::memory_order_relaxed));
}

EnvelopeFunctions::VariableExp<float> VeskEnvelope::GetReleaseCurve() const
{
    return EnvelopeFunctions::VariableExp<float>(releaseCurve_.load(std::memory_order_relaxed));
}

void VeskEnvelope::ApplyPlainSustain() KV_REALTIME
{
    // A changed plain sustain acts at once, as a direct set of the engine would.
    const float plain = sustain_.load(std::memory_order_relaxed);
    // Without this test each chunk would overwrite the sustain that Render took from the input.
    if (plain != appliedSustain_) {
        appliedSustain_ = plain;
        engine_.SetSustain(plain);
    }
}

void VeskEnvelope::Start() KV_REALTIME
{
    gate_ = true;
    ApplyPlainSustain();
    engine_.SetAttack(SecondsToSamples(attackTime_.load(std::memory_order_relaxed)));
    engine_.SetDecay(SecondsToSamples(decayTime_.load(std::memory_order_relaxed)));
    engine_.SetRelease(SecondsToSamples(releaseTime_.load(std::memory_order_relaxed)));
}

void VeskEnvelope::Reset() KV_REALTIME
{
    gate_ = false;
    engine_.ResetState();
    latchedAttack_.latched = false;
    latchedDecay_.latched = false;
    latchedSustain_.latched = false;
    latchedRelease_.latched = false;
    smoother_.firstUse = true;
}

void VeskEnvelope::Render(uint32_t frames, float* out) KV_REALTIME
{
    // scratch_ holds kMaxFrames values, so a larger request is cut to 32 and the rest of out stays
    // unwritten.
    frames = std::min(frames, kMaxFrames);
    ApplyPlainSustain();
    if (IsWritten(attackInput_) && !latchedAttack_.latched) {
        latchedAttack_ = {MsToSamples(attackInput_->values[0], sampleRate_), true};
        engine_.SetAttack(latchedAttack_.samples);
    }
    const bool sustainWritten = IsWritten(sustainInput_);
    if (IsWritten(decayInput_) && !latchedDecay_.latched) {
        latchedDecay_ = {MsToSamples(decayInput_->values[0], sampleRate_), true};
        // The sustain goes in ahead of the decay time, 50 percent as 0.5. latchedSustain_ is not
        // set here, so a later chunk can still latch it.
        if (sustainWritten)
            engine_.SetSustain(sustainInput_->values[0] * kPercent);
        engine_.SetDecay(latchedDecay_.samples);
    } else if (sustainWritten && !latchedSustain_.latched) {
        latchedSustain_ = {sustainInput_->values[0] * kPercent, true};
        engine_.SetSustain(latchedSustain_.samples);
    }
    if (IsWritten(releaseInput_) && !latchedRelease_.latched) {
        latchedRelease_ = {MsToSamples(releaseInput_->values[0], sampleRate_), true};
        engine_.SetRelease(latchedRelease_.samples);
    }

    engine_.Process(gate_, frames, out);

    if (sustainWritten) {
        float* scratch = scratch_.data();
        // Asked after Process, so one answer decides for the whole chunk.
        if (engine_.IsSustaining()) {
            const float* modulated = sustainInput_->values.data();
            // A short input repeats its last value: with 5 values and 8 frames, frames 5 to 7 use
            // modulated[4].
            const uint32_t n = std::min<uint32_t>(frames, uint32_t(sustainInput_->values.size()));
            for (uint32_t i = 0; i < frames; ++i)
                scratch[i] = (i < n ? modulated[i] : modulated[n - 1]) * kPercent;
            smoother_.ProcessInPlace(scratch, scratch + frames);
            std::copy_n(scratch, frames, out);
        } else {
            // The smoother follows the envelope, so that turning to the modulated
            // sustain later does not jump.
            std::copy_n(out, frames, scratch);
            smoother_.ProcessInPlace(scratch, scratch + frames);
        }
    }
    // Inversion comes last, so the engine and smoother work on the upright level; 0.25 leaves as
    // 0.75.
    if (inverted_.load(std::memory_order_relaxed))
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = 1.0f - out[i];
}

void VeskEnvelope::TakeOverLatched(float attackSamples, bool attackLatched, float decaySamples, bool decayLatched,
                                   float releaseSamples, bool releaseLatched) KV_REALTIME
{
    latchedAttack_ = {attackSamples, attackLatched};
    latchedDecay_ = {decaySamples, decayLatched};
    latchedRelease_ = {releaseSamples, releaseLatched};
    // A time that was not latched leaves the engine's own setting alone.
    if (attackLatched)
        engine_.SetAttack(attackSamples);
    if (decayLatched) {
        if (IsWritten(sustainInput_))
            engine_.SetSustain(sustainInput_->values[0] * kPercent);
        engine_.SetDecay(decaySamples);
    }
    if (releaseLatched)
        engine_.SetRelease(releaseSamples);
}

void VeskEnvelope::TakeOverPosition(uint32_t position, bool lastGate) KV_REALTIME
{
    // gate_ keeps its value and is what the next Render passes to the engine.
    engine_.RestoreState(position, lastGate);
}

} // namespace DSP::Envelope
