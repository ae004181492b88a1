/*
 * Answers reads with zeros for any range inside the frame count given at construction, without
 * touching a file. ReadFloat and ReadDouble share the Read template, and being open is just a
 * flag.
 */
#include "zoriduz/audio/decode/nofile/Decoder.h"

#include <algorithm>

namespace Velmar::Decode::NoFile {

Decoder::Decoder(int channels, float sampleRate, uint64_t frameCount, Result* result)
    : channels_(channels), sampleRate_(sampleRate), frameCount_(frameCount)
{
    if (result)
        *result = {};
}

void Decoder::GetSampleFormat(int* bits, bool* isFloat) const
{
    if (bits)
        *bits = 32;
    if (isFloat)
        *isFloat = true;
}

template <typename T> bool Decoder::Read(uint64_t startFrame, uint32_t frameCount, T* destination, int* error)
{
    // Comes before the range test, so an empty request succeeds even past the end.
    if (frameCount == 0)
        return true;
    // Subtracting only once startFrame is known to be in range avoids unsigned wrap-around.
    if (startFrame > frameCount_ || frameCount > frameCount_ - startFrame) {
        if (error)
            *error = ShortRead;
        return false;
    }
    // A negative channel count becomes 0 here instead of a huge unsigned size.
    std::fill_n(destination, std::size_t {frameCount} * static_cast<std::size_t>(std::max(channels_, 0)), T(0));
    return true;
}

bool Decoder::ReadDouble(uint64_t startFrame, uint32_t frameCount, double* destination, int* error)
{
    return Read(startFrame, frameCount, destination, error);
}

bool Decoder::ReadFloat(uint64_t startFrame, uint32_t frameCount, float* destination, int* error)
{
    return Read(startFrame, frameCount, destination, error);
}

Result Decoder::Reopen(const String& /*path*/)
{
    open_ = true;
    return {};
}

} // namespace Velmar::Decode::NoFile
