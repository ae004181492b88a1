#pragma once

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/threads/RealTime.h"

#include <cstdint>

namespace DSP::Vesk {

class VeskElement;

// A note from the on-screen keyboard, played at the start of the next block.
class SetNoteStateCommand : public DSPCommand, public Trackable {
public:
    SetNoteStateCommand(VeskElement* element, uint8_t note, uint8_t velocity, bool on)
        : element_(element), note_(note), velocity_(velocity), on_(on)
    {
    }
    // Audio thread; real-time safe.
    bool ExecuteOnProcessing() KV_REALTIME override;

private:
    VeskElement* element_;
    uint8_t note_;
    uint8_t velocity_;
    bool on_;
};

} // namespace DSP::Vesk
