/*
 * Plays a pool's sample for one voice, resampled or time-stretched. NoteOn places the read
 * position, SetNote sets the ratio, and Render then works chunk by chunk: start delay, key range,
 * current tuning, rendering, tail, glide, and last pan, gain and delay. Source frames come in
 * through ReadSource, which moves readPosition_ and backwards_. SetNote resets the glide's start,
 * so a glide start has to be set after it.
 */
#include "vesk/synth/voices/SamplerGen.h"

#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/TarshPlusData.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <cmath>

namespace DSP::Vesk {

namespace VM = Util::VecMath;

// At 48000 Hz the hold is 48 frames and the fade length 48 + 240 = 288. fadeLength_ uses fadeHold_
// and tail_ uses fadeLength_, so they must be declared in that order.
SamplerGen::SamplerGen(float sampleRate, uint32_t channels, uint32_t maxChunk, SynthData::PoolRecord* pool,
                       const PanTable* panTable, KvTarsh::Resampler* resampler)
    : ResamplingAudioGen(sampleRate, channels, maxChunk, pool, panTable, resampler), chunkFrames_(maxChunk),
      // A join's three stages end before the next note's begin.
      joinSpacing_((kJoinStages + 1) * kJoinStageFrames),
      // 1 ms of the old rendering alone, then 5 ms of cross-fade: too short to hear as a
      // fade, long enough that the change has no edge; the new rendering's first frames
      // (its filters starting from silence) are not heard.
      fadeHold_(uint32_t(std::lround(0.001 * double(sampleRate)))),
      fadeLength_(fadeHold_ + std::max<uint32_t>(1, uint32_t(std::lround(0.005 * double(sampleRate))))),
      tail_(size_t(channels) * fadeLength_, 0.0f), keptWindow_(int32_t(channels), WindowLength()),
      primedWindow_(int32_t(channels), WindowLength())
{
}

SamplerGen::~SamplerGen() = default;

Sample* SamplerGen::ValidSample() const KV_REALTIME
{
    Sample* sample = pool_->sample.get();
    return sample && sample->IsValid() ? sample : nullptr;
}

// Drops the fraction; negative values and NaN give 0, which keeps the conversion to unsigned
// defined for them.
static uint64_t WholeFrames(float value)
{
    return value > 0.0f ? uint64_t(value) : 0;
}

static bool StartsBackwards(uint32_t playbackMode)
{
    return playbackMode == Sample::kBackwards || playbackMode == Sample::kBkwdsFwds;
}

// Without a valid sample the note is not triggered and the state stays as it was.
void SamplerGen::NoteOn(uint32_t offset) KV_REALTIME
{
    const Sample* sample = ValidSample();
    if (!sample)
        return;
    const uint64_t start = WholeFrames(pool_->startOffset);
    const uint64_t length = sample->GetFrameCount();
    const bool backwards = StartsBackwards(pool_->playbackMode);
    // Backwards, the start offset counts from the end: 100 in a sample of 1000 frames starts at
    // 900. An offset past the length gives 0, where the unsigned subtraction would wrap.
    readPosition_ = backwards ? (start >= length ? 0 : length - start) : start;
    lastReadStart_ = readPosition_;
    remainingDelay_ = WholeFrames(pool_->startDelay) + offset;
    if (IsTimeStretched()) {
        instance_->framesFed = 0;
        instance_->queue.SetFill(0);
        instance_->prime = true;
        ClearCarry();
    }
    backwards_ = lastReadBackwards_ = backwards;
    ForgetModeChange();
    stretchOrigin_ = double(readPosition_);
    stretchBackwards_ = backwards;
    glideTime_ = 0.0f;
    glideTimePresent_ = true;
    ResamplingAudioGen::NoteOn(offset);
}

// Nothing of the last note may open the next one: neither a frame carried past its last
// chunk nor its tail in the filter that raises a reduced rate (a click of up to full scale).
void SamplerGen::ClearCarry() KV_REALTIME
{
    for (auto& carry : instance_->carry)
        carry.count = 0;
    if (instance_->resampler)
        instance_->resampler->ResetAll();
}

void SamplerGen::NoteOff(uint32_t /*offset*/) KV_REALTIME
{
    state_ = Released;
}

// Reads the input at the last frame of the current chunk: index 63 for 64 frames, or the last
// value of a shorter input. An unusable or empty input gives the pool's own setting passed as
// otherwise.
float SamplerGen::InputValue(const Signal& input, float otherwise) const KV_REALTIME
{
    if (!Instrument::IsUsable(input) || input->values.empty())
        return otherwise;
    return input->values[std::min<size_t>(std::max<uint32_t>(chunkFrames_, 1), input->values.size()) - 1];
}

// Divides the played frequency by the root's. Note 72 over root 60 without tuning or bend gives
// 523.25 / 261.63 = 2; a 44100 Hz sample in a 48000 Hz player then reads at 2 * 0.91875 = 1.8375.
// Fixed pitch uses the root note as the key, so the played note has no effect.
double SamplerGen::ComputeTargetRatio() const KV_REALTIME
{
    const float coarse = InputValue(coarseInput_, pool_->coarseTune.value);
    const float fine = InputValue(fineInput_, pool_->fineTune.value);
    const float key = pool_->pitchMode == Sample::kPitchFixed ? pool_->rootNote : float(note_);
    // Bend counts in whole cents, rounded down: 12.7 becomes 12 and -0.5 becomes -1.
    const double bend = std::floor(pitchBend_);
    const float exponent = float(bend * 0.01 + double(key - 69.0f) + double(fine) * 0.01 + double(coarse));
    const auto remembered = [](ExpMemo& memo, float x, float (*function)(float)) {
        // The exponential is computed again only when its argument changes; written this way, a
        // NaN also counts as a change.
        if (!(memo.exponent == x)) {
            memo.exponent = x;
            memo.value = function(x);
        }
        return memo.value;
    };
    const float f = 440.0f * remembered(noteExp_, exponent * 0.0833333358168602f * 0.69314718055995f,
                                        [](float x) { return std::exp(x); });
    const float root = 440.0f *
                       remembered(rootExp2_, (pool_->rootNote - 69.0f) / 12.0f, [](float x) { return std::exp2(x); });
    double ratio = double(f) / double(root);
    const Sample* sample = ValidSample();
    if (sample && pool_->pitchMode != Sample::kPitchVennicRT)
        ratio *= double(sample->GetSourceRate()) / double(GetSampleRate());
    return ratio;
}

void SamplerGen::SetNote(uint8_t note) KV_REALTIME
{
    note_ = note;
    targetRatio_ = ComputeTargetRatio();
    currentRatio_ = glideStart_ = targetRatio_;
}

void SamplerGen::SetGlideTime(std::optional<float> seconds) KV_REALTIME
{
    glideTime_ = seconds.value_or(0.0f);
    glideTimePresent_ = seconds.has_value();
    if (glideTimePresent_ && glideTime_ != 0.0f) {
        // The step is per output frame: from ratio 1 to 2 in 0.5 s at 48000 Hz it is 1 / 24000.
        glideStep_ = (targetRatio_ - glideStart_) / (double(GetSampleRate()) * double(glideTime_));
    } else {
        glideStep_ = 0.0;
        // With start and target equal, AdvanceGlide returns at once.
        glideStart_ = targetRatio_;
    }
}

void SamplerGen::AdvanceGlide(uint32_t frames) KV_REALTIME
{
    if (glideStart_ == targetRatio_ || currentRatio_ == targetRatio_)
        return;
    currentRatio_ += double(frames) * glideStep_;
    // Clamped on the side the glide comes from, so a long chunk cannot carry the ratio past its
    // target.
    currentRatio_ = glideStart_ < targetRatio_ ? std::min(currentRatio_, targetRatio_)
                                               : std::max(currentRatio_, targetRatio_);
}

bool SamplerGen::IsOutsideKeyRange() const KV_REALTIME
{
    // A range with low above high, or with a NaN bound, excludes no note here.
    if (!(pool_->lowNote <= pool_->highNote))
        return false;
    const int note = note_;
    return note < int(pool_->lowNote) || note > int(pool_->highNote);
}

uint32_t SamplerGen::Render(uint32_t frames) KV_REALTIME
{
    frames = std::min(frames, GetBlockLength());
    if (!IsActive())
        return 0;
    ClearOutput();
    Sample* sample = ValidSample();
    if (!sample) {
        // A sample that has gone away ends the voice, as there is nothing left to play.
        state_ = Idle;
        return 0;
    }
    chunkFrames_ = frames;
    uint32_t delayed = 0;
    if (remainingDelay_ != 0) {
        // A delay of 600 frames with chunks of 256 leaves 344, then 88; both chunks count as
        // rendered though silent. The third starts the sound with 88 as its remaining delay.
        if (remainingDelay_ >= frames) {
            remainingDelay_ -= frames;
            return frames;
        }
        RestartDelayLines(uint32_t(remainingDelay_));
        delayed = uint32_t(remainingDelay_);
        remainingDelay_ = 0;
    }
    if (IsOutsideKeyRange())
        return 0;

    const double ratio = ComputeTargetRatio();
    // A tuning change in mid-glide keeps the glide's proportions: with start 1, current 1.5 and
    // target 2, a new target of 4 gives k = 2, so start 2 and current 3, still halfway.
    const float k = float(ratio / targetRatio_);
    glideStart_ *= double(k);
    currentRatio_ *= double(k);
    if (glideTimePresent_)
        SetGlideTime(glideTime_);
    targetRatio_ = ratio;

    // The pool may by now hold a shorter sample than the one the position was reached in. The two
    // one-way modes force their direction; other modes keep the one the last read ended with.
    readPosition_ = std::min(readPosition_, sample->GetFrameCount());
    if (pool_->playbackMode == Sample::kForwards)
        backwards_ = false;
    else if (pool_->playbackMode == Sample::kBackwards)
        backwards_ = true;

    // A mono sample reads the same frames into every channel.
    sameChannels_ = sample->GetChannelCount() == 1;
    const bool stretchMode = pool_->pitchMode == Sample::kPitchVennicRT;
    // A note waiting for its turn to join the stretch plays on resampled, at the rate the
    // stretch's own reading takes the sample at.
    const bool joined = FollowModeChange(*sample, stretchMode, frames);
    const bool stretched = stretchMode && joined;
    uint32_t n;
    if (!joined) {
        n = RenderResampled(frames, currentRatio_ * StretchSourceFactor(*sample));
    } else if (stretched) {
        // A voice beyond the instance budget, or an instance built for other
        // settings, keeps its chunks silent (what it played before fades out).
        if (!instance_ || !CanStretch(*sample)) {
            // Returning frames, not 0, reports the chunk as rendered although it is silent.
            if (tailLeft_ == 0)
                return frames;
            MixTail(frames);
            ApplyPanGainAndDelay(frames);
            return frames;
        }
        n = RenderStretched(frames, currentRatio_);
    } else {
        n = RenderResampled(frames, currentRatio_);
    }
    if (n == 0)
        return 0;
    if (stretched)
        stretchHeard_ += double(frames - std::min(delayed, frames)) * StretchSourceFactor(*sample);
    sounding_ = true;
    lastStretched_ = stretched;
    MixTail(frames);
    // Advanced after rendering, so a chunk plays at the ratio it began with.
    AdvanceGlide(frames);
    ApplyPanGainAndDelay(frames);
    return n;
}

// Loads the pool's settings and this player's own position and direction into the sample before
// each read and takes both back after it, so the read does not depend on where the sample was
// left. A request is capped at the 2048 frames each source buffer holds.
uint32_t SamplerGen::ReadSource(uint32_t count) KV_REALTIME
{
    Sample* sample = ValidSample();
    if (!sample)
        return 0;
    lastReadStart_ = readPosition_;
    lastReadBackwards_ = backwards_;
    sample->SetPlaybackMode(pool_->playbackMode);
    sample->SetLoopEnabled(pool_->loopEnabled);
    sample->SetPitchMode(pool_->pitchMode);
    sample->SetLoopFrames(pool_->loopStartFrame, pool_->loopEndFrame);
    sample->SetStartOffset(WholeFrames(pool_->startOffset));
    sample->SetPosition(readPosition_);
    sample->SetBackwards(backwards_);
    if (!sample->GetXFadeTable() && pool_->playback.xfadeTable)
        sample->SetXFadeTable(pool_->playback.xfadeTable);
    const uint32_t n = sample->ReadFrames(std::min(count, kSourceFrames), GetChannelCount(), sourceBuffers_.data());
    readPosition_ = sample->GetPosition();
    backwards_ = sample->IsBackwards();
    return n;
}

// Lays down the look-ahead as silence, then reads up to look-ahead + 2048 frames, which fills the
// window exactly. A source that ends early leaves the zeros behind it in place.
void SamplerGen::Prefill() KV_REALTIME
{
    const uint64_t position = readPosition_;
    const bool backwards = backwards_;
    window_.Fill(0.0f);
    window_.SetFill(lookAhead_);
    const uint32_t total = lookAhead_ + kSourceFrames;
    for (uint32_t read = 0; read < total;) {
        const uint32_t n = ReadSource(std::min(total - read, kSourceFrames));
        if (n == 0)
            break;
        window_.Append(sourceBuffers_.data(), n);
        read += n;
    }
    // Each ReadSource call overwrote these; they have to describe where the whole prefill began.
    lastReadStart_ = position;
    lastReadBackwards_ = backwards;
}

void SamplerGen::ForgetModeChange() KV_REALTIME
{
    sounding_ = false;
    lastStretched_ = false;
    seekPending_ = false;
    joinWaiting_ = false;
    joinWait_ = 0;
    joinStage_ = JoinStage::kNone;
    stretchHeard_ = 0.0;
    // Drops what is left of a fading tail as well.
    tailAt_ = tailLeft_ = 0;
}

void SamplerGen::ClearState() KV_REALTIME
{
    ResamplingAudioGen::ClearState();
    ForgetModeChange();
    if (IsTimeStretched()) {
        instance_->prime = true;
        // Lets TakeStretchStart report once more.
        instance_->startReported = false;
        instance_->queue.SetFill(0);
        ClearCarry();
    }
}

// Takes over another player's position, delay and window, so that a note without retrigger carries
// on where that one was. It has to follow this player's NoteOn, which would reset the position and
// empty the window. Ratios and glide stay this player's own.
void SamplerGen::ContinueFrom(const AudioGen& other) KV_REALTIME
{
    if (pool_->retrigger || pool_->pitchMode == Sample::kPitchVennicRT)
        return;
    const auto* from = dynamic_cast<const SamplerGen*>(&other);
    if (!from || from == this)
        return;
    remainingDelay_ = from->remainingDelay_;
    readPosition_ = from->readPosition_;
    lastReadStart_ = from->lastReadStart_;
    windowPosition_ = from->windowPosition_;
    backwards_ = from->backwards_;
    lastReadBackwards_ = from->lastReadBackwards_;
    // Players of one builder share the window layout; copy what both hold.
    const int32_t channels = std::min(window_.GetChannelCount(), from->window_.GetChannelCount());
    const uint32_t length = std::min(WindowLength(), from->WindowLength());
    for (int32_t c = 0; c < channels; ++c)
        VM::Copy(int(length), from->window_.GetChannel(c), window_.GetChannel(c));
    // A fill above zero keeps the next walk from calling Prefill, which would overwrite the copied
    // frames.
    window_.SetFill(std::min(from->window_.GetFill(), length));
}

int64_t SamplerGen::GetPlayPosition() const KV_REALTIME
{
    const Sample* sample = ValidSample();
    if (!IsActive() || !sample || IsOutsideKeyRange())
        return -1;
    // Counts from the sample's start frame. This is where the source is read, which runs ahead of
    // what is heard by the frames still waiting in the window.
    return int64_t(sample->GetStartFrame() + readPosition_);
}

uint64_t SamplerGen::GetStretchTimePosition() const KV_REALTIME
{
    const Sample* sample = ValidSample();
    if (!IsTimeStretched() || !sample || !sample->GetPitcher())
        return 0;
    const bool primed = instance_->prime;
    const SimplePitcher& pitcher = primed ? *sample->GetPitcher() : *instance_->pitcher;
    const float rate = primed ? sample->GetTimeStretchRate() : instance_->internalRate;
    if (!(rate > 0.0f))
        return 0;
    // Input requested but not yet matched by output is the lag, converted to the player's rate:
    // 4096 requested and 1024 produced at 44100 Hz leave 3072, or 3344 frames at 48000 Hz. A
    // negative difference counts as 0.
    const int64_t pending = int64_t(pitcher.GetInputRequested()) - int64_t(pitcher.GetOutputProduced());
    return uint64_t(std::llround(double(std::max<int64_t>(pending, 0)) / double(rate) * double(GetSampleRate())));
}

bool SamplerGen::TakeStretchStart() KV_REALTIME
{
    if (!IsTimeStretched() || instance_->startReported)
        return false;
    instance_->startReported = true;
    return true;
}

} // namespace DSP::Vesk
