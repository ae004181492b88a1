// Test labels: realtime
// The network render, driven on this thread: the engine callback and the channel
// buffers allocate nothing and take no lock.
#include "standalone/devices/zmq/ZMQAudioSource.h"

#include "support/RealTimeProbe.h"

#include "standalone/devices/zmq/PeerMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace Velmar::DriverBridge::ZMQ;

namespace {

// Writes each frame's index divided by the block length, so frame 1024 of 2048 holds 0.5. It fills
// two outputs whatever count it is passed, so the binding has to offer at least two.
int Ramp(void*, uint32_t frames, float**, float** outputs, uint32_t, bool)
{
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < frames; ++i)
            outputs[c][i] = static_cast<float>(i) / frames;
    return 0;
}

} // namespace

TEST(ZMQAudioSourceRealTimeTest, RenderingABlockAllocatesNothingAndLocksNothing)
{
    auto context = std::make_shared<zmq::context_t>();
    zmq::socket_t control(*context, zmq::socket_type::req);
    // Without this, unsent messages could hold up the context's shutdown when a failed assertion
    // leaves the test early.
    control.set(zmq::sockopt::linger, 0);
    control.bind(Control::kEndpoint);
    // The wildcard lets the system pick a free port, so the peer has to ask GetBoundEndpoint for
    // the real address.
    ZMQAudioSource source(context, "tcp://127.0.0.1:*", Control::kEndpoint, 2048, [] { return 10.0; });

    zmq::socket_t peer(*context, zmq::socket_type::req);
    peer.set(zmq::sockopt::linger, 0);
    peer.set(zmq::sockopt::rcvtimeo, 20000);
    peer.connect(source.GetBoundEndpoint());
    peer.send(zmq::str_buffer("CONNECT_REQUEST"), zmq::send_flags::sndmore);
    peer.send(zmq::buffer(TestSupport::PackConnect("peer", 48000.0, 3)));

    // The loop's passes run here until the answer is in, for a generous bound.
    const auto answered = [&](zmq::socket_t& socket, const std::string& word) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        zmq::message_t answer;
        while (std::chrono::steady_clock::now() < deadline) {
            // The source is served on this same thread, so the receive below must not block: while
            // it waited, nothing would produce the answer.
            source.ServeOnce(10);
            if (socket.recv(answer, zmq::recv_flags::dontwait))
                return answer.to_string() == word;
        }
        return false;
    };
    ASSERT_TRUE(answered(peer, "CONNECT_OK"));
    // The peer asked for three channels but the callback gets two outputs, which leaves channel 2
    // without a source for the last check. The struct travels as raw bytes, pointers included,
    // which works only within one process.
    const CallbackBinding binding {&Ramp, nullptr, 2};
    control.send(zmq::buffer(std::string(Control::kOpen)), zmq::send_flags::sndmore);
    control.send(zmq::const_buffer(&binding, sizeof binding));
    // A req socket has to receive its answer before it may send again, so each control step is
    // awaited in turn.
    ASSERT_TRUE(answered(control, Control::kOpen));
    control.send(zmq::buffer(std::string(Control::kStart)));
    ASSERT_TRUE(answered(control, Control::kStart));

    // Only RenderBlock runs inside the probe; the socket traffic and setup above may allocate and
    // lock freely.
    const RealTimeProbe::Counts counts = RealTimeProbe::CountDuring([&] { source.RenderBlock(1, 10.0, 10.0); });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(counts.locked.empty());
    EXPECT_FLOAT_EQ(source.GetChannel(1)[1024], 0.5f);
    EXPECT_EQ(source.GetChannel(2)[1024], 0.0f) << "past the opened outputs";
}
