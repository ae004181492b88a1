/*
 * Offers the PCMs reported by the backend as audio devices and builds a DeviceMME from the chosen
 * pair. Enumeration refills two name lists, one per direction, and hands out positions in them as
 * device indexes; creation turns those indexes back into PCM names. An index is therefore only
 * meaningful against the latest enumeration.
 */
#include "standalone/devices/mme/DriverBridgeMME.h"

#include "standalone/devices/mme/DeviceMME.h"

namespace Velmar::DriverBridge::MME {
namespace {

constexpr uint32_t kNameLength = 31;

// The selector's id: -1 (and an unset selector's leftover) is the default device.
std::string PcmName(DeviceSelector selector, const std::vector<std::string>& names)
{
    if (!selector)
        return std::string();
    const int32_t id = static_cast<int32_t>(*selector);
    if (id < 0)
        return "default";
    // An index past the list yields the empty name, which DeviceMME takes as a direction that is
    // not set: with two names, 1 picks the second and 2 yields empty.
    return static_cast<size_t>(id) < names.size() ? names[static_cast<size_t>(id)] : std::string();
}

} // namespace

DriverBridgeMME::DriverBridgeMME(std::shared_ptr<Platform::Audio::PcmBackend> backend)
    : backend_(backend ? std::move(backend)
                       : std::shared_ptr<Platform::Audio::PcmBackend>(Platform::Audio::CreateAlsaBackend()))
{
}

std::vector<AudioDeviceInfo> DriverBridgeMME::EnumerateDevices()
{
    inputs_.clear();
    outputs_.clear();
    const std::vector<Platform::Audio::PcmHint> hints = backend_->ListDevices();
    std::vector<AudioDeviceInfo> devices;
    for (const bool output : {true, false}) {
        AudioDeviceInfo entry;
        entry.driverType = DriverMME;
        entry.name = output ? "Default Output Device" : "Default Input Device";
        entry.inputChannels = output ? 0u : 2u;
        entry.outputChannels = output ? 2u : 0u;
        entry.isDefault = true;
        entry.deviceIndex = -1;
        devices.push_back(entry);
        auto& names = output ? outputs_ : inputs_;
        for (const Platform::Audio::PcmHint& hint : hints) {
            // "default" is already listed above with index -1.
            if (!(output ? hint.output : hint.input) || hint.name == "default")
                continue;
            entry.name = String(hint.description.c_str(), kNameLength);
            entry.isDefault = false;
            // Taken before the push, so it equals the name's position; a PCM serving both
            // directions gets a separate index in each list.
            entry.deviceIndex = static_cast<int32_t>(names.size());
            names.push_back(hint.name);
            devices.push_back(entry);
        }
    }
    return devices;
}

std::unique_ptr<Device> DriverBridgeMME::CreateDevice(DeviceSelector input, DeviceSelector output)
{
    return std::make_unique<DeviceMME>(PcmName(input, inputs_), PcmName(output, outputs_), backend_);
}

} // namespace Velmar::DriverBridge::MME
