#include "platform/midi/ScriptedMidi.h"

#include <cstdint>

namespace Platform::Midi {

// A stream is its port id plus one, so that null stays "not open".
namespace {
int IdOf(Stream* stream)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(stream)) - 1;
}
} // namespace

bool ScriptedBackend::GetDeviceInfo(int id, PortInfo& info)
{
    if (id < 0 || id >= static_cast<int>(ports.size()))
        return false;
    info = ports[id].info;
    return true;
}

Stream* ScriptedBackend::Open(int id)
{
    if (id < 0 || id >= static_cast<int>(ports.size()) || ports[id].refuseOpen)
        return nullptr;
    ++ports[id].opened;
    ++openStreams;
    return reinterpret_cast<Stream*>(static_cast<intptr_t>(id) + 1);
}

void ScriptedBackend::Close(Stream* stream)
{
    if (stream)
        --openStreams;
}

bool ScriptedBackend::SetFilter(Stream* stream, uint32_t mask)
{
    if (!stream)
        return false;
    ports[IdOf(stream)].filter = mask;
    return true;
}

namespace {
bool Filtered(uint32_t filter, uint32_t message)
{
    const uint32_t status = message & 0xFF;
    if (status < 0x80)
        return (filter & 1u) != 0;
    const uint32_t bit = status >= 0xF0 ? (status & 0x0F) : 0x10 + (status >> 4);
    return (filter & (1u << bit)) != 0;
}
} // namespace

int ScriptedBackend::Read(Stream* stream, Event* events, int max)
{
    ++reads;
    Port& port = ports[IdOf(stream)];
    int count = 0;
    while (count < max && !port.pending.empty()) {
        const Event event = port.pending.front();
        port.pending.pop_front();
        if (!Filtered(port.filter, event.message))
            events[count++] = event;
    }
    return count;
}

} // namespace Platform::Midi
