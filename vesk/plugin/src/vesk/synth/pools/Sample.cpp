/*
 * Fills a sample with in-memory audio by one of two routes. SampleFromFile copies a short file
 * unchanged through FillFromClip, while Build reads a range of a clip with padding around it, runs
 * it through the selection extractors block by block, measures peak and root note on the way, and
 * keeps the normalised middle. Both routes store all channels in one block that channels_ points
 * into, so the pointers must be set again after each resize. Build marks the sample as built only
 * as its last step, after priming the time stretch if that pitch mode was set beforehand.
 */
#include "vesk/synth/pools/Sample.h"

#include "vesk/synth/pools/RootNoteDetector.h"
#include "vesk/timestretch/TarshResampler.h"

#include "dsp/element/SelExtractor.h"
#include "dsp/selection/Region.h"

#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/ElementHostImpl.h"
#include "zoriduz/audio/decode/DetectFileType.h"

#include "kvbase/util/OperationStatus.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace DSP::Vesk {

namespace {

constexpr uint32_t kReadChunkFrames = 4096;
constexpr uint32_t kPrepareChunkFrames = 2048;

// One minute of frames at the rate of the clip's last edit-list version.
uint64_t OneMinute(Velmar::Clip& clip)
{
    const float rate = clip.GetVersionSampleRate(clip.GetVersionCount() - 1);
    // At 48 kHz the limit is 2,880,000 frames; without a usable rate it is zero.
    return rate > 0.0f ? uint64_t(60.0 * double(rate)) : 0;
}

uint64_t EditedLength(Velmar::Clip& clip)
{
    return clip.GetVersionLength(clip.GetVersionCount() - 1);
}

// Reads count frames from frame `from` of the clip's last version into per-channel
// blocks at offset, through one bounded interleaved buffer. Answers the frames read.
uint64_t ReadDeinterleaved(Velmar::Clip& clip, uint64_t from, uint64_t count, uint32_t channels,
                           const std::vector<float*>& blocks, uint64_t offset, bool* failed)
{
    // The failure flag is only ever set here, so the caller must clear it first.
    auto reader = clip.CreateReader(clip.GetVersionCount() - 1);
    if (!reader) {
        *failed = true;
        return 0;
    }
    reader->Seek(from);
    std::vector<float> interleaved(size_t(std::min<uint64_t>(count, kReadChunkFrames)) * channels);
    uint64_t done = 0;
    while (done < count) {
        // A count of 10000 is read as 4096, 4096 and 1808 frames.
        const uint32_t want = uint32_t(std::min<uint64_t>(count - done, kReadChunkFrames));
        uint32_t got = 0;
        int error = 0;
        if (!clip.ReadInterleaved(reader.get(), want, interleaved.data(), &got, &error)) {
            *failed = true;
            break;
        }
        if (channels == 2) {
            // One pass over the chunk for both sides of a stereo file.
            const float* __restrict in = interleaved.data();
            float* __restrict left = blocks[0] + offset + done;
            float* __restrict right = blocks[1] + offset + done;
            for (uint32_t i = 0; i < got; ++i) {
                left[i] = in[2 * size_t(i)];
                right[i] = in[2 * size_t(i) + 1];
            }
        } else {
            for (uint32_t c = 0; c < channels; ++c) {
                float* to = blocks[c] + offset + done;
                for (uint32_t i = 0; i < got; ++i)
                    to[i] = interleaved[size_t(i) * channels + c];
            }
        }
        done += got;
        // A short read means the data ended and is not a failure; the rest of the blocks stays as
        // the caller left it, so the returned count has to be checked where that matters.
        if (got < want)
            break;
    }
    return done;
}

bool Cancelled(const std::atomic<bool>* cancel)
{
    // A null flag means the work cannot be cancelled.
    return cancel && cancel->load(std::memory_order_acquire);
}

// The region with time 0 at the buffer's first frame.
std::shared_ptr<const Region> MoveRegion(const Region& region, double firstFrame)
{
    // The region is shared and const, so its edge points are copied and shifted while its polygons
    // and value carry over. A negative firstFrame moves the points later.
    std::vector<Math::PolygonBag::Loop> loops = region.GetEdgeLoops();
    for (auto& loop : loops)
        for (auto& point : loop)
            point.x -= firstFrame;
    return std::make_shared<const Region>(Math::PolygonBag(region.GetPolygons(), std::move(loops)), region.GetValue());
}

} // namespace

Sample::Sample() : scratch_(kScratchFrames, 0.0f)
{
}

Sample::~Sample() = default;

std::shared_ptr<Sample> Sample::SampleFromFile(const String& path, float processingRate, float timeStretchRate,
                                               double pitchRange)
{
    auto sample = std::make_shared<Sample>();
    sample->processingRate_ = processingRate;
    sample->inverseProcessingRate_ = processingRate > 0.0f ? 1.0f / processingRate : 0.0f;
    sample->timeStretchRate_ = timeStretchRate;
    sample->inverseTimeStretchRate_ = timeStretchRate > 0.0f ? 1.0f / timeStretchRate : 0.0f;
    sample->pitchRange_ = pitchRange;
    bool media = false;
    int type = 0;
    // An unrecognised file still returns a sample, never null; it has no data, so IsValid is
    // false.
    if (!Velmar::Decode::DetectFileType(path, &media, &type, true, false))
        return sample;
    Util::OperationStatus status(String("Creating Velmar clip"));
    Velmar::Clip::Options options;
    options.status = &status;
    options.path = path;
    options.fileType = type;
    options.makeTempFile = false;
    try {
        Velmar::Clip clip(options);
        // A clip that could not be opened is reported through the status object, so it is checked
        // before the clip is read.
        if (!status.failed)
            sample->FillFromClip(clip);
    } catch (const std::bad_alloc&) {
        sample->data_.clear();
        sample->channels_.clear();
    }
    return sample;
}

void Sample::FillFromClip(Velmar::Clip& clip)
{
    data_.clear();
    channels_.clear();
    channelCount_ = uint32_t(std::max(clip.GetChannelCount(), 0));
    frameCount_ = clip.GetFrameCount();
    sourceRate_ = clip.GetSampleRate();
    inverseSourceRate_ = sourceRate_ > 0.0f ? 1.0f / sourceRate_ : 0.0f;
    if (channelCount_ == 0 || clip.GetVersionCount() <= 0)
        return;
    const uint64_t frames = std::min(frameCount_, OneMinute(clip));
    // The preview is all or nothing: a longer file is not cut to its first minute.
    if (frames != frameCount_)
        return;                                   // longer than a minute: the preview stays empty
    data_.resize(size_t(frames) * channelCount_); // unset: the read writes every sample, or clears them all
    SetChannelPointers();
    bool failed = false;
    // The storage was not initialised, so after a partial read the unwritten frames would be
    // garbage; everything is dropped instead.
    if (ReadDeinterleaved(clip, 0, frames, channelCount_, channels_, 0, &failed) != frameCount_ || failed) {
        data_.clear();
        channels_.clear();
    }
}

void Sample::SetChannelPointers()
{
    channels_.resize(channelCount_);
    // Channels lie one after another: with 1000 stereo frames the left starts at 0 and the right
    // at 1000. channelCount_, frameCount_ and the size of data_ must be final before this runs.
    for (uint32_t c = 0; c < channelCount_; ++c)
        channels_[c] = data_.data() + size_t(c) * frameCount_;
}

bool Sample::IsValid() const
{
    // A failed or overlong preview keeps its counts and rate, so the empty data is what marks it
    // invalid.
    return channelCount_ != 0 && frameCount_ != 0 && sourceRate_ > 0.0f && !data_.empty() && !channels_.empty();
}

bool Sample::Build(int mode, const std::shared_ptr<Velmar::Clip>& clip, const std::shared_ptr<const Region>& region,
                   float processingRate, float timeStretchRate, double pitchRange, const std::atomic<bool>* cancel)
{
    (void)mode;
    // A finished sample may already be shared, so it is never rebuilt; a cancelled attempt leaves
    // built_ false.
    if (built_ || !clip)
        return false;
    try {
        return BuildSteps(clip, region, processingRate, timeStretchRate, pitchRange, cancel);
    } catch (const std::bad_alloc&) {
        // Too long or too many channels for memory: unbuilt, nothing half made.
        data_.clear();
        data_.shrink_to_fit();
        channels_.clear();
        frameCount_ = 0;
        pitcher_.reset();
        blankPitcher_.reset();
        preparedInput_.reset();
        timeMap_.clear();
        return false;
    }
}

bool Sample::BuildSteps(const std::shared_ptr<Velmar::Clip>& clip, const std::shared_ptr<const Region>& region,
                        float processingRate, float timeStretchRate, double pitchRange, const std::atomic<bool>* cancel)
{
    sourceRate_ = clip->GetSampleRate();
    inverseSourceRate_ = sourceRate_ > 0.0f ? 1.0f / sourceRate_ : 0.0f;
    processingRate_ = processingRate;
    inverseProcessingRate_ = processingRate > 0.0f ? 1.0f / processingRate : 0.0f;
    timeStretchRate_ = timeStretchRate;
    inverseTimeStretchRate_ = timeStretchRate > 0.0f ? 1.0f / timeStretchRate : 0.0f;
    pitchRange_ = pitchRange;
    channelCount_ = uint32_t(std::max(clip->GetChannelCount(), 0));
    // Written as a negation so that a NaN rate is rejected as well.
    if (channelCount_ == 0 || !(sourceRate_ > 0.0f) || clip->GetVersionCount() <= 0)
        return false;

    // The range to render: the selection's time bounds, or the whole clip.
    const uint64_t clipLength = EditedLength(*clip);
    bool useRegion = region && !region->IsEmpty();
    // A full-band rectangle over the whole clip selects everything, so the extractors and their
    // latency are skipped.
    if (useRegion && region->IsSingleRectangle() && region->IsFullBand(sourceRate_)) {
        const auto bounds = region->GetTimeBounds();
        if (bounds.first <= 0 && bounds.last >= int64_t(clipLength))
            useRegion = false;
    }
    uint64_t first = 0, last = clipLength;
    if (useRegion) {
        const auto bounds = region->GetTimeBounds();
        first = uint64_t(std::clamp<int64_t>(bounds.first, 0, int64_t(clipLength)));
        // The end is clamped to no less than the start, so the unsigned subtraction below cannot
        // wrap. Bounds of -500 to 300 become 0 to 300, and a selection wholly past the end gives
        // length 0.
        last = uint64_t(std::clamp<int64_t>(bounds.last, int64_t(first), int64_t(clipLength)));
    }
    const uint64_t length = std::min(last - first, OneMinute(*clip));
    startFrame_ = first;

    // The range one second into a silent buffer, with a second of lead-out.
    const uint64_t second = uint64_t(sourceRate_);
    const uint64_t bufferLength = length + 2 * second;
    // Up to a second of real audio before the range is read too, so the extractors start on actual
    // context. At 48 kHz with first = 12000, lead is 12000 and reading starts at buffer index
    // 36000, which puts the range's first frame at 48000 as always.
    const uint64_t lead = std::min(second, first);
    std::vector<std::vector<float>> buffer(channelCount_, std::vector<float>(size_t(bufferLength), 0.0f));
    std::vector<float*> blocks(channelCount_);
    for (uint32_t c = 0; c < channelCount_; ++c)
        blocks[c] = buffer[c].data();
    const uint64_t readFrom = first - lead;
    const uint64_t readCount = std::min(lead + length + second, clipLength - readFrom);
    bool failed = false;
    ReadDeinterleaved(*clip, readFrom, readCount, channelCount_, blocks, second - lead, &failed);
    if (Cancelled(cancel))
        return false;

    Velmar::ElementHostImpl host;
    std::vector<std::unique_ptr<SelExtractor::SelExtractor>> extractors;
    uint32_t latency = 0;
    if (useRegion) {
        // Shifts the region into buffer time: with first = 12000 and a 48000-frame second,
        // firstFrame is -36000 and the selection's start moves to 48000.
        auto moved = MoveRegion(*region, double(first) - double(second));
        auto data = std::make_shared<const SelExtractor::SelExtractorData>(moved, bufferLength, uint32_t(sourceRate_),
                                                                           0.0f);
        // One extractor takes two channels, and a last odd channel gets its own: three channels
        // need two extractors.
        for (uint32_t c = 0; c < channelCount_; c += 2)
            extractors.push_back(std::make_unique<SelExtractor::SelExtractor>(&host, uint32_t(sourceRate_),
                                                                              c + 1 < channelCount_ ? 1u : 0u, data));
        latency = uint32_t(std::max(extractors.front()->ComputeLatency(), 0));
    }

    RootNoteDetector detector;
    detector.Init(sourceRate_);
    // The peak counts only the frames kept, so the kept range reaches full scale.
    const uint64_t keptFrom = std::min(second + latency, bufferLength);
    const uint64_t keptTo = std::min(keptFrom + length, bufferLength);
    float peak = 0.0f;
    for (uint64_t at = 0; at < bufferLength; at += kBlockFrames) {
        const uint32_t n = uint32_t(std::min<uint64_t>(kBlockFrames, bufferLength - at));
        for (size_t e = 0; e < extractors.size(); ++e) {
            // The extractors work in place on the buffer, so the peak scan and the detector below
            // must come after them to see the extracted sound.
            float* pair[2] = {blocks[2 * e] + at, 2 * e + 1 < channelCount_ ? blocks[2 * e + 1] + at : nullptr};
            extractors[e]->ProcessMainBus(n, pair);
        }
        // Intersects the block with the kept range; a block outside it gives from == to and adds
        // nothing. For a range starting at 50048, the block at 49664 counts its last 128 frames.
        const uint64_t from = std::clamp(keptFrom, at, at + n), to = std::clamp(keptTo, at, at + n);
        for (uint32_t c = 0; c < channelCount_; ++c)
            for (uint64_t i = from; i < to; ++i)
                peak = std::max(peak, std::fabs(blocks[c][i]));
        // The pitch is judged from the first channel alone.
        detector.Feed(blocks[0] + at, n);
        if (Cancelled(cancel))
            return false;
    }

    rootFrequency_ = float(detector.GetRootFrequency());
    rootNoteName_ = RootNoteDetector::NoteNameForFrequency(rootFrequency_);

    frameCount_ = length;
    // Zeroed because a latency above one second would make the kept range shorter than length,
    // leaving a silent tail.
    data_.assign(size_t(length) * channelCount_, 0.0f);
    SetChannelPointers();
    for (uint32_t c = 0; c < channelCount_; ++c)
        std::copy(blocks[c] + keptFrom, blocks[c] + keptTo, channels_[c]);
    // Frees the padded copy before the pitchers allocate; blocks dangles from here on.
    buffer.clear();

    // A cancel from here on leaves audio in data_ that may not be normalised, so callers must go
    // by the result or IsBuilt, not IsValid.
    if (Cancelled(cancel))
        return false;
    // A silent result stays silent: no factor to divide by.
    if (peak > 0.0f) {
        // A peak of 0.25 gives a gain of 4. One gain serves all channels, which keeps their
        // balance, and the clamp catches rounding just past full scale.
        const float gain = 1.0f / peak;
        for (float& v : data_)
            v = std::clamp(v * gain, -1.0f, 1.0f);
    }
    if (Cancelled(cancel))
        return false;
    if (pitchMode_ == kPitchVennicRT)
        PrepareTimeStretch();
    // Needed only while priming; the pitcher's first output block is kept in timeStretchBuffer_.
    preparedInput_.reset();
    built_ = true;
    return true;
}

void Sample::PrepareTimeStretch()
{
    // Without usable rates or pitch range no pitcher is made, yet the build still succeeds, so
    // GetPitcher may return null.
    if (!(timeStretchRate_ > 0.0f && processingRate_ > 0.0f && pitchRange_ > 0.0))
        return;
    // The voices play two channels, so the pitcher takes at most two.
    const int channels = int(std::min<uint32_t>(channelCount_, 2));
    // 32 frames at the processing rate, converted to the stretch rate and rounded up so the block
    // is never short: 44100 against 48000 gives 29.4, so 30.
    const int block = int(std::ceil(timeStretchRate_ * 32.0f / processingRate_));
    pitcher_ = std::make_unique<SimplePitcher>();
    pitcher_->Configure(channels, timeStretchRate_, true, block, 1.0f, 1.0f, float(1.0 / pitchRange_),
                        float(pitchRange_), 0);
    // Must be configured exactly like the first pitcher, since it stands in for it in an unfed
    // state.
    blankPitcher_ = std::make_unique<SimplePitcher>();
    blankPitcher_->Configure(channels, timeStretchRate_, true, block, 1.0f, 1.0f, float(1.0 / pitchRange_),
                             float(pitchRange_), 0);
    const uint32_t q = pitcher_->GetRequiredInput(uint32_t(block));
    // The source frames that cover q frames at the stretch rate: q = 1000 from 48000 to 44100
    // needs 1088.4, so 1089.
    const uint64_t S = uint64_t(std::ceil(double(q) * double(sourceRate_) / double(timeStretchRate_)));
    KvTarsh::Resampler resampler(1024, 16);
    resampler.SetKernelWidth(8.0f);
    const uint64_t A = uint64_t(resampler.GetLargestLookAhead());
    // The S frames get a margin of A on both sides, so the resampler's kernel stays inside the
    // buffer at either end.
    DataTail render(2, uint32_t(S + 2 * A));
    preparedInput_ = std::make_unique<DataTail>(2, q);
    timeStretchBuffer_.Configure(channels, 0, uint32_t(block), 0, true);

    // Clamped first, so that the subtractions from frameCount_ below cannot wrap.
    startOffset_ = std::min(startOffset_, frameCount_);
    backwards_ = playbackMode_ == kBackwards || playbackMode_ == kBkwdsFwds;
    // Backwards, the offset counts from the end: 1000 frames with offset 100 start at 900.
    position_ = backwards_ ? frameCount_ - startOffset_ : startOffset_;
    timeMap_.clear();
    uint64_t asked = 0;
    while (asked < A + S) {
        const uint32_t n = uint32_t(std::min<uint64_t>(kPrepareChunkFrames, A + S - asked));
        // Writing starts after the leading margin, and the A + S frames read fill the trailing one
        // too.
        float* to[2] = {render.GetChannel(0) + A + asked, render.GetChannel(1) + A + asked};
        ReadFrames(n, 2, to);
        asked += n;
        // Each entry pairs the time read so far with the clip frame reached after the chunk; 2048
        // frames at 48 kHz give 43 ms. Adding startFrame_ turns a sample position into a clip
        // position.
        timeMap_.push_back(
            {uint32_t(std::llround(double(asked) * 1000.0 / double(sourceRate_))), position_ + startFrame_});
    }
    const uint32_t n = loopEnabled_ ? q : uint32_t(std::min<uint64_t>(q, frameCount_ - startOffset_));
    // Source frames per output frame, 1.088 from 48000 to 44100; reading starts at A, just past
    // the leading margin.
    const double step = double(sourceRate_) / double(timeStretchRate_);
    const float* from[2] = {render.GetChannel(0), render.GetChannel(1)};
    resampler.Process(from, 2, int64_t(S + 2 * A), double(A), preparedInput_->GetChannels(), 0, int(n), step,
                      float(step), true);
    preparedInput_->SetFill(n);
    pitcher_->Process(preparedInput_->GetChannels(), timeStretchBuffer_.GetChannels(), uint32_t(block), n, q, 0, 0,
                      false);
    timeStretchBuffer_.SetFill(uint32_t(block));
    // Priming moved the read position, so it is put back to zero before the sample is shared.
    position_ = 0;
}

} // namespace DSP::Vesk
