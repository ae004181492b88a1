/*
 * Feeds the display calculators from a clip, whose frames arrive interleaved through the source's
 * own reader. Interleaved requests go straight into the caller's buffer; planar ones are read into
 * the scratch buffer and split by channel from there. Position, rate and version belong to the
 * reader, so each read continues where the last read or SetPosition left it.
 */
#include "vesk/display/AudioDisplayEditListSource.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>

namespace UI {

namespace {

// The vector operations count in int.
constexpr uint32_t kBlockFrames = 1u << 16;

} // namespace

AudioDisplayEditListSource::AudioDisplayEditListSource(const String& name, std::shared_ptr<Velmar::Clip> clip,
                                                       std::unique_ptr<Velmar::EditList::Reader> reader)
    : AudioDisplaySource(name), clip(std::move(clip)), reader(std::move(reader))
{
}

// The reader unregisters from the clip's edit list before the clip may go.
AudioDisplayEditListSource::~AudioDisplayEditListSource()
{
    reader.reset();
}

float AudioDisplayEditListSource::GetSampleRate() const
{
    return reader->GetSampleRate();
}

unsigned AudioDisplayEditListSource::GetNumChannels() const
{
    return static_cast<unsigned>(clip->GetEditList()->GetChannelCount());
}

uint64_t AudioDisplayEditListSource::GetLength() const
{
    // Asked for the reader's version, so that the length matches the frames this reader delivers.
    return clip->GetVersionLength(reader->GetVersion());
}

uint64_t AudioDisplayEditListSource::GetPosition() const
{
    return reader->GetPosition();
}

void AudioDisplayEditListSource::SetPosition(uint64_t frame)
{
    reader->Seek(frame);
}

template <typename T> bool AudioDisplayEditListSource::ReadFrames(uint32_t count, T* destination, uint32_t* framesRead)
{
    *framesRead = 0;
    // The error code is dropped; callers learn of a failure or a short read only through the
    // result.
    int error = 0;
    const bool read = clip->ReadInterleaved(reader.get(), count, destination, framesRead, &error);
    return read && *framesRead >= count;
}

template <typename T> bool AudioDisplayEditListSource::ReadPlanar(uint32_t count, T** destination)
{
    const unsigned channels = GetNumChannels();
    const size_t bytes = size_t {count} * channels * sizeof(T);
    // Grows but does not shrink, so repeated reads of one size allocate once. The contents do not
    // matter, as each read overwrites them.
    if (scratch.size() < bytes)
        scratch.resize(bytes);
    T* interleaved = reinterpret_cast<T*>(scratch.data());

    uint32_t framesRead = 0;
    const bool read = ReadFrames(count, interleaved, &framesRead);
    // Limited to the request, because the scratch buffer and the caller's channels have room for
    // count frames only.
    framesRead = std::min(framesRead, count);
    // A read that fits one block is split directly, without copying the pointer array.
    if (framesRead <= kBlockFrames) {
        Util::VecMath::Deinterleave(static_cast<int>(channels), static_cast<int>(framesRead), interleaved, destination);
        return read;
    }
    // The loop advances these pointers, so it works on a copy and leaves the caller's array as it
    // was. A read of 150000 frames is split as 65536, 65536 and 18928.
    std::vector<T*> out(destination, destination + channels);
    for (uint32_t done = 0; done < framesRead;) {
        const uint32_t frames = std::min(framesRead - done, kBlockFrames);
        Util::VecMath::Deinterleave(static_cast<int>(channels), static_cast<int>(frames),
                                    interleaved + size_t {done} * channels, out.data());
        for (T*& channel : out)
            channel += frames;
        done += frames;
    }
    return read;
}

bool AudioDisplayEditListSource::ReadInterleaved(uint32_t count, double* destination)
{
    uint32_t framesRead = 0;
    return ReadFrames(count, destination, &framesRead);
}

bool AudioDisplayEditListSource::ReadInterleaved(uint32_t count, float* destination)
{
    uint32_t framesRead = 0;
    return ReadFrames(count, destination, &framesRead);
}

bool AudioDisplayEditListSource::Read(uint32_t count, double** destination)
{
    return ReadPlanar(count, destination);
}

bool AudioDisplayEditListSource::Read(uint32_t count, float** destination)
{
    return ReadPlanar(count, destination);
}

} // namespace UI
