#pragma once

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/threads/RealTime.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>

namespace DSP::Vesk {

class VeskElement;

// Carries the element's latest control-change number to the UI for as long as the
// element lives. A change that arrives while the last one is still on its way waits
// until the UI has taken that one.
class MIDIMonitorCommand : public DSPCommand, public Trackable {
public:
    explicit MIDIMonitorCommand(VeskElement* element) : element_(element) {}

    // Audio thread; real-time safe.
    bool ExecuteOnProcessing() KV_REALTIME override;
    // UI thread.
    bool ExecuteOnUI() override;
    boost::signals2::signal<void(int32_t)>& GetSignal() { return signal_; }

private:
    boost::signals2::signal<void(int32_t)> signal_;
    VeskElement* element_;
    bool pending_ = false;
    int32_t controller_ = 0;
};

} // namespace DSP::Vesk
