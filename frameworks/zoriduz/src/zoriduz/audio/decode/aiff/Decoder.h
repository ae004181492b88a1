#pragma once

#include "zoriduz/audio/decode/FileDecoder.h"

#include <vector>

namespace Velmar::Decode::AIFF {

// "FORM" files of type "AIFF" or "AIFC" ("NONE", "sowt", "fl32"/"FL32"): the
// format from the "COMM" chunk, the sound from "SSND" or a chunk with an extra code.
// Threads as Velmar::Decode::Decoder.
class Decoder final : public FileDecoder {
public:
    Decoder(const String& path, Result* result, std::vector<uint32_t> extraChunkCodes);

    int GetKind() const override { return Aiff; }
    void GetSampleFormat(int* bits, bool* isFloat) const override;

    // The 80-bit extended number of a "COMM" chunk (big-endian bytes) as a double.
    static double ExtendedToDouble(const uint8_t bytes[10]);

private:
    struct ChunkHeader {
        uint32_t code;
        uint32_t size;   // as declared
        uint64_t padded; // with the pad byte of an odd size, when it is in the file
    };

    Result ParseHeader() override;
    void ResetHeader() override;
    bool CheckRequest(uint64_t startFrame, uint32_t frameCount, int* error) override;
    bool ReadRaw(uint64_t startFrame, uint32_t frameCount, bool continuing, uint8_t* raw, int* error) override;
    SampleConversion::Layout PrepareRaw(uint8_t* raw, std::size_t samples) override;

    bool ReadChunkHeader(ChunkHeader& header);
    bool ReadBytes(void* destination, std::size_t count);
    Result ParseCommon(uint64_t size, bool aifc, uint32_t& declaredFrames);
    Result ParseSound(uint64_t size);
    uint64_t WholeFrames() const { return dataLength_ / FrameBytes(); }

    bool bigEndian_ = true;
    uint64_t dataStart_ = 0;
    uint64_t dataLength_ = 0;
};

} // namespace Velmar::Decode::AIFF
