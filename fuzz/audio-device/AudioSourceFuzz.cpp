// Multi-part messages as a peer can send them, through the audio source's own
// reading of parts: whatever the framing, the source answers only with replies the
// protocol has (a delimiter, then one known word with its parts) and keeps serving.
#include "standalone/devices/zmq/ZMQAudioSource.h"

#include "support/FuzzCheck.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Velmar::DriverBridge::ZMQ;

namespace {

// Reads every reply waiting on the peer and checks its shape.
void CheckReplies(zmq::socket_t& peer)
{
    for (;;) {
        std::vector<zmq::message_t> parts;
        zmq::message_t part;
        do {
            if (!peer.recv(part, zmq::recv_flags::dontwait)) {
                FUZZ_CHECK(parts.empty());
                return;
            }
            parts.push_back(std::move(part));
        } while (parts.back().more());
        FUZZ_CHECK(parts.size() >= 2 && parts[0].size() == 0);
        const std::string word = parts[1].to_string();
        if (word.empty() || word == "SINK_RESET") {
            FUZZ_CHECK(parts.size() == 2);
        } else if (word == "CONNECT_OK" || word == "CONNECT_BUSY") {
            FUZZ_CHECK(parts.size() == 3);
        } else {
            FUZZ_CHECK(word == "SINK_AUDIO");
            FUZZ_CHECK(parts.size() - 2 <= PeerSession::kMaxBlocksPerRequest * PeerSession::kMaxChannels);
            for (size_t i = 2; i < parts.size(); ++i)
                FUZZ_CHECK(parts[i].size() == PeerSession::kBlockSize * sizeof(float));
        }
    }
}

// One pass as Serve makes it: a signal (libFuzzer's own timers among them) interrupting
// the poll is not the source's failure, and Serve's loop polls again.
void ServeOnce(ZMQAudioSource& source)
{
    for (;;) {
        try {
            source.ServeOnce(0);
            return;
        } catch (const zmq::error_t& error) {
            if (error.num() != EINTR)
                throw;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kWords[] = {nullptr, "CONNECT_REQUEST", "SINK_REQUEST_AUDIO", "OTHER"};
    static auto context = std::make_shared<zmq::context_t>();
    // A closed socket lets go of its name a little later: every input binds new ones.
    static unsigned run = 0;
    const std::string endpoint = "inproc://fuzz-peer-" + std::to_string(++run);
    // Bound for the source to connect to (a pending connect would stay in the context),
    // and closed with it, so the pair's pipes go away together.
    const std::string controlEndpoint = "inproc://fuzz-control-" + std::to_string(run);
    zmq::socket_t control(*context, zmq::socket_type::req);
    control.set(zmq::sockopt::linger, 0);
    control.bind(controlEndpoint);
    double now = 0.0;
    ZMQAudioSource source(context, endpoint, controlEndpoint, PeerSession::kBlockSize, [&now] { return now; });
    zmq::socket_t peer(*context, zmq::socket_type::dealer);
    peer.set(zmq::sockopt::linger, 0);
    peer.connect(endpoint);

    // Each message: a head byte (bits 0-2 parts, bit 3 no delimiter, bits 4-5 a known
    // word for the first part), a time step byte, then each part as a length byte and bytes.
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t head = data[at];
        now += data[at + 1] / 32.0;
        at += 2;
        const int count = head & 7;
        std::vector<std::string> parts;
        if (!(head & 8))
            parts.emplace_back();
        for (int p = 0; p < count && at < size; ++p) {
            const size_t length = data[at++];
            const size_t take = length < size - at ? length : size - at;
            parts.emplace_back(reinterpret_cast<const char*>(data + at), take);
            at += take;
        }
        const char* word = kWords[(head >> 4) & 3];
        if (word && parts.size() > (head & 8 ? 0u : 1u))
            parts[head & 8 ? 0 : 1] = word;
        if (parts.empty())
            continue;
        for (size_t i = 0; i < parts.size(); ++i)
            peer.send(zmq::buffer(parts[i]), i + 1 < parts.size() ? zmq::send_flags::sndmore : zmq::send_flags::none);
        ServeOnce(source);
        CheckReplies(peer);
    }
    return 0;
}
