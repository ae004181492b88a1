#pragma once

#include "standalone/devices/DriverBridge.h"

#include <vector>

namespace Velmar::DriverBridge::ASIO {

// The low-latency driver list: the default audio server when it answers (it is
// never started), listed under its name, which also names it to the device the
// way a driver's class id would. UI thread.
class DriverBridgeASIO final : public DriverModule {
public:
    std::vector<AudioDeviceInfo> EnumerateDevices() override { return EnumerateDrivers(); }
    std::vector<AudioDeviceInfo> EnumerateDrivers();
    // The device for the entry at the selector's position; an empty name past the list.
    std::unique_ptr<Device> CreateDevice(DeviceSelector input, DeviceSelector output) override;

    const std::vector<String>& GetClassIds() const { return classIds_; }

private:
    std::vector<String> classIds_;
};

} // namespace Velmar::DriverBridge::ASIO
