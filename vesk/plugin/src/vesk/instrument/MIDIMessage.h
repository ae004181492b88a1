#pragma once

#include <cstdint>

namespace MIDI {

// One MIDI channel message as the dispatcher hands it to filters and message handlers.
struct MIDIMessage {
    uint32_t reserved = 0; // 0 in every message the dispatcher builds
    uint8_t channel = 0;   // status & 0x0F
    uint8_t type = 0;      // status & 0xF0: 0x90 note on, 0xB0 control change, ...
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

} // namespace MIDI
