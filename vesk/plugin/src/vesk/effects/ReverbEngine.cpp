/*
 * Adds plate reverb to one or two channels in place: each block is averaged to mono, filtered in
 * double precision, run through the network and mixed over the scaled dry signal. Pre-delay, band,
 * diffusion and size reach the network at once, while decay, width and gain setters move targets
 * that Process steps towards frame by frame. Once those glides have arrived, Process steps them
 * once per block instead.
 */
#include "vesk/effects/ReverbEngine.h"

#include "dsp/element/ElementHost.h"

#include <algorithm>
#include <cmath>

namespace DSP::Reverb {

ReverbEngine::ReverbEngine(float sampleRate, uint32_t largestBlock, uint32_t channelCount,
                           std::shared_ptr<ProcessingMemoryPool> pool)
    : sampleRate_(sampleRate), channelCount_(channelCount), pool_(std::move(pool)), network_(sampleRate)
{
    const float coefficient = float(SmoothingCoefficient(0.05, sampleRate));
    for (SmoothedValue* value :
         {&bassRatio_, &dampingRatio_, &decayTime_, &wetGain_, &dryGain_, &outputGain_, &width_, &widthCompensation_})
        value->coefficient = coefficient;
    // No setter here moves this target again, so the output gain settles at unity.
    outputGain_.SetTarget(1.0f);
    pool_->ReserveScratch(kScratchBytesPerFrame * largestBlock);
    SetPreDelay(0.0f);
    SetLowCutoff(20.0f);
    SetHighCutoff(20000.0f);
    SetBassRatio(1.0f);
    SetDecayTime(1.5f);
    SetDampingRatio(0.7f);
    SetDiffusion(0.75f, 0.625f, 0.7f);
    SetWidth(1.0f);
    SetWetPercentage(100.0f);
    SetDryPercentage(0.0f);
    // Comes after the decay, bass and damping setters because it computes the tank decay from
    // their targets.
    SetSize(1.0f);
}

void ReverbEngine::SetPreDelay(float ms)
{
    preDelayMs_ = ms;
    const double d = std::round(double(ms) * 0.001 * double(sampleRate_));
    // Negative, NaN or oversized delays leave the network's delay as it was, since converting them
    // to an integer would be undefined. At 48000 Hz, 20 ms becomes 960 samples.
    if (d >= 0.0 && d < 4294967295.0)
        network_.SetPreDelay(uint32_t(d));
}

void ReverbEngine::SetLowCutoff(float hz)
{
    lowCutoff_ = hz;
    network_.SetInputBand(lowCutoff_, highCutoff_);
}

void ReverbEngine::SetHighCutoff(float hz)
{
    highCutoff_ = hz;
    network_.SetInputBand(lowCutoff_, highCutoff_);
}

void ReverbEngine::SetBassRatio(float ratio)
{
    bassRatio_.SetTarget(ratio);
}
void ReverbEngine::SetDecayTime(float seconds)
{
    decayTime_.SetTarget(seconds);
}
void ReverbEngine::SetDampingRatio(float ratio)
{
    dampingRatio_.SetTarget(ratio);
}

void ReverbEngine::SetDiffusion(float input1, float input2, float decay1)
{
    inputDiffusion1_ = input1;
    inputDiffusion2_ = input2;
    decayDiffusion1_ = decay1;
    network_.SetInputDiffusion(input1, input2);
    network_.SetDecayDiffusion(decay1);
}

void ReverbEngine::SetWidth(float width)
{
    width_.SetTarget(width);
    // Compensates the loudness the stereo spread costs at the three detents only.
    const double dB = width == 0.0f ? 0.5 : width == 1.0f ? -1.25 : width == 2.0f ? -4.5 : 0.0;
    // A width of 1.5 matches no detent and gets 0 dB, not a value between -1.25 and -4.5.
    widthCompensation_.SetTarget(float(DecibelsToGain(dB)));
}

void ReverbEngine::SetWetPercentage(float percent)
{
    wetPercent_ = percent;
    // Wet and dry are scaled independently and need not add up to 100: 25 percent at 0 dB gives a
    // gain of 0.25.
    wetGain_.SetTarget(float(percent / 100.0 * DecibelsToGain(outputLevelDb_)));
}

void ReverbEngine::SetDryPercentage(float percent)
{
    dryPercent_ = percent;
    dryGain_.SetTarget(float(percent / 100.0 * DecibelsToGain(outputLevelDb_)));
}

void ReverbEngine::SetSize(float size)
{
    size_ = size;
    network_.SetSize(size);
    // Uses the targets, not the gliding values; the next non-empty block recomputes the decay from
    // the glides.
    network_.UpdateDecay(decayTime_.target, bassRatio_.target, dampingRatio_.target);
}

void ReverbEngine::UpdateDecay()
{
    // Each call advances all three glides by one step, so a moving glide needs exactly one call
    // per frame.
    const float c = dampingRatio_.Step();
    const float b = bassRatio_.Step();
    const float T = decayTime_.Step();
    network_.UpdateDecay(T, b, c);
}

void ReverbEngine::Process(uint32_t frames, float** channels)
{
    // Whole 16-byte units keep the double buffer behind the float ones aligned.
    const uint32_t floatBytes = (frames * uint32_t(sizeof(float)) + 15u) & ~15u;
    const uint32_t doubleBytes = frames * uint32_t(sizeof(double));
    // One piece of scratch for the four buffers: the pool's lock is taken once each way.
    const uint32_t scratchBytes = 3 * floatBytes + doubleBytes;
    // For 5 frames, floatBytes is 32 and doubleBytes 40: 136 bytes in all, with work at offset 96.
    auto* scratch = static_cast<uint8_t*>(pool_->AllocateScratch(scratchBytes));
    auto* mono = reinterpret_cast<float*>(scratch);
    auto* left = reinterpret_cast<float*>(scratch + floatBytes);
    auto* right = reinterpret_cast<float*>(scratch + 2 * floatBytes);
    auto* work = reinterpret_cast<double*>(scratch + 3 * floatBytes);

    const bool stereo = channelCount_ >= 2;
    // The input is read in full before the mix overwrites the channels. A single channel is halved
    // too, so 0.5 enters the network as 0.25.
    for (uint32_t i = 0; i < frames; ++i)
        work[i] = double((channels[0][i] + (stereo ? channels[1][i] : 0.0f)) * 0.5f);
    network_.FilterInput(frames, work);
    for (uint32_t i = 0; i < frames; ++i)
        mono[i] = float(work[i]);

    // Glides that have arrived step to the value they hold: once per block does the same.
    const auto arrived = [](const SmoothedValue& value) { return value.current == value.target; };
    // A silent input stage gives the tanks +0: only they run, until their tail has died away.
    const bool quiet = network_.InputStageAtRest(frames, mono);
    // An empty block takes the other branch, where the loops do nothing.
    if (frames > 0 && arrived(dampingRatio_) && arrived(bassRatio_) && arrived(decayTime_)) {
        UpdateDecay();
        if (network_.TanksAtRest(frames, quiet)) {
            std::fill_n(left, frames, 0.0f);
            std::fill_n(right, frames, 0.0f);
        } else {
            network_.ProcessRun(frames, quiet ? nullptr : mono, left, right);
        }
    } else {
        // The answer is dropped: while a decay glide moves, the tanks run on every frame, even
        // behind a quiet input stage.
        network_.TanksAtRest(frames, false);
        for (uint32_t i = 0; i < frames; ++i) {
            UpdateDecay();
            if (quiet)
                network_.ProcessTanks(0.0f, left[i], right[i]);
            else
                network_.ProcessSample(mono[i], left[i], right[i]);
        }
    }

    const auto mix = [&](uint32_t i, float dry, float h, float width) {
        channels[0][i] *= dry;
        if (stereo)
            channels[1][i] *= dry;
        // At width 1 the halves recombine to left * h and right * h; at width 0 both outputs get
        // their average. In mono l + r cancels the side signal, so width acts only through its
        // compensation.
        const float mid = (left[i] + right[i]) * h;
        const float side = (left[i] - right[i]) * h * width;
        const float l = (mid + side) * 0.5f;
        const float r = (mid - side) * 0.5f;
        if (stereo) {
            channels[0][i] += l;
            channels[1][i] += r;
        } else {
            channels[0][i] += l + r;
        }
    };
    // One unfinished glide is enough to send the whole block through the per-frame loop.
    if (frames > 0 && arrived(wetGain_) && arrived(widthCompensation_) && arrived(outputGain_) && arrived(dryGain_) &&
        arrived(width_)) {
        const float wet = wetGain_.Step();
        const float compensation = widthCompensation_.Step();
        const float output = outputGain_.Step();
        const float dry = dryGain_.Step();
        const float width = width_.Step();
        // Multiplied in the same order as in the per-frame loop, so both paths round alike.
        const float h = compensation * wet * output;
        for (uint32_t i = 0; i < frames; ++i)
            mix(i, dry, h, width);
    } else {
        for (uint32_t i = 0; i < frames; ++i) {
            const float wet = wetGain_.Step();
            const float compensation = widthCompensation_.Step();
            const float output = outputGain_.Step();
            const float dry = dryGain_.Step();
            const float width = width_.Step();
            mix(i, dry, compensation * wet * output, width);
        }
    }

    // The size must be the one passed to AllocateScratch, and the four buffers are dead from here
    // on.
    pool_->ReleaseScratch(scratch, scratchBytes);
}

void ReverbEngine::Reset()
{
    network_.Reset();
    // Snapping the glides along with the network keeps a ramp begun before the reset from running
    // on into the next block.
    for (SmoothedValue* value :
         {&bassRatio_, &dampingRatio_, &decayTime_, &wetGain_, &dryGain_, &outputGain_, &width_, &widthCompensation_})
        value->Snap();
}

} // namespace DSP::Reverb
