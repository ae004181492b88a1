/*
 * Lists the default JACK server as the one low-latency driver if a client can be opened on it, and
 * creates devices from the names that listing stored.
 */
#include "standalone/devices/asio/DriverBridgeASIO.h"

#include "standalone/devices/asio/DeviceASIO.h"

#include "platform/audio/JackClient.h"

namespace Velmar::DriverBridge::ASIO {

std::vector<AudioDeviceInfo> DriverBridgeASIO::EnumerateDrivers()
{
    std::vector<AudioDeviceInfo> devices;
    classIds_.clear();
    const std::string server = Platform::Audio::DefaultJackServer();
    // The client is only a probe and is not kept; the device opens its own later.
    if (Platform::Audio::OpenJackClient(server, DeviceASIO::kClientName)) {
        AudioDeviceInfo entry;
        entry.driverType = DriverASIO;
        entry.name = String(server.c_str());
        entry.deviceIndex = static_cast<int32_t>(classIds_.size());
        devices.push_back(entry);
        classIds_.push_back(entry.name);
    }
    return devices;
}

std::unique_ptr<Device> DriverBridgeASIO::CreateDevice(DeviceSelector, DeviceSelector output)
{
    // A selector without a value becomes 4294967295, which lies past the list.
    const uint32_t position = output.ValueOr(static_cast<uint32_t>(-1));
    return std::make_unique<DeviceASIO>(position < classIds_.size() ? classIds_[position] : String(""));
}

} // namespace Velmar::DriverBridge::ASIO
