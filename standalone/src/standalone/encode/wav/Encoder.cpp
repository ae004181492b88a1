/*
 * Writes a WAV file as a stream whose length is unknown until the end. The constructor writes the
 * header with both size fields zero, Write appends sample data and counts complete frames, and
 * Finish patches the sizes from that count. Finish has to be called before destruction, as the
 * destructor only closes the file and would leave the sizes zero.
 */
#include "standalone/encode/wav/Encoder.h"

#include <cerrno>
#include <cmath>

namespace Velmar::Encode::WAV {

namespace {

// The bytes between the RIFF size field and the samples: 4 for WAVE, 24 for the fmt chunk and 8
// for the data chunk's header.
constexpr uint32_t kHeaderAfterRiffSize = 36;
constexpr uint64_t kMaxRiffSize = 0xFFFFFFFFu;

int16_t ToPcm16(float sample)
{
    const float scaled = sample * 32768.0f;
    // NaN fails both range comparisons below, and converting it to an integer is undefined, so it
    // becomes silence here.
    if (std::isnan(scaled))
        return 0;
    // Full scale is one step too large for 16 bits: 1.0 scales to 32768 and is held at 32767,
    // while -1.0 fits exactly as -32768.
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(scaled); // toward zero
}

} // namespace

Encoder::Encoder(const Format& format, const String& path, bool* ok)
    : channels_(format.channels), bytesPerSample_(format.bytesPerSample), sampleRate_(format.sampleRate)
{
    const auto done = [ok](bool value) {
        if (ok)
            *ok = value;
    };
    // Failure is reported up front, so that each early return below leaves it standing.
    done(false);
    bool opened = false;
    file_ = std::make_unique<File>(path, &opened, File::OpenWrite, nullptr);
    if (!opened)
        return;
    riffSizePosition_ = 4;
    if (!Put("RIFF", 4) || !PutLe32(0) || !Put("WAVE", 4))
        return;
    // Two sample formats are accepted: 16-bit integer and 32-bit float.
    const bool accepted = (bytesPerSample_ == 2 && !format.isFloat) || (bytesPerSample_ == 4 && format.isFloat);
    if (!accepted)
        return;
    const uint8_t fmt[24] = {'f',
                             'm',
                             't',
                             ' ',
                             16,
                             0,
                             0,
                             0,
                             static_cast<uint8_t>(format.isFloat ? 3 : 1),
                             0,
                             static_cast<uint8_t>(channels_),
                             static_cast<uint8_t>(channels_ >> 8)};
    // Only the first 12 bytes of the array are used: the chunk name, its size of 16, the format
    // tag (1 for PCM, 3 for float) and the channel count. The byte rate follows the sample rate;
    // 16-bit stereo at 48000 gives 192000.
    if (!Put(fmt, 12) || !PutLe32(sampleRate_) || !PutLe32(channels_ * bytesPerSample_ * sampleRate_))
        return;
    const uint16_t block = static_cast<uint16_t>(channels_ * bytesPerSample_);
    const uint16_t bits = static_cast<uint16_t>(bytesPerSample_ * 8);
    const uint8_t tail[4] = {static_cast<uint8_t>(block), static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(bits),
                             static_cast<uint8_t>(bits >> 8)};
    if (!Put(tail, 4) || !Put("data", 4))
        return;
    // Taken just after the data tag, this is where the size field will sit: 40 in a file that
    // started empty.
    dataSizePosition_ = file_->GetSize();
    if (!PutLe32(0))
        return;
    done(true);
}

Encoder::~Encoder()
{
    file_->Close();
}

bool Encoder::Put(const void* bytes, std::size_t count)
{
    return file_->Write(count, bytes, nullptr);
}

bool Encoder::PutLe32(uint32_t value)
{
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return Put(b, 4);
}

bool Encoder::PatchLe32(uint64_t position, uint32_t value)
{
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return file_->WriteAt({b, 4}, position, nullptr);
}

bool Encoder::Write(uint32_t frameCount, const float* interleaved)
{
    if (frameCount == 0)
        return true;
    const uint64_t samples = uint64_t {frameCount} * channels_;
    const uint64_t bytes = samples * bytesPerSample_;
    const uint64_t dataSize = framesWritten_ * channels_ * bytesPerSample_;
    // Both size fields must stay representable.
    if (dataSize + bytes + kHeaderAfterRiffSize + extraBytes_ > kMaxRiffSize)
        return false;
    bool ok;
    if (bytesPerSample_ == 2) {
        if (converted_.size() < samples)
            converted_.resize(static_cast<std::size_t>(samples));
        for (std::size_t i = 0; i < samples; ++i)
            converted_[i] = ToPcm16(interleaved[i]);
        ok = Put(converted_.data(), static_cast<std::size_t>(bytes));
    } else {
        ok = Put(interleaved, static_cast<std::size_t>(bytes));
    }
    if (ok) {
        framesWritten_ += frameCount;
    } else {
        // A short write (a full disk) leaves part of the block: cut it, so that
        // the file holds exactly the frames its header will name.
        const int error = errno;
        // The samples start 4 bytes after the data size field. With 100 stereo 16-bit frames
        // complete, the file is cut to 44 + 400 = 444 bytes. Errno is restored because the cut may
        // change it and the caller reads it.
        file_->SetSize(dataSizePosition_ + 4 + dataSize);
        errno = error;
    }
    return ok;
}

void Encoder::Finish()
{
    const uint64_t dataSize = framesWritten_ * channels_ * bytesPerSample_;
    // The RIFF size is patched only if the data size was; both count complete frames alone.
    if (PatchLe32(dataSizePosition_, static_cast<uint32_t>(dataSize)))
        PatchLe32(riffSizePosition_, static_cast<uint32_t>(kHeaderAfterRiffSize + dataSize + extraBytes_));
    file_->Close();
}

} // namespace Velmar::Encode::WAV
