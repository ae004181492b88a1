#include "vesk/synth/voices/AudioGen.h"

#include "vesk/synth/voices/PanTable.h"

#include "dsp/blocks/DelayLine.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <cmath>

namespace DSP::Vesk {

namespace VM = Util::VecMath;

AudioGen::AudioGen(float sampleRate, uint32_t channels, uint32_t maxChunk, SynthData::PoolRecord* pool,
                   const PanTable* panTable)
    : Instrument::Generator(sampleRate, channels, maxChunk), pool_(pool), panTable_(panTable), panBuffer_(maxChunk),
      leftGains_(maxChunk), rightGains_(maxChunk)
{
    // A render starts the lines only with what is left of the start delay inside its
    // chunk, so no delay reaches a chunk; a line a second long would hold 256 of them
    // per instance at every rate.
    for (uint32_t c = 0; c < channels; ++c)
        delayLines_.push_back(std::make_shared<DelayLine>(maxChunk));
    const float coefficient = OnePoleCoefficient(0.005f, sampleRate);
    leftSmoother_.coefficient = rightSmoother_.coefficient = coefficient;
}

AudioGen::~AudioGen() = default;

void AudioGen::Reset() KV_REALTIME
{
    leftSmoother_.firstUse = rightSmoother_.firstUse = true;
    state_ = Idle;
    ClearState();
}

void AudioGen::RestartDelayLines(uint32_t frames) KV_REALTIME
{
    for (const auto& line : delayLines_) {
        line->SetDelay(frames);
        line->Reset();
    }
}

bool AudioGen::ApplyPan(uint32_t frames) KV_REALTIME
{
    const int n = int(frames);
    if (!Instrument::IsUsable(panInput_) && !leftSmoother_.firstUse && !rightSmoother_.firstUse) {
        // A fixed pan whose smoothers have arrived: the per-frame glide would change the
        // gains by less than a millionth, so they are taken as they stand.
        const float pan = pool_->pan.value / 100.0f;
        if (!(panMemo_.pan == pan)) {
            panMemo_.pan = pan;
            panTable_->Lookup(1, &pan, &panMemo_.left, &panMemo_.right);
        }
        if (std::fabs(leftSmoother_.state - panMemo_.left) <= kSettled &&
            std::fabs(rightSmoother_.state - panMemo_.right) <= kSettled) {
            heldPan_[0] = leftSmoother_.state;
            heldPan_[1] = rightSmoother_.state;
            return true;
        }
    }
    if (Instrument::IsUsable(panInput_))
        VM::MulConst(n, panInput_->values.data(), panBuffer_.data(), 0.01f);
    else
        VM::Set(n, panBuffer_.data(), pool_->pan.value / 100.0f);
    panTable_->Lookup(frames, panBuffer_.data(), leftGains_.data(), rightGains_.data());
    leftSmoother_.ProcessInPlace(leftGains_.data(), leftGains_.data() + n);
    rightSmoother_.ProcessInPlace(rightGains_.data(), rightGains_.data() + n);
    VM::MulInPlace(n, leftGains_.data(), GetOutputChannel(0));
    VM::MulInPlace(n, rightGains_.data(), GetOutputChannel(1));
    return false;
}

void AudioGen::ApplyPanGainAndDelay(uint32_t frames) KV_REALTIME
{
    const bool held = GetChannelCount() == 2 && panTable_ && pool_->pan.value >= -100.0f &&
                      pool_->pan.value <= 100.0f && ApplyPan(frames);
    GainAndDelaySteps(frames, held);
}

VESK_WIDE_LOOPS void AudioGen::GainAndDelaySteps(uint32_t frames, bool held) KV_REALTIME
{
    const uint32_t channels = GetChannelCount();
    const int n = int(frames);
    for (uint32_t c = 0; c < channels; ++c) {
        float* __restrict channel = GetOutputChannel(c);
        // A held pan gain is taken in the gain's pass, before the gain as the pan step comes first.
        const float pan = held ? heldPan_[c] : 1.0f;
        if (pool_->silenced) {
            VM::Zero(n, channel);
        } else if (Instrument::IsUsable(gainInput_)) {
            const float* __restrict gains = gainInput_->values.data();
            const float balance = pool_->balanceFactor;
            if (held)
                for (uint32_t f = 0; f < frames; ++f)
                    channel[f] = ((channel[f] * pan) * gains[f]) * balance;
            else
                for (uint32_t f = 0; f < frames; ++f)
                    channel[f] = (channel[f] * gains[f]) * balance;
        } else {
            const float gain = pool_->gainFactor * pool_->balanceFactor;
            if (held)
                for (uint32_t f = 0; f < frames; ++f)
                    channel[f] = (channel[f] * pan) * gain;
            else
                VM::MulConstInPlace(n, channel, gain);
        }
        delayLines_[c]->Process(frames, channel);
    }
}

} // namespace DSP::Vesk
