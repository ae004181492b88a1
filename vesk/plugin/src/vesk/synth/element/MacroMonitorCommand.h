#pragma once

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/threads/RealTime.h"

#include <boost/signals2/signal.hpp>

namespace DSP::Vesk {

class VeskElement;

// Relays the element's macro-changed flag to the UI for as long as the element lives.
class MacroMonitorCommand : public DSPCommand, public Trackable {
public:
    explicit MacroMonitorCommand(VeskElement* element) : element_(element) {}

    // Audio thread; real-time safe.
    bool ExecuteOnProcessing() KV_REALTIME override;
    // UI thread.
    bool ExecuteOnUI() override;
    boost::signals2::signal<void()>& GetSignal() { return signal_; }

private:
    boost::signals2::signal<void()> signal_;
    VeskElement* element_;
    bool changed_ = false;
};

} // namespace DSP::Vesk
