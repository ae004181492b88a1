/*
 * Renders a source at a variable rate through a sliding window. WalkResampled fills an empty
 * window through Prefill, resamples as far as the window reaches, then drops the frames it has
 * passed and appends new ones from ReadSource. windowPosition_ ties the steps together: it counts
 * source frames, with a fraction, from the end of the look-ahead in front.
 */
#include "vesk/synth/voices/ResamplingAudioGen.h"

#include "vesk/timestretch/TarshResampler.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <cmath>

namespace DSP::Vesk {

namespace VM = Util::VecMath;

// The window has room for the look-ahead on both sides of 2048 source frames. It is sized from
// lookAhead_, which therefore has to stay declared before window_.
ResamplingAudioGen::ResamplingAudioGen(float sampleRate, uint32_t channels, uint32_t maxChunk,
                                       SynthData::PoolRecord* pool, const PanTable* panTable,
                                       KvTarsh::Resampler* resampler)
    : AudioGen(sampleRate, channels, maxChunk, pool, panTable), sourceStorage_(size_t(channels) * kSourceFrames, 0.0f),
      sourceBuffers_(channels), resampler_(resampler),
      lookAhead_(uint32_t(std::max(0, resampler->GetLargestLookAhead()))),
      window_(int32_t(channels), 2 * lookAhead_ + kSourceFrames)
{
    for (uint32_t c = 0; c < channels; ++c)
        sourceBuffers_[c] = sourceStorage_.data() + size_t(c) * kSourceFrames;
}

ResamplingAudioGen::~ResamplingAudioGen() = default;

void ResamplingAudioGen::NoteOn(uint32_t /*offset*/) KV_REALTIME
{
    windowPosition_ = 0.0;
    // An empty fill makes the next walk call Prefill, which reads from the new note's position.
    window_.SetFill(0);
    state_ = Triggered;
    RestartDelayLines(0);
}

void ResamplingAudioGen::ClearState() KV_REALTIME
{
    ClearOutput();
    // At the end of the window, the next walk at a ratio above zero has to refill before it
    // renders.
    windowPosition_ = double(kSourceFrames);
    currentRatio_ = targetRatio_;
}

// The resampler is given the full window length, so whatever lies past the fill must be zeroed or
// old frames would sound again.
void ResamplingAudioGen::ZeroWindowTail() KV_REALTIME
{
    const uint32_t fill = window_.GetFill();
    const uint32_t length = WindowLength();
    if (fill >= length)
        return;
    for (int32_t c = 0; c < window_.GetChannelCount(); ++c)
        VM::Zero(int(length - fill), window_.GetChannel(c) + fill);
}

uint32_t ResamplingAudioGen::RenderResampled(uint32_t frames, double ratio) KV_REALTIME
{
    return WalkResampled(frames, ratio, true);
}

uint32_t ResamplingAudioGen::WalkResampled(uint32_t frames, double ratio, bool compute) KV_REALTIME
{
    if (window_.GetFill() == 0)
        Prefill();
    ratio = std::clamp(ratio, 0.0, kMaximumRatio);
    windowPosition_ = std::min(windowPosition_, double(kSourceFrames));
    const double end = double(kSourceFrames);
    uint32_t produced = 0;
    while (produced < frames) {
        uint32_t g = frames - produced;
        const double need = double(g) * ratio;
        // Only whole frames can be dropped, so a position below 1 has nothing to give up yet.
        if (windowPosition_ + need > end && windowPosition_ >= 1.0) {
            const uint32_t o = std::min(uint32_t(windowPosition_), kSourceFrames);
            uint32_t t = ReadSource(o);
            const bool added = t > 0;
            if (!added) {
                if (window_.GetFill() <= o)
                    return produced;
                t = o;
            }
            // The fraction survives the shift: at 2000.5 with 2000 frames read, the position
            // becomes 0.5. A short read moves the window by just the frames that arrived.
            windowPosition_ -= double(t);
            window_.Consume(t);
            if (added)
                window_.Append(sourceBuffers_.data(), t);
            // Frames past the fill are silence: a source that ran out fades to nothing
            // until the window has no more than one refill left.
            ZeroWindowTail();
        }
        if (windowPosition_ + need > end) {
            // Cuts the chunk to what the window still covers: from 0.5 at ratio 2, (2048 - 0.5) /
            // 2 gives 1023 frames, and the loop refills for the rest. Zero frames would repeat the
            // loop without progress, so it returns short.
            g = uint32_t((end - windowPosition_) / ratio);
            if (g == 0)
                return produced;
        }
        if (compute) {
            const uint32_t channels = sameChannels_ ? 1 : GetChannelCount();
            resampler_->Process(window_.GetChannels(), int(channels), int64_t(WindowLength()),
                                double(lookAhead_) + windowPosition_, GetOutput(), int64_t(produced), int(g), ratio,
                                float(ratio), true);
            for (uint32_t c = channels; c < GetChannelCount(); ++c)
                VM::Copy(int(g), GetOutputChannel(0) + produced, GetOutputChannel(c) + produced);
        }
        produced += g;
        windowPosition_ += double(g) * ratio;
    }
    return produced;
}

} // namespace DSP::Vesk
