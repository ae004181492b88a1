// The "Vennic RT" path of the sample player: the sample, resampled only from its
// rate to the pitcher's, is queued into the instance's pitcher, which makes the
// chunk at the note's pitch ratio.

#include "vesk/synth/voices/SamplerGen.h"

#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/TarshPlusData.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>

namespace DSP::Vesk {

namespace VM = Util::VecMath;

bool SamplerGen::CanStretch(const Sample& sample) const KV_REALTIME
{
    const SimplePitcher* prepared = sample.GetPitcher();
    const SimplePitcher* own = instance_->pitcher.get();
    if (!prepared || !own || !own->IsActive())
        return false;
    const int32_t channels = int32_t(std::min<uint32_t>(sample.GetChannelCount(), 2));
    return instance_->channels == channels && own->GetBlock() == prepared->GetBlock() &&
           instance_->internalRate == sample.GetTimeStretchRate();
}

uint32_t SamplerGen::RenderStretched(uint32_t frames, double ratio) KV_REALTIME
{
    TarshPlusData& ts = *instance_;
    const Sample& sample = *ValidSample();
    SimplePitcher& pitcher = *ts.pitcher;
    const bool reduced = ts.resampler && ts.resamplerInput && ts.resamplerState;

    ratio = std::clamp(ratio, ts.minimumRatio, ts.maximumRatio);
    if (!ts.prime)
        pitcher.SetRatio(float(ratio));
    uint32_t m = frames;
    if (reduced) {
        const uint32_t carried = ts.carry[0].count;
        const uint32_t factor = ts.rateFactor;
        m = frames > carried ? (frames - carried + factor - 1) / factor : 0;
        for (int32_t c = 0; c < ts.resamplerInput->GetChannelCount(); ++c)
            VM::Zero(int(ts.resamplerInput->GetLength()), ts.resamplerInput->GetChannel(c));
    }
    const double speed = double(sample.GetSourceRate()) / double(ts.internalRate);
    const uint64_t need = ts.prime ? uint64_t(std::max(ts.blockLatency, 0)) : pitcher.GetRequiredInput(m);
    uint64_t required = need;

    const uint64_t length = sample.GetFrameCount();
    const bool loop = pool_->loopEnabled;
    // What is left to play counts the frames the window already holds ahead of the
    // read point, not only those the sample has still to give.
    const double held = double(window_.GetFill()) - double(lookAhead_) - windowPosition_;
    const uint64_t ahead = held > 0.0 ? uint64_t(held) : 0;
    uint64_t remaining = (!loop && pool_->playbackMode == Sample::kBackwards) ? readPosition_ : length - readPosition_;
    remaining += ahead;
    if (speed != 1.0)
        remaining = uint64_t(double(remaining) / speed);
    if (!loop && remaining < required)
        required = remaining;
    const uint64_t offset = std::min(uint64_t(pool_->startOffset > 0.0f ? pool_->startOffset : 0.0f), length);
    uint64_t total = length - offset;
    if (speed != 1.0)
        total = uint64_t(double(total) / speed);
    const int64_t toEnd = int64_t(total) - int64_t(ts.framesFed);

    // Priming, the copied pitcher already holds these frames (the sample prepared them):
    // the reader only moves past them, as rendering them would have moved it.
    const bool priming = ts.prime;
    for (uint64_t fed = 0; fed < required;) {
        const uint32_t chunk = uint32_t(std::min<uint64_t>(required - fed, GetBlockLength()));
        const uint32_t k = WalkResampled(chunk, speed, !priming);
        if (k == 0)
            return 0;
        if (!priming)
            ts.queue.Append(GetOutput(), k);
        fed += k;
    }
    ts.framesFed += uint32_t(required);
    // The fed frames are in the queue; none of them may reach the output.
    ClearOutput();

    const bool ends = !loop && toEnd >= 0 && uint64_t(toEnd) <= ts.queue.GetFill();
    // The sample's pitcher was primed at ratio 1: the note's stretch starts again at its
    // own ratio, or its transients would land by the frames that pitcher had in hand. Of
    // the prepared state only what the restart reads is copied.
    if (priming && !pitcher.RestartFrom(*sample.GetPitcher(), float(ratio))) {
        // Configured unlike the sample's pitcher after all: stay silent, as a mismatch does.
        ts.queue.SetFill(0);
        ts.framesFed = 0;
        return frames;
    }
    float* const* target = reduced ? ts.resamplerInput->GetChannels() : GetOutput();
    uint32_t produced = 0;
    if (!pitcher.IsFinished()) {
        if (!priming) {
            // The pitcher learns of the end only from fewer valid frames than it is
            // given, so near the end it is given all it asked for, silence after the
            // real frames.
            uint32_t given = uint32_t(required);
            if (ends) {
                given = uint32_t(std::min<uint64_t>(std::max(need, required), ts.queue.GetLength()));
                for (int32_t c = 0; c < ts.queue.GetChannelCount(); ++c)
                    VM::Zero(int(given - std::min(given, ts.queue.GetFill())), ts.queue.GetChannel(c) + ts.queue.GetFill());
            }
            const uint32_t valid = ends ? uint32_t(toEnd) : ts.queue.GetFill();
            produced = pitcher.Process(ts.queue.GetChannels(), target, m, valid, given, 0, 0, false);
        } else {
            const DataTail& primed = sample.GetTimeStretchBuffer();
            const uint32_t n = std::min(m, primed.GetFill());
            const int32_t channels = std::min(primed.GetChannelCount(), ts.channels);
            for (int32_t c = 0; c < channels; ++c)
                VM::Copy(int(n), primed.GetChannel(c) + (primed.GetFill() - n), target[c]);
            ts.prime = false;
            produced = m;
        }
        if (!priming)
            ts.queue.Consume(uint32_t(required));
    }
    if (reduced)
        produced = RaiseReducedRate(frames, m);
    if (ts.channels == 1 && GetChannelCount() > 1)
        VM::Copy(int(frames), GetOutputChannel(0), GetOutputChannel(1));
    return produced;
}

uint32_t SamplerGen::RaiseReducedRate(uint32_t frames, uint32_t m) KV_REALTIME
{
    TarshPlusData& ts = *instance_;
    const uint32_t raised = m * ts.rateFactor;
    float* const* up = ts.resamplerState->GetChannels();
    if (m > 0)
        ts.resampler->Process(ts.resamplerInput->GetChannels(), int(m), up);
    uint32_t n = 0;
    for (int32_t c = 0; c < ts.channels; ++c) {
        TarshPlusData::Carry& carry = ts.carry[size_t(c)];
        const uint32_t total = carry.count + raised;
        n = std::min(total, frames);
        float* out = GetOutputChannel(uint32_t(c));
        const uint32_t fromCarry = std::min(carry.count, n);
        for (uint32_t i = 0; i < fromCarry; ++i)
            out[i] = carry.values[i];
        VM::Copy(int(n - fromCarry), up[c], out + fromCarry);
        // What does not fit this chunk opens the next one.
        TarshPlusData::Carry next;
        for (uint32_t i = n; i < total && next.count < TarshPlusData::kMaxCarry; ++i)
            next.values[next.count++] = i < carry.count ? carry.values[i] : up[c][i - carry.count];
        carry = next;
    }
    return n;
}

} // namespace DSP::Vesk
