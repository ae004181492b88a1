#pragma once

#include "kvbase/util/String.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <utility>
#include <vector>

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

    // Takes a module by name with its source number; kept in call order until the
    // controller routes modules.
    void RegisterModule(const String& moduleName, uint32_t source) { registered_.emplace_back(moduleName, source); }
    const std::vector<std::pair<String, uint32_t>>& GetRegisteredModules() const { return registered_; }

private:
    std::vector<std::pair<String, uint32_t>> registered_;
    boost::signals2::signal<void()> changed_;
};

} // namespace DSP::Vesk
