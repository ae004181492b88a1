/*
 * Renders the child generators, sums them into one output and shapes that sum with a fade. Note
 * events go straight to the children, and whether the voice is active or releasing is read back
 * from them, not from state_. RenderBlock fixes the order: a scheduled release starts its fade,
 * the children render, the hook runs, the outputs are mixed, then the fade is applied. A fade-out
 * ends in Silenced and a fade-in in Steady; Reset returns to Steady at once.
 */
#include "vesk/instrument/Voice.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace Instrument {

namespace {

// Compares bits, not values: -0.0 has its sign bit set and so does not count as zero. The whole
// block is scanned, not just the frames last rendered.
uint8_t HoldsOnlyZero(const Generator& g) KV_REALTIME
{
    uint32_t bits = 0;
    for (uint32_t c = 0; c < g.GetChannelCount(); ++c) {
        const float* x = g.GetOutput()[c];
        for (uint32_t i = 0; i < g.GetBlockLength(); ++i)
            bits |= std::bit_cast<uint32_t>(x[i]);
    }
    return bits == 0 ? 1 : 0;
}

} // namespace

Voice::Voice(float sampleRate, uint32_t channelCount, uint32_t blockLength, float transitionMs)
    : Generator(sampleRate, channelCount, blockLength)
{
    generators_.reserve(10);
    muted_.reserve(32);
    // 15 ms at 48000 Hz gives 720 entries.
    const float exact = sampleRate * (transitionMs * 0.001f);
    const int n = int(exact < 0.0f ? exact - 0.5f : exact + 0.5f);
    // A table of one entry has no step (1 / (N - 1)); it holds only the final 0, and an empty
    // one makes every transition complete at once.
    if (n >= 1) {
        fadeOut_.assign(size_t(n), 0.0f);
        // Three entries come out as 1, 0.5 and 0, and fadeIn_ as the reverse.
        if (n >= 2) {
            const float step = 1.0f / float(n - 1);
            for (int i = 0; i < n; ++i)
                fadeOut_[size_t(i)] = float(0.5 * std::cos(std::numbers::pi * double(float(i) * step)) + 0.5);
        }
        fadeOut_.back() = 0.0f;
    }
    fadeIn_.assign(fadeOut_.rbegin(), fadeOut_.rend());
}

Voice::~Voice() = default;

bool Voice::IsActive() const
{
    return std::any_of(generators_.begin(), generators_.end(), [](const auto& g) { return g->IsActive(); });
}

bool Voice::IsReleasing() const
{
    return std::any_of(generators_.begin(), generators_.end(), [](const auto& g) { return g->IsReleasing(); });
}

void Voice::SetState(int32_t state)
{
    state_ = state;
}

// Also cancels a scheduled release and a fade start still pending, so the next note begins at full
// level.
void Voice::Reset()
{
    for (const auto& g : generators_)
        g->Reset();
    state_ = Idle;
    releaseScheduled_ = false;
    transition_ = Steady;
    position_ = 0;
    startPending_ = false;
}

void Voice::NoteOn(uint32_t offset)
{
    for (const auto& g : generators_)
        g->NoteOn(offset);
    state_ = Triggered;
}

void Voice::NoteOff(uint32_t offset)
{
    for (const auto& g : generators_)
        g->NoteOff(offset);
    state_ = Released;
}

uint32_t Voice::Render(uint32_t frames)
{
    return RenderBlock(frames, true);
}

// The lists grow in step, so one index serves them all, and sounding_ has a slot for each child
// before MixGenerators fills it.
void Voice::AddGenerator(std::shared_ptr<Generator> generator)
{
    generators_.push_back(std::move(generator));
    muted_.push_back(0);
    quiet_.push_back(0);
    sounding_.push_back(0);
}

void Voice::SetGenerator(uint32_t index, std::shared_ptr<Generator> generator)
{
    if (index < generators_.size()) {
        generators_[index] = std::move(generator);
        // The mark described the replaced generator's output; kept, it would leave the new one out
        // of the mix until it became active. The mute stays with the slot.
        quiet_[index] = 0;
    }
}

void Voice::SetGeneratorMuted(uint32_t index, bool muted)
{
    if (index < muted_.size())
        muted_[index] = muted ? 1 : 0;
}

bool Voice::IsGeneratorMuted(uint32_t index) const
{
    return index < muted_.size() && muted_[index] != 0;
}

// Only notes the request; RenderBlock starts the fade. The flag stays set until Reset, which lets
// ResetIfFinished act even if the children never report releasing.
void Voice::ScheduleRelease(uint32_t offset)
{
    releaseScheduled_ = true;
    scheduledOffset_ = offset;
}

void Voice::OnGeneratorsRendered(uint32_t)
{
}

void Voice::StartTransition(int32_t towards, uint32_t offset)
{
    const int32_t opposite = towards == FadingIn ? FadingOut : FadingIn;
    const uint32_t n = GetTransitionLength();
    // A repeated request in the same direction leaves the running fade and its start alone.
    if (transition_ == towards)
        return;
    // With 720 entries and 180 played, the new position is 540; entry 540 of one table matches
    // entry 179 of the other, the last level used.
    if (transition_ == opposite) {
        // Continue from the level the other fade had reached.
        position_ = n == 0 ? 0 : std::min(n - position_, n - 1);
    } else {
        position_ = 0;
        startOffset_ = offset;
        startPending_ = true;
    }
    transition_ = towards;
}

void Voice::StartFadeIn(uint32_t offset)
{
    StartTransition(FadingIn, offset);
}

void Voice::StartFadeOut(uint32_t offset)
{
    StartTransition(FadingOut, offset);
}

void Voice::RenderTransition(uint32_t frames, float* const* channels, bool advance)
{
    const uint32_t channelCount = GetChannelCount();
    if (transition_ == Silenced) {
        for (uint32_t c = 0; c < channelCount; ++c)
            Util::VecMath::Zero(int(frames), channels[c]);
        return;
    }
    if (transition_ != FadingIn && transition_ != FadingOut)
        return;
    const uint32_t n = GetTransitionLength();
    const uint32_t begin = startPending_ ? std::min(startOffset_, frames) : 0;
    // With 720 entries, a start at frame 100 and blocks of 512, the first block plays 412 entries;
    // the next plays the remaining 308 and then clears 204 frames.
    const uint32_t count = std::min(frames - begin, n - position_);
    const float* table = (transition_ == FadingIn ? fadeIn_.data() : fadeOut_.data()) + position_;
    for (uint32_t c = 0; c < channelCount; ++c) {
        Util::VecMath::MulInPlace(int(count), table, channels[c] + begin);
        if (transition_ == FadingOut)
            Util::VecMath::Zero(int(frames - begin - count), channels[c] + begin + count);
    }
    // A pass that does not advance (a send ramp) leaves the start for the main pass.
    if (!advance)
        return;
    startPending_ = false;
    position_ += count;
    if (position_ >= n)
        transition_ = transition_ == FadingIn ? Steady : Silenced;
}

bool Voice::FinishedAndLetGo() const
{
    // Silence alone is not enough: a voice faded out while its key is held keeps its note, so that
    // a later fade-in can bring it back.
    return transition_ == Silenced && (releaseScheduled_ || IsReleasing());
}

void Voice::ResetIfFinished()
{
    if (FinishedAndLetGo())
        Reset();
}

VESK_WIDE_LOOPS void Voice::MixGenerators(uint32_t frames) KV_REALTIME
{
    float* const* out = GetOutput();
    const uint32_t channelCount = GetChannelCount();
    const uint32_t length = GetBlockLength();
    const bool scaled = !gainDisabled_;
    const float gain = gain_;
    // Listed once: every channel's pass takes the same generators.
    size_t count = 0;
    // A silenced voice lists nothing, so the branch below just clears the output.
    if (frames > 0 && transition_ != Silenced) {
        for (size_t i = 0; i < generators_.size(); ++i) {
            if (muted_[i] || quiet_[i] || generators_[i]->GetChannelCount() == 0)
                continue;
            sounding_[count++] = uint32_t(i);
        }
    }
    const size_t first = count == 0 ? generators_.size() : sounding_[0];
    if (count == 0 || frames > length) {
        // Nothing sounds (or a call longer than the block): cleared, summed and scaled pass by pass.
        ClearOutput();
        for (size_t i = first; i < generators_.size() && frames > 0 && transition_ != Silenced; ++i) {
            Generator& g = *generators_[i];
            if (muted_[i] || quiet_[i] || g.GetChannelCount() == 0)
                continue;
            for (uint32_t c = 0; c < channelCount; ++c)
                Util::VecMath::AddInPlace(int(frames), g.GetOutput()[c % g.GetChannelCount()], out[c]);
        }
        if (scaled)
            for (uint32_t c = 0; c < channelCount; ++c)
                Util::VecMath::MulConstInPlace(int(frames), out[c], gain);
        return;
    }
    // The same sums as clearing, adding each generator and scaling, in as few passes: the
    // first generator is added to +0 where it is copied in, the gain taken in the last pass.
    for (uint32_t c = 0; c < channelCount; ++c) {
        float* __restrict y = out[c];
        for (size_t k = 0; k < count; ++k) {
            Generator& g = *generators_[sounding_[k]];
            const uint32_t sourceChannels = g.GetChannelCount();
            // A child with fewer channels is repeated across the voice's: a mono one feeds both
            // sides of a stereo voice.
            const float* __restrict x = g.GetOutput()[c < sourceChannels ? c : c % sourceChannels];
            const bool scaleHere = scaled && k + 1 == count;
            // 0.0f + x turns -0.0 into +0.0, as adding to a cleared buffer does.
            if (k == 0 && scaleHere)
                for (uint32_t f = 0; f < frames; ++f)
                    y[f] = (0.0f + x[f]) * gain;
            else if (k == 0)
                for (uint32_t f = 0; f < frames; ++f)
                    y[f] = 0.0f + x[f];
            else if (scaleHere)
                for (uint32_t f = 0; f < frames; ++f)
                    y[f] = (y[f] + x[f]) * gain;
            else
                for (uint32_t f = 0; f < frames; ++f)
                    y[f] += x[f];
        }
        // The cleared frames past the call, as the whole block was cleared before.
        if (frames < length)
            Util::VecMath::Zero(int(length - frames), y + frames);
    }
}

// With applyTransition false the output is the unfaded mix, and RenderTransition and
// ResetIfFinished are left to the caller.
uint32_t Voice::RenderBlock(uint32_t frames, bool applyTransition)
{
    if (releaseScheduled_ && transition_ != FadingOut)
        StartFadeOut(scheduledOffset_);
    for (size_t i = 0; i < generators_.size(); ++i) {
        Generator& g = *generators_[i];
        if (g.IsActive()) {
            g.Render(frames);
            // Its output may just have been rewritten, so an earlier finding no longer holds.
            quiet_[i] = 0;
        } else if (!quiet_[i] && quietSkipping_) {
            // Only an idle one's own render writes its output: once found +0 it stays so.
            quiet_[i] = HoldsOnlyZero(g);
        }
    }
    OnGeneratorsRendered(frames);
    MixGenerators(frames);
    if (applyTransition) {
        RenderTransition(frames, GetOutput(), true);
        // Comes after the fade, which may have reached Silenced in this very block.
        ResetIfFinished();
    }
    return frames;
}

} // namespace Instrument
