#pragma once

#include <boost/signals2/signal.hpp>

namespace DSP::Vesk {

// The modulation routing controller; a new one comes with every configuration
// of the element set. UI thread.
class ModRoutingController {
public:
    ModRoutingController() = default;
    ModRoutingController(const ModRoutingController&) = delete;
    ModRoutingController& operator=(const ModRoutingController&) = delete;

    // Fires after every routing change.
    boost::signals2::signal<void()>& GetChangedSignal() { return changed_; }

private:
    boost::signals2::signal<void()> changed_;
};

} // namespace DSP::Vesk
