/*
 * Holds one channel of samples in a vector, valid ones first: Append writes at the fill, and
 * Consume shifts the rest back to index 0.
 */
#include "dsp/blocks/DataTail1D.h"

#include <algorithm>

namespace DSP {

DataTail1D::DataTail1D() = default;

DataTail1D::DataTail1D(uint32_t blockLength)
{
    Configure(blockLength, 0, true);
}

DataTail1D::~DataTail1D() = default;

void DataTail1D::Configure(uint32_t blockLength, uint32_t tailLength, bool clear)
{
    blockLength_ = blockLength;
    tailLength_ = tailLength;
    storage_.resize(size_t(blockLength) + tailLength, 0.0f);
    if (clear) {
        std::fill(storage_.begin(), storage_.end(), 0.0f);
        fill_ = tailLength_;
    }
}

void DataTail1D::SetBlockSize(uint32_t blockLength)
{
    // Added in 64 bits, so that two large lengths cannot wrap round to 0.
    if (uint64_t(blockLength) + tailLength_ < 1)
        blockLength = 1;
    // Storage keeps its front on resizing, so the tail is already where it belongs.
    blockLength_ = blockLength;
    storage_.resize(size_t(blockLength) + tailLength_);
    // Resizing clears only newly added samples; those kept from the old block need this.
    std::fill(storage_.begin() + tailLength_, storage_.end(), 0.0f);
    fill_ = tailLength_;
}

void DataTail1D::Append(const float* source, uint32_t count, uint32_t sourceOffset)
{
    const uint32_t room = fill_ < GetLength() ? GetLength() - fill_ : 0;
    const uint32_t copied = std::min(count, room);
    if (copied == 0)
        return;
    std::copy_n(source + sourceOffset, copied, storage_.begin() + fill_);
    fill_ += copied;
}

void DataTail1D::Consume(uint32_t n)
{
    const uint32_t dropped = std::min(n, fill_);
    if (dropped == 0)
        return;
    // Copying forwards is correct for overlapping ranges because the destination lies before the
    // source. With fill 5 and n 2, samples 2 to 4 land at 0 to 2.
    std::copy(storage_.begin() + dropped, storage_.begin() + fill_, storage_.begin());
    fill_ -= dropped;
}

} // namespace DSP
