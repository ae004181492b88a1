/*
 * Delays each channel through its own ring at a distance swept by a shared sine oscillator, and
 * outputs the average of input and delayed signal. Parameter callbacks only set glide targets or
 * the oscillator step; ProcessAudio then either skips a silent block at rest or hands it to Sweep.
 * Sweep locates a short run of read positions first, then reads, mixes and writes frame by frame.
 * The skip relies on Sweep's count of zero writes and on the stored feedback, so both must be kept
 * up to date there.
 */
#include "vesk/effects/ChorusEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP::ChorusEffect {

namespace {

constexpr float kMaxDelayMs = 70.0f;
constexpr float kMaxDepth = 100.0f;
constexpr double kDepthMsAtFull = 3.0;
// Frames whose reads are located together; small enough to sit on the audio thread's stack.
constexpr uint32_t kSweepRun = 16;

} // namespace

// The ring holds 3 ms of swing plus 77 ms of delay, 3840 frames at 48 kHz, while the longest read
// is 73 ms back. Its length is declared ahead of the rings, whose initialiser uses it.
ChorusEffect::ChorusEffect(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("ChorusEffect"), sampleRate, channelFormat, 0, 0, 1),
      // The largest delay plus the largest swing, with a tenth to spare on the delay.
      ringLength_(
          uint32_t(std::round((kMaxDepth * kDepthMsAtFull / 100.0 + kMaxDelayMs * 1.1) * 0.001 * double(sampleRate)))),
      rings_(GetChannelCount(), std::vector<float>(ringLength_, 0.0f)), interpolator_(8192),
      feedbackStates_(GetChannelCount(), 0.0f)
{
    // The rings start out all zero, so the effect counts as at rest from the first block.
    quietWrites_ = ringLength_;
    // OnRateChanged divides by this rate, which starts as 0, so it is set before the callbacks are
    // registered.
    lfo_.sampleRate = sampleRate;
    interpolator_.Design(8, 1, 1, false);
    RegisterFloatParam(0, String("Delay"), {4.0f, kMaxDelayMs}, 4.0f, &delay_, &ChorusEffect::OnDelayChanged, nullptr);
    RegisterFloatParam(1, String("Depth"), {0.0f, kMaxDepth}, 75.0f, &depth_, &ChorusEffect::OnDepthChanged, nullptr)
        .SetHostKind(26);
    RegisterFloatParam(2, String("Rate"), {0.1f, 5.0f}, 1.2f, &rate_, &ChorusEffect::OnRateChanged, nullptr)
        .SetHostKind(15);
    RegisterFloatParam(3, String("Width"), {0.0f, 100.0f}, 100.0f, &width_, &ChorusEffect::OnWidthChanged, nullptr);
    RegisterFloatParam(4, String("Feedback"), {-99.0f, 99.0f}, 0.0f, &feedback_, &ChorusEffect::OnFeedbackChanged,
                       nullptr);
    RegisterBoolParam(5, String("Bypass"), false, &bypass_, nullptr, nullptr);
    FinishParamRegistration();
    const double coefficient = SmoothingCoefficient(0.05, sampleRate);
    delaySamples_.coefficient = depthSamples_.coefficient = coefficient;
    widthCos_.coefficient = widthSin_.coefficient = feedbackGain_.coefficient = float(coefficient);
}

ChorusEffect::~ChorusEffect() = default;

void ChorusEffect::OnDelayChanged(float ms)
{
    delaySamples_.SetTarget(double(GetSampleRate()) * ms * 0.001);
}

// Gives the swing to either side of the delay in samples: 75 at 48 kHz is 2.25 ms, or 108 samples.
void ChorusEffect::OnDepthChanged(float depth)
{
    depthSamples_.SetTarget(double(GetSampleRate()) * depth * 0.01 * kDepthMsAtFull * 0.001);
}

void ChorusEffect::OnRateChanged(float hz)
{
    // This step makes the two-line oscillator turn at exactly hz; at 1.2 Hz and 48 kHz it is about
    // 0.000157.
    lfo_.k = 2.0 * std::sin(std::numbers::pi * double(hz) / double(lfo_.sampleRate));
}

void ChorusEffect::OnWidthChanged(float width)
{
    // The second channel's sweep is sin(phase + angle), built from the oscillator's sine and
    // cosine. Width 0 gives both channels the same sweep, 50 a quarter turn and 100 the opposite
    // sweep.
    const double angle = std::numbers::pi * double(width) / 100.0;
    widthCos_.SetTarget(float(std::cos(angle)));
    widthSin_.SetTarget(float(std::sin(angle)));
}

void ChorusEffect::OnFeedbackChanged(float feedback)
{
    feedbackGain_.SetTarget(feedback * 0.01f);
}

bool ChorusEffect::IsAtRest() const
{
    if (quietWrites_ < ringLength_)
        return false;
    for (const float state : feedbackStates_)
        if (state != 0.0f)
            return false;
    // A glide still under way would change state in a silent block, so it rules out the skip.
    return GlidesArrived();
}

bool ChorusEffect::GlidesArrived() const
{
    return delaySamples_.current == delaySamples_.target && depthSamples_.current == depthSamples_.target &&
           widthCos_.current == widthCos_.target && widthSin_.current == widthSin_.target &&
           feedbackGain_.current == feedbackGain_.target;
}

// Returns true only when the block is fully dealt with. The cheap state checks come before the
// scan of the samples, and nothing is changed until both have passed.
bool ChorusEffect::SkipAtRest(uint32_t frames, float* const* channels)
{
    if (!restSkipping_ || frames == 0 || !IsAtRest())
        return false;
    const uint32_t channelCount = GetChannelCount();
    for (uint32_t j = 0; j < channelCount; ++j)
        for (uint32_t i = 0; i < frames; ++i)
            if (channels[j][i] != 0.0f)
                return false;
    // The full path would read and write zeros and output zeros; what moves is the LFO,
    // stepped exactly as there, and the write position.
    for (uint32_t i = 0; i < frames; ++i) {
        lfo_.c -= lfo_.k * lfo_.s;
        lfo_.s += lfo_.k * lfo_.c;
    }
    // Summed in 64 bits so that the addition cannot wrap before the remainder is taken.
    writeIndex_ = uint32_t((uint64_t(writeIndex_) + frames) % ringLength_);
    // The full path's Step calls would clear these flags, so the skipped block clears them too.
    delaySamples_.snap = depthSamples_.snap = false;
    widthCos_.snap = widthSin_.snap = feedbackGain_.snap = false;
    return true;
}

void ChorusEffect::ProcessAudio(uint32_t frames, float** channels)
{
    const uint32_t channelCount = GetChannelCount();
    // An early return here leaves the audio as it came, and the oscillator, glides and rings stand
    // still.
    if (channelCount > 2 || bypass_)
        return;
    if (SkipAtRest(frames, channels))
        return;
    // The channel count fixed for the sweep, so its per-channel steps unroll.
    if (channelCount == 2)
        Sweep<2>(frames, channels);
    else if (channelCount == 1)
        Sweep<1>(frames, channels);
    else
        Sweep<0>(frames, channels);
}

template <uint32_t channelCount> void ChorusEffect::Sweep(uint32_t frames, float** channels)
{
    // Signed, as ReadAt takes it along with the ring.
    const int length = int(ringLength_);
    // Arrived glides step to the values they hold: stepped once, held for the block.
    const bool held = frames > 0 && GlidesArrived();
    double delay = 0.0, depth = 0.0, cosW = 0.0, sinW = 0.0;
    float feedback = 0.0f;
    const auto stepGlides = [&] {
        delay = delaySamples_.Step();
        depth = depthSamples_.Step();
        cosW = widthCos_.Step();
        sinW = widthSin_.Step();
        feedback = feedbackGain_.Step();
    };
    if (held)
        stepGlides();
    // The sweep does not hang on the audio, so a run of frames has its read positions found
    // first and the taps they need asked of the cache before the first product waits on them.
    Resampler::Read reads[2][kSweepRun];
    float feedbacks[kSweepRun];
    // Held in locals for the block: the output's stores could otherwise be the states'.
    float* rings[2] = {};
    float states[2] = {};
    for (uint32_t j = 0; j < channelCount; ++j) {
        rings[j] = rings_[j].data();
        states[j] = feedbackStates_[j];
    }
    uint32_t write = writeIndex_;
    uint32_t quietWrites = quietWrites_;
    for (uint32_t done = 0; done < frames;) {
        const uint32_t run = std::min(frames - done, kSweepRun);
        uint32_t at = write;
        for (uint32_t i = 0; i < run; ++i) {
            if (!held)
                stepGlides();
            feedbacks[i] = feedback;
            const double modulators[2] = {lfo_.s, sinW * lfo_.c + cosW * lfo_.s};
            // The sine update uses the cosine just computed; with the old one the amplitude would
            // grow frame by frame.
            lfo_.c -= lfo_.k * lfo_.s;
            lfo_.s += lfo_.k * lfo_.c;
            for (uint32_t j = 0; j < channelCount; ++j) {
                const double e = modulators[j] * depth + delay;
                double position = double(at);
                // Keeps the position above 0 and at most the ring length: write slot 10 with a
                // delay of 192 in a ring of 3840 reads at 3658.
                if (double(at) <= e)
                    position += double(length);
                reads[j][i] = interpolator_.Locate(position - e);
                interpolator_.PrefetchTaps(reads[j][i]);
            }
            if (++at >= ringLength_)
                at = 0;
        }
        for (uint32_t i = 0; i < run; ++i) {
            bool quiet = true;
            for (uint32_t j = 0; j < channelCount; ++j) {
                float* ring = rings[j];
                const float read = interpolator_.ReadAt(ring, length, reads[j][i]);
                const float x = channels[j][done + i];
                // The fed-back value is the previous frame's output mix, not the delayed signal
                // alone.
                float written = x + states[j] * feedbacks[i];
                // Ends a fading feedback tail at an exact zero. Without this, tiny values would
                // circulate on and the quiet count could not build up.
                if (std::fabs(written) < 1e-10f)
                    written = 0.0f;
                ring[write] = written;
                quiet = quiet && written == 0.0f;
                const float out = (x + read) * 0.5f;
                states[j] = out;
                channels[j][done + i] = out;
            }
            // A frame counts only if the writes of both channels are zero, and one non-zero write
            // starts the count again.
            quietWrites = quiet ? std::min(quietWrites + 1, ringLength_) : 0;
            if (++write >= ringLength_)
                write = 0;
        }
        done += run;
    }
    for (uint32_t j = 0; j < channelCount; ++j)
        feedbackStates_[j] = states[j];
    writeIndex_ = write;
    quietWrites_ = quietWrites;
}

void ChorusEffect::OnReset()
{
    for (auto& ring : rings_)
        std::fill(ring.begin(), ring.end(), 0.0f);
    // Restarts the sweep at sine 0, rising, so the same input after a reset meets the same
    // modulation.
    lfo_.c = 1.0;
    lfo_.s = 0.0;
    writeIndex_ = 0;
    quietWrites_ = ringLength_;
    std::fill(feedbackStates_.begin(), feedbackStates_.end(), 0.0f);
    delaySamples_.Snap();
    depthSamples_.Snap();
    widthCos_.Snap();
    widthSin_.Snap();
    feedbackGain_.Snap();
}

} // namespace DSP::ChorusEffect
