#pragma once

#include "zoriduz/audio/decode/Result.h"

#include <cstdint>

namespace Velmar::Decode {

// A source of interleaved floating-point frames: one sample file, or silence.
// Destinations receive count × channels values, frame by frame; a count of 0
// succeeds without touching them. Reads of one decoder are serialised by its
// lock; Reopen and Close must not run while another thread reads.
// Any thread; not real-time safe.
class Decoder {
public:
    enum Kind : int { Aiff = 0, Wav = 1, NoFile = 2 };

    Decoder() = default;
    virtual ~Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    virtual int GetKind() const = 0;
    virtual int GetChannelCount() const = 0;
    virtual float GetSampleRate() const = 0;
    virtual void GetSampleFormat(int* bits, bool* isFloat) const = 0;
    virtual uint64_t GetFileSize() const = 0;
    virtual uint64_t GetFrameCount() const = 0;
    virtual bool IsTruncated() const = 0;
    virtual bool ReadDouble(uint64_t startFrame, uint32_t frameCount, double* destination, int* error) = 0;
    virtual bool ReadFloat(uint64_t startFrame, uint32_t frameCount, float* destination, int* error) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // A non-empty path replaces the file's; the header is parsed afresh.
    virtual Result Reopen(const String& path) = 0;
};

} // namespace Velmar::Decode
