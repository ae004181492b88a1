#include "standalone/devices/DriverModules.h"

#include "standalone/devices/asio/DriverBridgeASIO.h"
#include "standalone/devices/mme/DriverBridgeMME.h"

namespace Velmar::DriverBridge {

void RegisterDriverModules(DriverBridge& bridge)
{
    bridge.RegisterModule(DriverMME, std::make_unique<MME::DriverBridgeMME>());
    bridge.RegisterModule(DriverASIO, std::make_unique<ASIO::DriverBridgeASIO>());
}

} // namespace Velmar::DriverBridge
