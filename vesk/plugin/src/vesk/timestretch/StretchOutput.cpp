/*
 * Sums overlapping frames in the accumulator, from which EndFrame queues one finished hop at a
 * time and Deliver hands it out across calls.
 */
#include "vesk/timestretch/StretchOutput.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>

namespace DSP {

void StretchOutput::Configure(int channels, int frameSize, int hop)
{
    channels_ = channels;
    frameSize_ = frameSize;
    hop_ = hop;
    accumulator_.Configure(channels, 0, uint32_t(frameSize), 0, true);
    fifo_.Configure(channels, 0, uint32_t(hop), 0, true);
    Clear();
}

void StretchOutput::Clear()
{
    for (int c = 0; c < channels_; ++c) {
        Util::VecMath::Zero(frameSize_, accumulator_.GetChannel(c));
        Util::VecMath::Zero(hop_, fifo_.GetChannel(c));
    }
    read_ = fill_ = 0;
}

void StretchOutput::EndFrame(bool keep)
{
    for (int c = 0; c < channels_; ++c) {
        float* a = accumulator_.GetChannel(c);
        // This overwrites the queue from its start, so frames not yet delivered would be lost: the
        // FIFO has to be empty before a kept frame ends.
        if (keep)
            Util::VecMath::Copy(hop_, a, fifo_.GetChannel(c));
        // Move, because source and destination overlap when the hop is under half a frame.
        Util::VecMath::Move(frameSize_ - hop_, a + hop_, a);
        Util::VecMath::Zero(hop_, a + frameSize_ - hop_);
    }
    if (keep) {
        read_ = 0;
        fill_ = hop_;
    }
}

int StretchOutput::Deliver(float* const* outputs, int delivered, int block)
{
    // With 128 queued, 100 read and 50 of a block of 64 delivered, 14 go out and 14 stay.
    const int n = std::min(fill_ - read_, block - delivered);
    if (n <= 0)
        return 0;
    for (int c = 0; c < channels_; ++c)
        Util::VecMath::Copy(n, fifo_.GetChannel(c) + read_, outputs[c] + delivered);
    read_ += n;
    return n;
}

} // namespace DSP
