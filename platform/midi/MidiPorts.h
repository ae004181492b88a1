#pragma once

#include <cstdint>
#include <memory>
#include <string>

// MIDI ports as the standalone's device pool sees them: a list of devices by id,
// each with a name and its directions, and streams opened on them that deliver
// short messages. One backend over the system's MIDI library, one scripted for
// tests (a machine without a MIDI sequencer lists no port).
namespace Platform::Midi {

struct PortInfo {
    bool hasName = false;
    std::string name;
    bool input = false;
    bool output = false;
};

// A short message: status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23.
struct Event {
    uint32_t message;
    int32_t timestamp;
};

class Stream;

// Every system message: exclusive data, system common and real-time.
inline constexpr uint32_t kFilterSystem = 0xFFFFu;

class Backend {
public:
    virtual ~Backend() = default;

    // UI thread; not real-time safe.
    virtual bool Initialize() = 0;
    virtual void Terminate() = 0;
    virtual int CountDevices() = 0;
    // False when there is no device with that id.
    virtual bool GetDeviceInfo(int id, PortInfo& info) = 0;
    // Null when the port cannot be opened.
    virtual Stream* OpenInput(int id) = 0;
    virtual Stream* OpenOutput(int id) = 0;
    virtual void Close(Stream* stream) = 0;
    // Drops on an open input every message of the kinds in mask before it is read:
    // bit (status & 0x0F) for a system status (0xF0 .. 0xFF), bit 0x10 + (status >> 4)
    // for a channel message. False when the stream takes no filter. UI thread.
    virtual bool SetFilter(Stream* stream, uint32_t mask) = 0;
    // Up to max events into events; a negative answer is an error. The audio
    // thread; real-time safe.
    virtual int Read(Stream* stream, Event* events, int max) = 0;
};

// Over the system's MIDI library. Not real-time safe to create.
std::unique_ptr<Backend> CreateSystemBackend();

} // namespace Platform::Midi
