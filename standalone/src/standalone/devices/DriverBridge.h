#pragma once

#include "standalone/devices/Device.h"

#include <map>
#include <memory>
#include <vector>

namespace Velmar::DriverBridge {

// What one driver model contributes: its entries and its devices.
class DriverModule {
public:
    virtual ~DriverModule() = default;
    virtual std::vector<AudioDeviceInfo> EnumerateDevices() = 0;
    // A new closed device, or null.
    virtual std::unique_ptr<Device> CreateDevice(DeviceSelector input, DeviceSelector output) = 0;
};

// Lists the devices of every driver model (MME, ASIO, then the network device) and
// creates a device for a chosen entry. A model without a registered module lists
// nothing and creates nothing. UI thread.
class DriverBridge {
public:
    DriverBridge() = default;
    virtual ~DriverBridge() = default;

    void RegisterModule(int32_t driverType, std::unique_ptr<DriverModule> module);
    void RefreshDevices(bool includeNetworkDevice);
    const std::vector<AudioDeviceInfo>& GetDevices() const { return devices_; }
    std::unique_ptr<Device> CreateDevice(int32_t driverType, DeviceSelector input, DeviceSelector output);

private:
    std::map<int32_t, std::unique_ptr<DriverModule>> modules_;
    std::vector<AudioDeviceInfo> devices_;
};

} // namespace Velmar::DriverBridge
