#pragma once

#include "zoriduz/audio/File.h"
#include "zoriduz/audio/decode/Decoder.h"
#include "zoriduz/audio/decode/RawBuffer.h"
#include "zoriduz/audio/decode/SampleConversion.h"

#include "kvbase/util/threads/CriticalSection.h"

#include <memory>
#include <vector>

namespace Velmar::Decode {

// What the WAV and AIFF decoders share: the lock, the read-only file, the header
// facts and the read loop, which converts through one reused raw buffer in
// pieces of at most kPieceFrames frames.
class FileDecoder : public Decoder {
public:
    int GetChannelCount() const override { return channels_; }
    float GetSampleRate() const override { return sampleRate_; }
    uint64_t GetFileSize() const override { return file_->GetSize(); }
    uint64_t GetFrameCount() const override { return frameCount_; }
    bool IsTruncated() const override { return truncated_; }
    bool ReadDouble(uint64_t startFrame, uint32_t frameCount, double* destination, int* error) override;
    bool ReadFloat(uint64_t startFrame, uint32_t frameCount, float* destination, int* error) override;
    bool IsOpen() const override { return file_->IsOpen(); }
    void Close() override { file_->Close(); }
    Result Reopen(const String& path) override;

    static constexpr uint32_t kPieceFrames = 16384;

protected:
    FileDecoder(const String& path, std::vector<uint32_t> extraChunkCodes);

    // Parses the header of the open file, or answers ReadError when it did not
    // open; a refused header leaves no facts behind. For the constructors.
    Result ParseOpened();
    // Opens the file afresh, then ParseOpened.
    Result OpenAndParse();
    // Sets the header facts from the file; the file stands at 0.
    virtual Result ParseHeader() = 0;
    virtual void ResetHeader() {}
    // The range test before the first piece.
    virtual bool CheckRequest(uint64_t startFrame, uint32_t frameCount, int* error) = 0;
    // Reads the stored bytes of frames at startFrame; continuing is set for every
    // piece after the first of one request, which starts where the last one ended.
    virtual bool ReadRaw(uint64_t startFrame, uint32_t frameCount, bool continuing, uint8_t* raw, int* error) = 0;
    // The stored bytes made ready for Convert, in place.
    virtual SampleConversion::Layout PrepareRaw(uint8_t* raw, std::size_t samples) = 0;

    bool IsExtraCode(uint32_t code) const;
    uint64_t BytesLeft() const;
    uint32_t FrameBytes() const { return static_cast<uint32_t>(channels_) * bytesPerSample_; }

    Atomic::CriticalSection lock_;
    std::unique_ptr<File> file_;
    bool opened_ = false;
    int channels_ = 0;
    float sampleRate_ = 0.0f;
    bool truncated_ = false;
    uint64_t frameCount_ = 0;
    uint32_t bytesPerSample_ = 0;
    bool float_ = false;
    std::vector<uint32_t> extraCodes_;

private:
    template <typename T> bool Read(uint64_t startFrame, uint32_t frameCount, T* destination, int* error);

    RawBuffer raw_;
};

} // namespace Velmar::Decode
