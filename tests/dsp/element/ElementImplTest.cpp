// Test labels: threaded
#include "dsp/element/ElementImpl.h"

#include "dsp/element/ElementTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using DSPTest::TestElement;

// A parent with two children on one never-processing host.
struct Family : ::testing::Test {
    // Declared before the elements, which hold its address. Members are destroyed in reverse
    // order, so the host outlives all three.
    DSPTest::CountingHost host;
    TestElement parent {&host, "Parent"};
    TestElement first {&host, "First"};
    TestElement second {&host, "Second"};
    void SetUp() override
    {
        parent.AddChild(&first);
        parent.AddChild(&second);
    }
};

TEST_F(Family, NamesCountsAndChildren)
{
    EXPECT_EQ(parent.GetName(), String("Parent"));
    EXPECT_EQ(parent.GetSampleRate(), 44100.0f);
    EXPECT_EQ(parent.GetChannelFormat(), 1u);
    EXPECT_EQ(parent.GetChannelCount(), 2u);
    EXPECT_EQ(parent.GetPortCount(), 1u);
    EXPECT_EQ(parent.GetChildCount(), 2u);
    EXPECT_EQ(parent.GetChild(1), &second);
    // An index equal to the count is one past the last child and gives null, not an error.
    EXPECT_EQ(parent.GetChild(parent.GetChildCount()), nullptr);
    EXPECT_EQ(static_cast<const TestElement&>(parent).GetChild(5), nullptr);
    int context = 0;
    parent.SetContext(&context);
    EXPECT_EQ(parent.GetContext(), &context);
    EXPECT_TRUE(parent.QueryFlagA());
    EXPECT_EQ(parent.QueryValueD(), 0);
    EXPECT_FALSE(parent.HasExtraBytes());
    EXPECT_EQ(parent.GetCachedExtraBytesSize(), 0u);
    EXPECT_TRUE(parent.GetListA().empty());
    EXPECT_EQ(parent.GetElementHost(), &host);
}

TEST_F(Family, UpdatesNestAndReachChildren)
{
    parent.BeginUpdate();
    parent.BeginUpdate(); // inside an open update: no hook
    EXPECT_EQ(parent.beginUpdates, 1);
    // The outer begin is passed on to the children, and the nested one stops at the parent, so a
    // child also sees exactly one.
    EXPECT_EQ(first.beginUpdates, 1);
    parent.EndUpdate();
    // The count has gone from 2 to 1, so the update is still open and the end hook has to wait for
    // the outermost end.
    EXPECT_EQ(parent.endUpdates, 0);
    parent.EndUpdate();
    EXPECT_EQ(parent.endUpdates, 1);
    EXPECT_EQ(second.endUpdates, 1);
    EXPECT_EQ(parent.GetUpdateCount(), 0);

    // An unmatched end runs the hooks and never goes below zero.
    parent.EndUpdate();
    EXPECT_EQ(parent.GetUpdateCount(), 0);
    EXPECT_EQ(parent.endUpdates, 2);
    EXPECT_EQ(first.endUpdates, 2);
}

TEST_F(Family, ResetSkipsTheHookWhileClean)
{
    // A new element starts out not clean, so the first Reset runs the hook and the second finds
    // nothing to do.
    EXPECT_FALSE(parent.IsClean());
    parent.Reset();
    parent.Reset();
    EXPECT_EQ(parent.resets, 1);
    EXPECT_TRUE(parent.IsClean());
    parent.ResetAll();
    parent.ResetAll();
    // ResetAll runs the hook even on a clean element: 1 from Reset plus 2 here makes 3.
    EXPECT_EQ(parent.resets, 3);

    // A process call with audio makes it dirty again.
    float samples[2][8] = {};
    float* channels[] = {samples[0], samples[1]};
    parent.ProcessMainBus(8, channels);
    EXPECT_FALSE(parent.IsClean());
    parent.Reset();
    EXPECT_EQ(parent.resets, 4);
    parent.MarkNotClean();
    parent.Reset();
    EXPECT_EQ(parent.resets, 5);
}

TEST_F(Family, ResetPortsLeavesTheCleanFlag)
{
    parent.Reset();
    // Gives ResetPorts something to clear. The reset count must stay at 1 afterwards, because only
    // the ports are reset and the hook is not run.
    parent.SetStartOffset(5);
    parent.ResetPorts();
    EXPECT_TRUE(parent.IsClean());
    EXPECT_FALSE(parent.GetStartOffset());
    EXPECT_EQ(parent.resets, 1);
}

TEST_F(Family, ResetTakesTheProcessingLock)
{
    // A two-way handshake: held says that the other thread owns the lock, release tells it to let
    // go.
    std::atomic<bool> held {false}, release {false};
    std::thread other([&] {
        Atomic::ScopedLock lock(host.GetProcessingLock());
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    // The resetter may start only once the lock is taken, or Reset could get it first and finish
    // before the check below.
    while (!held)
        std::this_thread::yield();
    std::thread resetter([&] { parent.Reset(); });
    // Leaves Reset time to arrive at the lock. If its thread starts late the count is still 0, so
    // a slow machine does not fail the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(parent.resets, 0); // waiting for the lock
    release = true;
    // Joining before the last check guarantees that Reset has finished and its count is visible
    // here.
    resetter.join();
    other.join();
    EXPECT_EQ(parent.resets, 1);
}

TEST(ElementImplTest, ReconfigureOnlyWhenAllowedAndChanged)
{
    DSP::ReferenceElementHost host;
    TestElement element(&host, "Vesk Element", 44100.0f, 1);
    // Rate and format both differ from the current ones, so only canReconfigure can be what holds
    // the change back.
    element.Reconfigure(48000.0f, 6);
    EXPECT_EQ(element.GetSampleRate(), 44100.0f); // cannot reconfigure by default
    element.canReconfigure = true;
    element.Reconfigure(44100.0f, 1);
    EXPECT_EQ(element.formatChanges, 0); // nothing changed
    element.Reconfigure(48000.0f, 6);
    EXPECT_EQ(element.formatChanges, 1);
    EXPECT_EQ(element.GetSampleRate(), 48000.0f);
    // Format 6 stands for 8 channels here, where format 1 stands for 2.
    EXPECT_EQ(element.GetChannelCount(), 8u);

    // The rebuilt ports process the new channel count.
    std::vector<std::vector<float>> buffers(8, std::vector<float>(4, 1.0f));
    std::vector<float*> channels;
    for (auto& b : buffers)
        channels.push_back(b.data());
    // Adds the frame count for each channel whose pointer is the caller's own buffer: 8 channels
    // of 4 frames give 32, and a missing or swapped channel gives less.
    uint32_t seen = 0;
    element.audio = [&](uint32_t frames, float** ch) {
        for (uint32_t c = 0; c < 8; ++c)
            seen += ch[c] == channels[c] ? frames : 0;
    };
    element.ProcessMainBus(4, channels.data());
    EXPECT_EQ(seen, 32u);
}

TEST(ElementImplTest, FormatWithoutChannelsProcessesNoChannels)
{
    DSP::ReferenceElementHost host;
    TestElement element(&host, "Nothing", 44100.0f, 29);
    EXPECT_EQ(element.GetChannelCount(), 0u);
    float sample = 0.0f;
    float* channels[] = {&sample};
    element.SetBypassCrossfadeEnabled(true);
    element.ProcessMainBus(1, channels);
    // The port is still called once; having no channels does not skip the call.
    EXPECT_EQ(element.portCalls.size(), 1u);
}

TEST_F(Family, SuspendCommandSuspendsTheTreeAndHoldsCommands)
{
    DSPTest::Journal journal;
    // With the host counted as running, posted commands wait in the FIFO for a process call and do
    // not run at once.
    host.SetForcedRunning(true);
    parent.PostSuspend();
    // Queued behind the suspend command in the same FIFO, so it has to wait until the parent is
    // resumed.
    parent.PostCommand(std::make_unique<DSPTest::LoggedCommand>(journal, 1));
    first.PostCommand(std::make_unique<DSPTest::LoggedCommand>(journal, 2));

    // Zero frames and no channels: the call serves only to drain the commands.
    parent.ProcessMainBus(0, nullptr); // drains children first, then the suspend command
    EXPECT_TRUE(parent.IsSuspended());
    EXPECT_TRUE(first.IsSuspended());
    EXPECT_TRUE(second.IsSuspended());
    EXPECT_EQ(journal.Order('P'), std::vector<int> {2}); // the child's ran before the suspension
    EXPECT_EQ(parent.commandsExecuted, 0);               // the drain stopped at the suspend command

    parent.ProcessMainBus(0, nullptr);
    EXPECT_EQ(journal.Order('P'), std::vector<int> {2});

    parent.SetSuspended(false); // resuming executes nothing by itself
    EXPECT_FALSE(parent.IsSuspended());
    EXPECT_FALSE(second.IsSuspended());
    EXPECT_EQ(journal.Order('P'), std::vector<int> {2});
    parent.ProcessMainBus(0, nullptr);
    // The held command was kept, not dropped, and runs in the first process call after resuming.
    EXPECT_EQ(journal.Order('P'), (std::vector<int> {2, 1}));

    parent.ServiceUICommands();
    // The suspend command and the two logged ones make 3. Servicing the parent alone is enough to
    // release the child's command too.
    EXPECT_EQ(host.released.load(), 3);
    EXPECT_EQ(host.posted.load(), 3);
}

TEST_F(Family, SetSuspendedRunsPendingCommandsOnlyWhenTheFlagChanges)
{
    DSPTest::Journal journal;
    host.SetForcedRunning(true);
    parent.PostCommand(std::make_unique<DSPTest::LoggedCommand>(journal, 1));
    parent.SetSuspended(false); // not suspended: nothing happens
    EXPECT_TRUE(journal.Order('P').empty());
    // No process call is made in this test, so the command is run by SetSuspended itself, before
    // the flag reaches the children.
    parent.SetSuspended(true); // runs what is pending, then suspends
    EXPECT_EQ(journal.Order('P'), std::vector<int> {1});
    EXPECT_TRUE(first.IsSuspended());
    parent.ServiceUICommands();
}

TEST(ElementImplTest, DestructionReleasesCommandsInBothFIFOs)
{
    // Host and journal live outside the inner block because the element's destructor still reports
    // to both.
    DSPTest::CountingHost host;
    DSPTest::Journal journal;
    host.SetForcedRunning(true);
    // Starts at -1 so that a signal that never fires can be told from one that fires before a
    // release, which would store 0.
    int releasedWhenDestroyedFired = -1;
    {
        TestElement element(&host, "Preview Element");
        // Listeners hear of it only once the element has let go of its commands.
        element.GetDestroyedSignal().connect([&] { releasedWhenDestroyedFired = host.released.load(); });
        element.PostCommand(std::make_unique<DSPTest::LoggedCommand>(journal, 1, 5)); // ends in the UI FIFO
        element.ProcessMainBus(0, nullptr);
        element.PostCommand(std::make_unique<DSPTest::LoggedCommand>(journal, 2)); // stays in the process FIFO
        EXPECT_TRUE(journal.Order('D').empty());
    }
    // The command left in the process FIFO goes first, then the one in the UI FIFO, hence 2 before
    // 1.
    EXPECT_EQ(journal.Order('D'), (std::vector<int> {2, 1}));
    EXPECT_EQ(host.released.load(), 2);
    EXPECT_EQ(releasedWhenDestroyedFired, 2);
}

} // namespace
