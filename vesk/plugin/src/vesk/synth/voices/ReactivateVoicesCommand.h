#pragma once

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/threads/RealTime.h"

namespace DSP::Vesk {

class VeskElement;

// Lets the sounding voices take up a newly loaded state.
class ReactivateVoicesCommand : public DSPCommand, public Trackable {
public:
    explicit ReactivateVoicesCommand(VeskElement* element) : element_(element) {}
    // Audio thread; real-time safe.
    bool ExecuteOnProcessing() KV_REALTIME override;

private:
    VeskElement* element_;
};

} // namespace DSP::Vesk
