// A run of peer messages from two peers: every reply is one the protocol has, a
// connected session always holds a listed channel count and rate, and audio
// requests never ask for more than the bound.
#include "standalone/devices/zmq/PeerSession.h"

#include "support/FuzzCheck.h"

#include <cstddef>
#include <cstdint>

using namespace Velmar::DriverBridge::ZMQ;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kCommands[] = {"CONNECT_REQUEST", "SINK_REQUEST_AUDIO", "OTHER"};
    PeerSession session;
    double now = 0.0;
    size_t at = 0;
    // Each message: peer and command byte, time step byte, payload length byte, payload.
    while (at + 3 <= size) {
        const uint8_t head = data[at];
        now += data[at + 1] / 64.0;
        const size_t length = data[at + 2];
        at += 3;
        const size_t take = length < size - at ? length : size - at;
        const Bytes payload(data + at, data + at + take);
        at += take;
        const Bytes identity = {static_cast<uint8_t>('A' + (head & 1))};
        const PeerReply reply = session.Handle(identity, kCommands[(head >> 1) % 3], payload, now);
        FUZZ_CHECK(reply.kind >= PeerReply::Empty && reply.kind <= PeerReply::SinkReset);
        if (reply.kind == PeerReply::SinkAudio)
            FUZZ_CHECK(reply.blocks <= PeerSession::kMaxBlocksPerRequest);
        if (session.IsConnected()) {
            FUZZ_CHECK(session.GetChannelCount() >= 1 && session.GetChannelCount() <= PeerSession::kMaxChannels);
            FUZZ_CHECK(session.GetSampleRate() >= 8192.0 && session.GetSampleRate() <= 192000.0);
        }
    }
    return 0;
}
