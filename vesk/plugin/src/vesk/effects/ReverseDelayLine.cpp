#include "vesk/effects/ReverseDelayLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP::Delay {

ReverseDelayLine::ReverseDelayLine(uint32_t maxChunkLength, uint32_t fadeLength)
    : maxChunk_(maxChunkLength), maxFade_(fadeLength),
      // Never empty, so the indices always have somewhere to be.
      ring_(std::max<std::size_t>(4 * (std::size_t(maxChunkLength) + fadeLength), 4), 0.0f),
      read_(StartOfRead(uint32_t(ring_.size()), fadeLength, 0)), targetLength_(maxChunkLength), fadeLength_(fadeLength),
      // With no fade there is nothing to fade the input in with.
      startFadeIn_(fadeLength > 0)
{
    fade_.reserve(maxFade_);
    BuildFade();
}

uint32_t ReverseDelayLine::StartOfRead(uint32_t size, uint32_t fadeLength, uint32_t length)
{
    // The first samples are a crossfade whose incoming head sits two chunk-and-fade lengths
    // on from the read index: put that head just behind the write index, so the first
    // chunk reads what came before the start (silence) and the next one the first input
    // played backwards. Any further back and the line would stay silent until the heads
    // came round the ring, seconds later at the longest chunk.
    const uint64_t back = 2ull * (uint64_t(length) + fadeLength) + 1;
    return uint32_t((uint64_t(size) * 4 - back % size) % size);
}

void ReverseDelayLine::BuildFade()
{
    fade_.resize(fadeLength_);
    if (fadeLength_ == 1) {
        fade_[0] = 1.0f;
        return;
    }
    for (uint32_t i = 0; i < fadeLength_; ++i)
        fade_[i] = float((1.0 - std::cos(std::numbers::pi * double(i) / double(fadeLength_ - 1))) * 0.5);
}

void ReverseDelayLine::SetTargetLength(uint32_t length)
{
    length = std::min(length, maxChunk_);
    if (length != length_)
        targetLength_ = length;
}

void ReverseDelayLine::SetFadeLength(uint32_t length)
{
    length = std::min(length, maxFade_);
    if (length == fadeLength_)
        return;
    fadeLength_ = length;
    if (length >= 1)
        BuildFade();
    // Before the first sample the heads are placed for the fade they will start with.
    if (!started_)
        read_ = StartOfRead(uint32_t(ring_.size()), fadeLength_, length_);
}

[[gnu::always_inline]] inline void ReverseDelayLine::Write(float x)
{
    const uint32_t n = fadeLength_;
    if (startFadeIn_) {
        if (startFadePosition_ < n && startFadePosition_ < fade_.size())
            x *= fade_[startFadePosition_++];
        if (startFadePosition_ >= n)
            startFadeIn_ = false;
    }
    ring_[write_] = x;
    if (++write_ >= ring_.size())
        write_ = 0;
}

[[gnu::always_inline]] inline float ReverseDelayLine::Read()
{
    const uint32_t size = uint32_t(ring_.size());
    const uint32_t n = fadeLength_;
    if (fadeCounter_ >= n && length_ != targetLength_)
        length_ += length_ < targetLength_ ? 1 : uint32_t(-1);

    float y;
    if (fadeCounter_ < n) {
        uint32_t j = read_ + 2 * (length_ + n);
        if (j >= size)
            j -= size;
        // A one-sample fade hands over at once (its table's single 1 would count twice).
        const float out = n == 1 ? 0.0f : fade_[n - fadeCounter_ - 1];
        y = out * ring_[read_] + fade_[fadeCounter_] * ring_[j];
        ++fadeCounter_;
        read_ = read_ == 0 ? size - 1 : read_ - 1;
        // The new head moves back with the old one, and a chunk is L + n samples long, so
        // the heads keep their distance to the write index from chunk to chunk.
        if (fadeCounter_ == n)
            read_ = j == 0 ? size - 1 : j - 1;
    } else {
        y = ring_[read_];
        read_ = read_ == 0 ? size - 1 : read_ - 1;
        if (++fadeCounter_ >= length_ + n)
            fadeCounter_ = 0;
    }
    return y;
}

float ReverseDelayLine::ProcessSample(float x)
{
    started_ = true;
    Write(x);
    return Read();
}

uint32_t ReverseDelayLine::GetReadAhead(uint32_t count) const
{
    const uint32_t size = uint32_t(ring_.size());
    const uint32_t n = fadeLength_;
    uint32_t length = length_, counter = fadeCounter_, read = read_;
    // Steps back from the write index to a position: the step of the run that writes it.
    const auto written = [&](uint32_t at) { return at >= write_ ? at - write_ : at + size - write_; };
    for (uint32_t i = 0; i < count;) {
        if (counter >= n && length == targetLength_) {
            // A stretch of the chunk read backwards: the head at k steps on is written at
            // written(read) - k steps into the run, first too near for 2k >= that - i.
            const uint32_t m = std::min(count - i, length + n > counter ? length + n - counter : 1u);
            const uint32_t w = written(read);
            if (w <= i)
                return i;
            if (const uint32_t k = (w - i + 1) / 2; k < m)
                return i + k;
            i += m;
            read = read >= m ? read - m : read + size - m;
            counter += m;
            if (counter >= length + n)
                counter = 0;
            continue;
        }
        if (counter < n) {
            // A stretch of the crossfade: both heads step back together, each too near
            // from the same step as a steady head.
            const uint32_t m = std::min(count - i, n - counter);
            uint32_t j = read + 2 * (length + n);
            if (j >= size)
                j -= size;
            for (const uint32_t head : {read, j}) {
                const uint32_t w = written(head);
                if (w <= i)
                    return i;
                if (const uint32_t k = (w - i + 1) / 2; k < m)
                    return i + k;
            }
            i += m;
            counter += m;
            read = read >= m ? read - m : read + size - m;
            if (counter == n) {
                const uint32_t last = j >= m - 1 ? j - (m - 1) : j + size - (m - 1);
                read = last == 0 ? size - 1 : last - 1;
            }
            continue;
        }
        length += length < targetLength_ ? 1 : uint32_t(-1);
        // Each step writes before it reads: a position the run writes by this step is too near.
        if (written(read) <= i)
            return i;
        if (counter < n) {
            uint32_t j = read + 2 * (length + n);
            if (j >= size)
                j -= size;
            if (written(j) <= i)
                return i;
            ++counter;
            read = read == 0 ? size - 1 : read - 1;
            if (counter == n)
                read = j == 0 ? size - 1 : j - 1;
        } else {
            read = read == 0 ? size - 1 : read - 1;
            if (++counter >= length + n)
                counter = 0;
        }
        ++i;
    }
    return count;
}

void ReverseDelayLine::ReadAhead(uint32_t count, float* output)
{
    started_ = started_ || count > 0;
    const uint32_t size = uint32_t(ring_.size());
    const uint32_t n = fadeLength_;
    for (uint32_t i = 0; i < count;) {
        if (fadeCounter_ < n && n > 1) {
            // A stretch of the crossfade: both heads read backwards, in pieces at the
            // ring's start, the fades' tables forwards and backwards beside them.
            const uint32_t span = 2 * (length_ + n);
            for (uint32_t m = std::min(count - i, n - fadeCounter_); m > 0;) {
                uint32_t j = read_ + span;
                if (j >= size)
                    j -= size;
                const uint32_t piece = std::min({m, read_ + 1, j + 1});
                const float* outgoing = ring_.data() + read_;
                const float* incoming = ring_.data() + j;
                const float* fadeOut = fade_.data() + (n - fadeCounter_ - 1);
                const float* fadeIn = fade_.data() + fadeCounter_;
                float* __restrict to = output + i;
                for (uint32_t k = 0; k < piece; ++k)
                    to[k] = *(fadeOut - k) * *(outgoing - k) + fadeIn[k] * *(incoming - k);
                fadeCounter_ += piece;
                i += piece;
                m -= piece;
                read_ = read_ >= piece ? read_ - piece : size - 1;
                if (fadeCounter_ == n) {
                    const uint32_t last = j - (piece - 1);
                    read_ = last == 0 ? size - 1 : last - 1;
                }
            }
            continue;
        }
        if (fadeCounter_ < n || length_ != targetLength_) {
            output[i++] = Read();
            continue;
        }
        // Outside fades and glides the head copies the ring backwards, in pieces at its start.
        const uint32_t end = length_ + n;
        uint32_t m = std::min(count - i, end > fadeCounter_ ? end - fadeCounter_ : 1u);
        fadeCounter_ += m;
        if (fadeCounter_ >= end)
            fadeCounter_ = 0;
        while (m > 0) {
            const uint32_t piece = std::min(m, read_ + 1);
            const float* from = ring_.data() + read_;
            float* __restrict to = output + i;
            for (uint32_t k = 0; k < piece; ++k)
                to[k] = *(from - k);
            read_ = read_ >= piece ? read_ - piece : size - 1;
            i += piece;
            m -= piece;
        }
    }
}

void ReverseDelayLine::WriteBehind(uint32_t count, const float* input)
{
    started_ = started_ || count > 0;
    uint32_t i = 0;
    for (; i < count && startFadeIn_; ++i)
        Write(input[i]);
    // Past the fade-in, a copy in at most two pieces either side of the ring's end.
    const uint32_t size = uint32_t(ring_.size());
    while (i < count) {
        const uint32_t piece = std::min(count - i, size - write_);
        std::copy_n(input + i, piece, ring_.data() + write_);
        write_ = write_ + piece >= size ? 0 : write_ + piece;
        i += piece;
    }
}

void ReverseDelayLine::Reset()
{
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    write_ = 0;
    read_ = StartOfRead(uint32_t(ring_.size()), fadeLength_, length_);
    fadeCounter_ = 0;
    startFadeIn_ = fadeLength_ > 0;
    startFadePosition_ = 0;
    started_ = false;
}

} // namespace DSP::Delay
