/*
 * Carries a stream from offered input to delivered output around one position mapping.
 * ConfigureBase has to run before ConfigureInput, which sizes the ring from the frame, block and
 * ratio bounds it stores. In a call, TakeInput appends and counts input, and FinishCall pads and
 * counts the block handed out. The end is kept both as an input position and as its output image,
 * against which ReachedEnd and FinishCall compare.
 */
#include "vesk/timestretch/StretcherBase.h"

#include "vesk/timestretch/InlineMath.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <cmath>

namespace DSP {

// The result is at least 8: 5 gives 8, 1000 gives 1024 and 2048 stays 2048.
int StretcherBase::PowerOfTwoAtLeast(double value)
{
    int n = 8;
    while (n < value)
        n *= 2;
    return n;
}

void StretcherBase::ConfigureBase(int channels, double rate, bool detection, int block, double low, double high,
                                  int frameSize, int hop)
{
    channels_ = std::max(1, channels);
    rate_ = rate;
    detection_ = detection;
    block_ = std::max(1, block);
    // The floor keeps the divisions by low and by the ratio finite; high is held at or above low
    // because std::clamp needs ordered bounds.
    low_ = std::max(1e-3, std::min(low, high));
    high_ = std::max(low_, high);
    frameSize_ = frameSize;
    hop_ = hop;
    output_.Configure(channels_, frameSize_, hop_);
    frame_.Configure(channels_, int(rate), uint32_t(frameSize_), 0, true);
    // A frame of 1024 with a hop of 256 starts at output -256, where the mapped input is clamped
    // to 0.
    timeline_.Reset(hop_ - frameSize_ / 2);
    timeline_.SetLead(frameSize_ / 2 + block_);
    // The latency's terms but the detector's, summed in the order the formula reads.
    latencyBase_ = 2.0 * frameSize_ + std::trunc((frameSize_ / 2 + block_) / low_) + 1.0 + 0.05 * rate_ * high_;
    endKnown_ = false;
    endOutput_ = INT64_MAX;
    endInput_ = 0.0;
    consumed_ = 0;
    delivered_ = 0;
    finished_ = false;
}

void StretcherBase::ConfigureInput(double detectorLatency)
{
    // The lowest ratio reads the most input per output frame: at a low of 0.5 the frame and a half
    // below counts twice.
    const double inverseLow = 1.0 / low_;
    const double capacity = (frameSize_ + frameSize_ / 2) * std::max(1.0, inverseLow) +
                            block_ * (detection_ ? inverseLow : 1.0) + detectorLatency + 0.05 * rate_ * high_ +
                            (std::max(inverseLow, high_) + 0.1) * 3.0 * frameSize_;
    input_.Configure(channels_, int(std::ceil(capacity)));
}

void StretcherBase::CopyCountsFrom(const StretcherBase& other)
{
    finished_ = other.finished_;
    timeline_ = other.timeline_;
    endKnown_ = other.endKnown_;
    endOutput_ = other.endOutput_;
    endInput_ = other.endInput_;
    consumed_ = other.consumed_;
    delivered_ = other.delivered_;
}

void StretcherBase::CopyBaseStateFrom(const StretcherBase& other)
{
    CopyCountsFrom(other);
    input_.CopyStateFrom(other.input_);
    output_.CopyStateFrom(other.output_);
    frame_.CopyStateFrom(other.frame_);
}

void StretcherBase::CopyBaseStateForRestartFrom(const StretcherBase& other)
{
    CopyCountsFrom(other);
    input_.CopyHeldStateFrom(other.input_);
}

void StretcherBase::SetRatio(double ratio, double position, bool hasPosition)
{
    if (!std::isfinite(ratio) || ratio <= 0.0)
        return;
    timeline_.SetRatio(std::clamp(ratio, low_, high_), position, hasPosition);
}

void StretcherBase::RestartOutput(double ratio, double inputAnchor)
{
    // Unlike in SetRatio, an unusable ratio does not cancel the call: the restart goes ahead at
    // the current one.
    if (!std::isfinite(ratio) || ratio <= 0.0)
        ratio = timeline_.GetRatio();
    timeline_.Restart(hop_ - frameSize_ / 2, std::clamp(ratio, low_, high_), inputAnchor);
    output_.Clear();
    // The old image belongs to the replaced mapping, so the end is mapped again from its input
    // position, which a restart leaves valid.
    if (endKnown_)
        endOutput_ = std::llround(timeline_.OutputFor(endInput_));
    delivered_ = 0;
    finished_ = false;
}

int64_t StretcherBase::LatencyWith(double detectorLatency) const
{
    return int64_t(latencyBase_ + (detection_ ? detectorLatency : 0.0));
}

int64_t StretcherBase::RequiredWith(double detectorLatency) const
{
    if (!detection_)
        return 0;
    const double ratio = timeline_.GetRatio();
    // The span over the ratio is the timeline's: (P + F / 2 + B - output anchor) / ratio.
    const double need = timeline_.GetInputAnchor() + timeline_.GetLeadSpan() + frameSize_ / 2 + detectorLatency +
                        0.05 * rate_ * ratio;
    // The need is an absolute input position, so what was already consumed comes off; input that
    // is ahead of it gives 0.
    return std::max<int64_t>(0, CeilingToInteger(need) - consumed_);
}

void StretcherBase::TakeInput(const TimeStretchRequest& request, int64_t latency, SimpleTransience* detector)
{
    // Both counts are cut to the latency before they are compared, so 800 offered of 1000 wanted
    // is no end when the latency is 600.
    const int64_t offered = std::min(latency, std::max<int64_t>(0, request.framesOffered));
    const int64_t wanted = std::min(latency, std::max<int64_t>(0, request.framesWanted));
    // Only the first shortfall sets the end. With 4000 consumed and 200 offered of 512 it lies at
    // input 4200, which is output 8400 at ratio 2 with both anchors at 0.
    if (offered < wanted && !endKnown_) {
        endKnown_ = true;
        endInput_ = double(consumed_ + offered);
        endOutput_ = std::llround(timeline_.OutputFor(endInput_));
    }
    const int64_t taken = std::min(offered, wanted);
    input_.Append(request, taken);
    // The detector reads the request's own buffers, so input that wraps reaches it as successive
    // runs in stream order.
    if (detector)
        StretchInput::ForEachRun(request, 0, taken, [&](const float* const* inputs, int64_t from, int64_t count) {
            detector->Analyze(inputs, int(count), int(from));
        });
    consumed_ += taken;
}

int64_t StretcherBase::MappedInput() const
{
    // Not clamped, unlike GetInputPosition: it can be negative before the start, where the input
    // ring reads as silence.
    return std::llround(timeline_.InputFor(double(timeline_.GetOutputPosition())));
}

int64_t StretcherBase::SearchWindow(double base) const
{
    // The window narrows only above ratio 1: at 16 the fourth root is 2, so a base of 400 gives
    // 200.
    return std::llround(base / std::max(1.0, std::pow(timeline_.GetRatio(), 0.25)));
}

bool StretcherBase::ReachedEnd()
{
    // The queue has to be empty as well, or a hop still waiting in the FIFO would be cut off.
    if (endKnown_ && timeline_.GetOutputPosition() >= endOutput_ + frameSize_ / 2 && output_.IsEmpty())
        finished_ = true;
    return finished_;
}

int64_t StretcherBase::FinishCall(float* const* outputs, int delivered)
{
    for (int c = 0; c < channels_ && delivered < block_; ++c)
        Util::VecMath::Zero(block_ - delivered, outputs[c] + delivered);
    const int64_t before = delivered_;
    delivered_ += block_;
    // With 1024 delivered before, a block of 256 and the end at 1100, this returns 76, and the
    // next call returns 0. An end exactly on the block's edge still returns the full block.
    if (endKnown_ && endOutput_ < delivered_)
        return std::max<int64_t>(0, endOutput_ - before);
    return block_;
}

} // namespace DSP
