/*
 * Backs a clip's buffers with one 64-byte aligned block each, cut into kFrames floats per channel.
 */
#include "zoriduz/audio/RealtimeBuffers.h"

#include <new>

namespace Velmar {

namespace {
constexpr std::align_val_t kAlign {64};
}

RealtimeBuffer::RealtimeBuffer(int channels)
{
    const std::size_t count = channels > 0 ? static_cast<std::size_t>(channels) : 0;
    // Zero or negative channels leave storage null and the channel list empty; otherwise the
    // samples start uninitialised.
    if (count > 0)
        storage = static_cast<float*>(::operator new(count* kFrames * sizeof(float), kAlign));
    for (std::size_t i = 0; i < count; ++i)
        this->channels.push_back(storage + i * kFrames);
}

RealtimeBuffer::~RealtimeBuffer()
{
    if (storage)
        ::operator delete(storage, kAlign);
}

RealtimeBufferSet::RealtimeBufferSet(uint32_t clipNumber, int channels)
    : name(String("Clip %1 Realtime Process Buffers").ArgUInt(clipNumber))
{
    for (auto& buffer : buffers)
        buffer = std::make_unique<RealtimeBuffer>(channels);
}

} // namespace Velmar
