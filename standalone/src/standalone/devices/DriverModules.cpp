#include "standalone/devices/DriverModules.h"

#include "standalone/devices/asio/DriverBridgeASIO.h"

namespace Velmar::DriverBridge {

void RegisterDriverModules(DriverBridge& bridge)
{
    bridge.RegisterModule(DriverASIO, std::make_unique<ASIO::DriverBridgeASIO>());
}

} // namespace Velmar::DriverBridge
