#pragma once

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/threads/RealTime.h"

#include <cstdint>

namespace DSP::Vesk {

class VeskElement;

// The on-screen pitch wheel's position for the voices.
class SetPitchWheelCommand : public DSPCommand, public Trackable {
public:
    // `move` is the number the voice controller gave this position when the UI remembered it.
    SetPitchWheelCommand(VeskElement* element, int32_t wheel, uint32_t move)
        : element_(element), wheel_(wheel), move_(move)
    {
    }
    // Audio thread; real-time safe.
    bool ExecuteOnProcessing() KV_REALTIME override;

private:
    VeskElement* element_;
    int32_t wheel_;
    uint32_t move_;
};

} // namespace DSP::Vesk
