/*
 * Changes the pitch and duration of audio in two stages: a stretcher lengthens the input by time
 * ratio times pitch ratio, and a resampler reads the result pitchRatio_ times as fast. Input waits
 * in one ring until the stretcher consumes it; the stretched signal gathers hop by hop in a
 * second, which the reader drains from the front. Process runs the whole path, while Feed and
 * RunAhead do parts of it earlier to leave less for Process. Configure comes first, and queued_,
 * readPosition_, inputEnd_ and outputEnd_ have to move along with the rings they index.
 */
#include "vesk/timestretch/SimplePitcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DSP {

namespace {

constexpr int kResolution = 1024;
constexpr int kSmallestMaximumRatio = 2;

} // namespace

// Built at the smallest ratio so that resampler_ is not null before Configure, which replaces it
// if another ratio is needed.
SimplePitcher::SimplePitcher() : resampler_(std::make_unique<KvTarsh::Resampler>(kResolution, kSmallestMaximumRatio))
{
}

SimplePitcher::~SimplePitcher() = default;

// Leaves the rings empty and the counts at zero. The order matters: the ring sizes come from the
// latencies of the configured stretcher and the look-ahead of the resampler once its kernel width
// is set.
void SimplePitcher::Configure(int channels, float sampleRate, bool active, int block, float minTimeRatio,
                              float maxTimeRatio, float minPitchRatio, float maxPitchRatio, int option)
{
    (void)option;
    channels_ = std::max(channels, 0);
    sampleRate_ = sampleRate;
    inverseRate_ = sampleRate > 0.0f ? 1.0f / sampleRate : 0.0f;
    active_ = active;
    block_ = std::max(block, 1);
    minTimeRatio_ = minTimeRatio;
    maxTimeRatio_ = maxTimeRatio;
    minPitchRatio_ = minPitchRatio;
    maxPitchRatio_ = maxPitchRatio;
    timeRatio_ = 1.0;
    pitchRatio_ = 1.0;
    // A quarter of the block, but at least 16: a block of 512 gives 128, and one of 50 gives 16
    // rather than 13.
    hop_ = int(std::lround(std::max(16.0, std::ceil(double(block_) * 0.25))));
    // The stretch covers both ratios. With pitch 2 and time 1, 512 input frames become about 1024,
    // which are read at double speed back to 512.
    stretcher_.Configure(channels_, double(sampleRate), true, hop_, double(minTimeRatio) * minPitchRatio,
                         double(maxTimeRatio) * maxPitchRatio);
    // Read faster than its tables reach, the stretched signal would fold back above the
    // output's band: a click between two output frames could vanish.
    const int maximumRatio = std::max(kSmallestMaximumRatio, int(std::ceil(maxPitchRatio)));
    // A resampler that already fits is kept. A highest pitch ratio of 2.5 asks for 3.
    if (resampler_->GetMaximumRatio() != maximumRatio)
        resampler_ = std::make_unique<KvTarsh::Resampler>(kResolution, maximumRatio);
    resampler_->SetKernelWidth(8.0f);
    // The stretcher's two analysis windows: the SOLA's and the vocoder's at the full rate.
    const double window = double(stretcher_.GetSOLA().GetLatency()) +
                          double(stretcher_.GetDecimation()) * double(stretcher_.GetVocoder().GetLatency());
    // The windows, the input of one block at the smallest time ratio, and a reserve in seconds. At
    // 48000 Hz with highest ratios of 2 for pitch and 1 for time, the reserve is 0.5 s, or 24000
    // frames.
    const double inputLength = window + double(block_) / double(minTimeRatio) +
                               (0.1 * double(maxPitchRatio) * double(maxTimeRatio) + 0.3) * double(sampleRate);
    input_.Configure(channels_, 0, uint32_t(std::trunc(inputLength)), 0, true);
    input_.SetFill(0);
    // One block read at the highest pitch, two hops, and twice the look-ahead. Block 512, hop 128
    // and pitch 2 give 1280 frames plus the look-ahead part.
    const double stretchedLength = std::trunc(double(block_) * double(maxPitchRatio) + 2.0 * hop_ +
                                              2.0 * resampler_->GetLargestLookAhead());
    stretched_.Configure(channels_, 0, uint32_t(stretchedLength), 0, true);
    stretched_.SetFill(0);
    queued_ = 0;
    finished_ = false;
    readPosition_ = 0.0;
    inputEndKnown_ = outputEndKnown_ = false;
    inputEnd_ = outputEnd_ = 0;
    inputSupplied_ = stretchedProduced_ = inputRequested_ = outputProduced_ = 0;
}

// Ring lengths are compared as well as settings, because the copied positions and fills have
// meaning only in rings of the same length.
bool SimplePitcher::IsAlike(const SimplePitcher& other) const KV_REALTIME
{
    return active_ == other.active_ && channels_ == other.channels_ && block_ == other.block_ && hop_ == other.hop_ &&
           sampleRate_ == other.sampleRate_ && minTimeRatio_ == other.minTimeRatio_ &&
           maxTimeRatio_ == other.maxTimeRatio_ && minPitchRatio_ == other.minPitchRatio_ &&
           maxPitchRatio_ == other.maxPitchRatio_ && input_.GetLength() == other.input_.GetLength() &&
           stretched_.GetLength() == other.stretched_.GetLength();
}

// Moves counts and ratios, not audio or the stretcher's state. Callers have to bring those into
// line, or the positions would point at the wrong frames.
void SimplePitcher::CopyCountsFrom(const SimplePitcher& other) KV_REALTIME
{
    finished_ = other.finished_;
    queued_ = other.queued_;
    inputEnd_ = other.inputEnd_;
    inputEndKnown_ = other.inputEndKnown_;
    outputEnd_ = other.outputEnd_;
    outputEndKnown_ = other.outputEndKnown_;
    timeRatio_ = other.timeRatio_;
    pitchRatio_ = other.pitchRatio_;
    readPosition_ = other.readPosition_;
    inputSupplied_ = other.inputSupplied_;
    stretchedProduced_ = other.stretchedProduced_;
    inputRequested_ = other.inputRequested_;
    outputProduced_ = other.outputProduced_;
}

bool SimplePitcher::CopyStateFrom(const SimplePitcher& other)
{
    if (this == &other)
        return true;
    if (!IsAlike(other))
        return false;
    // The stretcher goes first: if it refuses, the counts and rings here are still as they were.
    if ((stretcher_.IsConfigured() || other.stretcher_.IsConfigured()) && !stretcher_.CopyStateFrom(other.stretcher_))
        return false;
    CopyCountsFrom(other);
    input_.CopyStateFrom(other.input_);
    stretched_.CopyStateFrom(other.stretched_);
    return true;
}

// Takes the place of CopyStateFrom followed by Restart, without copying what a restart discards:
// the stretched ring and the input already consumed.
bool SimplePitcher::RestartFrom(const SimplePitcher& other, float ratio) KV_REALTIME
{
    if (this == &other || !active_ || !stretcher_.IsConfigured()) {
        // The restart changes nothing here.
        const bool copied = CopyStateFrom(other);
        if (copied)
            Restart(ratio);
        return copied;
    }
    // Uses the other's time ratio, as this object's own is not replaced until CopyCountsFrom. A
    // refusal leaves the counts and rings here unchanged.
    if (!IsAlike(other) || !stretcher_.RestartFrom(other.stretcher_, other.timeRatio_ * double(ratio), 0))
        return false;
    CopyCountsFrom(other);
    // Set after the copy, which brought in the other's pitch ratio.
    pitchRatio_ = double(ratio);
    // The stretcher reads only the queued frames behind the write position; the
    // stretched ring is cleared by the restart.
    const int64_t length = std::max<int64_t>(input_.GetLength(), 1);
    // The fill is the write position here, so the queued frames may begin before the ring's start.
    // Fill 100 with 300 queued in a ring of 1000 gives -200, and adding the length makes it 800; %
    // alone would keep the sign.
    const int64_t oldest = ((int64_t(other.input_.GetFill()) - queued_) % length + length) % length;
    input_.CopyStateFrom(other.input_, uint32_t(oldest), uint32_t(queued_));
    RestartReader();
    return true;
}

// Input still queued stays, as does a known input end; what was already stretched is dropped.
void SimplePitcher::Restart(float ratio) KV_REALTIME
{
    if (!active_ || !stretcher_.IsConfigured())
        return;
    pitchRatio_ = double(ratio);
    stretcher_.Restart(timeRatio_ * pitchRatio_, 0);
    RestartReader();
}

void SimplePitcher::RestartReader() KV_REALTIME
{
    // What was stretched before belongs to the old ratio; the reader's look-behind
    // sees silence in front of the new stretch.
    for (int c = 0; c < channels_; ++c)
        std::fill_n(stretched_.GetChannel(c), stretched_.GetLength(), 0.0f);
    stretched_.SetFill(0);
    readPosition_ = 0.0;
    // The old end counted frames of the cleared ring. StretchUntil finds a new one from inputEnd_,
    // which is kept.
    outputEnd_ = 0;
    outputEndKnown_ = false;
    finished_ = false;
}

void SimplePitcher::SetRatio(float ratio) KV_REALTIME
{
    if (double(ratio) == pitchRatio_)
        return;
    pitchRatio_ = double(ratio);
    stretcher_.SetRatioWhereHeard(timeRatio_ * pitchRatio_, Unheard());
}

// What the stretcher delivered that the reader has not passed yet: it is read at the new
// pitch ratio, so the stretch turns where the reader is.
double SimplePitcher::Unheard() const KV_REALTIME
{
    // With a fill of 700 and the reader at 188, 512 frames are left. A reader past the fill counts
    // as none.
    return std::max(double(stretched_.GetFill()) - readPosition_, 0.0);
}

// Estimates the input to supply before Process is asked for outputFrames, less what is queued. It
// changes no state.
uint32_t SimplePitcher::GetRequiredInput(uint32_t outputFrames) const KV_REALTIME
{
    if (!active_ || !stretcher_.IsConfigured())
        return 0;
    const int lookAhead = resampler_->GetLargestLookAhead();
    const double need = std::nearbyint(double(outputFrames) * pitchRatio_ + readPosition_ + lookAhead);
    // Stretched frames still lacking. Dividing by tp below turns them into input frames: 1000
    // missing at a product of 2 take 500.
    const double d = std::max(need - double(stretched_.GetFill()), 0.0);
    const double tp = timeRatio_ * pitchRatio_;
    // A reserve that grows as the stretch moves away from 1 either way: 0.44 s at a product of 1
    // (21120 frames at 48000 Hz), 0.475 s at 2 or 0.5.
    const double x = std::nearbyint((0.07 * tp + 0.07 / tp + 0.3) * double(sampleRate_));
    const double total = std::nearbyint(double(stretcher_.GetRequiredInput()) + d / tp + x);
    return uint32_t(std::max(total - double(queued_), 0.0));
}

// Queues input and lets the stretcher take what it can, without producing output. The return value
// is what was accepted, which is less than offered when the ring runs out of room, so the caller
// has to keep the rest.
uint32_t SimplePitcher::Feed(const float* const* inputs, uint32_t frames, uint32_t offset) KV_REALTIME
{
    if (!active_ || !stretcher_.IsConfigured())
        return 0;
    const uint32_t room = uint32_t(std::max<int64_t>(int64_t(input_.GetLength()) - queued_, 0));
    frames = std::min(frames, room);
    if (frames > 0)
        input_.Write(inputs, frames, offset);
    queued_ += frames;
    inputSupplied_ += frames;
    const int64_t ringLength = input_.GetLength();
    const int64_t oldest = int64_t(input_.GetFill()) - queued_;
    TimeStretchRequest request;
    request.inputs = input_.GetChannels();
    request.framesOffered = queued_;
    request.inputOffset = ((oldest % ringLength) + ringLength) % ringLength;
    request.ringLength = ringLength;
    request.inputIsRing = true;
    // The first block's request counts these frames as Process would have.
    const int64_t taken = stretcher_.Feed(request);
    queued_ -= taken;
    inputRequested_ += uint64_t(taken);
    return frames;
}

// Does up to hops of the hops that Process would need for outputFrames, from input already queued,
// and returns how many ran. Their output stays in stretched_, so Process then has fewer left.
uint32_t SimplePitcher::RunAhead(uint32_t outputFrames, int hops) KV_REALTIME
{
    if (!active_ || !stretcher_.IsConfigured())
        return 0;
    outputFrames = std::min(outputFrames, uint32_t(block_));
    const double tp = timeRatio_ * pitchRatio_;
    // Compared as floats, so a difference in the last digits of the double product is not taken
    // for a new ratio.
    if (float(tp) != float(stretcher_.GetRatio()))
        stretcher_.SetRatioWhereHeard(tp, Unheard());
    return uint32_t(StretchUntil(Need(outputFrames), hops));
}

double SimplePitcher::Need(uint32_t outputFrames) const KV_REALTIME
{
    const int lookAhead = resampler_->GetLargestLookAhead();
    // The fill at which outputFrames can be read. From position 0.25 at ratio 1.5, 512 frames end
    // at 768.25, so 769 plus the look-ahead.
    return std::nearbyint(std::ceil(double(outputFrames) * pitchRatio_ + readPosition_) + lookAhead);
}

// Stops when the fill reaches need, the hops are used up, the stretcher has finished or another
// whole hop would not fit. queued_ and inputEnd_ stay fixed during the loop; consumed holds the
// progress and is taken off both afterwards.
int SimplePitcher::StretchUntil(double need, int hops) KV_REALTIME
{
    const int64_t ringLength = input_.GetLength();
    int64_t consumed = 0;
    int done = 0;
    while (done < hops && double(stretched_.GetFill()) < need && !stretcher_.IsFinished() &&
           stretched_.GetFill() + uint32_t(hop_) <= stretched_.GetLength()) {
        const int64_t h = stretcher_.GetRequiredInput();
        const int64_t oldest = int64_t(input_.GetFill()) - queued_ + consumed;
        TimeStretchRequest request;
        request.inputs = input_.GetChannels();
        request.outputs = stretched_.SetReadOffset(stretched_.GetFill());
        // Once the end is known, frames queued behind it are not offered.
        request.framesOffered = std::max<int64_t>((inputEndKnown_ ? inputEnd_ : queued_) - consumed, 0);
        request.framesWanted = h;
        request.inputOffset = ((oldest % ringLength) + ringLength) % ringLength;
        request.ringLength = ringLength;
        request.inputIsRing = true;
        const int64_t u = stretcher_.Process(request);
        // A short hop after the input's end marks the last frame to be heard. This has to run
        // before the fill moves: fill 384 and u 40 give an end of 424, while the fill goes on to
        // 512 with a hop of 128.
        if (inputEndKnown_ && !outputEndKnown_ && (u < hop_ || stretcher_.IsFinished())) {
            outputEnd_ = int64_t(stretched_.GetFill()) + std::max<int64_t>(u, 0);
            outputEndKnown_ = true;
        }
        stretched_.SetFill(stretched_.GetFill() + uint32_t(hop_));
        stretchedProduced_ += uint64_t(hop_);
        // Near the end fewer frames may be there than wanted. consumed counts those offered,
        // inputRequested_ the full demand.
        consumed += std::min(h, request.framesOffered);
        inputRequested_ += uint64_t(h);
        ++done;
    }
    queued_ = std::max<int64_t>(queued_ - consumed, 0);
    if (inputEndKnown_)
        inputEnd_ = std::max<int64_t>(inputEnd_ - consumed, 0);
    return done;
}

// A validFrames below inputFrames says that the input ends within this block. The return value is
// the number of frames produced, which falls below outputFrames at the end.
uint32_t SimplePitcher::Process(const float* const* inputs, float* const* outputs, uint32_t outputFrames,
                                uint32_t validFrames, uint32_t inputFrames, uint32_t ringStart, uint32_t ringEnd,
                                bool inputIsRing) KV_REALTIME
{
    if (!active_ || !stretcher_.IsConfigured())
        return 0;
    outputFrames = std::min(outputFrames, uint32_t(block_));
    const double tp = timeRatio_ * pitchRatio_;
    if (float(tp) != float(stretcher_.GetRatio()))
        stretcher_.SetRatioWhereHeard(tp, Unheard());
    if (!inputEndKnown_ && validFrames < inputFrames) {
        // Counted from the oldest queued frame, so it is set before queued_ grows. With 1000
        // queued and 200 valid out of 512, the end is 1200 although the queue reaches 1512. The
        // first such block settles it.
        inputEnd_ = queued_ + validFrames;
        inputEndKnown_ = true;
    }
    // The input ring keeps what the stretcher has not consumed; more than it holds
    // would overwrite that.
    const uint32_t room = uint32_t(std::max<int64_t>(int64_t(input_.GetLength()) - queued_, 0));
    inputFrames = std::min(inputFrames, room);
    if (inputFrames > 0) {
        if (inputIsRing && ringEnd > ringStart) {
            // Up to the source ring's end, then on from its start: 512 frames from 900 in a ring
            // ending at 1000 are 100 and then 412.
            const uint32_t first = std::min(inputFrames, ringEnd - ringStart);
            input_.Write(inputs, first, ringStart);
            if (inputFrames > first)
                input_.Write(inputs, inputFrames - first, 0);
        } else {
            input_.Write(inputs, inputFrames, ringStart);
        }
    }
    queued_ += inputFrames;
    inputSupplied_ += inputFrames;

    // No limit on hops, as this block is due now; hops done by RunAhead already count in the fill.
    StretchUntil(Need(outputFrames), std::numeric_limits<int>::max());

    const int lookAhead = resampler_->GetLargestLookAhead();
    int64_t n = outputFrames;
    if (outputEndKnown_) {
        // Output frames left before the end: an end of 424, position 24 and ratio 2 leave 200,
        // which finishes a block of 512. If the end falls exactly on a block's last frame,
        // finished_ is set by the next call, which yields 0.
        n = std::clamp<int64_t>(std::llround((double(outputEnd_) - readPosition_) / pitchRatio_), 0, outputFrames);
        if (n < int64_t(outputFrames))
            finished_ = true;
    }
    resampler_->Process(stretched_.GetChannels(), channels_, stretched_.GetLength(), readPosition_, outputs, 0, int(n),
                        pitchRatio_, float(pitchRatio_), true);
    readPosition_ += double(n) * pitchRatio_;
    // Passed frames within the look-ahead's distance stay, for the kernel's reach backwards. With
    // a look-ahead of 16 and position 1040.5, 1024 frames go and the position becomes 16.5.
    const double drop = std::min(std::floor(std::max(readPosition_ - lookAhead, 0.0)), double(stretched_.GetFill()));
    stretched_.Consume(uint32_t(drop));
    // outputEnd_ and readPosition_ both count from the front of stretched_, so both move back by
    // what was dropped.
    if (outputEndKnown_)
        outputEnd_ = std::max<int64_t>(outputEnd_ - int64_t(drop), 0);
    readPosition_ -= drop;
    outputProduced_ += uint64_t(n);
    return uint32_t(n);
}

} // namespace DSP
