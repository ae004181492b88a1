#pragma once

#include "zoriduz/audio/decode/FileDecoder.h"

#include <vector>

namespace Velmar::Decode::WAV {

// RIFF WAVE files: PCM 8-32 bit, 32-bit IEEE float and the extensible format
// (BWF files are read as WAV). Every "data" chunk, and every chunk with an extra
// code, after the format chunk joins one continuous sound in file order.
// Threads as Velmar::Decode::Decoder.
class Decoder final : public FileDecoder {
public:
    Decoder(const String& path, Result* result, std::vector<uint32_t> extraChunkCodes);

    int GetKind() const override { return Wav; }
    void GetSampleFormat(int* bits, bool* isFloat) const override;

    // Where the sound lies in the file, for tests.
    struct Segment {
        uint64_t position;
        uint64_t length;
    };
    const std::vector<Segment>& GetSegments() const { return segments_; }

private:
    Result ParseHeader() override;
    void ResetHeader() override;
    bool CheckRequest(uint64_t startFrame, uint32_t frameCount, int* error) override;
    bool ReadRaw(uint64_t startFrame, uint32_t frameCount, bool continuing, uint8_t* raw, int* error) override;
    SampleConversion::Layout PrepareRaw(uint8_t* raw, std::size_t samples) override;

    // Moves the file just past the code of the next chunk that is wanted or an extra code.
    bool FindChunk(uint32_t wanted, bool withExtras);
    bool ReadLe32(uint32_t& value);
    Result ParseFormat();

    int bitsPerSample_ = 0;
    std::vector<Segment> segments_;
    std::size_t segmentIndex_ = 0;
    uint64_t segmentOffset_ = 0;
};

} // namespace Velmar::Decode::WAV
