/*
 * Presents the network output as a single fixed list entry, without probing for a peer, and
 * creates its device on the chosen or default endpoint.
 */
#include "standalone/devices/zmq/DriverBridgeZMQ.h"

#include "standalone/devices/zmq/DeviceZMQ.h"

namespace Velmar::DriverBridge::ZMQ {

DriverBridgeZMQ::DriverBridgeZMQ(std::string peerEndpoint, Clock clock)
    : peerEndpoint_(peerEndpoint.empty() ? std::string(DeviceZMQ::kPeerEndpoint) : std::move(peerEndpoint)),
      clock_(std::move(clock))
{
}

std::vector<AudioDeviceInfo> DriverBridgeZMQ::EnumerateDevices()
{
    AudioDeviceInfo entry;
    entry.driverType = DriverNetwork;
    entry.name = kDeviceName;
    entry.inputChannels = 0u;
    entry.isDefault = true;
    entry.deviceIndex = 0;
    return {entry};
}

std::unique_ptr<Device> DriverBridgeZMQ::CreateDevice(DeviceSelector, DeviceSelector)
{
    auto device = std::make_unique<DeviceZMQ>(peerEndpoint_, clock_);
    // A socket failure is kept in the device and surfaces at Open, so a device is returned either
    // way.
    device->Initialise();
    return device;
}

} // namespace Velmar::DriverBridge::ZMQ
