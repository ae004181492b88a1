#pragma once

#include "standalone/devices/Device.h"
#include "standalone/devices/zmq/ZMQAudioSource.h"

#include "kvbase/util/threads/TaskQueue.h"

#include <zmq.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Velmar::DriverBridge::ZMQ {

// The network audio device: a program on this machine pulls the engine's output
// block by block from the audio-source task, which this device orders over the
// in-process control channel. Outputs only, 2048 frames a block, the peer's rate.
// UI thread, except GetState.
class DeviceZMQ final : public Device {
public:
    static constexpr const char* kPeerEndpoint = "tcp://127.0.0.1:26264";
    static constexpr uint32_t kBlockSize = PeerSession::kBlockSize;
    static constexpr int kAnswerWaitMs = 2000;

    // Tests name an endpoint of their own ("tcp://127.0.0.1:*") and a clock.
    explicit DeviceZMQ(std::string peerEndpoint = kPeerEndpoint, Clock clock = {});
    ~DeviceZMQ() override;

    // Creates the control channel and the audio-source task and starts serving. A
    // socket failure (the port is taken) leaves no task: Open then answers 7 with the
    // reason. Only while Closed.
    void Initialise();

    DeviceState GetState() override { return state_.load(); }
    void Service() override;
    uint32_t Open(AudioCallback callback, void* user, float sampleRate, checked_value<float> firstAlternative,
                  checked_value<float> secondAlternative, const std::vector<uint32_t>& inputs,
                  const std::vector<uint32_t>& outputs, checked_value<uint32_t> blockSize,
                  checked_value<uint32_t> inputBuffers, checked_value<uint32_t> outputBuffers, String& error) override;
    float GetSampleRate() override { return sampleRate_.ValueOr(0.0f); }
    uint32_t GetBlockSize() override { return kBlockSize; }
    uint32_t GetInputBufferCount() override { return 0; }
    uint32_t GetOutputBufferCount() override { return 2; }
    std::vector<uint32_t> GetActiveInputChannels() override { return {}; }
    std::vector<uint32_t> GetActiveOutputChannels() override { return outputs_; }
    uint32_t GetInputChannelCount() override { return 0; }
    String GetInputChannelName(uint32_t) override { return String(); }
    uint32_t GetOutputChannelCount() override;
    String GetOutputChannelName(uint32_t index) override;
    uint32_t GetPreferredBlockSize() override { return kBlockSize; }
    uint32_t GetDefaultBufferCount() override { return 2; }
    std::vector<uint32_t> GetDefaultInputChannels() override { return {}; }
    std::vector<uint32_t> GetDefaultOutputChannels() override;
    // The connected peer's rate, which the engine adopts on its service.
    checked_value<float> GetRequiredSampleRate() override { return peerRate_; }
    checked_value<float> GetHardwareSampleRate() override { return {}; }
    uint32_t Start() override;
    void RequestStop() override;
    bool IsStopRequested() override { return state_.load() == Stopping; }
    void Stop() override;
    void Close() override;
    void ShowControlPanel() override {}

    // Where the peer connects (the chosen port for a "*"); empty without a task.
    std::string GetBoundEndpoint() const;

private:
    // Sends a control word and waits for the echo; the parts after it go to extra.
    bool Request(const char* word, const void* part = nullptr, size_t partSize = 0,
                 std::vector<zmq::message_t>* extra = nullptr);
    bool Post(const char* word);
    bool Collect(const char* word, int waitMs, std::vector<zmq::message_t>* extra = nullptr);
    void QueryPeerRate();
    void Shutdown();

    checked_value<float> sampleRate_;
    checked_value<float> peerRate_;
    std::vector<uint32_t> outputs_;
    std::atomic<DeviceState> state_ {Closed};
    std::unique_ptr<Util::TaskQueue> tasks_;
    std::shared_ptr<ZMQAudioSource> source_;
    std::shared_ptr<zmq::context_t> context_;
    std::shared_ptr<zmq::socket_t> control_;
    std::string peerEndpoint_;
    Clock clock_;
    String initError_;
};

} // namespace Velmar::DriverBridge::ZMQ
