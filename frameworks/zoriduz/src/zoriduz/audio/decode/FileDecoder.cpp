/*
 * Runs the header parsing and the piecewise read loop around the hooks that a concrete decoder
 * supplies. Opening or reopening clears the header facts and lets ParseHeader fill them in; reads
 * then rely on those facts. Each read takes the lock, checks the range, and for each piece fetches
 * stored bytes, prepares them in place and converts them into the destination.
 */
#include "zoriduz/audio/decode/FileDecoder.h"

#include "kvbase/util/io/Path.h"

#include <algorithm>
#include <cerrno>

namespace Velmar::Decode {

// opened_ asks file_ whether it is open, so file_ must stay declared before it in the class.
FileDecoder::FileDecoder(const String& path, std::vector<uint32_t> extraChunkCodes)
    : lock_(String("Velmar Decoder %1").Arg(Util::Path::ToNative(path))),
      file_(std::make_unique<File>(path, nullptr, File::OpenRead, nullptr)), opened_(file_->IsOpen()),
      extraCodes_(std::move(extraChunkCodes))
{
}

Result FileDecoder::ParseOpened()
{
    const auto reset = [this] {
        channels_ = 0;
        sampleRate_ = 0.0f;
        truncated_ = false;
        frameCount_ = 0;
        bytesPerSample_ = 0;
        float_ = false;
        ResetHeader();
    };
    reset();
    if (!opened_)
        return {Result::ReadError, String()};
    Result result = ParseHeader();
    // ParseHeader may have set some facts before it failed; clearing them again keeps FrameBytes
    // at 0, which makes later reads fail.
    if (!result.IsOk())
        reset();
    return result;
}

Result FileDecoder::OpenAndParse()
{
    opened_ = file_->Open(File::OpenRead, nullptr);
    return ParseOpened();
}

Result FileDecoder::Reopen(const String& path)
{
    // An empty path keeps the present File object and merely opens it again.
    if (!path.IsEmpty()) {
        file_->Close();
        file_ = std::make_unique<File>(path, nullptr, File::OpenRead, nullptr);
    }
    return OpenAndParse();
}

bool FileDecoder::IsExtraCode(uint32_t code) const
{
    return std::find(extraCodes_.begin(), extraCodes_.end(), code) != extraCodes_.end();
}

uint64_t FileDecoder::BytesLeft() const
{
    const uint64_t size = file_->GetSize();
    const uint64_t position = file_->GetPosition();
    // A position past the end gives 0 instead of wrapping round to a huge unsigned count.
    return position < size ? size - position : 0;
}

template <typename T> bool FileDecoder::Read(uint64_t startFrame, uint32_t frameCount, T* destination, int* error)
{
    if (frameCount == 0)
        return true;
    // Held for the whole request, because all pieces share raw_ and a continuing piece depends on
    // where the previous one ended.
    Atomic::ScopedLock hold(lock_);
    if (FrameBytes() == 0) {
        // No usable header.
        if (error)
            *error = StartBeyondEnd;
        return false;
    }
    if (!CheckRequest(startFrame, frameCount, error))
        return false;
    const std::size_t channels = static_cast<std::size_t>(channels_);
    uint8_t* raw = raw_.Reserve(std::size_t {std::min(frameCount, kPieceFrames)} * FrameBytes() + 1);
    if (!raw) {
        if (error)
            *error = ENOMEM;
        return false;
    }
    // A request for 40000 frames runs as pieces of 16384, 16384 and 7232. If a later piece fails,
    // the earlier ones are already in destination.
    for (uint32_t done = 0; done < frameCount;) {
        const uint32_t piece = std::min(frameCount - done, kPieceFrames);
        if (!ReadRaw(startFrame + done, piece, done != 0, raw, error))
            return false;
        const std::size_t samples = std::size_t {piece} * channels;
        // PrepareRaw is an argument, so its in-place changes are complete before Convert starts to
        // read raw.
        SampleConversion::Convert(PrepareRaw(raw, samples), raw, samples, destination + std::size_t {done} * channels);
        done += piece;
    }
    return true;
}

bool FileDecoder::ReadDouble(uint64_t startFrame, uint32_t frameCount, double* destination, int* error)
{
    return Read(startFrame, frameCount, destination, error);
}

bool FileDecoder::ReadFloat(uint64_t startFrame, uint32_t frameCount, float* destination, int* error)
{
    return Read(startFrame, frameCount, destination, error);
}

} // namespace Velmar::Decode
