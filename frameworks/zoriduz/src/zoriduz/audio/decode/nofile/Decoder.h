/*
 * Describes a source with no file: format and length are fixed by the constructor and returned by
 * the getters, while Close and Reopen change only the open flag.
 */
#pragma once

#include "zoriduz/audio/decode/Decoder.h"

namespace Velmar::Decode::NoFile {

// Silence of a given length: the source behind clips that hold only generated
// or edited audio. Any thread; reads are real-time safe.
class Decoder final : public Velmar::Decode::Decoder {
public:
    Decoder(int channels, float sampleRate, uint64_t frameCount, Result* result);

    int GetKind() const override { return NoFile; }
    int GetChannelCount() const override { return channels_; }
    float GetSampleRate() const override { return sampleRate_; }
    void GetSampleFormat(int* bits, bool* isFloat) const override;
    // No bytes are stored, however many frames GetFrameCount reports.
    uint64_t GetFileSize() const override { return 0; }
    uint64_t GetFrameCount() const override { return frameCount_; }
    bool IsTruncated() const override { return false; }
    bool ReadDouble(uint64_t startFrame, uint32_t frameCount, double* destination, int* error) override;
    bool ReadFloat(uint64_t startFrame, uint32_t frameCount, float* destination, int* error) override;
    bool IsOpen() const override { return open_; }
    void Close() override { open_ = false; }
    Result Reopen(const String& path) override;

private:
    // Defined in the .cpp, where ReadFloat and ReadDouble instantiate it; a use from another
    // source file would find no definition.
    template <typename T> bool Read(uint64_t startFrame, uint32_t frameCount, T* destination, int* error);

    int channels_;
    float sampleRate_;
    uint64_t frameCount_;
    // Starts true because there is nothing to open that could fail.
    bool open_ = true;
};

} // namespace Velmar::Decode::NoFile
