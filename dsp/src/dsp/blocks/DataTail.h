#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DSP {

// Multi-channel float buffer for input histories, delay lines and overlap
// accumulators: per channel a contiguous run of history H + block B frames, of
// which the first F (the fill) hold valid data. New frames go behind the valid
// ones; old frames leave from the front. Storage is 64-byte aligned and changes
// only in Configure, SetBlock, copying and destruction; every other operation is
// real-time safe. A buffer belongs to its owner's thread; nothing here locks.
//
// Frame counts are the caller's to respect (Append needs F + n <= H + B; Advance
// and Pop need n <= F; Pop needs n <= H + B); copies are clipped to the storage,
// so a slip loses frames instead of writing past it.
class DataTail {
public:
    DataTail();
    // A cleared buffer of channels x length frames with no history, F = 0.
    DataTail(int32_t channels, uint32_t length);
    // The other's layout and its first F frames.
    DataTail(const DataTail& other);
    DataTail& operator=(const DataTail& other);
    virtual ~DataTail();

    // Configuration thread; allocates. The other's layout and all its frames.
    void CopyFrom(const DataTail& other);
    // Real-time safe. The other's frames and fill copied into this storage, clipped
    // to the channels and frames both have; the layout stays this buffer's.
    void CopyStateFrom(const DataTail& other);
    // Real-time safe. As CopyStateFrom, but of the frames only count from start,
    // wrapping at the length (a ring's live span); the others stay as they were.
    void CopyStateFrom(const DataTail& other, uint32_t start, uint32_t count);

    // Configuration thread; allocates. Sizes every channel to history + block
    // frames (new frames are 0). With clear, all frames become 0 and F = history
    // (the history counts as valid silence); without, F and the frames kept stay.
    void Configure(int32_t channels, int32_t rate, uint32_t block, uint32_t history, bool clear);

    // Configuration thread; allocates. A new block size that keeps the history:
    // F = H afterwards, the first H frames as they were, the rest 0. A block that
    // would leave no storage at all becomes 1.
    virtual void SetBlock(uint32_t block);

    // F = H and every frame of every channel = value.
    void Fill(float value);

    // Copies n frames from sources[channel] + sourceOffset behind the valid frames.
    void Append(const float* const* sources, uint32_t n, uint32_t sourceOffset = 0);

    // Copies the first n frames of every channel out to destinations[channel] +
    // destinationOffset, then drops min(F, n) frames from the front.
    void Pop(float* const* destinations, uint32_t n, uint32_t destinationOffset = 0);

    // Drops min(F, n) frames from the front.
    void Consume(uint32_t n);

    // Drops n frames from the front but keeps the history: after appending n frames
    // to a buffer holding H valid ones, the newest H frames remain.
    void Advance(uint32_t n);

    // Per-channel pointers offset frames into the storage (valid until the next call
    // or configuration).
    float* const* SetReadOffset(uint32_t offset);

    float* const* GetChannels() const { return channelPointers_.data(); }
    float* GetChannel(int32_t channel) const { return channelPointers_[static_cast<size_t>(channel)]; }
    int32_t GetChannelCount() const { return channelCount_; }
    uint32_t GetHistory() const { return history_; }
    uint32_t GetBlock() const { return block_; }
    uint32_t GetLength() const { return history_ + block_; }
    uint32_t GetFill() const { return fill_; }
    // For users that write into the storage directly and then declare it valid.
    void SetFill(uint32_t fill) { fill_ = fill; }
    int32_t GetRate() const { return rate_; }

protected:
    struct Storage {
        float* frames = nullptr;
        uint32_t capacity = 0;
    };

    void Resize(int32_t channels, uint32_t length);
    // Drops n <= F frames from the front.
    void DropFront(uint32_t n);
    void CopyLayout(const DataTail& other);

    std::vector<float*> channelPointers_;
    std::vector<Storage> storage_;
    std::vector<float*> views_;
    uint32_t history_ = 0;
    uint32_t fill_ = 0;
    uint32_t block_ = 0;
    int32_t channelCount_ = 0;
    int32_t rate_ = 0;
};

// The same storage used as a ring of C = H + B frames; F is the write position.
// Real-time safe apart from configuration (see DataTail).
class DataTailCirc : public DataTail {
public:
    using DataTail::DataTail;

    // Writes n frames from sources[channel] + sourceOffset at the write position,
    // wrapping at C; of more than C frames only the newest C are written.
    void Write(const float* const* sources, uint32_t n, uint32_t sourceOffset = 0);

    // Copies n frames starting offset frames from the write position (usually
    // negative: frames behind it) to destinations[channel] + destinationOffset,
    // wrapping at C. channel -1 reads every channel, any other only that one
    // (destinations is still indexed by channel).
    void Read(float* const* destinations, uint32_t n, int32_t offset, uint32_t destinationOffset = 0,
              int32_t channel = -1) const;
};

} // namespace DSP
