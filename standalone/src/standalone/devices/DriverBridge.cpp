/*
 * Maps each driver type to one module, gathers the modules' entries into a single list and passes
 * device creation on to the matching module.
 */
#include "standalone/devices/DriverBridge.h"

namespace Velmar::DriverBridge {

void DriverBridge::RegisterModule(int32_t driverType, std::unique_ptr<DriverModule> module)
{
    // A second module for the same type replaces and destroys the first.
    modules_[driverType] = std::move(module);
}

void DriverBridge::RefreshDevices(bool includeNetworkDevice)
{
    devices_.clear();
    // This fixed sequence sets the order of the merged list, whatever order the modules were
    // registered in.
    for (int32_t type : {int32_t {DriverMME}, int32_t {DriverASIO}, int32_t {DriverNetwork}}) {
        if (type == DriverNetwork && !includeNetworkDevice)
            continue;
        const auto module = modules_.find(type);
        if (module == modules_.end())
            continue;
        const std::vector<AudioDeviceInfo> entries = module->second->EnumerateDevices();
        devices_.insert(devices_.end(), entries.begin(), entries.end());
    }
}

std::unique_ptr<Device> DriverBridge::CreateDevice(int32_t driverType, DeviceSelector input, DeviceSelector output)
{
    if (driverType != DriverMME && driverType != DriverASIO && driverType != DriverNetwork)
        return nullptr;
    const auto module = modules_.find(driverType);
    return module == modules_.end() ? nullptr : module->second->CreateDevice(input, output);
}

} // namespace Velmar::DriverBridge
