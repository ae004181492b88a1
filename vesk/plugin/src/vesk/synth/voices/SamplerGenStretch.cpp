// The "Vennic RT" path of the sample player: the sample, resampled only from its
// rate to the pitcher's, is queued into the instance's pitcher, which makes the
// chunk at the note's pitch ratio.

#include "vesk/synth/voices/SamplerGen.h"

#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/TarshPlusData.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <array>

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
    // A first chunk shorter than the pitcher's block leaves the rest of the prepared block
    // to open the next chunks; only what goes beyond it comes from the pitcher.
    const uint32_t fromPrimed = ts.prime ? 0 : std::min(m, ts.primedLeft);
    const uint32_t live = m - fromPrimed;
    const uint64_t need = ts.prime   ? uint64_t(std::max(ts.blockLatency, 0))
                          : live > 0 ? pitcher.GetRequiredInput(live)
                                     : 0;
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
    const DataTail& primed = sample.GetTimeStretchBuffer();
    const int32_t primedChannels = std::min(primed.GetChannelCount(), ts.channels);
    uint32_t produced = 0;
    if (fromPrimed > 0) {
        const uint32_t at = primed.GetFill() - std::min(ts.primedLeft, primed.GetFill());
        for (int32_t c = 0; c < primedChannels; ++c)
            VM::Copy(int(fromPrimed), primed.GetChannel(c) + at, target[c]);
        ts.primedLeft -= fromPrimed;
        produced = fromPrimed;
    }
    if (!pitcher.IsFinished() && (priming || live > 0)) {
        if (!priming) {
            // The pitcher learns of the end only from fewer valid frames than it is
            // given, so near the end it is given all it asked for, silence after the
            // real frames.
            uint32_t given = uint32_t(required);
            if (ends) {
                given = uint32_t(std::min<uint64_t>(std::max(need, required), ts.queue.GetLength()));
                for (int32_t c = 0; c < ts.queue.GetChannelCount(); ++c)
                    VM::Zero(int(given - std::min(given, ts.queue.GetFill())),
                             ts.queue.GetChannel(c) + ts.queue.GetFill());
            }
            const uint32_t valid = ends ? uint32_t(toEnd) : ts.queue.GetFill();
            std::array<float*, 2> after {};
            for (size_t c = 0; c < after.size() && int32_t(c) < ts.channels; ++c)
                after[c] = target[c] + fromPrimed;
            produced += pitcher.Process(ts.queue.GetChannels(), after.data(), live, valid, given, 0, 0, false);
        } else {
            // The newest pitcher block the sample prepared; a chunk shorter than that block
            // takes its start and leaves the rest to the next chunks.
            const uint32_t block = std::min(uint32_t(std::max(ts.GetPitcherBlock(), 0)), primed.GetFill());
            const uint32_t n = std::min(m, block);
            for (int32_t c = 0; c < primedChannels; ++c)
                VM::Copy(int(n), primed.GetChannel(c) + (primed.GetFill() - block), target[c]);
            ts.primedLeft = block - n;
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
