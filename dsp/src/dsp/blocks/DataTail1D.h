#pragma once

#include <cstdint>
#include <vector>

namespace DSP {

// One float channel laid out as DataTail lays out each of its channels: a tail of
// history T samples in front, then a block of B samples, of which the first F (the
// fill) are valid. Samples arrive behind the valid ones and leave from the front.
// Storage changes only in the constructors, Configure and SetBlockSize (allocate;
// configuration thread); Append, Consume and the queries are real-time safe. One
// thread at a time.
//
// Append needs F + n <= T + B; a slip is clipped to the storage, so it loses samples
// instead of writing past them.
class DataTail1D {
public:
    DataTail1D();
    // A zeroed block of blockLength samples with no tail, F = 0.
    explicit DataTail1D(uint32_t blockLength);
    DataTail1D(const DataTail1D&) = delete;
    DataTail1D& operator=(const DataTail1D&) = delete;
    DataTail1D(DataTail1D&&) = default;
    DataTail1D& operator=(DataTail1D&&) = default;
    virtual ~DataTail1D();

    // Sizes the storage to block + tail samples (new ones are 0). With clear, every
    // sample becomes 0 and F = T (the tail counts as valid silence); without, F and
    // the samples kept stay.
    void Configure(uint32_t blockLength, uint32_t tailLength, bool clear);

    // A new block that keeps the tail: F = T afterwards, the first T samples as they
    // were, the rest 0. A block that would leave no storage at all becomes 1.
    virtual void SetBlockSize(uint32_t blockLength);

    // Copies count samples from source + sourceOffset behind the valid ones.
    void Append(const float* source, uint32_t count, uint32_t sourceOffset = 0);

    // Drops min(n, F) samples from the front and moves the rest down.
    void Consume(uint32_t n);

    const float* GetData() const { return storage_.data(); }
    float* GetData() { return storage_.data(); }
    uint32_t GetFill() const { return fill_; }
    uint32_t GetTailLength() const { return tailLength_; }
    uint32_t GetBlockLength() const { return blockLength_; }
    uint32_t GetLength() const { return tailLength_ + blockLength_; }

private:
    std::vector<float> storage_;
    uint32_t tailLength_ = 0;
    uint32_t fill_ = 0;
    uint32_t blockLength_ = 0;
};

} // namespace DSP
