/*
 * Serves samples held in memory, one pointer per channel, as if they were a sound of totalLength
 * frames. The buffer may cover only a stretch from bufferStart on: the interleaved float read
 * places it and fills the rest with silence, while the double and planar reads index from frame 0
 * and refuse unless CoversWhole() holds. All of them start at the shared position and move it.
 */
#include "vesk/display/AudioDisplayMemorySource.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>

namespace UI {

namespace {

// The vector operations count in int; a buffer may hold more frames.
constexpr uint64_t kBlockFrames = 1u << 16;

} // namespace

// Only the channel pointers are copied, not the samples, so keepAlive has to hold whatever owns
// them. A totalLength of 0 means the buffer is the entire sound.
AudioDisplayMemorySource::AudioDisplayMemorySource(const String& name, float sampleRate, unsigned channelCount,
                                                   uint32_t bufferFrames, const float* const* channels,
                                                   uint64_t bufferStart, uint64_t totalLength,
                                                   std::shared_ptr<const void> keepAlive)
    : AudioDisplaySource(name), sampleRate(sampleRate), channelCount(channelCount), bufferFrames(bufferFrames),
      bufferStart(bufferStart), totalLength(totalLength == 0 ? bufferFrames : totalLength),
      channels(channels, channels + (channels ? channelCount : 0)), scratch(channelCount, nullptr),
      keepAlive(std::move(keepAlive))
{
    // Without a channel array this fills in null pointers, so the list still has channelCount
    // entries.
    this->channels.resize(channelCount, nullptr);
}

bool AudioDisplayMemorySource::ReadInterleaved(uint32_t count, float* destination)
{
    if (count == 0)
        return true;
    // Frames from..to of the destination that no buffered frame covers read as silence.
    const auto silence = [&](uint64_t from, uint64_t to) {
        std::fill(destination + from * channelCount, destination + to * channelCount, 0.0f);
    };

    const uint64_t bufferEnd = bufferStart + bufferFrames;
    // Compared as a difference, so that position + count cannot overflow. With bufferStart 100 and
    // position 90, 10 frames are all silence, while 11 reach the first buffered one.
    const bool allBefore = position < bufferStart && bufferStart - position >= count;
    if (allBefore || position >= bufferEnd) {
        silence(0, count);
        position += count;
        return true;
    }

    // The silent frames in front of the buffer. For position 90, count 100 and a buffer of 50
    // frames from 100, skip is 10 and copied 50, with silence in frames 0 to 9 and 60 to 99.
    uint64_t skip = 0;
    if (position < bufferStart) {
        skip = bufferStart - position;
        position = bufferStart;
    }
    const uint64_t available = bufferEnd - position;
    const uint64_t copied = std::min<uint64_t>(count - skip, available);
    // Reached with nothing to copy when an empty buffer starts inside the request. The destination
    // is still filled, so a caller that ignores the result gets silence.
    if (copied == 0 || position - bufferStart + copied > bufferFrames || skip + copied > count) {
        silence(0, count);
        return false;
    }
    silence(0, skip);
    silence(skip + copied, count);

    const uint64_t offset = position - bufferStart;
    float* out = destination + skip * channelCount;
    for (uint64_t done = 0; done < copied;) {
        const uint64_t frames = std::min(copied - done, kBlockFrames);
        // The pointers for each block are set up in scratch, so the stored channel pointers stay
        // at their first frame.
        for (unsigned c = 0; c < channelCount; ++c)
            scratch[c] = channels[c] + offset + done;
        Util::VecMath::Interleave(static_cast<int>(channelCount), static_cast<int>(frames), scratch.data(),
                                  out + done * channelCount);
        done += frames;
    }
    position += copied;
    return true;
}

uint32_t AudioDisplayMemorySource::FramesLeft(uint32_t count) const
{
    // Tested first because the subtraction is unsigned. With 1000 buffered frames at position 900,
    // a request for 256 gets 100.
    if (position >= bufferFrames)
        return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(count, bufferFrames - position));
}

bool AudioDisplayMemorySource::ReadInterleaved(uint32_t count, double* destination)
{
    if (!CoversWhole())
        return false;
    // Cleared in full first, so frames past the end of the buffer stay silent and the read still
    // succeeds.
    std::fill_n(destination, size_t {count} * channelCount, 0.0);
    const uint32_t frames = FramesLeft(count);
    for (unsigned c = 0; c < channelCount; ++c) {
        const float* in = channels[c] + position;
        for (uint32_t f = 0; f < frames; ++f)
            destination[size_t {f} * channelCount + c] = in[f];
    }
    position += count;
    return true;
}

template <typename T> bool AudioDisplayMemorySource::ReadPlanar(uint32_t count, T** destination)
{
    if (!CoversWhole())
        return false;
    const uint32_t frames = FramesLeft(count);
    for (unsigned c = 0; c < channelCount; ++c) {
        // Each channel is cleared before the copy, which leaves silence behind the last buffered
        // frame.
        std::fill_n(destination[c], count, T {});
        std::copy_n(channels[c] + position, frames, destination[c]);
    }
    // Advances by the full request, even past the end, after which reads deliver only silence.
    position += count;
    return true;
}

bool AudioDisplayMemorySource::Read(uint32_t count, double** destination)
{
    return ReadPlanar(count, destination);
}

bool AudioDisplayMemorySource::Read(uint32_t count, float** destination)
{
    return ReadPlanar(count, destination);
}

} // namespace UI
