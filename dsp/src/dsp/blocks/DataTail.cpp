/*
 * Keeps several channels of float frames in separately allocated runs, with one fill count shared
 * by all channels. Configure and Resize settle the storage and the channel pointers; the other
 * operations work through these. In linear use Append writes behind the fill, and Pop, Consume and
 * Advance move the remaining frames down so that the oldest sits at index 0. The ring variant
 * takes the same fill as its write position and moves nothing, so linear and ring calls should not
 * be mixed on one buffer.
 */
#include "dsp/blocks/DataTail.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>

namespace DSP {

namespace VM = Util::VecMath;

namespace {

int Frames(uint32_t n)
{
    return static_cast<int>(n);
}

} // namespace

DataTail::DataTail() = default;

DataTail::DataTail(int32_t channels, uint32_t length)
{
    Configure(channels, 0, length, 0, true);
}

DataTail::DataTail(const DataTail& other)
{
    *this = other;
}

DataTail& DataTail::operator=(const DataTail& other)
{
    if (this == &other)
        return *this;
    // The layout is taken over without clearing, then the fill is set to 0 so that Append starts
    // at the front. Frames beyond the other's fill are not copied, so for a ring the span behind a
    // wrapped write position is lost; CopyFrom carries all frames.
    CopyLayout(other);
    fill_ = 0;
    Append(other.GetChannels(), other.fill_, 0);
    return *this;
}

DataTail::~DataTail()
{
    for (Storage& channel : storage_)
        VM::Free(channel.frames);
}

void DataTail::CopyFrom(const DataTail& other)
{
    if (this == &other)
        return;
    CopyLayout(other);
    for (int32_t c = 0; c < channelCount_; ++c)
        VM::Copy(Frames(GetLength()), other.channelPointers_[c], channelPointers_[c]);
    // CopyLayout configures without clearing and so leaves the fill alone; it has to be set here.
    fill_ = other.fill_;
}

void DataTail::CopyStateFrom(const DataTail& other)
{
    if (this == &other)
        return;
    const int32_t channels = std::min(channelCount_, other.channelCount_);
    const uint32_t length = std::min(GetLength(), other.GetLength());
    for (int32_t c = 0; c < channels; ++c)
        VM::Copy(Frames(length), other.storage_[size_t(c)].frames, storage_[size_t(c)].frames);
    // The fill is clipped to this buffer's length: 600 valid frames copied into 512 leave a fill
    // of 512.
    fill_ = std::min(other.fill_, GetLength());
}

void DataTail::CopyStateFrom(const DataTail& other, uint32_t start, uint32_t count)
{
    if (this == &other)
        return;
    const int32_t channels = std::min(channelCount_, other.channelCount_);
    const uint32_t length = std::min(GetLength(), other.GetLength());
    count = std::min(count, length);
    // Each pass copies up to the end of the storage, then goes on at index 0. With length 8, start
    // 6 and count 5, the first pass copies frames 6 and 7, the second 0 to 2. Frames keep their
    // index, so a ring's positions match only if both buffers have the same length.
    for (uint32_t done = 0; done < count && length > 0;) {
        const uint32_t at = (start + done) % length;
        const uint32_t run = std::min(count - done, length - at);
        for (int32_t c = 0; c < channels; ++c)
            VM::Copy(Frames(run), other.storage_[size_t(c)].frames + at, storage_[size_t(c)].frames + at);
        done += run;
    }
    fill_ = std::min(other.fill_, GetLength());
}

void DataTail::CopyLayout(const DataTail& other)
{
    Configure(other.channelCount_, other.rate_, other.block_, other.history_, false);
}

void DataTail::Configure(int32_t channels, int32_t rate, uint32_t block, uint32_t history, bool clear)
{
    // Must run before history_ and block_ change, because Resize reads the old length from them to
    // decide which frames to keep.
    Resize(std::max<int32_t>(channels, 0), history + block);
    channelCount_ = std::max<int32_t>(channels, 0);
    rate_ = rate;
    block_ = block;
    history_ = history;
    if (clear) {
        for (float* channel : channelPointers_)
            VM::Zero(Frames(GetLength()), channel);
        fill_ = history_;
    }
}

void DataTail::Resize(int32_t channels, uint32_t length)
{
    const uint32_t oldLength = GetLength();
    const size_t count = static_cast<size_t>(channels);
    // Storage holds a raw pointer and has no destructor, so channels about to disappear are freed
    // before the vector shrinks.
    for (size_t c = count; c < storage_.size(); ++c)
        VM::Free(storage_[c].frames);
    storage_.resize(count);
    channelPointers_.resize(count);
    views_.resize(count);
    for (size_t c = 0; c < count; ++c) {
        Storage& channel = storage_[c];
        // Frames beyond the old length are stale (or never written) and become 0.
        const uint32_t kept = channel.frames == nullptr ? 0 : std::min(oldLength, length);
        // Storage only grows. Going from 1024 to 512 frames and back allocates nothing, yet frames
        // 512 to 1023 come back as 0 because only the old length counts as kept.
        if (length > channel.capacity) {
            float* grown = VM::Malloc<float>(Frames(length));
            VM::Copy(Frames(kept), channel.frames, grown);
            VM::Free(channel.frames);
            channel.frames = grown;
            channel.capacity = grown == nullptr ? 0 : length;
        }
        if (channel.frames != nullptr && length > kept)
            VM::Zero(Frames(length - kept), channel.frames + kept);
        // A length of 0 shows as a null pointer even while the channel still owns memory from a
        // larger layout.
        channelPointers_[c] = length == 0 ? nullptr : channel.frames;
        views_[c] = channelPointers_[c];
    }
}

void DataTail::SetBlock(uint32_t block)
{
    if (block + history_ == 0)
        block = 1;
    if (history_ == 0) {
        Configure(channelCount_, rate_, block, 0, true);
        return;
    }
    // Configure with clear wipes every frame, so the history is put aside first and written back
    // afterwards.
    const uint32_t history = history_;
    std::vector<float> saved(static_cast<size_t>(channelCount_) * history);
    std::vector<const float*> sources(static_cast<size_t>(channelCount_));
    for (int32_t c = 0; c < channelCount_; ++c) {
        float* copy = saved.data() + static_cast<size_t>(c) * history;
        if (channelPointers_[c] != nullptr)
            VM::Copy(Frames(history), channelPointers_[c], copy);
        sources[c] = copy;
    }
    Configure(channelCount_, rate_, block, history, true);
    // Configure left the fill at H; from 0, Append writes the history to the front and brings the
    // fill back to H.
    fill_ = 0;
    Append(sources.data(), history, 0);
}

void DataTail::Fill(float value)
{
    fill_ = history_;
    for (float* channel : channelPointers_)
        VM::Set(Frames(GetLength()), channel, value);
}

void DataTail::Append(const float* const* sources, uint32_t n, uint32_t sourceOffset)
{
    const uint32_t length = GetLength();
    // With length 1024, fill 900 and n 200, only 124 frames are copied and the fill ends at 1024.
    const uint32_t room = fill_ < length ? length - fill_ : 0;
    const uint32_t copied = std::min(n, room);
    for (int32_t c = 0; c < channelCount_; ++c)
        VM::Copy(Frames(copied), sources[c] + sourceOffset, channelPointers_[c] + fill_);
    fill_ += copied;
}

void DataTail::Pop(float* const* destinations, uint32_t n, uint32_t destinationOffset)
{
    if (n == 0)
        return;
    // The copy is bounded by the storage, not by the fill, so with n > F the destination also
    // receives whatever lies behind the valid frames.
    const uint32_t copied = std::min(n, GetLength());
    for (int32_t c = 0; c < channelCount_; ++c)
        VM::Copy(Frames(copied), channelPointers_[c], destinations[c] + destinationOffset);
    DropFront(std::min(fill_, n));
}

void DataTail::Consume(uint32_t n)
{
    if (n == 0 || fill_ == 0)
        return;
    DropFront(std::min(fill_, n));
}

void DataTail::DropFront(uint32_t n)
{
    const uint32_t length = GetLength();
    const uint32_t remaining = fill_ - n;
    // Bounded by the storage as well, since SetFill can declare more than the length. With fill 5
    // and n 2, frames 2 to 4 move to 0 to 2; the ranges may overlap, hence Move.
    const uint32_t moved = n < length ? std::min(remaining, length - n) : 0;
    if (moved > 0 && n > 0) {
        for (float* channel : channelPointers_)
            VM::Move(Frames(moved), channel + n, channel);
    }
    fill_ = remaining;
}

void DataTail::Advance(uint32_t n)
{
    if (n == 0)
        return;
    // Signed, so that a slip past the limits empties the buffer instead of wrapping.
    const int64_t length = GetLength();
    // With H = 64, fill 320 and n = 256, the fill becomes 64 and frames 256 to 319 move to the
    // front. A fill of 300 has too little for a full history and keeps 44.
    int64_t fill = int64_t(fill_) < int64_t(n) + history_ ? int64_t(fill_) - n : int64_t(history_);
    // Keeps the move below from reading past the end of the storage.
    if (length < int64_t(n) + fill)
        fill = length - n;
    fill = std::max<int64_t>(fill, 0);
    if (fill > 0) {
        for (float* channel : channelPointers_)
            VM::Move(static_cast<int>(fill), channel + n, channel);
    }
    fill_ = static_cast<uint32_t>(fill);
}

float* const* DataTail::SetReadOffset(uint32_t offset)
{
    // The offset pointers live in their own array, so channelPointers_ stays at the front; a later
    // call rewrites the array returned earlier.
    for (size_t c = 0; c < views_.size(); ++c)
        views_[c] = channelPointers_[c] == nullptr ? nullptr : channelPointers_[c] + offset;
    return views_.data();
}

void DataTailCirc::Write(const float* const* sources, uint32_t n, uint32_t sourceOffset)
{
    const uint32_t ring = GetLength();
    if (ring == 0 || n == 0)
        return;
    // Of 10 frames for a ring of 8, the first 2 are skipped, as the later ones would overwrite
    // them anyway.
    if (n > ring) {
        sourceOffset += n - ring;
        n = ring;
    }
    const uint32_t position = std::min(fill_, ring);
    // A write ending exactly at the end leaves the fill at C, not 0; the next write then finds a
    // tail of 0 and puts everything at the front.
    if (position + n <= ring) {
        for (int32_t c = 0; c < channelCount_; ++c)
            VM::Copy(Frames(n), sources[c] + sourceOffset, channelPointers_[c] + position);
        fill_ = position + n;
        return;
    }
    // With ring 8, fill 6 and n 5, two frames go to 6 and 7, three to 0 to 2, and the fill becomes
    // 3.
    const uint32_t tail = ring - position;
    for (int32_t c = 0; c < channelCount_; ++c) {
        VM::Copy(Frames(tail), sources[c] + sourceOffset, channelPointers_[c] + position);
        VM::Copy(Frames(n - tail), sources[c] + sourceOffset + tail, channelPointers_[c]);
    }
    fill_ = n - tail;
}

void DataTailCirc::Read(float* const* destinations, uint32_t n, int32_t offset, uint32_t destinationOffset,
                        int32_t channel) const
{
    const int64_t ring = GetLength();
    if (n == 0 || ring == 0)
        return;
    // The remainder keeps the sign of a negative sum, so it is lifted into the ring: fill 3,
    // offset -5 and ring 8 give -2, then 6. A fill of C maps to 0.
    int64_t start = (int64_t(fill_) + offset) % ring;
    if (start < 0)
        start += ring;
    for (int32_t c = 0; c < channelCount_; ++c) {
        if (channel != -1 && channel != c)
            continue;
        int64_t position = start;
        uint32_t done = 0;
        // With start 6, ring 8 and n 5, the runs are 2 and 3 frames. An n above the ring length
        // repeats its contents.
        while (done < n) {
            const uint32_t run = static_cast<uint32_t>(std::min<int64_t>(n - done, ring - position));
            VM::Copy(Frames(run), channelPointers_[c] + position, destinations[c] + destinationOffset + done);
            done += run;
            position = 0;
        }
    }
}

} // namespace DSP
