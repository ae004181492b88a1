#pragma once

#include "vesk/display/AudioDisplaySource.h"

#include <memory>
#include <vector>

namespace UI {

// Channel buffers already in memory, placed at bufferStart inside a source of
// totalLength frames; frames outside the buffers read as silence. The buffers
// are not copied: whoever owns them either keeps them alive and unchanged for
// as long as the source exists, or hands their owner in as keepAlive, which the
// source holds (a calculator may read on the worker after the buffers' owner
// let go of them).
class AudioDisplayMemorySource : public AudioDisplaySource {
public:
    // A totalLength of 0 is bufferFrames.
    AudioDisplayMemorySource(const String& name, float sampleRate, unsigned channelCount, uint32_t bufferFrames,
                             const float* const* channels, uint64_t bufferStart, uint64_t totalLength,
                             std::shared_ptr<const void> keepAlive = {});

    float GetSampleRate() const override { return sampleRate; }
    unsigned GetNumChannels() const override { return channelCount; }
    uint64_t GetLength() const override { return totalLength; }
    uint64_t GetPosition() const override { return position; }
    void SetPosition(uint64_t frame) override { position = frame; }

    // The general read: silence around the buffers, the buffers where they lie.
    // False (destination silent) only when the position falls inside the
    // buffers and nothing can be copied.
    bool ReadInterleaved(uint32_t count, float* destination) override;
    // These serve only buffers that hold the whole source (start 0, length =
    // bufferFrames); otherwise false with destination and position untouched.
    // Past the end they pad with silence and still move the position by count.
    bool ReadInterleaved(uint32_t count, double* destination) override;
    bool Read(uint32_t count, double** destination) override;
    bool Read(uint32_t count, float** destination) override;

private:
    bool CoversWhole() const { return bufferStart == 0 && totalLength == bufferFrames; }
    // Frames from the position still inside the buffers, at most count.
    uint32_t FramesLeft(uint32_t count) const;
    template <typename T> bool ReadPlanar(uint32_t count, T** destination);

    float sampleRate;
    unsigned channelCount;
    uint32_t bufferFrames;
    uint64_t bufferStart;
    uint64_t totalLength;
    std::vector<const float*> channels;
    std::vector<const float*> scratch;
    uint64_t position = 0;
    std::shared_ptr<const void> keepAlive;
};

} // namespace UI
