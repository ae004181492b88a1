#pragma once

#include "dsp/blocks/DataTail.h"

namespace DSP {

// The overlap-add accumulator of a stretcher (one frame long) and the FIFO its
// finished hops wait in until a call takes them. Configure allocates; the rest is
// real-time safe.
class StretchOutput {
public:
    void Configure(int channels, int frameSize, int hop);
    void Clear();
    // Real-time safe: the other's accumulator, queue and positions into this one's.
    void CopyStateFrom(const StretchOutput& other)
    {
        accumulator_.CopyStateFrom(other.accumulator_);
        fifo_.CopyStateFrom(other.fifo_);
        read_ = other.read_;
        fill_ = other.fill_;
    }

    float* GetAccumulator(int channel) const { return accumulator_.GetChannel(channel); }
    // Ends a frame: the accumulator's first hop goes to the FIFO (or is dropped), the
    // rest moves down and the freed end is zeroed.
    void EndFrame(bool keep);
    // Up to block - delivered frames into outputs[c] + delivered; returns the count.
    int Deliver(float* const* outputs, int delivered, int block);
    bool IsEmpty() const { return read_ >= fill_; }

private:
    DataTail accumulator_;
    DataTail fifo_;
    int channels_ = 0;
    int frameSize_ = 0;
    int hop_ = 0;
    int read_ = 0;
    int fill_ = 0;
};

} // namespace DSP
