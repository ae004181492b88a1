// Test labels: jack
#include "standalone/devices/zmq/DeviceZMQ.h"
#include "standalone/devices/DriverModules.h"
#include "standalone/devices/TickCount.h"
#include "standalone/devices/zmq/DriverBridgeZMQ.h"

#include "standalone/devices/JackServer.h"
#include "standalone/devices/zmq/PeerMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace Velmar::DriverBridge;
using namespace Velmar::DriverBridge::ZMQ;
using TestSupport::PackAudioRequest;
using TestSupport::PackConnect;

namespace {

constexpr uint32_t kBlock = 2048;
// One message part carries one channel of one block: 2048 floats of 4 bytes, 8192 bytes.
constexpr size_t kPartBytes = kBlock * sizeof(float);

// Writes sample value (block + 1) * 10 + channel + 1 on each opened output, and
// keeps what each call was given.
class FakeEngine {
public:
    // The count must match the channels passed to Open, because the callback fills that many
    // output buffers.
    explicit FakeEngine(uint32_t outputs) : outputs_(outputs) {}

    // Called by the device while the test thread may be reading, so the block counter is atomic
    // and the call list is guarded by the mutex. What was passed in is only stored here; the tests
    // judge it later.
    static int Callback(void* user, uint32_t frames, float** inputs, float** outputs, uint32_t stamp, bool first)
    {
        auto* self = static_cast<FakeEngine*>(user);
        const uint32_t block = self->blocks_++;
        for (uint32_t c = 0; c < self->outputs_; ++c)
            for (uint32_t i = 0; i < frames; ++i)
                outputs[c][i] = static_cast<float>((block + 1) * 10 + c + 1);
        std::lock_guard<std::mutex> guard(self->mutex_);
        // The device has no inputs to offer, so the callback notes whether the input pointer was
        // null instead of reading through it.
        self->calls_.push_back({frames, inputs == nullptr, first, stamp});
        return 0;
    }

    struct Call {
        uint32_t frames;
        bool noInputs;
        bool first;
        uint32_t stamp;
    };
    // Returns a copy, so the caller can walk the list without holding the lock.
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return calls_;
    }
    // Also restarts the block numbering, so the next block rendered begins at 11 again.
    void Reset()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        calls_.clear();
        blocks_ = 0;
    }

private:
    uint32_t outputs_;
    std::atomic<uint32_t> blocks_ {0};
    std::mutex mutex_;
    std::vector<Call> calls_;
};

// A peer of the network device, on a request or a dealer socket. Receives wait
// generously; a missing reply comes back as no parts.
class Peer {
public:
    Peer(zmq::context_t& context, zmq::socket_type type, const std::string& endpoint)
        : socket_(context, type), dealer_(type == zmq::socket_type::dealer)
    {
        // Without this, ending the context could wait for messages that were never delivered.
        socket_.set(zmq::sockopt::linger, 0);
        // Twenty seconds, in milliseconds: a missing reply fails the test instead of hanging it.
        socket_.set(zmq::sockopt::rcvtimeo, 20000);
        socket_.connect(endpoint);
    }

    // The dealer puts the delimiter in front itself, as a dealer peer must.
    void Send(const std::vector<Bytes>& parts, bool withDelimiter = true)
    {
        // A request socket adds the empty delimiter by itself and a dealer does not. Leaving it
        // out on purpose lets a dealer send messages that a request socket cannot.
        if (dealer_ && withDelimiter)
            socket_.send(zmq::message_t(), zmq::send_flags::sndmore);
        for (size_t i = 0; i < parts.size(); ++i)
            socket_.send(zmq::buffer(parts[i]),
                         i + 1 < parts.size() ? zmq::send_flags::sndmore : zmq::send_flags::none);
    }
    void Send(const std::string& command, const Bytes& payload) { Send({Word(command), payload}); }

    std::vector<Bytes> Receive()
    {
        std::vector<Bytes> parts;
        zmq::message_t part;
        do {
            // A receive that times out yields no parts at all, which the tests can tell from a
            // refusal, since that is one empty part.
            if (!socket_.recv(part))
                return {};
            parts.emplace_back(part.data<uint8_t>(), part.data<uint8_t>() + part.size());
        } while (part.more());
        // A request socket strips the delimiter, a dealer passes it on. Removing it makes replies
        // look the same on both kinds. Only the first part goes, so a refusal still arrives as one
        // empty part.
        if (dealer_ && !parts.empty() && parts.front().empty())
            parts.erase(parts.begin());
        return parts;
    }

    // A request socket must receive before it may send again, and pairing the two calls here keeps
    // to that order.
    std::vector<Bytes> Ask(const std::string& command, const Bytes& payload)
    {
        Send(command, payload);
        return Receive();
    }

    static Bytes Word(const std::string& text) { return Bytes(text.begin(), text.end()); }

private:
    zmq::socket_t socket_;
    bool dealer_;
};

std::string Text(const Bytes& part)
{
    return std::string(part.begin(), part.end());
}

float SampleOf(const Bytes& part, size_t index)
{
    float value = 0.0f;
    // Copied rather than read through a float pointer, because the bytes need not be aligned for
    // float.
    std::memcpy(&value, part.data() + index * sizeof(float), sizeof value);
    return value;
}

bool AllEqual(const Bytes& part, float value)
{
    // Reads a full block without looking at the part's size, so the part must hold at least
    // kPartBytes.
    for (size_t i = 0; i < kBlock; ++i)
        if (SampleOf(part, i) != value)
            return false;
    return true;
}

// Gives each test a device on a port of its own and a clock the test moves by hand. Peers connect
// to endpoint_ through the shared context, and messages then travel over a real loopback socket.
class DeviceZMQTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The star lets the system pick a free port, so tests do not collide. The real address is
        // known only after Initialise, which is why endpoint_ is read back from the device.
        device_ = std::make_unique<DeviceZMQ>("tcp://127.0.0.1:*", [this] { return now_.load(); });
        device_->Initialise();
        endpoint_ = device_->GetBoundEndpoint();
        ASSERT_FALSE(endpoint_.empty());
    }

    uint32_t OpenDevice(FakeEngine& engine, const std::vector<uint32_t>& outputs, float rate = 48000.0f)
    {
        String error;
        // Asks for outputs only; the inputs, alternative rates and sizes stay unset.
        return device_->Open(&FakeEngine::Callback, &engine, rate, {}, {}, {}, outputs, {}, {}, {}, error);
    }

    std::unique_ptr<Peer> Connected(zmq::socket_type type, uint32_t channels, double rate = 48000.0)
    {
        auto peer = std::make_unique<Peer>(context_, type, endpoint_);
        const std::vector<Bytes> reply = peer->Ask("CONNECT_REQUEST", PackConnect("peer", rate, channels));
        // These are EXPECT checks because gtest's ASSERT macros cannot be used in a function that
        // returns a value. The next line therefore has to guard against an empty reply itself.
        EXPECT_EQ(reply.size(), 2u);
        EXPECT_EQ(reply.empty() ? std::string() : Text(reply[0]), "CONNECT_OK");
        return peer;
    }

    // Seconds as seen by the device. Atomic because the device may read it while a test sets it,
    // and declared before device_ so that it is destroyed after it.
    std::atomic<double> now_ {100.0};
    zmq::context_t context_;
    std::unique_ptr<DeviceZMQ> device_;
    std::string endpoint_;
};

} // namespace

TEST_F(DeviceZMQTest, OpenAnswersTheListedResults)
{
    FakeEngine engine(2);
    // Channel 2 is refused when two outputs are asked for, yet channel 23 passes below when 24
    // are. Channel numbers are thus held against how many outputs are asked for, not against one
    // fixed limit.
    struct Case {
        float rate;
        std::vector<uint32_t> outputs;
        uint32_t result;
    } cases[] = {
        {48000.0f, {0, 2}, BadOutputChannel},
        {48000.0f, {}, NothingToOpen},
        {0.0f, {0, 1}, NoSampleRate},
        {48000.0f, std::vector<uint32_t>(25, 0), TooManyOutputs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpenDevice(engine, c.outputs, c.rate), c.result) << c.outputs.size();
        // A refusal leaves the device closed, so each case can use the same device.
        EXPECT_EQ(device_->GetState(), Closed);
    }
    std::vector<uint32_t> all(24);
    // Counts down from 23 to 0: the largest number of outputs, in an order other than the natural
    // one.
    for (uint32_t i = 0; i < 24; ++i)
        all[i] = 23 - i;
    EXPECT_EQ(OpenDevice(engine, all), Success);
    device_->Close();

    ASSERT_EQ(OpenDevice(engine, {1, 0}), Success);
    EXPECT_EQ(OpenDevice(engine, {0, 1}), NotClosed);
    EXPECT_EQ(device_->GetOutputChannelCount(), 2u);
    // The index counts from 0 and the name from 1.
    EXPECT_EQ(std::string(device_->GetOutputChannelName(1).CStr()), "Channel 2");
    EXPECT_EQ(device_->GetDefaultOutputChannels(), (std::vector<uint32_t> {0, 1}));
    // The active list keeps the order given to Open, while the default list stays ascending.
    EXPECT_EQ(device_->GetActiveOutputChannels(), (std::vector<uint32_t> {1, 0}));
    EXPECT_EQ(device_->GetBlockSize(), kBlock);
    ASSERT_EQ(device_->Start(), Success);
    EXPECT_EQ(device_->GetState(), Running);
    EXPECT_EQ(device_->GetOutputChannelCount(), 0u) << "only an open device counts its outputs";
    // A running device is not in the Open state, so a second Start is refused.
    EXPECT_EQ(device_->Start(), NotOpen);
}

TEST_F(DeviceZMQTest, ConnectChecksRangesOverRequestAndDealerSockets)
{
    struct Case {
        uint32_t channels;
        double rate;
        bool accepted;
    } cases[] = {
        {0, 48000.0, false}, {25, 48000.0, false}, {2, 8191.99, false}, {2, 192000.01, false}, {24, 192000.0, true},
    };
    for (const zmq::socket_type type : {zmq::socket_type::req, zmq::socket_type::dealer}) {
        // Each kind gets a device of its own: the first accepted peer holds the port.
        SetUp();
        Peer peer(context_, type, endpoint_);
        // The refused cases come first on the same socket, so the final acceptance also shows that
        // a refusal spoils neither the connection nor the port.
        for (const Case& c : cases) {
            const std::vector<Bytes> reply = peer.Ask("CONNECT_REQUEST", PackConnect("peer", c.rate, c.channels));
            if (c.accepted) {
                ASSERT_EQ(reply.size(), 2u);
                EXPECT_EQ(Text(reply[0]), "CONNECT_OK");
                EXPECT_EQ(reply[1], (Bytes {0x91, 0xCD, 0x08, 0x00}));
            } else {
                // A refusal is exactly one empty part. A timeout would give no parts and fail
                // here.
                EXPECT_EQ(reply, std::vector<Bytes> {Bytes()}) << c.channels << " at " << c.rate;
            }
        }
    }
}

TEST_F(DeviceZMQTest, ASecondPeerIsBusyUntilTheFirstIsSilentForTwoSeconds)
{
    Peer first(context_, zmq::socket_type::dealer, endpoint_);
    ASSERT_EQ(Text(first.Ask("CONNECT_REQUEST", PackConnect("first", 48000.0, 2))[0]), "CONNECT_OK");
    Peer second(context_, zmq::socket_type::req, endpoint_);

    // 1.9 s after the first peer was last heard, so it still holds the device.
    now_ = 101.9;
    const std::vector<Bytes> busy = second.Ask("CONNECT_REQUEST", PackConnect("second", 44100.0, 1));
    ASSERT_EQ(busy.size(), 2u);
    EXPECT_EQ(Text(busy[0]), "CONNECT_BUSY");
    // The busy reply tells the second peer who holds the device.
    EXPECT_EQ(busy[1], PeerSession::EncodeName("first"));
    // A peer that does not hold the device gets a reset for an audio request, not an empty reply.
    EXPECT_EQ(second.Ask("SINK_REQUEST_AUDIO", PackAudioRequest(1, 0.0)),
              std::vector<Bytes> {Peer::Word("SINK_RESET")});

    // Exactly 2.0 s of silence is already enough. The refused attempts at 101.9 came from the
    // other peer and do not extend the first one's hold.
    now_ = 102.0;
    EXPECT_EQ(Text(second.Ask("CONNECT_REQUEST", PackConnect("second", 44100.0, 1))[0]), "CONNECT_OK");
    // The roles have changed: the peer that used to hold the device is now the one told to reset.
    EXPECT_EQ(first.Ask("SINK_REQUEST_AUDIO", PackAudioRequest(1, 0.0)), std::vector<Bytes> {Peer::Word("SINK_RESET")});
    // The new peer's rate is checked after this call, which runs on the test's own thread.
    device_->Service();
    EXPECT_EQ(device_->GetRequiredSampleRate(), checked_value<float>(44100.0f));
}

TEST_F(DeviceZMQTest, AudioComesInBlockAndChannelOrderAndIsSilentUntilStarted)
{
    FakeEngine engine(2);
    ASSERT_EQ(OpenDevice(engine, {0, 1}), Success);
    auto peer = Connected(zmq::socket_type::dealer, 2);

    std::vector<Bytes> reply = peer->Ask("SINK_REQUEST_AUDIO", PackAudioRequest(3, 0.0));
    // The command, then 3 blocks of 2 channels: 1 + 3 * 2 = 7 parts.
    ASSERT_EQ(reply.size(), 7u);
    EXPECT_EQ(Text(reply[0]), "SINK_AUDIO");
    for (size_t p = 1; p < reply.size(); ++p) {
        ASSERT_EQ(reply[p].size(), kPartBytes);
        EXPECT_TRUE(AllEqual(reply[p], 0.0f)) << p;
    }
    // The silence is made without calling the engine, so its block count is still 0 when the
    // device starts.
    EXPECT_TRUE(engine.Calls().empty());

    ASSERT_EQ(device_->Start(), Success);
    reply = peer->Ask("SINK_REQUEST_AUDIO", PackAudioRequest(3, 0.0));
    ASSERT_EQ(reply.size(), 7u);
    for (size_t p = 1; p < reply.size(); ++p) {
        // Parts run block by block with the channels inside each block. Part 4 gives block 3 / 2 =
        // 1 and channel 3 % 2 = 1, so its samples must be 2 * 10 + 1 + 1 = 22.
        const size_t block = (p - 1) / 2;
        const size_t channel = (p - 1) % 2;
        EXPECT_TRUE(AllEqual(reply[p], static_cast<float>((block + 1) * 10 + channel + 1))) << p;
    }
    const std::vector<FakeEngine::Call> calls = engine.Calls();
    ASSERT_EQ(calls.size(), 3u);
    for (const FakeEngine::Call& call : calls) {
        EXPECT_EQ(call.frames, kBlock);
        EXPECT_TRUE(call.noInputs);
        // Unlike the sound card device, this one marks no block as first, not even the one right
        // after Start.
        EXPECT_FALSE(call.first);
    }
    // Asking for zero blocks is valid and is answered by the command alone.
    EXPECT_EQ(peer->Ask("SINK_REQUEST_AUDIO", PackAudioRequest(0, 0.0)), std::vector<Bytes> {Peer::Word("SINK_AUDIO")});
}

TEST_F(DeviceZMQTest, PeerChannelsFollowTheOpenedOutputsWithSilenceBeyond)
{
    struct Case {
        uint32_t opened;
        // One peer channel takes only the first of two outputs, three peer channels get one output
        // and two of silence, and equal counts map one to one.
        uint32_t peerChannels;
    } cases[] = {{2, 1}, {1, 3}, {4, 4}};
    for (const Case& c : cases) {
        // Run again for a fresh device, since the previous one is still running and held by its
        // peer.
        SetUp();
        FakeEngine engine(c.opened);
        std::vector<uint32_t> outputs;
        for (uint32_t i = 0; i < c.opened; ++i)
            outputs.push_back(i);
        ASSERT_EQ(OpenDevice(engine, outputs), Success);
        ASSERT_EQ(device_->Start(), Success);
        auto peer = Connected(zmq::socket_type::req, c.peerChannels);
        const std::vector<Bytes> reply = peer->Ask("SINK_REQUEST_AUDIO", PackAudioRequest(1, 0.0));
        ASSERT_EQ(reply.size(), 1u + c.peerChannels);
        // Each engine starts at block 0, so channel ch carries 10 + ch + 1.
        for (uint32_t ch = 0; ch < c.peerChannels; ++ch)
            EXPECT_TRUE(AllEqual(reply[1 + ch], ch < c.opened ? static_cast<float>(10 + ch + 1) : 0.0f))
                << c.opened << " opened, channel " << ch;
    }
}

TEST_F(DeviceZMQTest, TimeStampsCountFromTheRequestTime)
{
    FakeEngine engine(2);
    ASSERT_EQ(OpenDevice(engine, {0, 1}), Success);
    ASSERT_EQ(device_->Start(), Success);
    auto peer = Connected(zmq::socket_type::dealer, 2, 48000.0);
    // The clock stands at 100 s; block i is due 2048 / 48000 s after block i - 1.
    for (const double requestTime : {50.0, 100.0, 101.0, 1e300}) {
        engine.Reset();
        const uint32_t before = TickCount();
        ASSERT_EQ(peer->Ask("SINK_REQUEST_AUDIO", PackAudioRequest(3, requestTime)).size(), 7u);
        const uint32_t after = TickCount();
        const std::vector<FakeEngine::Call> calls = engine.Calls();
        ASSERT_EQ(calls.size(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            const double aheadMs = (requestTime - 100.0 + i * 2048.0 / 48000.0) * 1000.0;
            // The limits are tested before the cast, because converting a double that does not fit
            // in 32 bits is undefined.
            const uint32_t offset = aheadMs <= 0.0            ? 0u
                                    : aheadMs >= 4294967295.0 ? 0xFFFFFFFFu
                                                              : static_cast<uint32_t>(aheadMs);
            // The stamp is the tick of the render plus the offset: between the two ticks read here.
            EXPECT_LE(calls[i].stamp - offset - before, after - before) << requestTime << " block " << i;
        }
    }
}

TEST_F(DeviceZMQTest, StopAndCloseWaitForTheTaskAndTheDeviceOpensAgain)
{
    FakeEngine engine(2);
    ASSERT_EQ(OpenDevice(engine, {0, 1}), Success);
    ASSERT_EQ(device_->Start(), Success);
    device_->RequestStop();
    EXPECT_TRUE(device_->IsStopRequested());
    EXPECT_TRUE(TestSupport::WaitFor([&] {
        // RequestStop only asks for the stop, so the test keeps calling Service until the state is
        // back to Open.
        device_->Service();
        return device_->GetState() == Open;
    }));
    ASSERT_EQ(device_->Start(), Success);
    device_->Stop();
    // Stop waits by itself: the state is checked straight after it, without polling.
    EXPECT_EQ(device_->GetState(), Open);

    // Stopped: the peer hears silence again.
    auto peer = Connected(zmq::socket_type::req, 1);
    // Drops the calls seen so far, so an empty list below means the engine was not called once
    // stopped.
    engine.Reset();
    const std::vector<Bytes> reply = peer->Ask("SINK_REQUEST_AUDIO", PackAudioRequest(1, 0.0));
    ASSERT_EQ(reply.size(), 2u);
    EXPECT_TRUE(AllEqual(reply[1], 0.0f));
    EXPECT_TRUE(engine.Calls().empty());

    device_->Close();
    EXPECT_EQ(device_->GetState(), Closed);
    // Close leaves the device reusable, here with a different number of outputs.
    EXPECT_EQ(OpenDevice(engine, {0}), Success);
    EXPECT_EQ(device_->Start(), Success);
    // The destructor stops, closes and ends the task from Running.
    device_.reset();
}

TEST_F(DeviceZMQTest, MalformedMessagesAreRefusedAndServingGoesOn)
{
    // A dealer may send several messages without waiting for replies and may leave out the
    // delimiter, and both are needed here.
    Peer bad(context_, zmq::socket_type::dealer, endpoint_);
    const Bytes connect = PackConnect("peer", 48000.0, 2);
    // None of these is a request; none gets a reply.
    bad.Send({Peer::Word("CONNECT_REQUEST"), connect}, false);                  // no delimiter
    bad.Send({Peer::Word("x"), Peer::Word("CONNECT_REQUEST"), connect}, false); // a delimiter that is not empty
    bad.Send({Bytes()}, false);                                                 // the delimiter alone
    // Refused payloads and unknown commands get the empty reply.
    const std::vector<Bytes> malformed[] = {
        {Peer::Word("CONNECT_REQUEST"), Bytes {0xC1}},
        {Peer::Word("CONNECT_REQUEST"), Bytes {0x91, 0x91, 0x91, 0x01}},             // nested
        {Peer::Word("CONNECT_REQUEST"), Bytes {0xDC, 0xFF, 0xFF}},                   // an array of 65535
        {Peer::Word("CONNECT_REQUEST"), Bytes {0x93, 0xDB, 0xFF, 0xFF, 0xFF, 0xFF}}, // a string of 4 GB, cut
        {Peer::Word("CONNECT_REQUEST")},                                             // no payload
        {Peer::Word("SOMETHING_ELSE"), connect},
    };
    // The messages above must stay unanswered: a stray reply would be read here as the answer to a
    // later message and put every following answer out of step.
    for (const std::vector<Bytes>& parts : malformed) {
        bad.Send(parts);
        EXPECT_EQ(bad.Receive(), std::vector<Bytes> {Bytes()}) << Text(parts[0]);
    }
    // Parts after the payload are read and dropped.
    bad.Send({Peer::Word("CONNECT_REQUEST"), connect, Peer::Word("extra"), Peer::Word("more")});
    EXPECT_EQ(Text(bad.Receive()[0]), "CONNECT_OK");

    // A message past the size bound cuts its sender off; the source keeps serving.
    Peer huge(context_, zmq::socket_type::dealer, endpoint_);
    // The payload alone is one byte over the bound. No reply is awaited, because the sender is cut
    // off.
    huge.Send({Peer::Word("CONNECT_REQUEST"), Bytes(ZMQAudioSource::kMaxMessageBytes + 1, 0x90)});
    // The peer named bad was accepted at 100 s and still holds the device. Moving the clock far
    // past its two seconds lets the next peer in.
    now_ = 200.0;
    auto good = Connected(zmq::socket_type::req, 1);
    EXPECT_EQ(good->Ask("SINK_REQUEST_AUDIO", PackAudioRequest(33, 0.0)), std::vector<Bytes> {Bytes()})
        << "more blocks than one request may ask for";
    // The refused request does not cost the peer its connection: the next one gets the command and
    // one channel.
    EXPECT_EQ(good->Ask("SINK_REQUEST_AUDIO", PackAudioRequest(1, 0.0)).size(), 2u);
}

TEST_F(DeviceZMQTest, ATakenPortMakesOpenAnswerSevenWithTheReason)
{
    // Takes the exact address the fixture's device is already bound to, so this bind must fail.
    DeviceZMQ second(endpoint_);
    second.Initialise();
    // Initialise returns nothing to check here; the empty endpoint is the first sign of the
    // failure, and Open then reports it.
    EXPECT_TRUE(second.GetBoundEndpoint().empty());
    FakeEngine engine(2);
    String error;
    EXPECT_EQ(second.Open(&FakeEngine::Callback, &engine, 48000.0f, {}, {}, {}, {0, 1}, {}, {}, {}, error), OpenFailed);
    // The message must name the address, so a user can see which port is taken.
    EXPECT_NE(std::string(error.CStr()).find(endpoint_), std::string::npos) << error.CStr();
    EXPECT_EQ(second.GetState(), Closed);
}

TEST(DriverBridgeZMQTest, TheNetworkDeviceIsTypeFourAndOnlyListedWhenIncluded)
{
    DriverBridge bridge;
    bridge.RegisterModule(Velmar::DriverNetwork, std::make_unique<DriverBridgeZMQ>("tcp://127.0.0.1:*"));
    // The flag decides whether network devices are listed. False must leave the list empty
    // although the module is registered.
    bridge.RefreshDevices(false);
    EXPECT_TRUE(bridge.GetDevices().empty());
    bridge.RefreshDevices(true);
    ASSERT_EQ(bridge.GetDevices().size(), 1u);
    const Velmar::AudioDeviceInfo& entry = bridge.GetDevices()[0];
    EXPECT_EQ(std::string(entry.name.CStr()), "Send via 0mq");
    EXPECT_EQ(entry.driverType, Velmar::DriverNetwork);
    EXPECT_EQ(entry.deviceIndex, 0);
    EXPECT_TRUE(entry.isDefault);
    EXPECT_EQ(entry.inputChannels, checked_value<uint32_t>(0u));
    // The number of inputs is known to be zero, while the number of outputs is left unset rather
    // than given as zero.
    EXPECT_FALSE(entry.outputChannels);

    // Created initialised: it opens at once.
    std::unique_ptr<Device> device = bridge.CreateDevice(Velmar::DriverNetwork, {}, {});
    ASSERT_TRUE(device);
    FakeEngine engine(1);
    String error;
    // Initialise is not called in this test, so CreateDevice has to return a device that is ready
    // to open.
    EXPECT_EQ(device->Open(&FakeEngine::Callback, &engine, 48000.0f, {}, {}, {}, {0}, {}, {}, {}, error), Success);

    // The system's modules include it.
    DriverBridge system;
    RegisterDriverModules(system);
    system.RefreshDevices(true);
    bool listed = false;
    // Searched rather than indexed, since the other modules' entries depend on the machine.
    for (const Velmar::AudioDeviceInfo& info : system.GetDevices())
        listed = listed ||
                 (info.driverType == Velmar::DriverNetwork && std::string(info.name.CStr()) == "Send via 0mq");
    EXPECT_TRUE(listed);
}
