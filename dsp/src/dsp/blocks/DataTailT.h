#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace DSP {

// Typed sibling of the float DataTail: per channel one contiguous run of tail +
// block elements, history in front, the block filled from the fill position. Built
// for float, double and unsigned int; they behave alike.
//
// Configure, SetBlockFrames, the constructors and assignment allocate (configuration
// thread). Append and AppendCircular only copy and are real-time safe; the caller
// keeps the counts within the storage, as nothing is checked there. One thread at a
// time.
template <typename T> class DataTailT {
public:
    DataTailT() = default;
    // A zeroed block of frames with no tail, fill 0.
    DataTailT(int channelCount, int frames);
    DataTailT(const DataTailT& other);
    DataTailT& operator=(const DataTailT& other);
    virtual ~DataTailT();

    // With clear, fill = tail and every element 0; without, contents and fill stay
    // (new elements are 0).
    void Configure(int channelCount, int tag, int blockFrames, int tailFrames, bool clear);

    // A block that leaves no storage becomes 1. The first tailFrames elements of
    // every channel (the history) survive; the rest is 0 and fill = tail.
    virtual void SetBlockFrames(int blockFrames);
    // Real-time safe. The other's elements and fill copied into this storage,
    // clipped to the channels and elements both have; the layout stays this one's.
    void CopyStateFrom(const DataTailT& other);

    // count elements of sources[i] + offset to channel i at the fill position.
    void Append(const T* const* sources, int count, int sourceOffset = 0);
    // The same on a ring of tail + block elements whose write position is the fill.
    void AppendCircular(const T* const* sources, int count, int sourceOffset = 0) requires std::is_same_v<T, double>;

    T* const* GetChannels() const { return channels_.data(); }
    T* GetChannel(int channel) const { return channels_[static_cast<size_t>(channel)]; }
    int GetChannelCount() const { return channelCount_; }
    int GetTailFrames() const { return tailFrames_; }
    int GetBlockFrames() const { return blockFrames_; }
    int GetLength() const { return tailFrames_ + blockFrames_; }
    int GetFill() const { return fill_; }
    void SetFill(int fill) { fill_ = fill; }
    int GetTag() const { return tag_; }

private:
    std::vector<T*> channels_;
    std::vector<std::vector<T>> storage_;
    // Filled by the untyped sibling only; kept for the common layout.
    std::vector<T*> views_;
    int tailFrames_ = 0;
    int fill_ = 0;
    int blockFrames_ = 0;
    int channelCount_ = 0;
    int tag_ = 0;
};

extern template class DataTailT<float>;
extern template class DataTailT<double>;
extern template class DataTailT<unsigned int>;

} // namespace DSP
