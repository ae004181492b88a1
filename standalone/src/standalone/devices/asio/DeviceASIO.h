#pragma once

#include "standalone/devices/Device.h"
#include "standalone/devices/DeviceHealth.h"

#include "kvbase/util/threads/CriticalSection.h"

#include "platform/audio/JackClient.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Velmar::DriverBridge::ASIO {

// The callback-driven device on one low-latency audio server, named by the entry
// the driver list gave it. Channels are the server's physical ports; the block size
// and the rate are the server's. The server's process callback is the buffer switch;
// a changed block size or rate, or the server going away, asks Service to reopen.
// UI-thread operations take the device lock; the server thread takes no lock.
class DeviceASIO final : public Device, public DeviceHealth, private Platform::Audio::JackEvents {
public:
    explicit DeviceASIO(String server);
    ~DeviceASIO() override;

    DeviceState GetState() override { return state_.load(); }
    void Service() override;
    uint32_t Open(AudioCallback callback, void* user, float sampleRate, checked_value<float> firstAlternative,
                  checked_value<float> secondAlternative, const std::vector<uint32_t>& inputs,
                  const std::vector<uint32_t>& outputs, checked_value<uint32_t> blockSize,
                  checked_value<uint32_t> inputBuffers, checked_value<uint32_t> outputBuffers, String& error) override;
    float GetSampleRate() override { return sampleRate_.ValueOr(0.0f); }
    uint32_t GetBlockSize() override { return blockSize_; }
    uint32_t GetInputBufferCount() override { return 2; }
    uint32_t GetOutputBufferCount() override { return 2; }
    std::vector<uint32_t> GetActiveInputChannels() override { return activeInputs_; }
    std::vector<uint32_t> GetActiveOutputChannels() override { return activeOutputs_; }
    uint32_t GetInputChannelCount() override;
    String GetInputChannelName(uint32_t index) override;
    uint32_t GetOutputChannelCount() override;
    String GetOutputChannelName(uint32_t index) override;
    uint32_t GetPreferredBlockSize() override;
    uint32_t GetDefaultBufferCount() override { return 2; }
    std::vector<uint32_t> GetDefaultInputChannels() override { return {0, 1}; }
    std::vector<uint32_t> GetDefaultOutputChannels() override { return {0, 1}; }
    checked_value<float> GetRequiredSampleRate() override { return {}; }
    checked_value<float> GetHardwareSampleRate() override;
    uint32_t Start() override;
    void RequestStop() override { stopRequested_ = true; }
    bool IsStopRequested() override { return stopRequested_.load(); }
    void Stop() override;
    void Close() override;
    // The server has no control panel of its own.
    void ShowControlPanel() override {}

    // Any thread; real-time safe.
    uint64_t GetDropoutCount() override { return xruns_.load(); }
    // UI thread; takes no lock: the engine asks on every service pass.
    String GetFailure() override;

    // The name our client got on the server (empty while closed). UI thread.
    std::string GetClientName();

    static constexpr const char* kClientName = "Tolvane Vesk 2";

private:
    // Server threads.
    void Process(uint32_t frames) override;
    void ProcessOpen(uint32_t frames);
    void Xrun() override { ++xruns_; }
    void FormatChanged() override { resetRequested_ = true; }
    void Shutdown() override;

    uint32_t LoadDriver();
    uint32_t ReadChannels();
    void ReadChannelsForQuery();
    void SilenceOutputs(uint32_t frames);
    // Turns later cycles away and waits for one in progress. UI thread.
    void CloseProcessGate();

    String server_;
    std::atomic<DeviceState> state_ {Closed};
    Atomic::CriticalSection lock_;
    checked_value<uint32_t> inputCount_;
    checked_value<uint32_t> outputCount_;
    std::vector<String> inputNames_;
    std::vector<String> outputNames_;
    std::vector<std::string> inputPorts_;
    std::vector<std::string> outputPorts_;
    std::unique_ptr<Platform::Audio::JackClient> client_;
    AudioCallback callback_ = nullptr;
    void* user_ = nullptr;
    std::vector<uint32_t> activeInputs_;
    std::vector<uint32_t> activeOutputs_;
    uint32_t blockSize_ = 0;
    bool buffersReady_ = false;
    checked_value<float> sampleRate_;
    checked_value<int32_t> latencyMs_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
    std::atomic<bool> stopRequested_ {false};
    std::atomic<uint32_t> stoppingCallbacks_ {0};
    std::atomic<bool> resetRequested_ {false};
    std::atomic<bool> serverGone_ {false};
    // Open from Start to Stop; the cycles in progress are counted.
    std::atomic<bool> processOpen_ {false};
    std::atomic<uint32_t> inProcess_ {0};
    std::atomic<uint64_t> xruns_ {0};
    enum class Failure : uint8_t { None, ServerGone, NotReopened, NotRestarted };
    std::atomic<Failure> failure_ {Failure::None};
};

} // namespace Velmar::DriverBridge::ASIO
