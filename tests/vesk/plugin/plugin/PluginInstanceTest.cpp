// Test labels: threaded
#include "vesk/plugin/plugin/PluginHostFixture.h"

#include "Canvas/UI/support/HeadlessWindows.h"

#include "plugincore/editor/PluginUICodeToken.h"

#include "kvbase/util/io/ConfigFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

namespace {

// Takes the host fixture as a base class, so tests use Create, Block and Call directly. Tests that
// change the latency settings write them before Create.
class PluginInstanceTest : public ::testing::Test, public PluginHostFixture {
protected:
    void Settings(uint32_t compensation, int32_t frozen)
    {
        Util::ConfigFile store(String("SOFTWARE/Tolvane/Vesk2"));
        store.SetUInt(String("DelayCompensationEnable"), compensation);
        store.SetInt(String("FrozenSystemDelay"), frozen);
    }
    // The instance goes before the settings are put back. The fixture's destructor calls Destroy
    // again, which does nothing once the slot is null.
    void TearDown() override
    {
        Destroy();
        Settings(1, -1);
    }
    uint32_t Latency(uint32_t opcode, uint32_t side)
    {
        // A start value that no case expects, so a call that reports success without writing is
        // noticed.
        uint32_t value = 12345;
        EXPECT_EQ(Call(opcode, side, slot, &value), kPluginOk);
        return value;
    }
    // Counts and empties the log in one go; calls of other kinds are discarded too.
    size_t LatencyCalls()
    {
        size_t n = 0;
        for (const HostCall& call : TakeCalls())
            n += call.opcode == kHostLatency;
        return n;
    }
};

TEST_F(PluginInstanceTest, LatencySettings)
{
    // The elements' own latency is none: the maximizer is built in zero-latency mode.
    struct Case {
        // With compensation off, a frozen delay of 256 is ignored and 0 is reported; with it on,
        // 256 is reported as it stands.
        uint32_t compensation;
        int32_t frozen;
        int64_t reported;
    } cases[] = {{1, -1, 0}, {0, 256, 0}, {1, 256, 256}, {1, 0, 0}};
    for (const Case& c : cases) {
        Settings(c.compensation, c.frozen);
        ASSERT_EQ(Create(), kPluginOk);
        const uint32_t reported = Latency(18, 0);
        EXPECT_EQ(reported, uint32_t(c.reported)) << c.compensation << " " << c.frozen;
        EXPECT_EQ(Latency(18, 1), reported);
        EXPECT_EQ(Latency(19, 0), reported);
        // Nothing changed: the host hears nothing.
        TakeCalls();
        Instance().NotifyLatencyChanged(0);
        Instance().NotifyLatencyChanged(1);
        EXPECT_EQ(LatencyCalls(), 0u);
        // Create writes the new instance into the same slot, so the old one must be gone before
        // the next case.
        Destroy();
    }
}

TEST_F(PluginInstanceTest, AudioRunsForTwoAndAHalfSecondsAfterABlockStarts)
{
    ASSERT_EQ(Create(), kPluginOk);
    // Atomic because the instance may ask its clock from another thread while the test moves the
    // time.
    std::atomic<uint64_t> now {1000};
    Instance().SetClock([&] { return now.load(); });
    EXPECT_FALSE(Instance().IsAudioRunning());
    Block(64);
    const struct {
        // The block starts at 1000 and counts for 2500 ms: 3499 is still running, 3500 is not.
        uint64_t at;
        bool running;
    } times[] = {{1000, true}, {3499, true}, {3500, false}, {90000, false}};
    for (const auto& t : times) {
        now = t.at;
        EXPECT_EQ(Instance().IsAudioRunning(), t.running) << t.at;
    }
    now = 5000;
    Block(64);
    EXPECT_TRUE(Instance().IsAudioRunning());
    // The block at 5000 would count until 7500, but this call ends it at once with the clock
    // unmoved.
    const uint32_t inactive[2] = {0, 0};
    ASSERT_EQ(Call(20, 0, slot, const_cast<uint32_t*>(inactive)), kPluginOk);
    EXPECT_FALSE(Instance().IsAudioRunning());
}

TEST_F(PluginInstanceTest, WhoMayTouchTheProcessingSide)
{
    ASSERT_EQ(Create(), kPluginOk);
    // The clock stays at 1000, so after the first block audio counts as running for the rest of
    // the test and only the thread's identity decides.
    std::atomic<uint64_t> now {1000};
    Instance().SetClock([&] { return now.load(); });
    EXPECT_TRUE(Instance().MayAccessProcessingState()); // audio not running
    // The audio thread stays alive while the others ask, so no thread can inherit its id.
    std::promise<void> processed, finish;
    std::thread audio([&] {
        Block(64);
        processed.set_value();
        finish.get_future().wait();
    });
    processed.get_future().wait();
    EXPECT_FALSE(Instance().MayAccessProcessingState()); // running, and this is not the audio thread
    bool fromOther = true;
    // A third thread, neither the audio thread nor the one that created the instance. The join
    // makes the plain bool readable afterwards.
    std::thread other([&] { fromOther = Instance().MayAccessProcessingState(); });
    other.join();
    EXPECT_FALSE(fromOther);
    finish.set_value();
    audio.join();
    // Running a block here makes this thread the latest audio thread, which replaces the finished
    // one.
    Block(64);
    EXPECT_TRUE(Instance().MayAccessProcessingState()); // the last audio thread
    Destroy();

    ASSERT_EQ(Create(44100.0f, 9), kPluginOk); // "AU" runs every command at once
    // The clock belongs to the instance, so the new one has to be given it again.
    Instance().SetClock([&] { return now.load(); });
    std::thread auAudio([&] { Block(64); });
    auAudio.join();
    EXPECT_TRUE(Instance().MayAccessProcessingState());
}

TEST_F(PluginInstanceTest, TransportComesFromTheBlocksRecord)
{
    ASSERT_EQ(Create(48000.0f), kPluginOk);
    // Before the first block there is no transport, so the tempo is unknown rather than zero.
    EXPECT_FALSE(Instance().GetTempo().IsValid());
    KvTransport t {};
    t.tempo = 120.0;
    t.position = 30000.0;
    t.positionValid = 1;
    t.playState = 2;
    t.numerator = 3;
    t.denominator = 4;
    t.valueA = 1.5;
    t.valueAValid = 1;
    Block(64, &t);
    EXPECT_EQ(Instance().GetTempo().Value(), 120.0);
    EXPECT_EQ(Instance().GetPlayState(), 2u);
    // The copy advanced by the block; the beat is 24000 samples long.
    EXPECT_EQ(Instance().GetHostSamplePosition().Value(), 30064);
    // At 48000 Hz and 120 beats a minute a beat is 48000 * 60 / 120 = 24000 samples. Position
    // 30064 lies 6064 into the second beat, which leaves 17936.
    EXPECT_DOUBLE_EQ(Instance().GetFramesToNextBeat().Value(), 24000.0 - 6064.0);
    EXPECT_EQ(Instance().GetHostTransportValueA().Value(), 1.5);
    // Its valid flag was left at zero in the record.
    EXPECT_FALSE(Instance().GetHostTransportValueB().IsValid());
    checked_value<uint32_t> n, d;
    Instance().GetTimeSignature(n, d);
    EXPECT_EQ(n.Value(), 3u);
    EXPECT_EQ(d.Value(), 4u);
    DSP::HostTimeInfo info;
    Instance().GetTimeInfo(info);
    EXPECT_EQ(info.isPlaying.Value(), 1);

    // A play state outside the known range becomes 0, and whether the host plays is then unknown
    // instead of false. A tempo of 0 counts as no tempo, and without one no beat can be worked
    // out.
    t.playState = 5;
    t.tempo = 0.0;
    Block(64, &t);
    EXPECT_EQ(Instance().GetPlayState(), 0u);
    EXPECT_FALSE(Instance().GetTempo().IsValid());
    EXPECT_FALSE(Instance().GetFramesToNextBeat().IsValid());
    DSP::HostTimeInfo unknown;
    Instance().GetTimeInfo(unknown);
    EXPECT_FALSE(unknown.isPlaying.IsValid());
}

TEST_F(PluginInstanceTest, TheStreamPositionCountsFramesAndSettlesToZero)
{
    ASSERT_EQ(Create(), kPluginOk);
    // Very short, odd and long blocks: the position must grow by the frames asked for, 20082 in
    // all, however a long block is handled inside.
    for (uint32_t frames : {1u, 17u, 20000u, 64u})
        Block(frames);
    EXPECT_EQ(Instance().GetStreamPosition(), 1 + 17 + 20000 + 64);
    ASSERT_EQ(Call(21, 0, slot, nullptr), kPluginOk);
    EXPECT_EQ(Instance().GetStreamPosition(), 0);
}

TEST_F(PluginInstanceTest, TheTwoLocksAndTheCapture)
{
    ASSERT_EQ(Create(), kPluginOk);
    ThreadController& locks = Instance().GetThreadController();
    EXPECT_EQ(locks.GetLock(0).Name(), "PluginCore Processing CritSec");
    // An index that names no lock gives the processing lock, the same as index 0.
    EXPECT_EQ(locks.GetLock(7).Name(), "PluginCore Processing CritSec");
    EXPECT_EQ(locks.GetLock(1).Name(), "PluginCore UI CritSec");
    EXPECT_EQ(&Instance().GetProcessingLock(), &locks.GetProcessingLock());

    // Position and count start at 9 and capacity at 0, so the expected 0, 200 and 0 prove that all
    // three were written.
    uint32_t position = 9, capacity = 0, count = 9;
    KvDiagnosticRecord record {&position, &capacity, &count, nullptr, 5, 5};
    EXPECT_EQ(Call(2, 1, slot, &record), kPluginOk);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(capacity, 200u);
    EXPECT_EQ(count, 0u);
}

TEST_F(PluginInstanceTest, TheUITimerTicksEvery100MsInsideTheCodeToken)
{
    // Set up before the instance, so that the instance's timer runs in this window system, where
    // the test decides when messages are pumped.
    HeadlessWindows system;
    ASSERT_EQ(Create(), kPluginOk);
    TakeCalls();
    // The tick is due at 100 ms: nothing after 99, then one enter and leave pair after one more.
    system->Sleep(99);
    system->PumpPending();
    EXPECT_TRUE(TakeCalls().empty());
    system->Sleep(1);
    system->PumpPending();
    const std::vector<HostCall> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].opcode, uint32_t(kHostEnterUI));
    EXPECT_EQ(calls[1].opcode, uint32_t(kHostLeaveUI));
    Destroy();
    // Five periods long, so a timer that outlived the instance would show.
    system->Sleep(500);
    system->PumpPending();
    EXPECT_TRUE(TakeCalls().empty());
}

// No host pumps the library's window queue: its own UI thread does, so the timer ticks
// through the entry point alone, each tick one entry into UI code and one exit.
TEST_F(PluginInstanceTest, TheUITimerTicksTenTimesASecondWithoutAHostThatPumps)
{
    ASSERT_EQ(Create(), kPluginOk);
    ASSERT_EQ(Call(5, 0, slot, nullptr), kPluginOk);
    TakeCalls();
    // Eleven ticks enclose ten full periods.
    constexpr size_t kTicks = 11;
    std::vector<HostCall> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    size_t enters = 0;
    while (enters < kTicks && std::chrono::steady_clock::now() < deadline) {
        // Takes the log in portions and keeps the UI entries and exits, since other host calls may
        // come between them.
        for (const HostCall& call : TakeCalls())
            if (call.opcode == kHostEnterUI || call.opcode == kHostLeaveUI) {
                seen.push_back(call);
                enters += call.opcode == kHostEnterUI;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(enters, kTicks) << "the UI timer did not tick";
    // Stops at the last full pair: the loop above may end between an enter and its leave.
    for (size_t i = 0; i + 1 < seen.size(); i += 2) {
        EXPECT_EQ(seen[i].opcode, uint32_t(kHostEnterUI)) << i;
        EXPECT_EQ(seen[i + 1].opcode, uint32_t(kHostLeaveUI)) << i;
    }
    // Ten periods of 100 ms at the least: never faster than the definition's interval.
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(seen[2 * (kTicks - 1)].at - seen[0].at);
    EXPECT_GE(span.count(), 950);
    Destroy();
    TakeCalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(TakeCalls().empty()) << "a tick after the instance went";
}

TEST_F(PluginInstanceTest, UICodeTellsTheHostAndStopsAfterTeardown)
{
    HeadlessWindows system; // pumped by no one: no tick comes between
    ASSERT_EQ(Create(), kPluginOk);
    // A share of the ownership, so the token can still be used after it is unlinked from the
    // instance.
    std::shared_ptr<PluginUICodeToken> token = Instance().GetUICodeToken();
    TakeCalls();
    {
        const UI::UICodeScope outer(token);
        // Nested scopes count as one stay in UI code: the host hears the outer enter and the outer
        // leave.
        const UI::UICodeScope inner(token);
    }
    const std::vector<HostCall> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].opcode, uint32_t(kHostEnterUI));
    EXPECT_EQ(calls[1].opcode, uint32_t(kHostLeaveUI));

    // Held by pointer so that the scope can be ended by hand after the unlink. Its enter has
    // reached the host, but the leave must not, as the token no longer has an instance to speak
    // for.
    auto scope = std::make_unique<UI::UICodeScope>(token);
    TakeCalls();
    // The host may not destroy an instance inside UI code of another thread; here the token
    // is only held, and its lock comes with it.
    token->Unlink();
    scope.reset();
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(PluginInstanceTest, WhatTheHostLeftInTheBuffersIsNotHeard)
{
    ASSERT_EQ(Create(), kPluginOk);
    // A second instance in the same state serves as the reference; its Block helper hands over
    // zeroed buffers.
    PluginHostFixture clean;
    ASSERT_EQ(clean.Create(), kPluginOk);
    // Not a number, both infinities, a subnormal and a huge finite value, repeated sixty times
    // over the 300 frames.
    const float junk[] = {std::nanf(""), INFINITY, -INFINITY, 1e-42f, 1e30f};
    // Several blocks in a row, so junk that got into the processing state would still show in a
    // later block.
    for (int block = 0; block < 4; ++block) {
        ASSERT_EQ(clean.Block(300), kPluginOk);
        std::vector<float> dirtyLeft(300), dirtyRight(300);
        for (size_t i = 0; i < 300; ++i)
            dirtyLeft[i] = dirtyRight[i] = junk[i % std::size(junk)];
        float* dirty[2] = {dirtyLeft.data(), dirtyRight.data()};
        // Built by hand because the Block helper would clear the buffers first.
        KvBlockRecord record {};
        record.frames = 300;
        record.channels = dirty;
        record.transport = &transport;
        ASSERT_EQ(Call(22, 0, slot, &record), kPluginOk);
        // An exact comparison, in which a NaN equals nothing, so a single one left in the output
        // fails it.
        EXPECT_EQ(dirtyLeft, clean.left) << "block " << block;
        EXPECT_EQ(dirtyRight, clean.right) << "block " << block;
    }
}

} // namespace
