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
    SetPitchWheelCommand(VeskElement* element, int32_t wheel) : element_(element), wheel_(wheel) {}
    // Audio thread; real-time safe.
    bool ExecuteOnProcessing() KV_REALTIME override;

private:
    VeskElement* element_;
    int32_t wheel_;
};

} // namespace DSP::Vesk
