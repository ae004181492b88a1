/*
 * Sends packed requests to a PeerSession through Handle and checks the reply's kind and payload
 * and the settings the session keeps. The clock value is an argument of each call, so the takeover
 * timeout is tested with chosen numbers instead of waiting. One peer holds the session at a time:
 * a connect from another is turned away until the holder has been silent long enough, and a
 * payload that fails its checks gets an Empty reply and changes nothing.
 */
#include "standalone/devices/zmq/PeerSession.h"

#include <gtest/gtest.h>

#include "standalone/devices/zmq/PeerMessages.h"

using namespace Velmar::DriverBridge::ZMQ;
using TestSupport::PackAudioRequest;
using TestSupport::PackConnect;

namespace {

const Bytes kFirst = {'A'};
const Bytes kSecond = {'B'};

} // namespace

TEST(PeerSessionTest, ConnectAcceptsOnlyTheListedRanges)
{
    // The cases sit on both sides of each limit: 0 and 25 channels are refused while 1 and 24
    // pass, and 8191.999 and 192000.01 are refused while 8192.0 and 192000.0 pass.
    struct Case {
        uint32_t channels;
        double rate;
        bool accepted;
    } cases[] = {
        {0, 48000.0, false},   {25, 48000.0, false}, {2, 8191.999, false},
        {2, 192000.01, false}, {24, 192000.0, true}, {1, 8192.0, true},
    };
    for (const Case& c : cases) {
        // A fresh session per case, or IsConnected could still be true from an earlier accepted
        // connect.
        PeerSession session;
        const PeerReply reply = session.Handle(kFirst, "CONNECT_REQUEST", PackConnect("peer", c.rate, c.channels), 1.0);
        EXPECT_EQ(reply.kind, c.accepted ? PeerReply::ConnectOk : PeerReply::Empty) << c.channels << " " << c.rate;
        EXPECT_EQ(session.IsConnected(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(reply.payload, (Bytes {0x91, 0xCD, 0x08, 0x00}));
        }
    }
}

TEST(PeerSessionTest, ASilentPeerIsTakenOverAfterTwoSeconds)
{
    PeerSession session;
    ASSERT_EQ(session.Handle(kFirst, "CONNECT_REQUEST", PackConnect("first", 48000.0, 2), 10.0).kind,
              PeerReply::ConnectOk);
    // The holder was last heard at 10.0. At 11.9 it has been silent for 1.9 seconds and keeps the
    // session; at 12.0 the silence is exactly 2.0 and the takeover succeeds. The second peer's own
    // attempts in between don't prolong the hold.
    const PeerReply busy = session.Handle(kSecond, "CONNECT_REQUEST", PackConnect("second", 44100.0, 1), 11.9);
    EXPECT_EQ(busy.kind, PeerReply::ConnectBusy);
    EXPECT_EQ(busy.payload, PeerSession::EncodeName("first"));
    EXPECT_EQ(session.Handle(kSecond, "SINK_REQUEST_AUDIO", PackAudioRequest(1, 0.0), 11.95).kind,
              PeerReply::SinkReset);
    EXPECT_EQ(session.Handle(kSecond, "CONNECT_REQUEST", PackConnect("second", 44100.0, 1), 12.0).kind,
              PeerReply::ConnectOk);
    EXPECT_EQ(session.GetName(), "second");
    EXPECT_EQ(session.GetChannelCount(), 1u);
    // The same peer again replaces its own settings.
    EXPECT_EQ(session.Handle(kSecond, "CONNECT_REQUEST", PackConnect("again", 96000.0, 4), 12.1).kind,
              PeerReply::ConnectOk);
    EXPECT_EQ(session.GetSampleRate(), 96000.0);
}

TEST(PeerSessionTest, AudioRequestsAreBoundedAndCheckedPayloadsOnly)
{
    PeerSession session;
    ASSERT_EQ(session.Handle(kFirst, "CONNECT_REQUEST", PackConnect("p", 48000.0, 2), 0.0).kind, PeerReply::ConnectOk);
    const PeerReply three = session.Handle(kFirst, "SINK_REQUEST_AUDIO", PackAudioRequest(3, 5.0), 0.5);
    EXPECT_EQ(three.kind, PeerReply::SinkAudio);
    EXPECT_EQ(three.blocks, 3u);
    EXPECT_EQ(three.firstBlockTime, 5.0);
    // 32 blocks is the largest request served; 33 is refused outright, not cut down to 32.
    EXPECT_EQ(session.Handle(kFirst, "SINK_REQUEST_AUDIO", PackAudioRequest(32, 0.0), 0.5).kind, PeerReply::SinkAudio);
    EXPECT_EQ(session.Handle(kFirst, "SINK_REQUEST_AUDIO", PackAudioRequest(33, 0.0), 0.5).kind, PeerReply::Empty);
    const Bytes malformed[] = {
        {},                       // nothing
        {0xC1},                   // never used
        {0x92, 0x91, 0x01, 0xCB}, // nested, cut short
        {0xDC, 0x00, 0x11},       // array of 17
        {0x91, 0xD9, 0xFF},       // string cut short
        {0x92, 0xA1, 'x', 0xCB},  // wrong element types
    };
    for (const Bytes& bytes : malformed) {
        EXPECT_EQ(session.Handle(kFirst, "SINK_REQUEST_AUDIO", bytes, 0.6).kind, PeerReply::Empty);
        // At 9.0 the holder has been silent for over eight seconds, so a valid connect would take
        // the session over. Only the payload check keeps kSecond out, which the name check at the
        // end confirms.
        EXPECT_EQ(session.Handle(kSecond, "CONNECT_REQUEST", bytes, 9.0).kind, PeerReply::Empty);
    }
    EXPECT_EQ(session.Handle(kFirst, "SOMETHING_ELSE", {}, 0.7).kind, PeerReply::Empty);
    EXPECT_EQ(session.GetName(), "p") << "nothing malformed changed the session";
}
