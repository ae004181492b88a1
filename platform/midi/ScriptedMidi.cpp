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

int ScriptedBackend::Read(Stream* stream, Event* events, int max)
{
    ++reads;
    Port& port = ports[IdOf(stream)];
    int count = 0;
    while (count < max && !port.pending.empty()) {
        events[count++] = port.pending.front();
        port.pending.pop_front();
    }
    return count;
}

} // namespace Platform::Midi
