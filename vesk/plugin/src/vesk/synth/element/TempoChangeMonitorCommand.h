#pragma once

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/threads/RealTime.h"

#include <boost/signals2/signal.hpp>

namespace DSP::Vesk {

class VeskElement;

// Tells the UI the host's tempo when it changes, and once when the host stops
// reporting one. Lives as long as the element.
class TempoChangeMonitorCommand : public DSPCommand, public Trackable {
public:
    explicit TempoChangeMonitorCommand(VeskElement* element) : element_(element) {}

    // Audio thread; real-time safe.
    bool ExecuteOnProcessing() KV_REALTIME override;
    // UI thread.
    bool ExecuteOnUI() override;
    boost::signals2::signal<void(float, bool)>& GetSignal() { return signal_; }

private:
    boost::signals2::signal<void(float, bool)> signal_;
    VeskElement* element_;
    float tempo_ = 0.0f;
    bool valid_ = false;
    float lastSentTempo_ = 0.0f;
    bool lastSentValid_ = false;
};

} // namespace DSP::Vesk
