#pragma once

#include "standalone/devices/DevicePoolUI.h"
#include "standalone/devices/DriverBridge.h"
#include "standalone/devices/MIDIDevice.h"

#include "platform/midi/MidiPorts.h"

#include <memory>
#include <vector>

namespace Velmar {

// The device list, the one current device and the MIDI ports. No lock: the UI
// thread selects, refreshes and opens; the audio thread only reads open MIDI inputs
// (GetMidiInput(i)->ReadEvents), and the engine stops the audio before it changes
// devices or ports.
class DevicePool : public DevicePoolUI {
public:
    // Without a MIDI backend the system's is used.
    DevicePool(DevicePoolEngine* engine, bool audioEnabled, bool midiEnabled, bool includeNetworkDevice,
               std::unique_ptr<Platform::Midi::Backend> midi = nullptr);
    ~DevicePool() override;

    void RefreshDevices() override;
    std::vector<AudioDeviceInfo> GetAudioDevices() override { return devices_; }
    AudioDeviceInfo GetDefaultInputDevice() override;
    AudioDeviceInfo GetDefaultOutputDevice() override;
    uint32_t GetMidiInputCount() override { return static_cast<uint32_t>(midiInputs_.size()); }
    String GetMidiInputName(uint32_t index) override;
    uint32_t GetMidiOutputCount() override { return static_cast<uint32_t>(midiOutputs_.size()); }
    String GetMidiOutputName(uint32_t index) override;
    DriverBridge::Device* GetCurrentDevice() override { return device_.get(); }
    void SelectDevice(uint32_t driverType, DeviceSelector input, DeviceSelector output) override;
    void ReleaseDevice() override;
    bool IsMidiInputOpen(uint32_t index) override;
    bool SetMidiInputOpen(uint32_t index, bool open) override;
    bool IsMidiOutputOpen(uint32_t index) override;
    bool SetMidiOutputOpen(uint32_t index, bool open) override;

    // Null when audio is disabled; driver modules register here.
    DriverBridge::DriverBridge* GetDriverBridge() { return bridge_.get(); }
    // Null past the end.
    MIDIDevice* GetMidiInput(uint32_t index);

    static constexpr const char* kUnnamedDevice = "Unnamed MIDI Device";

private:
    void RefreshAudio();
    void RefreshMidi();
    static bool SetOpen(std::vector<std::shared_ptr<MIDIDevice>>& ports, uint32_t index, bool open);

    DevicePoolEngine* engine_;
    bool audioEnabled_;
    bool midiEnabled_;
    bool includeNetwork_;
    std::unique_ptr<Platform::Midi::Backend> midi_;
    std::unique_ptr<DriverBridge::DriverBridge> bridge_;
    std::vector<AudioDeviceInfo> devices_;
    std::unique_ptr<DriverBridge::Device> device_;
    std::vector<String> midiInputNames_;
    std::vector<String> midiOutputNames_;
    std::vector<std::shared_ptr<MIDIDevice>> midiInputs_;
    std::vector<std::shared_ptr<MIDIDevice>> midiOutputs_;
};

} // namespace Velmar
