#pragma once

#include "standalone/devices/Device.h"
#include "standalone/devices/zmq/PeerSession.h"

#include "kvbase/util/threads/RealTime.h"

#include <zmq.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmar::DriverBridge::ZMQ {

// The words of the in-process control channel.
namespace Control {
inline constexpr const char* kEndpoint = "inproc://DeviceZMQControl";
inline constexpr const char* kOpen = "SOURCECONTROL_OPEN";
inline constexpr const char* kStart = "SOURCECONTROL_START";
inline constexpr const char* kStop = "SOURCECONTROL_STOP";
inline constexpr const char* kClose = "SOURCECONTROL_CLOSE";
inline constexpr const char* kGetSamplingRate = "SOURCECONTROL_GET_SAMPLING_RATE";
inline constexpr const char* kDie = "SOURCECONTROL_DIE";
// The rate answer: the peer's rate (float 32), a known flag, 3 bytes of padding.
inline constexpr size_t kRateAnswerBytes = 8;
} // namespace Control

// Seconds on the clock the peer's time stamps are measured on. Any thread.
using Clock = std::function<double()>;

// The steady clock every program on the machine shares, in seconds.
double SystemClock();

// The engine callback as "SOURCECONTROL_OPEN" carries it, copied by value inside
// the process, with the number of outputs the device was opened with.
struct CallbackBinding {
    AudioCallback callback = nullptr;
    void* user = nullptr;
    uint32_t outputs = 0;
};

// Serves the network peer: answers its requests on a router socket, runs the engine
// callback once per requested block and sends the blocks back, and takes its orders
// from the device over the in-process control channel. Both sockets are used only
// by the thread that runs Serve (a task-queue worker).
class ZMQAudioSource {
public:
    static constexpr uint32_t kMaxOutputs = PeerSession::kMaxChannels;
    // A request is a few words and a short payload; a peer that sends more is cut off.
    static constexpr int64_t kMaxMessageBytes = 65536;
    static constexpr int kMaxQueuedReplies = 8;

    // Binds the peer endpoint (raises zmq::error_t when another program holds it) and
    // connects to the control endpoint. UI thread.
    ZMQAudioSource(std::shared_ptr<zmq::context_t> context, std::string peerEndpoint,
                   const std::string& controlEndpoint, uint32_t blockSize, Clock clock);
    virtual ~ZMQAudioSource();
    ZMQAudioSource(const ZMQAudioSource&) = delete;
    ZMQAudioSource& operator=(const ZMQAudioSource&) = delete;

    virtual double GetPeerTimeout() const { return PeerSession::kPeerTimeout; }

    // The address the peer socket listens on, with the port the system chose for a "*".
    const std::string& GetBoundEndpoint() const { return boundEndpoint_; }

    // The serving loop; returns after "SOURCECONTROL_DIE" (or when the context ends).
    // A socket error ends the pass that met it, never the loop. Task thread.
    void Serve();
    // One poll, up to the given wait, and what it found to read. Task thread.
    void ServeOnce(long waitMs);

    // Renders block `index` of a request into the channel buffers: the engine's
    // outputs while running, else silence. Task thread; real-time safe.
    void RenderBlock(uint32_t index, double requestTime, double now) KV_REALTIME;
    // Peer channel c of the last rendered block (silence past the opened outputs).
    const float* GetChannel(uint32_t channel) const;

private:
    void ServePeer();
    void ServeControl();
    void SendAudio(const Bytes& identity, uint32_t blocks, double requestTime);
    bool SendHead(const Bytes& identity);
    bool Send(const void* data, size_t size, bool more);
    void SendEmptyReply(const Bytes& identity);
    void SendWordReply(const Bytes& identity, const char* word, const Bytes* payload);
    void Answer(const std::string& word, const void* extra = nullptr, size_t extraSize = 0);

    std::shared_ptr<zmq::context_t> context_;
    std::string peerEndpoint_;
    std::string boundEndpoint_;
    uint32_t blockSize_;
    Clock clock_;
    PeerSession session_;
    CallbackBinding binding_;
    bool hasBinding_ = false;
    bool stop_ = false;
    bool running_ = false;
    zmq::socket_t peer_;
    zmq::socket_t control_;
    // One block per output, and one of silence for the channels beyond them.
    std::vector<float> samples_;
    std::vector<float> silence_;
    std::array<float*, kMaxOutputs> outputs_ {};
    uint32_t rendered_ = 0;
};

} // namespace Velmar::DriverBridge::ZMQ
