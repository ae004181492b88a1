/*
 * Fills output blocks by looking up a wavetable at the phase given for each frame, then scales
 * them by an optional amplitude signal. Note and stop calls only record a state and an offset; the
 * next Render turns the offset of a note-on or stop into the range of frames that RenderFrames
 * writes. A pending stop takes precedence over a pending note-on.
 */
#include "vesk/instrument/WavetableGen.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>

namespace Instrument {

WavetableGen::WavetableGen(float sampleRate, uint32_t channelCount, uint32_t blockLength)
    : Generator(sampleRate, channelCount, blockLength)
{
}

WavetableGen::~WavetableGen() = default;

void WavetableGen::SetWavetable(std::shared_ptr<Wavetable> wavetable)
{
    if (!wavetable)
        return;
    // This may drop the last reference to the previous table and destroy it on the calling thread;
    // ExchangeWavetable avoids that.
    wavetable_ = std::move(wavetable);
    hasWavetable_ = true;
}

void WavetableGen::ClearWavetable()
{
    wavetable_.reset();
    hasWavetable_ = false;
}

void WavetableGen::ExchangeWavetable(std::shared_ptr<Wavetable>& wavetable) KV_REALTIME
{
    // Swapping drops no reference, so no table is freed here.
    wavetable_.swap(wavetable);
    hasWavetable_ = wavetable_ != nullptr;
}

void WavetableGen::ClearPending()
{
    noteOn_ = {};
    noteOff_ = {};
    stop_ = {};
}

void WavetableGen::Reset()
{
    if (!keepOutputOnReset_)
        ClearOutput();
    state_ = Idle;
    ClearPending();
}

void WavetableGen::NoteOn(uint32_t offset)
{
    state_ = Triggered;
    noteOn_ = {offset, true};
}

void WavetableGen::NoteOff(uint32_t offset)
{
    if (state_ == Idle)
        return;
    state_ = Released;
    noteOff_ = {offset, true};
}

void WavetableGen::StopAt(uint32_t offset)
{
    stop_ = {offset, true};
}

void WavetableGen::ReadSample(uint32_t frame, double phase, uint32_t frameSize, float morph,
                              uint32_t channel) KV_REALTIME
{
    // Phase counts in cycles: 0.25 at frame size 2048 reads position 512, while 1.0 gives 2048,
    // which Read answers with 0.
    GetOutputChannel(channel)[frame] = wavetable_->Read(phase * frameSize, morph, channel);
}

void WavetableGen::RenderFrames(uint32_t begin, uint32_t end) KV_REALTIME
{
    // Past this check end - begin cannot wrap around. The caller has made sure that the wavetable
    // and its sample exist.
    if (begin >= end || !phaseInput_)
        return;
    const Sample& sample = *wavetable_->GetSample();
    const uint32_t channels = std::min(GetChannelCount(), sample.GetChannelCount());
    const uint32_t frameSize = wavetable_->GetFrameSize();
    const double* phases = phaseInput_->values.data();
    const float* morphs = morphInput_ ? morphInput_->values.data() : nullptr;
    for (uint32_t c = 0; c < channels; ++c) {
        // The inputs are indexed by frame within the block, not from begin, so they must hold at
        // least end values.
        for (uint32_t j = begin; j < end; ++j)
            ReadSample(j, phases[j], frameSize, morphs ? morphs[j] : morph_, c);
        if (amplitudeInput_)
            Util::VecMath::MulInPlace(int(end - begin), amplitudeInput_->values.data() + begin,
                                      GetOutputChannel(c) + begin);
    }
}

uint32_t WavetableGen::Render(uint32_t frames) KV_REALTIME
{
    ClearOutput();
    frames = std::min(frames, GetBlockLength());
    if (!hasWavetable_ || !wavetable_->GetSample()) {
        state_ = Idle;
        return 0;
    }
    if (stop_.pending) {
        RenderFrames(0, std::min(stop_.offset, frames));
        // The frames before the stop are the last sound of the note: keep them.
        keepOutputOnReset_ = true;
        // Reset also clears stop_, so the next block is not cut again.
        Reset();
        keepOutputOnReset_ = false;
    } else if (noteOn_.pending) {
        RenderFrames(std::min(noteOn_.offset, frames), frames);
        noteOn_.pending = false;
    } else {
        RenderFrames(0, frames);
    }
    // RenderFrames filled only channel 0 from a one-channel table. Copying after it has run lets
    // the other channels carry the amplitude too.
    if (wavetable_->GetSample()->GetChannelCount() == 1)
        for (uint32_t c = 1; c < GetChannelCount(); ++c)
            Util::VecMath::Copy(int(frames), GetOutputChannel(0), GetOutputChannel(c));
    return frames;
}

} // namespace Instrument
