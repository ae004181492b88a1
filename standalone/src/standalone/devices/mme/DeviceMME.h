#pragma once

#include "standalone/devices/Device.h"
#include "standalone/devices/DeviceHealth.h"

#include "kvbase/util/threads/CriticalSection.h"

#include "platform/audio/PcmDevices.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Velmar::DriverBridge::MME {

// The wave-device model on PCM streams: one capture and one playback stream, a ring
// of periods (period = block, periods = buffers) and the "MME Processing Thread",
// which waits up to 500 ms for room, renders one block per period, converts between
// floats and the opened integer width and keeps the ring filled. UI-thread
// operations take the device lock; the thread only try-locks it.
class DeviceMME final : public Device, public DeviceHealth {
public:
    // PCM names of the selected devices; empty for a direction that is not set.
    DeviceMME(std::string input, std::string output, std::shared_ptr<Platform::Audio::PcmBackend> backend);
    ~DeviceMME() override;

    DeviceState GetState() override { return state_.load(); }
    void Service() override {}
    uint32_t Open(AudioCallback callback, void* user, float sampleRate, checked_value<float> firstAlternative,
                  checked_value<float> secondAlternative, const std::vector<uint32_t>& inputs,
                  const std::vector<uint32_t>& outputs, checked_value<uint32_t> blockSize,
                  checked_value<uint32_t> inputBuffers, checked_value<uint32_t> outputBuffers, String& error) override;
    float GetSampleRate() override { return sampleRate_.ValueOr(0.0f); }
    uint32_t GetBlockSize() override { return blockSize_; }
    uint32_t GetInputBufferCount() override { return input_ ? inputBuffers_ : 0; }
    uint32_t GetOutputBufferCount() override { return output_ ? outputBuffers_ : 0; }
    std::vector<uint32_t> GetActiveInputChannels() override { return activeInputs_; }
    std::vector<uint32_t> GetActiveOutputChannels() override { return activeOutputs_; }
    uint32_t GetInputChannelCount() override { return deviceInputs_; }
    String GetInputChannelName(uint32_t) override { return String(); }
    uint32_t GetOutputChannelCount() override { return deviceOutputs_; }
    String GetOutputChannelName(uint32_t) override { return String(); }
    uint32_t GetPreferredBlockSize() override { return 2048; }
    uint32_t GetDefaultBufferCount() override { return 8; }
    std::vector<uint32_t> GetDefaultInputChannels() override { return {0}; }
    std::vector<uint32_t> GetDefaultOutputChannels() override { return {0, 1}; }
    checked_value<float> GetRequiredSampleRate() override { return {}; }
    checked_value<float> GetHardwareSampleRate() override { return {}; }
    uint32_t Start() override;
    void RequestStop() override { stopRequested_ = true; }
    bool IsStopRequested() override { return stopRequested_.load(); }
    void Stop() override;
    void Close() override;
    void ShowControlPanel() override {}

    uint64_t GetDropoutCount() override { return dropouts_.load(); }
    String GetFailure() override;

    // The width the output was opened at (bytes per sample), 0 when closed.
    uint32_t GetOutputSampleBytes() const { return output_ ? Platform::Audio::BytesPerSample(outputWidth_) : 0; }

private:
    struct Negotiated {
        std::unique_ptr<Platform::Audio::PcmStream> stream;
        Platform::Audio::PcmWidth width {};
        float rate = 0.0f;
        int error = 0;
    };
    Negotiated OpenDirection(const std::string& name, bool capture, uint32_t channels, float rate,
                             checked_value<float> a1, checked_value<float> a2);
    void Run();
    // Thread: renders one block into the output staging at the given byte offset.
    void RenderBlock(unsigned char* native);
    void JoinThread();

    std::string inputName_;
    std::string outputName_;
    std::shared_ptr<Platform::Audio::PcmBackend> backend_;
    std::atomic<DeviceState> state_ {Closed};
    Atomic::CriticalSection lock_;
    std::unique_ptr<Platform::Audio::PcmStream> input_;
    std::unique_ptr<Platform::Audio::PcmStream> output_;
    Platform::Audio::PcmWidth inputWidth_ {};
    Platform::Audio::PcmWidth outputWidth_ {};
    AudioCallback callback_ = nullptr;
    void* user_ = nullptr;
    uint32_t inputChannels_ = 0;
    uint32_t outputChannels_ = 0;
    uint32_t blockSize_ = 0;
    uint32_t inputBuffers_ = 0;
    uint32_t outputBuffers_ = 0;
    uint32_t deviceInputs_ = 0;
    uint32_t deviceOutputs_ = 0;
    std::vector<uint32_t> activeInputs_;
    std::vector<uint32_t> activeOutputs_;
    checked_value<float> sampleRate_;
    std::vector<unsigned char> inputNative_;
    std::vector<unsigned char> outputNative_; // room for the first, combined write
    std::vector<float> inputStaging_;
    std::vector<float> outputStaging_;
    std::vector<float> channelArea_;
    std::vector<float*> channelPointers_;
    std::atomic<bool> stopRequested_ {false};
    std::atomic<bool> abort_ {true};
    std::atomic<uint64_t> dropouts_ {0};
    std::atomic<bool> gone_ {false};
    uint32_t startTick_ = 0;
    bool startValid_ = false;
    uint32_t blocks_ = 0;
    std::thread thread_;
};

} // namespace Velmar::DriverBridge::MME
