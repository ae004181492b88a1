/*
 * Fills a bridge with one new module per driver type; the bridge owns them, and their devices can
 * be listed only from its next RefreshDevices.
 */
#include "standalone/devices/DriverModules.h"

#include "standalone/devices/asio/DriverBridgeASIO.h"
#include "standalone/devices/mme/DriverBridgeMME.h"
#include "standalone/devices/zmq/DriverBridgeZMQ.h"

namespace Velmar::DriverBridge {

void RegisterDriverModules(DriverBridge& bridge)
{
    bridge.RegisterModule(DriverMME, std::make_unique<MME::DriverBridgeMME>());
    bridge.RegisterModule(DriverASIO, std::make_unique<ASIO::DriverBridgeASIO>());
    bridge.RegisterModule(DriverNetwork, std::make_unique<ZMQ::DriverBridgeZMQ>());
}

} // namespace Velmar::DriverBridge
