#pragma once

#include "platform/midi/MidiPorts.h"

#include <deque>
#include <vector>

namespace Platform::Midi {

// A backend whose ports and pending events a test writes. Reads take the oldest
// pending events of the port the stream was opened on, less what its filter drops
// (with exclusive data filtered, the data-only events that continue it too).
class ScriptedBackend final : public Backend {
public:
    struct Port {
        PortInfo info;
        std::deque<Event> pending;
        int opened = 0;
        bool refuseOpen = false;
        uint32_t filter = 0;
    };

    bool Initialize() override { return ++initialized, true; }
    void Terminate() override { ++terminated; }
    int CountDevices() override { return static_cast<int>(ports.size()); }
    bool GetDeviceInfo(int id, PortInfo& info) override;
    Stream* OpenInput(int id) override { return Open(id); }
    Stream* OpenOutput(int id) override { return Open(id); }
    void Close(Stream* stream) override;
    bool SetFilter(Stream* stream, uint32_t mask) override;
    int Read(Stream* stream, Event* events, int max) override;

    std::vector<Port> ports;
    int initialized = 0;
    int terminated = 0;
    int reads = 0;
    int openStreams = 0;

private:
    Stream* Open(int id);
};

} // namespace Platform::Midi
