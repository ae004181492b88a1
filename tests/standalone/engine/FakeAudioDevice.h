/*
 * Stands in for audio hardware so the engine can be tested without a driver. A script owned by the
 * test holds both the answers the device gives and a record of what the engine asked; module and
 * device keep only a reference to it, so it must outlive them. InstallFakeDevice puts the module
 * through the pool's registration, refresh and selection. Open stores the engine's callback, and
 * RunBlocks then drives it from a short-lived thread, so a successful Open has to come first.
 */
#pragma once
// A device of no driver model: it opens at a rate the test chooses and, on request,
// calls the engine's callback from a thread of its own for a number of blocks.

#include "standalone/devices/DeviceHealth.h"
#include "standalone/devices/DevicePool.h"

#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace EngineTest {

struct FakeDeviceScript {
    float hardwareRate = 44100.0f;
    // When false, GetHardwareSampleRate returns an empty value and hardwareRate is ignored.
    bool hasHardwareRate = true;
    // GetSampleRate returns this whatever rate Open was given, so a test can let the device settle
    // on a rate other than the one in askedRate.
    float openRate = 44100.0f;
    uint32_t blockSize = 512;
    // 0 to 2 still open the device and are passed back as they are; from 3 up Open returns early
    // and leaves state and callback as they were.
    uint32_t openResult = 0;
    String openError;
    uint32_t startResult = 0;
    uint32_t inputChannels = 2;
    // What the engine asked for at the last open.
    float askedRate = 0.0f;
    std::vector<uint32_t> askedOutputs;
    // Counts attempts, refused ones included, so it need not match closes.
    int opens = 0;
    int closes = 0;
    // Lives here and not in the device, so a test can read it after the device is gone; a second
    // device on the same script starts from the state the first one left.
    Velmar::DriverBridge::DeviceState state = Velmar::DriverBridge::Closed;
    // What the device reports of itself.
    uint64_t dropouts = 0;
    String failure;
};

class FakeAudioDevice : public Velmar::DriverBridge::Device, public Velmar::DriverBridge::DeviceHealth {
public:
    explicit FakeAudioDevice(FakeDeviceScript& script) : script_(script) {}

    Velmar::DriverBridge::DeviceState GetState() override { return script_.state; }
    void Service() override {}
    uint32_t Open(Velmar::DriverBridge::AudioCallback callback, void* user, float sampleRate, checked_value<float>,
                  checked_value<float>, const std::vector<uint32_t>&, const std::vector<uint32_t>& outputs,
                  checked_value<uint32_t>, checked_value<uint32_t>, checked_value<uint32_t>, String& error) override
    {
        // The request is recorded before the result is looked at, so a test also sees what a
        // refused open asked for.
        ++script_.opens;
        script_.askedRate = sampleRate;
        script_.askedOutputs = outputs;
        // The caller's error text is overwritten on each call, also when the open succeeds.
        error = script_.openError;
        if (script_.openResult > 2)
            return script_.openResult;
        callback_ = callback;
        user_ = user;
        script_.state = Velmar::DriverBridge::Open;
        return script_.openResult;
    }
    float GetSampleRate() override { return script_.openRate; }
    uint32_t GetBlockSize() override { return script_.blockSize; }
    uint32_t GetInputBufferCount() override { return 2; }
    uint32_t GetOutputBufferCount() override { return 2; }
    std::vector<uint32_t> GetActiveInputChannels() override { return {}; }
    // Fixed at the first two outputs, whatever askedOutputs holds.
    std::vector<uint32_t> GetActiveOutputChannels() override { return {0, 1}; }
    uint32_t GetInputChannelCount() override { return script_.inputChannels; }
    String GetInputChannelName(uint32_t) override { return {}; }
    uint32_t GetOutputChannelCount() override { return 2; }
    String GetOutputChannelName(uint32_t) override { return {}; }
    uint32_t GetPreferredBlockSize() override { return script_.blockSize; }
    uint32_t GetDefaultBufferCount() override { return 2; }
    std::vector<uint32_t> GetDefaultInputChannels() override { return {0, 1}; }
    std::vector<uint32_t> GetDefaultOutputChannels() override { return {0, 1}; }
    checked_value<float> GetRequiredSampleRate() override { return {}; }
    checked_value<float> GetHardwareSampleRate() override
    {
        return script_.hasHardwareRate ? checked_value<float>(script_.hardwareRate) : checked_value<float>();
    }
    uint32_t Start() override
    {
        // Any other result is handed back with the state unchanged, so a failed start leaves an
        // opened device Open.
        if (script_.startResult == 0)
            script_.state = Velmar::DriverBridge::Running;
        return script_.startResult;
    }
    void RequestStop() override {}
    bool IsStopRequested() override { return false; }
    void Stop() override { script_.state = Velmar::DriverBridge::Open; }
    void Close() override
    {
        ++script_.closes;
        script_.state = Velmar::DriverBridge::Closed;
    }
    void ShowControlPanel() override {}
    uint64_t GetDropoutCount() override { return script_.dropouts; }
    String GetFailure() override { return script_.failure; }

    // Runs blocks on the device's own thread and waits for them. Before each block,
    // fill sets the inputs and outputs; after it, check sees them (both on that thread).
    using BlockHook = std::function<void(uint32_t block, std::vector<std::vector<float>>& inputs,
                                         std::vector<std::vector<float>>& outputs)>;
    // The channel counts only size the buffers passed to the callback; they do not follow what the
    // device reports of itself. Either hook may be null. The callback is called without a check,
    // so Open must have stored it.
    void RunBlocks(uint32_t blocks, uint32_t frames, const BlockHook& fill, const BlockHook& check,
                   uint32_t inputChannels = 2, uint32_t outputChannels = 2)
    {
        std::thread thread([&] {
            // Inputs are zeroed once, not per block: what fill writes in block 0 is still there in
            // block 1 unless it is overwritten.
            std::vector<std::vector<float>> in(inputChannels, std::vector<float>(frames, 0.0f));
            std::vector<std::vector<float>> out(outputChannels, std::vector<float>(frames, 0.0f));
            // These point into the vectors the hooks receive, so a hook may change samples but
            // must not resize a channel.
            std::vector<float*> inPointers;
            std::vector<float*> outPointers;
            for (auto& c : in)
                inPointers.push_back(c.data());
            for (auto& c : out)
                outPointers.push_back(c.data());
            for (uint32_t b = 0; b < blocks; ++b) {
                // NaN is unequal to every number, so an output sample the engine leaves unwritten
                // fails a comparison instead of passing as silence.
                for (auto& c : out)
                    std::fill(c.begin(), c.end(), std::numeric_limits<float>::quiet_NaN());
                if (fill)
                    fill(b, in, out);
                // The fifth argument runs 0, 10, 20 and so on; the last is true for the first
                // block only.
                callback_(user_, frames, inPointers.data(), outPointers.data(), b * 10, b == 0);
                if (check)
                    check(b, in, out);
            }
        });
        // The join makes the hooks' writes visible to the caller, which can then read captured
        // results without a lock. It also keeps the captured references valid for the thread's
        // whole life.
        thread.join();
    }

private:
    FakeDeviceScript& script_;
    Velmar::DriverBridge::AudioCallback callback_ = nullptr;
    void* user_ = nullptr;
};

struct FakeModule : Velmar::DriverBridge::DriverModule {
    explicit FakeModule(FakeDeviceScript& s) : script(s) {}
    FakeDeviceScript& script;
    // Does not own the device: CreateDevice hands ownership to its caller, so this is valid only
    // while that device lives, and the next CreateDevice replaces it.
    FakeAudioDevice* last = nullptr;
    std::vector<Velmar::AudioDeviceInfo> EnumerateDevices() override
    {
        return {{Velmar::DriverASIO, String("Fake"), 2u, 2u, true, 0}};
    }
    std::unique_ptr<Velmar::DriverBridge::Device> CreateDevice(Velmar::DeviceSelector, Velmar::DeviceSelector) override
    {
        auto device = std::make_unique<FakeAudioDevice>(script);
        last = device.get();
        return device;
    }
};

// Registers the fake module with the engine's pool and selects its device.
inline FakeAudioDevice* InstallFakeDevice(Velmar::DevicePool& pool, FakeDeviceScript& script)
{
    auto module = std::make_unique<FakeModule>(script);
    // Taken before the move, which leaves module null.
    FakeModule* raw = module.get();
    pool.GetDriverBridge()->RegisterModule(Velmar::DriverASIO, std::move(module));
    pool.RefreshDevices();
    pool.SelectDevice(Velmar::DriverASIO, 0u, 0u);
    // CreateDevice sets last, so it can be read only after the selection; it is null if no device
    // was created.
    return raw->last;
}

} // namespace EngineTest
