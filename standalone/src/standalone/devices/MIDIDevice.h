#pragma once

#include "platform/midi/MidiPorts.h"

#include <cstdint>
#include <vector>

namespace Velmar {

// One event of a block; every event counts as due at the start of the block.
struct MIDIEventRecord {
    int64_t timeStamp = 0;
    uint8_t channel = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// One MIDI port. Open and Close on the UI thread; ReadEvents on the audio thread,
// real-time safe while at most 100 readers share the port and the output has room
// for 1024 events.
class MIDIDevice {
public:
    static constexpr int kMaxEvents = 1024;
    static constexpr std::size_t kReaders = 100;

    MIDIDevice(Platform::Midi::Backend& backend, bool isInput, int32_t portId);
    ~MIDIDevice();
    MIDIDevice(const MIDIDevice&) = delete;
    MIDIDevice& operator=(const MIDIDevice&) = delete;

    bool Open();
    void Close();
    bool IsOpen() const { return stream_ != nullptr; }
    bool IsInput() const { return isInput_; }
    int32_t GetPortId() const { return portId_; }
    // Every reader of one block gets the same batch; the first reader of the next
    // block (or a reader that already took this one) fetches a new one.
    void ReadEvents(std::vector<MIDIEventRecord>& events, const void* reader);

private:
    Platform::Midi::Backend& backend_;
    bool isInput_;
    int32_t portId_;
    Platform::Midi::Stream* stream_ = nullptr;
    std::vector<const void*> readers_;
    std::vector<MIDIEventRecord> events_;
};

} // namespace Velmar
