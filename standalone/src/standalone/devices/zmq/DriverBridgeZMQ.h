#pragma once

#include "standalone/devices/DriverBridge.h"
#include "standalone/devices/zmq/ZMQAudioSource.h"

#include <string>

namespace Velmar::DriverBridge::ZMQ {

// The one network device, "Send via 0mq". The device it creates is initialised at
// once (control channel and audio-source task). UI thread.
class DriverBridgeZMQ final : public DriverModule {
public:
    static constexpr const char* kDeviceName = "Send via 0mq";

    // Tests name a peer endpoint and clock of their own.
    explicit DriverBridgeZMQ(std::string peerEndpoint = {}, Clock clock = {});

    std::vector<AudioDeviceInfo> EnumerateDevices() override;
    std::unique_ptr<Device> CreateDevice(DeviceSelector input, DeviceSelector output) override;

private:
    std::string peerEndpoint_;
    Clock clock_;
};

} // namespace Velmar::DriverBridge::ZMQ
