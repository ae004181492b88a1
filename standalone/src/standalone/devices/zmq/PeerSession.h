#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velmar::DriverBridge::ZMQ {

using Bytes = std::vector<uint8_t>;

// What the audio source answers one peer request with.
struct PeerReply {
    enum Kind { Empty, ConnectOk, ConnectBusy, SinkAudio, SinkReset };
    Kind kind = Empty;
    Bytes payload;       // the msgpack payload of ConnectOk and ConnectBusy
    uint32_t blocks = 0; // SinkAudio: blocks to render
    double firstBlockTime = 0.0;
};

// The peer protocol's decisions, apart from the sockets: who is connected, busy and
// take-over after the peer time-out, and the checked decoding of payloads. Peers are
// any local program: payloads are read under unpack limits (arrays of 16, strings
// of 255 bytes, no nesting), and anything else gets the empty reply. The serving
// task's thread; allocates (it is the network's thread, not a driver's).
class PeerSession {
public:
    static constexpr uint32_t kBlockSize = 2048;
    static constexpr double kPeerTimeout = 2.0;
    static constexpr uint32_t kMaxChannels = 24;
    static constexpr uint32_t kMaxBlocksPerRequest = 32;

    // now: seconds on the clock shared with the peer.
    PeerReply Handle(const Bytes& identity, const std::string& command, const Bytes& payload, double now);

    bool IsConnected() const { return !identity_.empty(); }
    uint32_t GetChannelCount() const { return channels_; }
    double GetSampleRate() const { return rate_; }
    const std::string& GetName() const { return name_; }

    // [2048] and [text], as the peer expects them.
    static Bytes EncodeBlockSize();
    static Bytes EncodeName(const std::string& name);

private:
    PeerReply Connect(const Bytes& identity, const Bytes& payload, double now);

    Bytes identity_;
    std::string name_;
    uint32_t channels_ = 0;
    double rate_ = 0.0;
    double lastSeen_ = 0.0;
};

} // namespace Velmar::DriverBridge::ZMQ
