#pragma once

#include "standalone/devices/AudioDeviceInfo.h"
#include "standalone/devices/Device.h"

#include <vector>

namespace Velmar {

// What the audio settings see of the device pool. UI thread.
class DevicePoolUI {
public:
    virtual ~DevicePoolUI() = default;

    virtual void RefreshDevices() = 0;
    virtual std::vector<AudioDeviceInfo> GetAudioDevices() = 0;
    virtual AudioDeviceInfo GetDefaultInputDevice() = 0;
    virtual AudioDeviceInfo GetDefaultOutputDevice() = 0;
    virtual uint32_t GetMidiInputCount() = 0;
    virtual String GetMidiInputName(uint32_t index) = 0;
    virtual uint32_t GetMidiOutputCount() = 0;
    virtual String GetMidiOutputName(uint32_t index) = 0;
    virtual DriverBridge::Device* GetCurrentDevice() = 0;
    virtual void SelectDevice(uint32_t driverType, DeviceSelector input, DeviceSelector output) = 0;
    virtual void ReleaseDevice() = 0;
    virtual bool IsMidiInputOpen(uint32_t index) = 0;
    virtual bool SetMidiInputOpen(uint32_t index, bool open) = 0;
    virtual bool IsMidiOutputOpen(uint32_t index) = 0;
    virtual bool SetMidiOutputOpen(uint32_t index, bool open) = 0;
};

// What the pool needs of the engine that owns it: stopping it before its device changes.
class DevicePoolEngine {
public:
    virtual ~DevicePoolEngine() = default;
    virtual bool IsStopped() = 0;
    virtual void Stop() = 0;
};

} // namespace Velmar
