// A sounding note that changes between resampling and the "Vennic RT" stretch. The two
// renderings are not at the same place in the sample: the stretch's reading runs ahead of
// what it lets be heard by its pitcher's whole input, and a fresh instance would open with
// the sample's start. So the note moves on from where it is heard, and the old rendering's
// next few milliseconds are cross-faded into the new one.

#include "vesk/synth/voices/SamplerGen.h"

#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/TarshPlusData.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP::Vesk {

namespace VM = Util::VecMath;

double SamplerGen::StretchSourceFactor(const Sample& sample) const KV_REALTIME
{
    return double(sample.GetSourceRate()) / double(GetSampleRate());
}

double SamplerGen::StretchDelay(const Sample& sample) const KV_REALTIME
{
    // Raising a reduced rate back delays the stretched output by the filter's group delay.
    if (!instance_ || !instance_->resampler || !instance_->resamplerInput || !instance_->resamplerState)
        return 0.0;
    return double(instance_->resampler->GetDelay()) * StretchSourceFactor(sample);
}

void SamplerGen::SetTimeStretchInstance(std::shared_ptr<TarshPlusData> instance) KV_REALTIME
{
    // The manager takes instances away before it hands new ones out: what the note played
    // through the old one has to be kept now.
    if (instance_ && instance_ != instance && IsActive() && sounding_ && lastStretched_ && !seekPending_ &&
        tailLeft_ == 0) {
        const Sample* sample = ValidSample();
        if (sample && CanStretch(*sample)) {
            const double ratio = pool_->pitchMode == Sample::kPitchVennicRT
                                     ? currentRatio_
                                     : currentRatio_ / StretchSourceFactor(*sample);
            seekPosition_ = HeardPosition(*sample);
            CaptureTail(true, ratio);
            seekPending_ = true;
        }
    }
    // A join under way was being prepared in the old instance's pitcher.
    if (instance_ != instance)
        joinStage_ = JoinStage::kNone;
    // The manager keeps the old instance for the UI thread to free.
    instance_ = std::move(instance);
}

bool SamplerGen::FollowModeChange(const Sample& sample, bool stretchMode, uint32_t frames) KV_REALTIME
{
    if (!sounding_)
        return true;
    const bool canStretch = instance_ && CanStretch(sample);
    const double factor = StretchSourceFactor(sample);
    // Out of the stretch: into resampling, or into an instance that has to start again.
    if (lastStretched_ && (!stretchMode || seekPending_ || (canStretch && instance_->prime))) {
        if (!seekPending_ && canStretch && tailLeft_ == 0) {
            seekPosition_ = HeardPosition(sample);
            CaptureTail(true, stretchMode ? currentRatio_ : currentRatio_ / factor);
            seekPending_ = true;
        }
        if (seekPending_)
            SeekReader(seekPosition_, stretchBackwards_);
        seekPending_ = false;
        lastStretched_ = false;
    }
    // Into the stretch from where the resampled note is. Joining primes the pitcher from
    // that place, a pitcher block's analysis: the notes a hand-over finds sounding take
    // turns (the instance's delay), and each note's join is spread over chunks, or one
    // chunk would hold the work of every voice.
    if (!stretchMode || lastStretched_ || !canStretch) {
        joinWaiting_ = false;
        joinStage_ = JoinStage::kNone;
    }
    if (stretchMode && !lastStretched_ && canStretch) {
        if (!joinWaiting_) {
            joinWaiting_ = true;
            joinWait_ = instance_->joinDelay * joinSpacing_;
            joinStage_ = JoinStage::kNone;
        }
        if (joinWait_ > 0) {
            joinWait_ -= std::min(joinWait_, frames);
            return false;
        }
        if (!StageJoin(sample, frames))
            return false;
        joinWaiting_ = false;
    }
    return true;
}

bool SamplerGen::StageJoin(const Sample& sample, uint32_t frames) KV_REALTIME
{
    TarshPlusData& ts = *instance_;
    const double factor = StretchSourceFactor(sample);
    switch (joinStage_) {
    case JoinStage::kNone: {
        const SimplePitcher* blank = sample.GetBlankPitcher();
        if (!blank || !ts.pitcher->CopyStateFrom(*blank))
            break; // joins at once, which finds the same and leaves the note resampled
        joinStage_ = JoinStage::kCopied;
        joinClock_ = frames;
        return false;
    }
    case JoinStage::kCopied: {
        if (joinClock_ < kJoinStageFrames) {
            joinClock_ += frames;
            return false;
        }
        // The hand-over comes at the first chunk from its stage's frames on, chunks of this
        // one's length coming: the resampled note is foreseen there.
        const uint32_t step = std::max<uint32_t>(frames, 1);
        const uint32_t last = kJoinStages * kJoinStageFrames;
        const uint32_t left = joinClock_ < last ? last - joinClock_ : 0;
        joinDue_ = joinClock_ + std::max<uint32_t>(1, (left + step - 1) / step) * step;
        joinRatio_ = currentRatio_;
        joinBackwards_ = backwards_;
        const double ahead = double(joinDue_ - joinClock_) * currentRatio_ * factor;
        joinWalked_ = WalkedPosition() + (backwards_ ? -ahead : ahead);
        const double delay = StretchDelay(sample);
        joinOrigin_ = joinWalked_ + (backwards_ ? -delay : delay);
        KeepReader(keptWindow_, keptMark_);
        ReadPriming(sample, joinOrigin_, joinBackwards_);
        KeepReader(primedWindow_, primedMark_);
        RestoreReader(keptWindow_, keptMark_);
        joinStage_ = JoinStage::kRead;
        joinFed_ = joinPieces_ = 0;
        joinClock_ += frames;
        return false;
    }
    case JoinStage::kRead: {
        // The priming frames go to the pitcher in parts (their analysis is most of a join),
        // then its priming run, a stretcher block a part, its rest and the restart: a part
        // each stage's frames, so that a longer chunk holds as many.
        const uint32_t slots = std::max<uint32_t>(1, frames / kJoinStageFrames);
        for (uint32_t ran = 0; ran < slots && joinPieces_ < kJoinPieces && joinClock_ < joinDue_ &&
                               joinClock_ + frames > (2 + joinPieces_) * kJoinStageFrames;
             ++ran)
            PrimePiece(joinPieces_++);
        if (joinClock_ < joinDue_) {
            joinClock_ += frames;
            return false;
        }
        joinStage_ = JoinStage::kNone;
        const double walked = WalkedPosition();
        const bool foreseen = joinClock_ == joinDue_ && currentRatio_ == joinRatio_ && backwards_ == joinBackwards_ &&
                              std::abs(walked - joinWalked_) <= 1e-6 * std::max(1.0, std::abs(walked));
        if (!foreseen)
            break;
        if (tailLeft_ == 0)
            CaptureTail(false, currentRatio_ * factor);
        RestoreReader(primedWindow_, primedMark_);
        // What the chunks before did not reach.
        while (joinPieces_ < kJoinPieces)
            PrimePiece(joinPieces_++);
        HandOver(sample, joinOrigin_, joinBackwards_);
        lastStretched_ = true;
        return true;
    }
    }
    joinStage_ = JoinStage::kNone;
    const bool backwards = backwards_;
    const double walked = WalkedPosition(), delay = StretchDelay(sample);
    if (tailLeft_ == 0)
        CaptureTail(false, currentRatio_ * factor);
    lastStretched_ = JoinStretch(sample, walked + (backwards ? -delay : delay), backwards);
    if (!lastStretched_)
        SeekReader(walked, backwards);
    return true;
}

void SamplerGen::KeepReader(DataTail& window, ReaderMark& mark) const KV_REALTIME
{
    window.CopyStateFrom(window_);
    mark = {readPosition_, lastReadStart_, windowPosition_, backwards_, lastReadBackwards_};
}

void SamplerGen::RestoreReader(const DataTail& window, const ReaderMark& mark) KV_REALTIME
{
    window_.CopyStateFrom(window);
    readPosition_ = mark.readPosition;
    lastReadStart_ = mark.lastReadStart;
    windowPosition_ = mark.windowPosition;
    backwards_ = mark.backwards;
    lastReadBackwards_ = mark.lastReadBackwards;
}

double SamplerGen::WalkedPosition() const KV_REALTIME
{
    // The window holds the frames read up to the read position; the resampler is at
    // the look-ahead plus the window position.
    const double ahead = double(window_.GetFill()) - double(lookAhead_) - windowPosition_;
    return backwards_ ? double(readPosition_) + ahead : double(readPosition_) - ahead;
}

double SamplerGen::HeardPosition(const Sample& sample) const KV_REALTIME
{
    const double length = double(sample.GetFrameCount());
    const double ls = double(sample.GetEffectiveLoopStart()), le = double(sample.GetEffectiveLoopEnd());
    const bool loop = pool_->loopEnabled && le > ls;
    const double heard = stretchHeard_ - StretchDelay(sample);
    double p;
    if (!stretchBackwards_) {
        p = stretchOrigin_ + heard;
        if (loop && stretchOrigin_ < le && p >= le)
            p = ls + std::fmod(p - ls, le - ls);
    } else {
        p = stretchOrigin_ - heard;
        if (loop && stretchOrigin_ > ls && p < ls)
            p = le - std::fmod(ls - p, le - ls);
    }
    return std::clamp(p, 0.0, length);
}

void SamplerGen::SeekReader(double position, bool backwards) KV_REALTIME
{
    const Sample* sample = ValidSample();
    if (!sample)
        return;
    const uint64_t length = sample->GetFrameCount();
    position = std::clamp(position, 0.0, double(length));
    const uint64_t base = uint64_t(backwards ? std::ceil(position) : std::floor(position));
    // The frames before the place, as far as the resampler looks back.
    const uint64_t history = std::min<uint64_t>(lookAhead_, backwards ? length - base : base);
    window_.Fill(0.0f);
    window_.SetFill(lookAhead_ - uint32_t(history));
    readPosition_ = backwards ? base + history : base - history;
    backwards_ = backwards;
    const uint32_t total = lookAhead_ + uint32_t(history) + kSourceFrames;
    for (uint32_t read = 0; read < total;) {
        const uint32_t n = ReadSource(std::min(total - read, kSourceFrames));
        if (n == 0)
            break;
        window_.Append(sourceBuffers_.data(), n);
        read += n;
    }
    windowPosition_ = backwards ? double(base) - position : position - double(base);
    lastReadStart_ = base;
    lastReadBackwards_ = backwards;
}

void SamplerGen::CaptureTail(bool stretched, double ratio) KV_REALTIME
{
    const uint32_t channels = GetChannelCount();
    std::fill(tail_.begin(), tail_.end(), 0.0f);
    for (uint32_t done = 0; done < fadeLength_;) {
        const uint32_t chunk = std::min(fadeLength_ - done, GetBlockLength());
        ClearOutput();
        const uint32_t n = stretched ? RenderStretched(chunk, ratio) : RenderResampled(chunk, ratio);
        if (n == 0)
            break;
        for (uint32_t c = 0; c < channels; ++c)
            VM::Copy(int(chunk), GetOutputChannel(c), tail_.data() + size_t(c) * fadeLength_ + done);
        done += chunk;
    }
    ClearOutput();
    tailAt_ = 0;
    tailLeft_ = fadeLength_;
}

bool SamplerGen::JoinStretch(const Sample& sample, double position, bool backwards) KV_REALTIME
{
    const SimplePitcher* blank = sample.GetBlankPitcher();
    if (!blank || !instance_->pitcher->CopyStateFrom(*blank))
        return false;
    ReadPriming(sample, position, backwards);
    RunPriming(0);
    RestartPrimed(currentRatio_);
    HandOver(sample, position, backwards);
    return true;
}

void SamplerGen::ReadPriming(const Sample& sample, double position, bool backwards) KV_REALTIME
{
    // Not primed: the prepared state is the sample's start, and the note is elsewhere. The
    // pitcher is prepared here from the place as the sample prepared its own from the start:
    // one block at ratio 1, then the restart at the note's ratio, which opens at the first
    // frame fed.
    TarshPlusData& ts = *instance_;
    ts.queue.SetFill(0);
    const double speed = double(sample.GetSourceRate()) / double(ts.internalRate);
    SeekReader(position, backwards);
    const uint32_t block = std::min(uint32_t(std::max(ts.GetPitcherBlock(), 0)), GetBlockLength());
    const uint32_t q = std::min(ts.pitcher->GetRequiredInput(block), ts.queue.GetLength());
    for (uint32_t fed = 0; fed < q;) {
        const uint32_t k = WalkResampled(std::min(q - fed, GetBlockLength()), speed, true);
        if (k == 0)
            break;
        ts.queue.Append(GetOutput(), k);
        fed += k;
    }
    ClearOutput();
}

void SamplerGen::PrimePiece(uint32_t piece) KV_REALTIME
{
    TarshPlusData& ts = *instance_;
    const uint32_t fill = ts.queue.GetFill();
    if (piece < kJoinFeeds) {
        // The stretcher analyses only what its first block takes: that is shared out among
        // the parts before the last, which supplies the rest (written, not analysed).
        const uint32_t fed = std::min(joinFed_, fill);
        uint32_t n = fill - fed;
        if (piece + 1 < kJoinFeeds) {
            const int64_t wanted = std::max<int64_t>(0, ts.pitcher->GetStretcher().GetRequiredInput());
            const int64_t parts = kJoinFeeds - 1 - piece;
            n = uint32_t(std::min<int64_t>(n, (wanted + parts - 1) / parts));
        }
        joinFed_ += ts.pitcher->Feed(ts.queue.GetChannels(), n, fed);
    } else if (piece < kJoinFeeds + kJoinHops) {
        // Only with every priming frame supplied: the run's blocks would see fewer.
        if (joinFed_ == fill)
            ts.pitcher->RunAhead(PrimingBlock(), 1);
    } else if (piece == kJoinFeeds + kJoinHops) {
        RunPriming(std::min(joinFed_, fill));
    } else {
        // At the ratio foreseen: a hand-over that finds another joins at once.
        RestartPrimed(joinRatio_);
    }
}

uint32_t SamplerGen::PrimingBlock() const KV_REALTIME
{
    return std::min(uint32_t(std::max(instance_->GetPitcherBlock(), 0)), GetBlockLength());
}

void SamplerGen::RunPriming(uint32_t fed) KV_REALTIME
{
    TarshPlusData& ts = *instance_;
    const uint32_t fill = ts.queue.GetFill() - fed;
    ts.pitcher->Process(ts.queue.GetChannels(), GetOutput(), PrimingBlock(), fill, fill, fed, 0, false);
    ts.queue.SetFill(0);
    ClearOutput();
}

void SamplerGen::RestartPrimed(double ratio) KV_REALTIME
{
    TarshPlusData& ts = *instance_;
    ts.pitcher->Restart(float(std::clamp(ratio, ts.minimumRatio, ts.maximumRatio)));
}

void SamplerGen::HandOver(const Sample& sample, double position, bool backwards) KV_REALTIME
{
    TarshPlusData& ts = *instance_;
    ts.prime = false;
    ts.primedLeft = 0;
    ClearCarry();
    const double speed = double(sample.GetSourceRate()) / double(ts.internalRate);
    const double length = double(sample.GetFrameCount());
    const double offset = std::min(pool_->startOffset > 0.0f ? double(pool_->startOffset) : 0.0, length);
    const double start = backwards ? length - offset : offset;
    ts.framesFed = uint32_t(std::abs(WalkedPosition() - start) / speed);
    stretchOrigin_ = position;
    stretchBackwards_ = backwards;
    stretchHeard_ = 0.0;
}

void SamplerGen::MixTail(uint32_t frames) KV_REALTIME
{
    const uint32_t n = std::min(frames, tailLeft_);
    if (n == 0)
        return;
    // Raised-cosine gains that add up to one: the two renderings are at the same place.
    for (uint32_t c = 0; c < GetChannelCount(); ++c) {
        float* out = GetOutputChannel(c);
        const float* tail = tail_.data() + size_t(c) * fadeLength_ + tailAt_;
        for (uint32_t i = 0; i < n; ++i) {
            const double t = std::max(double(tailAt_ + i) + 0.5 - double(fadeHold_), 0.0) /
                             double(fadeLength_ - fadeHold_);
            const float in = float(0.5 - 0.5 * std::cos(std::numbers::pi * t));
            out[i] = out[i] * in + tail[i] * (1.0f - in);
        }
    }
    tailAt_ += n;
    tailLeft_ -= n;
}

} // namespace DSP::Vesk
