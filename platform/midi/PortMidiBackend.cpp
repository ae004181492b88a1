// MIDI ports over PortMidi (ALSA sequencer underneath).
#include "platform/midi/MidiPorts.h"

#include <portmidi.h>

namespace Platform::Midi {

namespace {

class PortMidiBackend final : public Backend {
public:
    bool Initialize() override { return Pm_Initialize() == pmNoError; }
    void Terminate() override { Pm_Terminate(); }
    int CountDevices() override { return Pm_CountDevices(); }

    bool GetDeviceInfo(int id, PortInfo& info) override
    {
        const PmDeviceInfo* device = Pm_GetDeviceInfo(id);
        if (!device)
            return false;
        info.hasName = device->name != nullptr;
        info.name = device->name ? device->name : "";
        info.input = device->input != 0;
        info.output = device->output != 0;
        return true;
    }

    Stream* OpenInput(int id) override
    {
        PortMidiStream* stream = nullptr;
        if (Pm_OpenInput(&stream, id, nullptr, 0, nullptr, nullptr) != pmNoError)
            return nullptr;
        return reinterpret_cast<Stream*>(stream);
    }

    Stream* OpenOutput(int id) override
    {
        PortMidiStream* stream = nullptr;
        if (Pm_OpenOutput(&stream, id, nullptr, 0, nullptr, nullptr, 0) != pmNoError)
            return nullptr;
        return reinterpret_cast<Stream*>(stream);
    }

    void Close(Stream* stream) override
    {
        if (stream)
            Pm_Close(reinterpret_cast<PortMidiStream*>(stream));
    }

    // Our mask uses the library's own bits.
    bool SetFilter(Stream* stream, uint32_t mask) override
    {
        return stream &&
               Pm_SetFilter(reinterpret_cast<PortMidiStream*>(stream), static_cast<int32_t>(mask)) == pmNoError;
    }

    int Read(Stream* stream, Event* events, int max) override
    {
        PmEvent buffer[1024];
        const int wanted = max < 1024 ? max : 1024;
        const int got = Pm_Read(reinterpret_cast<PortMidiStream*>(stream), buffer, wanted);
        for (int i = 0; i < got; ++i)
            events[i] = {static_cast<uint32_t>(buffer[i].message), buffer[i].timestamp};
        return got;
    }
};

} // namespace

std::unique_ptr<Backend> CreateSystemBackend()
{
    return std::make_unique<PortMidiBackend>();
}

} // namespace Platform::Midi
