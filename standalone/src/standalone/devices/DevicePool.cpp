/*
 * Keeps snapshots of the audio device list and the MIDI ports, and holds the one audio device in
 * use. A refresh rebuilds the snapshots, audio through the driver bridge and MIDI through the
 * backend, and the queries only read them. Indices passed to the MIDI methods are positions in the
 * latest snapshot, so they hold only until the next refresh. Audio and MIDI are switched on
 * separately at construction, and a disabled side keeps an empty list.
 */
#include "standalone/devices/DevicePool.h"

namespace Velmar {

DevicePool::DevicePool(DevicePoolEngine* engine, bool audioEnabled, bool midiEnabled, bool includeNetworkDevice,
                       std::unique_ptr<Platform::Midi::Backend> midi)
    : engine_(engine), audioEnabled_(audioEnabled), midiEnabled_(midiEnabled), includeNetwork_(includeNetworkDevice),
      midi_(midi ? std::move(midi) : Platform::Midi::CreateSystemBackend())
{
    if (audioEnabled_)
        bridge_ = std::make_unique<DriverBridge::DriverBridge>();
    if (midiEnabled_)
        midi_->Initialize();
    // The bridge has no modules yet, so this first list is empty; devices appear once modules are
    // registered and RefreshDevices runs.
    if (audioEnabled_)
        RefreshAudio();
    if (midiEnabled_)
        RefreshMidi();
}

DevicePool::~DevicePool()
{
    // The device goes before the bridge whose module made it, and the ports go before Terminate
    // because their destructors still close streams through the backend.
    device_.reset();
    midiInputs_.clear();
    midiOutputs_.clear();
    if (midiEnabled_)
        midi_->Terminate();
    bridge_.reset();
}

void DevicePool::RefreshAudio()
{
    if (!audioEnabled_ || !bridge_)
        return;
    bridge_->RefreshDevices(includeNetwork_);
    devices_ = bridge_->GetDevices();
}

void DevicePool::RefreshMidi()
{
    midiInputNames_.clear();
    midiOutputNames_.clear();
    // Destroying the old ports closes them, so the new ones start closed and a pointer from
    // GetMidiInput is dead after this.
    midiInputs_.clear();
    midiOutputs_.clear();
    const int count = midi_->CountDevices();
    for (int id = 0; id < count; ++id) {
        Platform::Midi::PortInfo info;
        if (!midi_->GetDeviceInfo(id, info))
            continue;
        const String name = info.hasName ? String(info.name.c_str()) : String(kUnnamedDevice);
        if (info.input) {
            midiInputNames_.push_back(name);
            // Positions and backend ids differ: if id 0 is output-only and id 1 is an input, input
            // index 0 stands for id 1.
            midiInputs_.push_back(std::make_shared<MIDIDevice>(*midi_, true, id));
        }
        if (info.output) {
            midiOutputNames_.push_back(name);
            midiOutputs_.push_back(std::make_shared<MIDIDevice>(*midi_, false, id));
        }
    }
}

void DevicePool::RefreshDevices()
{
    if (audioEnabled_)
        RefreshAudio();
    if (midiEnabled_)
        RefreshMidi();
}

AudioDeviceInfo DevicePool::GetDefaultInputDevice()
{
    if (audioEnabled_)
        for (const AudioDeviceInfo& d : devices_)
            if (d.inputChannels.ValueOr(0) > 0 && d.isDefault)
                return d;
    return {};
}

AudioDeviceInfo DevicePool::GetDefaultOutputDevice()
{
    if (audioEnabled_)
        for (const AudioDeviceInfo& d : devices_)
            if (d.outputChannels && *d.outputChannels > 0 && d.isDefault)
                return d;
    return {};
}

String DevicePool::GetMidiInputName(uint32_t index)
{
    return index < midiInputNames_.size() ? midiInputNames_[index] : String();
}

String DevicePool::GetMidiOutputName(uint32_t index)
{
    return index < midiOutputNames_.size() ? midiOutputNames_[index] : String();
}

void DevicePool::SelectDevice(uint32_t driverType, DeviceSelector input, DeviceSelector output)
{
    if (!audioEnabled_ || !bridge_)
        return;
    if (engine_ && !engine_->IsStopped())
        engine_->Stop();
    // The old device is gone before the new one is created; an unknown type, or a module that
    // makes none, leaves the current device null.
    device_.reset();
    device_ = bridge_->CreateDevice(static_cast<int32_t>(driverType), input, output);
}

void DevicePool::ReleaseDevice()
{
    if (audioEnabled_)
        device_.reset();
}

MIDIDevice* DevicePool::GetMidiInput(uint32_t index)
{
    return index < midiInputs_.size() ? midiInputs_[index].get() : nullptr;
}

bool DevicePool::IsMidiInputOpen(uint32_t index)
{
    return index < midiInputs_.size() && midiInputs_[index]->IsOpen();
}

bool DevicePool::IsMidiOutputOpen(uint32_t index)
{
    return index < midiOutputs_.size() && midiOutputs_[index]->IsOpen();
}

bool DevicePool::SetOpen(std::vector<std::shared_ptr<MIDIDevice>>& ports, uint32_t index, bool open)
{
    if (index >= ports.size())
        return false;
    MIDIDevice& port = *ports[index];
    // MIDIDevice::Open returns false on an open port, so a request for the present state has to
    // succeed here.
    if (port.IsOpen() == open)
        return true;
    if (open)
        return port.Open();
    port.Close();
    return true;
}

bool DevicePool::SetMidiInputOpen(uint32_t index, bool open)
{
    return SetOpen(midiInputs_, index, open);
}

bool DevicePool::SetMidiOutputOpen(uint32_t index, bool open)
{
    return SetOpen(midiOutputs_, index, open);
}

} // namespace Velmar
