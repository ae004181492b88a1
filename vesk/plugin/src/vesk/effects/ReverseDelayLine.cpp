#include "vesk/effects/ReverseDelayLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP::Delay {

ReverseDelayLine::ReverseDelayLine(uint32_t maxChunkLength, uint32_t fadeLength)
    : maxChunk_(maxChunkLength),
      maxFade_(fadeLength),
      // Never empty, so the indices always have somewhere to be.
      ring_(std::max<std::size_t>(4 * (std::size_t(maxChunkLength) + fadeLength), 4), 0.0f),
      read_(uint32_t((3ull * fadeLength + 2ull * maxChunkLength + ring_.size() - 1) % ring_.size())),
      targetLength_(maxChunkLength),
      fadeLength_(fadeLength),
      // With no fade there is nothing to fade the input in with.
      startFadeIn_(fadeLength > 0)
{
    fade_.reserve(maxFade_);
    BuildFade();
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
}

float ReverseDelayLine::ProcessSample(float x)
{
    const uint32_t size = uint32_t(ring_.size());
    const uint32_t n = fadeLength_;
    if (fadeCounter_ >= n && length_ != targetLength_)
        length_ += length_ < targetLength_ ? 1 : uint32_t(-1);

    if (startFadeIn_) {
        if (startFadePosition_ < n && startFadePosition_ < fade_.size())
            x *= fade_[startFadePosition_++];
        if (startFadePosition_ >= n)
            startFadeIn_ = false;
    }
    ring_[write_] = x;
    if (++write_ >= size)
        write_ = 0;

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

void ReverseDelayLine::Reset()
{
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    write_ = 0;
    const uint32_t size = uint32_t(ring_.size());
    const uint64_t back = 2ull * fadeLength_ + 3ull * length_ + 1;
    read_ = uint32_t((uint64_t(size) * 4 - back % size) % size);
    fadeCounter_ = 0;
    startFadeIn_ = fadeLength_ > 0;
    startFadePosition_ = 0;
}

} // namespace DSP::Delay
