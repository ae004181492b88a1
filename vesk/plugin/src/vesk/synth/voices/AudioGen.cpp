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

void AudioGen::ApplyPan(uint32_t frames) KV_REALTIME
{
    const int n = int(frames);
    if (!Instrument::IsUsable(panInput_) && !leftSmoother_.firstUse && !rightSmoother_.firstUse) {
        // A fixed pan whose smoothers have arrived: the per-frame glide would change the
        // gains by less than a millionth, so they are taken as they stand.
        const float pan = pool_->pan.value / 100.0f;
        float left = 0.0f, right = 0.0f;
        panTable_->Lookup(1, &pan, &left, &right);
        if (std::fabs(leftSmoother_.state - left) <= kSettled && std::fabs(rightSmoother_.state - right) <= kSettled) {
            VM::MulConstInPlace(n, GetOutputChannel(0), leftSmoother_.state);
            VM::MulConstInPlace(n, GetOutputChannel(1), rightSmoother_.state);
            return;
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
}

void AudioGen::ApplyPanGainAndDelay(uint32_t frames) KV_REALTIME
{
    const uint32_t channels = GetChannelCount();
    const int n = int(frames);
    if (channels == 2 && panTable_ && pool_->pan.value >= -100.0f && pool_->pan.value <= 100.0f)
        ApplyPan(frames);
    for (uint32_t c = 0; c < channels; ++c) {
        float* channel = GetOutputChannel(c);
        if (pool_->silenced) {
            VM::Zero(n, channel);
        } else if (Instrument::IsUsable(gainInput_)) {
            VM::MulInPlace(n, gainInput_->values.data(), channel);
            VM::MulConstInPlace(n, channel, pool_->balanceFactor);
        } else {
            VM::MulConstInPlace(n, channel, pool_->gainFactor * pool_->balanceFactor);
        }
        delayLines_[c]->Process(frames, channel);
    }
}

} // namespace DSP::Vesk
