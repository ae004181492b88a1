#pragma once

#include "standalone/devices/DriverBridge.h"

#include "platform/audio/PcmDevices.h"

#include <string>
#include <vector>

namespace Velmar::DriverBridge::MME {

// The wave-device list: "Default Output Device" and "Default Input Device" (PCM
// "default", index -1), each followed by one entry per PCM the sound library lists
// for that direction. UI thread.
class DriverBridgeMME final : public DriverModule {
public:
    explicit DriverBridgeMME(std::shared_ptr<Platform::Audio::PcmBackend> backend = nullptr);

    std::vector<AudioDeviceInfo> EnumerateDevices() override;
    std::unique_ptr<Device> CreateDevice(DeviceSelector input, DeviceSelector output) override;

private:
    std::shared_ptr<Platform::Audio::PcmBackend> backend_;
    std::vector<std::string> inputs_;
    std::vector<std::string> outputs_;
};

} // namespace Velmar::DriverBridge::MME
