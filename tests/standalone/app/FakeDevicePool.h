/*
 * Answers device queries from two public fields that a test fills in, returning copies of them on
 * each call. The rest is inert: refreshing, selecting and releasing do nothing, there are no MIDI
 * ports, opening one reports false, and the current device is null.
 */
#pragma once

// A device pool of listed devices only, for the settings that read its list and default.
#include "standalone/devices/DevicePoolUI.h"

#include <vector>

namespace AppTest {

struct ListedPool : Velmar::DevicePoolUI {
    std::vector<Velmar::AudioDeviceInfo> devices;
    // Not tied to the list above: a test sets it separately, and may name a device the list lacks.
    Velmar::AudioDeviceInfo defaultOutput;

    void RefreshDevices() override {}
    std::vector<Velmar::AudioDeviceInfo> GetAudioDevices() override { return devices; }
    Velmar::AudioDeviceInfo GetDefaultInputDevice() override { return {}; }
    Velmar::AudioDeviceInfo GetDefaultOutputDevice() override { return defaultOutput; }
    uint32_t GetMidiInputCount() override { return 0; }
    String GetMidiInputName(uint32_t) override { return {}; }
    uint32_t GetMidiOutputCount() override { return 0; }
    String GetMidiOutputName(uint32_t) override { return {}; }
    Velmar::DriverBridge::Device* GetCurrentDevice() override { return nullptr; }
    void SelectDevice(uint32_t, Velmar::DeviceSelector, Velmar::DeviceSelector) override {}
    void ReleaseDevice() override {}
    bool IsMidiInputOpen(uint32_t) override { return false; }
    bool SetMidiInputOpen(uint32_t, bool) override { return false; }
    bool IsMidiOutputOpen(uint32_t) override { return false; }
    bool SetMidiOutputOpen(uint32_t, bool) override { return false; }
};

} // namespace AppTest
