#pragma once

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/threads/RealTime.h"

namespace DSP::Vesk {

class VeskElement;

// Stops every voice and forgets the held keys, once.
class KillAllVoicesCommand : public DSPCommand, public Trackable {
public:
    explicit KillAllVoicesCommand(VeskElement* element) : element_(element) {}
    // Audio thread; real-time safe.
    bool ExecuteOnProcessing() KV_REALTIME override;

private:
    VeskElement* element_;
};

} // namespace DSP::Vesk
