#pragma once

#include "zoriduz/audio/File.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Velmar::Encode::WAV {

// Writes interleaved float audio into a RIFF/WAVE file as 16-bit PCM or 32-bit
// float and patches the two size fields in Finish. A file never passes the
// 32-bit size limit: Write refuses a block that would, so Finish always leaves a
// consistent file. The engine's audio thread writes; construction and Finish run
// while it cannot. No lock inside. Write allocates only when a block is larger
// than any before.
class Encoder {
public:
    struct Format {
        uint32_t channels;
        uint32_t bytesPerSample; // 2 (integer) or 4 (float)
        uint32_t sampleRate;
        bool isFloat;
    };

    Encoder(const Format& format, const String& path, bool* ok);
    virtual ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool Write(uint32_t frameCount, const float* interleaved);
    void Finish();

    uint64_t GetFramesWritten() const { return framesWritten_; }

private:
    bool Put(const void* bytes, std::size_t count);
    bool PutLe32(uint32_t value);
    bool PatchLe32(uint64_t position, uint32_t value);

    std::unique_ptr<File> file_;
    uint64_t riffSizePosition_ = 0;
    uint64_t dataSizePosition_ = 0;
    uint32_t channels_;
    uint32_t bytesPerSample_;
    uint32_t sampleRate_;
    uint64_t framesWritten_ = 0;
    uint32_t extraBytes_ = 0;
    std::vector<int16_t> converted_;
};

} // namespace Velmar::Encode::WAV
