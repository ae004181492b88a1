/*
 * Renders a low-frequency control signal by letting a phasor write phases that the wavetable base
 * reads through ReadSample. NoteOn marks the frame, and the next Render, finding the state
 * Triggered, has Retrigger place the phase before the phasor advances. The raw wave or held random
 * value is then faded in, clamped, inverted, mapped to the output range and scaled by depth.
 * Trigger marks link NoteOn and the phasor's restarts to random mode and last one block.
 */
#include "vesk/instrument/LFOGen.h"

#include <algorithm>
#include <cmath>

namespace Instrument {

LFOGen::LFOGen(float sampleRate, uint32_t blockLength, std::shared_ptr<Wavetable> wavetable,
               std::shared_ptr<PatchableBuffer<double>> syncInput, uint32_t seed, double clockRate)
    : WavetableGen(sampleRate, 1, blockLength), phasor_(sampleRate, blockLength, true, false),
      triggers_(blockLength, 0), randomGenerator_({-1.0f, 1.0f}, false, seed), clockRate_(clockRate),
      syncInput_(std::move(syncInput))
{
    SetWavetable(std::move(wavetable));
    SetPhaseInput(phasor_.GetOutput());
    phasor_.SetRestartResetsPhase(false);
    // The bounds check keeps a restart frame past the block from writing outside triggers_.
    phasor_.SetRestartCallback([this](uint32_t frame) {
        if (frame < triggers_.size())
            triggers_[frame] = 1;
    });
}

LFOGen::~LFOGen() = default;

void LFOGen::ClearTriggers()
{
    std::fill(triggers_.begin(), triggers_.end(), uint8_t(0));
}

void LFOGen::SetStartPhase(double degrees)
{
    if (degrees >= 0.0 && degrees <= 360.0)
        startPhase_ = degrees;
}

void LFOGen::SetAttackMs(float ms)
{
    // 10 ms at 48000 Hz gives 480 frames; zero or negative times give 0, which turns the fade off.
    const float frames = ms * 0.001f * GetSampleRate();
    attackLength_ = frames > 0.0f ? uint32_t(std::round(frames)) : 0;
}

void LFOGen::SetOutputRange(float low, float high)
{
    // A range of 0 to 1 gives scale 0.5 and offset 0.5, so -1 lands on 0 and +1 on 1.
    scale_ = (high - low) / 2.0f;
    offset_ = low + scale_;
}

void LFOGen::SetRateInput(std::shared_ptr<PatchableBuffer<float>> input)
{
    rateInput_ = input;
    phasor_.SetRateInput(std::move(input));
}

void LFOGen::Reset()
{
    ClearTriggers();
    WavetableGen::Reset();
    phasor_.Reset();
    attackPosition_ = 0;
    phaseOffset_ = 0.0;
}

void LFOGen::NoteOn(uint32_t offset)
{
    // Clamped because it later indexes triggers_ and the sync and start phase inputs.
    noteOnOffset_ = std::min(offset, GetBlockLength() - 1);
    WavetableGen::NoteOn(offset);
    ClearTriggers();
    if (retrigger_)
        triggers_[noteOnOffset_] = 1;
}

double LFOGen::CurrentRate() const
{
    // A patched rate input overrides both stored rates, and its last value stands for the whole
    // block.
    if (IsUsable(rateInput_))
        return rateInput_->values.back();
    return tempoSync_ ? syncedRate_ : freeRate_;
}

void LFOGen::Retrigger() KV_REALTIME
{
    double f = 0.0;
    if (retrigger_) {
        attackPosition_ = 0;
        phasor_.SetPosition(0.0);
    } else {
        if (!IsUsable(syncInput_))
            return;
        const double e = CurrentRate();
        // Without a positive, finite rate on either clock there is no cycle to place the
        // phase in: it stays where it is.
        if (!(e > 0.0 && std::isfinite(e) && clockRate_ > 0.0 && std::isfinite(clockRate_)))
            return;
        const double rate = GetSampleRate();
        const double c = syncInput_->values[noteOnOffset_];
        const double m = rate / e;
        const double k = rate / clockRate_;
        const double n = double(clockCount_);
        // m is samples per cycle and k samples per clock tick. At 48000 Hz, 2 Hz and 50 ticks per
        // second, m is 24000 and k 960; 30 ticks plus c = 0.5 make 29280 samples, so w is 5280 and
        // f 0.22. Reducing k first keeps the product small without changing the remainder, as n is
        // whole.
        const double w = std::fmod(std::fmod(k, m) * n + k * c, m);
        f = w / m;
        const double elapsed = n * m + w;
        attackPosition_ = elapsed > double(attackLength_) ? 0 : uint32_t(double(attackLength_) - elapsed);
        phasor_.SetRate(e);
        phasor_.SetFrequency(e);
        phasor_.SetPosition(f);
    }
    phasor_.SetCounterFraction(f);
    phaseOffset_ = (IsUsable(startPhaseInput_) ? double(startPhaseInput_->values[noteOnOffset_]) : startPhase_) / 360.0;
}

void LFOGen::ReadSample(uint32_t frame, double phase, uint32_t frameSize, float morph, uint32_t channel) KV_REALTIME
{
    state_ = Running;
    if (!random_) {
        // In the usual range one subtraction is the exact fmod(sum, 1).
        const double sum = phaseOffset_ + std::clamp(phase, 0.0, 1.0);
        // A 270 degree start adds 0.75, so phase 0.5 sums to 1.25 and reads at 0.25. The sum
        // reaches 2 at 360 degrees with phase 1, hence the fmod.
        const double wrapped = sum >= 0.0 && sum < 2.0 ? (sum >= 1.0 ? sum - 1.0 : sum) : std::fmod(sum, 1.0);
        WavetableGen::ReadSample(frame, wrapped, frameSize, morph, channel);
        return;
    }
    float* out = GetOutputChannel(0);
    if (retrigger_) {
        if (triggers_[frame] || !heldRandomValid_) {
            heldRandom_ = randomGenerator_.Next();
            heldRandomValid_ = true;
        }
        out[frame] = heldRandom_;
    } else if (randomHolder_) {
        // The first LFO to trigger while valid is false draws for all sharers; later ones reuse
        // that value until valid is cleared elsewhere.
        if (triggers_[frame] && !randomHolder_->valid) {
            randomHolder_->value = randomGenerator_.Next();
            randomHolder_->valid = true;
        }
        out[frame] = randomHolder_->value;
    }
}

uint32_t LFOGen::Render(uint32_t frames) KV_REALTIME
{
    if (!IsUsable(rateInput_)) {
        const double rate = tempoSync_ ? syncedRate_ : freeRate_;
        phasor_.SetRate(rate);
        phasor_.SetFrequency(rate);
    }
    // Must precede Advance, which needs the new position, and the reset of noteOnOffset_, which
    // Retrigger reads.
    if (state_ == Triggered)
        Retrigger();
    const uint32_t n = std::min(frames, GetBlockLength());
    phasor_.Advance(n, noteOnOffset_);
    noteOnOffset_ = 0;
    const uint32_t result = WavetableGen::Render(n);
    if (IsUsable(attackInput_)) {
        const float length = attackInput_->values.back() * 0.001f * GetSampleRate();
        attackLength_ = length > 0.0f ? uint32_t(std::round(length)) : 0;
    }
    float* out = GetOutputChannel(0);
    // The position carries over between blocks, so a long fade continues: frame 120 of 480 has
    // gain 0.25.
    if (attackLength_ != 0)
        for (uint32_t i = 0; i < n && attackPosition_ < attackLength_; ++i, ++attackPosition_)
            out[i] *= float(attackPosition_) / float(attackLength_);
    for (uint32_t i = 0; i < n; ++i) {
        float v = std::clamp(out[i], -1.0f, 1.0f);
        if (invert_)
            v = -v;
        out[i] = v * scale_ + offset_;
    }
    // The amount input replaces depth_ rather than multiplying it. Either one scales the offset
    // too, so a 0 to 1 range at depth 0.5 becomes 0 to 0.5.
    if (IsUsable(amountInput_)) {
        for (uint32_t i = 0; i < n; ++i)
            out[i] *= amountInput_->values[i];
    } else {
        for (uint32_t i = 0; i < n; ++i)
            out[i] *= depth_;
    }
    // Marks left standing would draw new random values at the same frames of the next block.
    ClearTriggers();
    return result;
}

} // namespace Instrument
