#pragma once

#include "standalone/devices/DriverBridge.h"

namespace Velmar::DriverBridge {

// Registers the driver models this system has (wave devices, the low-latency
// server, the network device) with a bridge. UI thread.
void RegisterDriverModules(DriverBridge& bridge);

} // namespace Velmar::DriverBridge
