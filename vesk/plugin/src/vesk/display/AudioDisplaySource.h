#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>

namespace UI {

// The sample input of an audio display. The display's calculators read it on
// the updater's worker or on the UI thread, one reader at a time; a source is
// not locked by itself. Every read moves count frames of all channels from the
// position on and moves the position on; interleaved destinations hold
// count x channels values, planar ones one buffer of count values a channel.
// Reads answer their success only; nothing is thrown.
class AudioDisplaySource {
public:
    explicit AudioDisplaySource(const String& name) : name(name) {}
    virtual ~AudioDisplaySource() = default;
    AudioDisplaySource(const AudioDisplaySource&) = delete;
    AudioDisplaySource& operator=(const AudioDisplaySource&) = delete;

    virtual float GetSampleRate() const = 0;
    virtual unsigned GetNumChannels() const = 0;
    // Frames in the source.
    virtual uint64_t GetLength() const = 0;
    // The frame the next read starts at.
    virtual uint64_t GetPosition() const = 0;
    virtual void SetPosition(uint64_t frame) = 0;
    virtual bool ReadInterleaved(uint32_t count, double* destination) = 0;
    virtual bool ReadInterleaved(uint32_t count, float* destination) = 0;
    virtual bool Read(uint32_t count, double** destination) = 0;
    virtual bool Read(uint32_t count, float** destination) = 0;

    const String& GetName() const { return name; }

protected:
    String name;
};

} // namespace UI
