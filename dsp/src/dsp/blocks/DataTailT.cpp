/*
 * Keeps a tail and a block of elements per channel in vectors, with one fill count for all
 * channels. Configure sizes the storage and refreshes the raw channel pointers that the append
 * calls write through, so it has to run whenever the vectors change size. Append writes linearly
 * at the fill; for double, AppendCircular wraps to the front instead and treats the fill as a
 * write position.
 */
#include "dsp/blocks/DataTailT.h"

#include <algorithm>

namespace DSP {

template <typename T> DataTailT<T>::DataTailT(int channelCount, int frames)
{
    Configure(channelCount, 0, frames, 0, true);
}

template <typename T> DataTailT<T>::DataTailT(const DataTailT& other)
{
    *this = other;
}

template <typename T> DataTailT<T>& DataTailT<T>::operator=(const DataTailT& other)
{
    if (this == &other)
        return *this;
    // Gives both sides equal lengths, so the whole-channel copies below fit. They include elements
    // beyond the fill, which keeps wrapped data intact.
    Configure(other.channelCount_, other.tag_, other.blockFrames_, other.tailFrames_, true);
    for (size_t i = 0; i < storage_.size(); ++i)
        std::copy(other.storage_[i].begin(), other.storage_[i].end(), storage_[i].begin());
    // Set last, because Configure with clear has put the fill at the tail length.
    fill_ = other.fill_;
    return *this;
}

template <typename T> DataTailT<T>::~DataTailT() = default;

template <typename T> void DataTailT<T>::CopyStateFrom(const DataTailT& other)
{
    if (this == &other)
        return;
    const size_t channels = std::min(storage_.size(), other.storage_.size());
    for (size_t i = 0; i < channels; ++i) {
        const size_t n = std::min(storage_[i].size(), other.storage_[i].size());
        std::copy_n(other.storage_[i].begin(), n, storage_[i].begin());
    }
    fill_ = std::min(other.fill_, GetLength());
}

template <typename T>
void DataTailT<T>::Configure(int channelCount, int tag, int blockFrames, int tailFrames, bool clear)
{
    channelCount_ = std::max(0, channelCount);
    tag_ = tag;
    blockFrames_ = blockFrames;
    tailFrames_ = tailFrames;
    // A negative sum counts as no storage, and the channel pointers then become null.
    const size_t length = size_t(std::max(0, tailFrames + blockFrames));
    storage_.resize(size_t(channelCount_));
    channels_.resize(size_t(channelCount_));
    for (size_t i = 0; i < storage_.size(); ++i) {
        storage_[i].resize(length, T(0));
        if (clear)
            std::fill(storage_[i].begin(), storage_[i].end(), T(0));
        channels_[i] = length ? storage_[i].data() : nullptr;
    }
    if (clear)
        fill_ = tailFrames;
}

template <typename T> void DataTailT<T>::SetBlockFrames(int blockFrames)
{
    if (tailFrames_ + blockFrames <= 0)
        blockFrames = 1;
    if (tailFrames_ <= 0) {
        Configure(channelCount_, tag_, blockFrames, 0, true);
        return;
    }
    // Configure with clear zeroes everything, so each channel's tail is saved first and restored
    // to the front; the fill ends at the tail length.
    std::vector<std::vector<T>> history(storage_.size());
    for (size_t i = 0; i < storage_.size(); ++i) {
        const long kept = std::min<long>(tailFrames_, long(storage_[i].size()));
        history[i].assign(storage_[i].begin(), storage_[i].begin() + kept);
    }
    Configure(channelCount_, tag_, blockFrames, tailFrames_, true);
    // A negative block can leave less storage than the history it keeps.
    for (size_t i = 0; i < storage_.size(); ++i)
        std::copy_n(history[i].begin(), std::min(history[i].size(), storage_[i].size()), storage_[i].begin());
}

template <typename T> void DataTailT<T>::Append(const T* const* sources, int count, int sourceOffset)
{
    if (count <= 0)
        return;
    // Writes count elements without clipping, so the caller must ensure that fill_ + count stays
    // within the length.
    for (int i = 0; i < channelCount_; ++i)
        std::copy_n(sources[i] + sourceOffset, count, channels_[size_t(i)] + fill_);
    fill_ += count;
}

template <typename T>
void DataTailT<T>::AppendCircular(const T* const* sources, int count,
                                  int sourceOffset) requires std::is_same_v<T, double>
{
    const int length = GetLength();
    if (fill_ + count <= length) {
        Append(sources, count, sourceOffset);
        return;
    }
    const int room = length - fill_;
    for (int i = 0; i < channelCount_; ++i) {
        // With length 8, fill 6 and count 5, the room is 2: two elements go to 6 and 7, three to
        // the front, and the fill becomes 3. After an exact fit the room is 0 and all elements go
        // to the front. The count must not exceed the length, or the front part would run past the
        // end.
        const T* source = sources[i] + sourceOffset;
        T* channel = channels_[size_t(i)];
        if (room > 0)
            std::copy_n(source, room, channel + fill_);
        std::copy_n(source + std::max(0, room), count - std::max(0, room), channel);
    }
    fill_ = count - room;
}

// The member bodies above are compiled only for the types listed here, so another element type
// needs its own line.
template class DataTailT<float>;
template class DataTailT<double>;
template class DataTailT<unsigned int>;

} // namespace DSP
