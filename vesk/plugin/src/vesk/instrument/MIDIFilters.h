#pragma once

#include "vesk/instrument/MIDIMessage.h"

#include <cstdint>

namespace Instrument {

// Predicates the synthesizer registers its MIDI handlers with. Every channel passes; any
// thread, real-time safe.

// Note-ons (velocity above 0) of notes low..high.
struct MIDI_FILTER_NOTE_ON_RANGE {
    uint8_t low = 0;
    uint8_t high = 127;
    bool operator()(const MIDI::MIDIMessage& m) const
    {
        return m.type == 0x90 && m.data2 != 0 && m.data1 >= low && m.data1 <= high;
    }
};

// Note-offs, and note-ons of velocity 0, of notes low..high.
struct MIDI_FILTER_NOTE_OFF_RANGE {
    uint8_t low = 0;
    uint8_t high = 127;
    bool operator()(const MIDI::MIDIMessage& m) const
    {
        return m.data1 >= low && m.data1 <= high && (m.type == 0x80 || (m.type == 0x90 && m.data2 == 0));
    }
};

struct MIDI_Filter_PitchWheel {
    bool operator()(const MIDI::MIDIMessage& m) const { return m.type == 0xE0; }
};

// Polyphonic key pressure.
struct MIDI_Filter_Aftertouch {
    bool operator()(const MIDI::MIDIMessage& m) const { return m.type == 0xA0; }
};

struct MIDI_Filter_ChannelPressure {
    bool operator()(const MIDI::MIDIMessage& m) const { return m.type == 0xD0; }
};

struct MIDI_Filter_Sustain {
    bool operator()(const MIDI::MIDIMessage& m) const { return m.type == 0xB0 && m.data1 == 64; }
};

struct MIDI_Filter_ModWheel {
    bool operator()(const MIDI::MIDIMessage& m) const { return m.type == 0xB0 && m.data1 == 1; }
};

struct MIDI_Filter_All_CC {
    bool operator()(const MIDI::MIDIMessage& m) const { return m.type == 0xB0; }
};

} // namespace Instrument
