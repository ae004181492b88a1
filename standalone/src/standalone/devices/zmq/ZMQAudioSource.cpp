/*
 * Answers a network peer on a router socket and the device on an in-process reply socket, both
 * from the thread that runs Serve. A peer request goes through the session, which decides the
 * reply; an audio reply renders one block, sends its channels, then reuses the same buffers for
 * the next block. Control messages set the binding and the running flag that RenderBlock tests, so
 * engine audio needs an open and then a start. Without them the peer still gets its blocks, filled
 * with silence.
 */
#include "standalone/devices/zmq/ZMQAudioSource.h"

#include "standalone/devices/TickCount.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Velmar::DriverBridge::ZMQ {
namespace {

constexpr const char* kSinkAudio = "SINK_AUDIO";

// The peer's time is its own: a stamp from any double stays inside 32 bits.
uint32_t AheadMs(double seconds)
{
    // The negated test sends NaN to 0 along with zero and negative times, and the upper clamp
    // keeps the cast within range. 0.0427 s is 42.7 ms and becomes 42.
    const double ms = seconds * 1000.0;
    if (!(ms > 0.0))
        return 0;
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}

} // namespace

double SystemClock()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ZMQAudioSource::ZMQAudioSource(std::shared_ptr<zmq::context_t> context, std::string peerEndpoint,
                               const std::string& controlEndpoint, uint32_t blockSize, Clock clock)
    : context_(std::move(context)), peerEndpoint_(std::move(peerEndpoint)), blockSize_(blockSize),
      clock_(clock ? std::move(clock) : Clock(&SystemClock)), peer_(*context_, zmq::socket_type::router),
      control_(*context_, zmq::socket_type::rep), samples_(static_cast<size_t>(kMaxOutputs) * blockSize, 0.0f),
      silence_(blockSize, 0.0f)
{
    // These pointers stay good only while samples_ keeps its size. With blocks of 2048, channel 2
    // starts at float 4096.
    for (uint32_t c = 0; c < kMaxOutputs; ++c)
        outputs_[c] = samples_.data() + static_cast<size_t>(c) * blockSize_;
    peer_.set(zmq::sockopt::linger, 0);
    // The size and queue limits act only on later binds and connects, so they must be set before
    // the bind below.
    peer_.set(zmq::sockopt::maxmsgsize, kMaxMessageBytes);
    // A reply can be 6 MB: a peer that asks and never reads gets its later replies
    // dropped, not queued by the thousand.
    peer_.set(zmq::sockopt::sndhwm, kMaxQueuedReplies);
    control_.set(zmq::sockopt::linger, 0);
    control_.connect(controlEndpoint);
    peer_.bind(peerEndpoint_);
    boundEndpoint_ = peer_.get(zmq::sockopt::last_endpoint);
}

ZMQAudioSource::~ZMQAudioSource() = default;

void ZMQAudioSource::Serve()
{
    // Clearing the flag lets Serve run again after an earlier stop. A plain bool is enough because
    // ServeControl sets it on this same thread.
    stop_ = false;
    while (!stop_) {
        try {
            // The time-out only bounds an idle wait, 2000 ms for 2.0 s; a message on either socket
            // ends the poll sooner.
            ServeOnce(static_cast<long>(GetPeerTimeout() * 1000.0));
        } catch (const zmq::error_t& error) {
            // The context is going away; nothing more can be served.
            if (error.num() == ETERM)
                return;
        } catch (const std::exception&) {
            // One failed request must not leave the device waiting for answers.
        }
    }
}

void ZMQAudioSource::ServeOnce(long waitMs)
{
    // Each pass reads at most one message from each socket, so a busy peer cannot keep the control
    // channel waiting. Messages left over make the next poll return at once.
    zmq::pollitem_t items[] = {{peer_.handle(), 0, ZMQ_POLLIN, 0}, {control_.handle(), 0, ZMQ_POLLIN, 0}};
    zmq::poll(items, 2, std::chrono::milliseconds(waitMs));
    if (items[0].revents & ZMQ_POLLIN)
        ServePeer();
    if (items[1].revents & ZMQ_POLLIN)
        ServeControl();
}

// Expects the parts identity, empty delimiter, command and an optional payload; the router socket
// itself puts the identity in front. A multipart message arrives whole, so the later reads need no
// waiting.
void ZMQAudioSource::ServePeer()
{
    zmq::message_t part;
    // What is left of a message that cannot be a request.
    const auto drain = [&] {
        // The lambda tests the part read last. Parts left unread would be taken for the start of
        // the next request.
        while (part.more() && peer_.recv(part, zmq::recv_flags::dontwait)) {}
    };
    if (!peer_.recv(part, zmq::recv_flags::dontwait))
        return;
    // Copied out because the same message object receives the parts that follow.
    const Bytes identity(part.data<uint8_t>(), part.data<uint8_t>() + part.size());
    if (!part.more() || !peer_.recv(part, zmq::recv_flags::dontwait))
        return;
    if (part.size() != 0 || !part.more()) {
        drain();
        return;
    }
    if (!peer_.recv(part, zmq::recv_flags::dontwait))
        return;
    const std::string command = part.to_string();
    Bytes payload;
    if (part.more() && peer_.recv(part, zmq::recv_flags::dontwait)) {
        payload.assign(part.data<uint8_t>(), part.data<uint8_t>() + part.size());
        drain();
    }

    const PeerReply reply = session_.Handle(identity, command, payload, clock_());
    switch (reply.kind) {
    case PeerReply::ConnectOk:
        SendWordReply(identity, "CONNECT_OK", &reply.payload);
        break;
    case PeerReply::ConnectBusy:
        SendWordReply(identity, "CONNECT_BUSY", &reply.payload);
        break;
    case PeerReply::SinkReset:
        SendWordReply(identity, "SINK_RESET", nullptr);
        break;
    case PeerReply::SinkAudio:
        SendAudio(identity, reply.blocks, reply.firstBlockTime);
        break;
    case PeerReply::Empty:
        SendEmptyReply(identity);
        break;
    }
}

bool ZMQAudioSource::Send(const void* data, size_t size, bool more)
{
    // A send never waits, so a slow peer cannot stall the serving thread. A send that would block
    // gives false; other socket errors throw and end the pass in Serve.
    const zmq::send_flags flags = more ? zmq::send_flags::sndmore | zmq::send_flags::dontwait
                                       : zmq::send_flags::dontwait;
    return peer_.send(zmq::const_buffer(data, size), flags).has_value();
}

// A reply head that cannot be queued ends the reply.
bool ZMQAudioSource::SendHead(const Bytes& identity)
{
    if (identity.empty())
        return false;
    // The router uses the identity part to choose the peer, and the empty part is the delimiter a
    // request socket expects before the reply.
    return Send(identity.data(), identity.size(), true) && Send(nullptr, 0, true);
}

void ZMQAudioSource::SendEmptyReply(const Bytes& identity)
{
    if (SendHead(identity))
        Send(nullptr, 0, false);
}

void ZMQAudioSource::SendWordReply(const Bytes& identity, const char* word, const Bytes* payload)
{
    if (!SendHead(identity))
        return;
    // The word's "more" flag must match whether a payload follows, or the message would end too
    // early or not at all.
    if (Send(word, std::strlen(word), payload != nullptr) && payload)
        Send(payload->data(), payload->size(), false);
}

void ZMQAudioSource::SendAudio(const Bytes& identity, uint32_t blocks, double requestTime)
{
    if (!SendHead(identity) || !Send(kSinkAudio, std::strlen(kSinkAudio), blocks > 0))
        return;
    const uint32_t channels = session_.GetChannelCount();
    const size_t bytes = sizeof(float) * blockSize_;
    for (uint32_t b = 0; b < blocks; ++b) {
        // The clock is read again for each block, so time spent rendering and sending earlier
        // blocks is taken off the next stamp.
        RenderBlock(b, requestTime, clock_());
        for (uint32_t c = 0; c < channels; ++c) {
            // Only the final part closes the message: with 2 blocks of 2 channels, the part for b
            // = 1, c = 1.
            const bool last = b + 1 == blocks && c + 1 == channels;
            // A part that cannot be queued ends this block; the next block goes on.
            if (!Send(GetChannel(c), bytes, !last))
                break;
        }
    }
}

void ZMQAudioSource::RenderBlock(uint32_t index, double requestTime, double now)
{
    // Zero comes first so that each early return leaves GetChannel with silence for every channel.
    rendered_ = 0;
    if (!running_ || !hasBinding_ || !binding_.callback || binding_.outputs == 0)
        return;
    const double rate = session_.GetSampleRate();
    const double offset = rate > 0.0 ? static_cast<double>(index) * blockSize_ / rate : 0.0;
    // For index 2, blocks of 2048 at 48000 Hz and a request time 10 ms ahead of now, the offset is
    // 85.3 ms and the stamp lies 95 ms past the tick count. The unsigned sum wraps.
    const uint32_t stamp = TickCount() + AheadMs(requestTime - now + offset);
    // An engine whose outputs are disabled writes nothing: the peer hears silence.
    std::fill(samples_.begin(), samples_.begin() + static_cast<ptrdiff_t>(binding_.outputs) * blockSize_, 0.0f);
    binding_.callback(binding_.user, blockSize_, nullptr, outputs_.data(), stamp, false);
    rendered_ = binding_.outputs;
}

const float* ZMQAudioSource::GetChannel(uint32_t channel) const
{
    // With 2 outputs opened and 8 peer channels, channels 0 and 1 come from the engine and 2 to 7
    // share the silent block.
    return channel < rendered_ ? outputs_[channel] : silence_.data();
}

void ZMQAudioSource::Answer(const std::string& word, const void* extra, size_t extraSize)
{
    control_.send(zmq::buffer(word),
                  extra ? zmq::send_flags::sndmore | zmq::send_flags::dontwait : zmq::send_flags::dontwait);
    if (extra)
        control_.send(zmq::const_buffer(extra, extraSize), zmq::send_flags::dontwait);
}

void ZMQAudioSource::ServeControl()
{
    zmq::message_t word;
    if (!control_.recv(word, zmq::recv_flags::dontwait))
        return;
    const std::string command = word.to_string();
    zmq::message_t extra;
    bool hasExtra = false;
    if (word.more() && control_.recv(extra, zmq::recv_flags::dontwait)) {
        hasExtra = true;
        zmq::message_t rest;
        bool more = extra.more();
        // A reply socket refuses to send until the whole request is read, so surplus parts are
        // taken and dropped here.
        while (more && control_.recv(rest, zmq::recv_flags::dontwait))
            more = rest.more();
    }

    // The exact size check guards the raw copy. An open of another size matches no later branch
    // and gets the refusal.
    if (command == Control::kOpen && hasExtra && extra.size() == sizeof(CallbackBinding)) {
        std::memcpy(&binding_, extra.data(), sizeof(CallbackBinding));
        // The clamp keeps RenderBlock's fill inside samples_ and GetChannel's index inside
        // outputs_.
        binding_.outputs = std::min(binding_.outputs, kMaxOutputs);
        hasBinding_ = true;
        running_ = false;
        Answer(command);
    } else if (command == Control::kStart) {
        running_ = true;
        Answer(command);
    } else if (command == Control::kStop) {
        running_ = false;
        Answer(command);
    } else if (command == Control::kClose) {
        // Rendering runs on this thread too, so no callback is in progress when the device gets
        // this answer, and none follows until a new open and start.
        running_ = false;
        hasBinding_ = false;
        binding_ = {};
        Answer(command);
    } else if (command == Control::kGetSamplingRate) {
        uint8_t answer[Control::kRateAnswerBytes] = {};
        const bool connected = session_.IsConnected();
        const float rate = connected ? static_cast<float>(session_.GetSampleRate()) : 0.0f;
        std::memcpy(answer, &rate, sizeof rate);
        answer[4] = connected ? 1 : 0;
        Answer(command, answer, sizeof answer);
    } else if (command == Control::kDie) {
        stop_ = true;
        running_ = false;
        Answer(command);
    } else {
        // The reply socket must answer before it reads again; the device takes an
        // empty answer as a refusal.
        Answer(std::string());
    }
}

} // namespace Velmar::DriverBridge::ZMQ
