/*
 * Drives an ElementHostImpl through a clock that each test sets by hand, so answers that depend on
 * elapsed time are checked without sleeping. BeginProcessing ties the host to the calling thread
 * until EndProcessing, so thread-dependent questions are also asked from a short-lived second
 * thread.
 */
#include "zoriduz/audio/ElementHostImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Velmar::ElementHostImpl;

struct HostFixture : ::testing::Test {
    // Declared before the host because the clock callback reads it, and members are initialised in
    // order. It is atomic since the second thread may reach the callback through the host.
    std::atomic<uint64_t> now {50000};
    ElementHostImpl host {[this] { return now.load(); }};

    // Answers a question on another thread.
    template <typename F> auto Elsewhere(F f)
    {
        decltype(f()) answer {};
        // Joining before the return keeps the captured references valid and makes the answer
        // visible to this thread.
        std::thread([&] { answer = f(); }).join();
        return answer;
    }
};

TEST_F(HostFixture, AFreshHostIsIdle)
{
    EXPECT_FALSE(host.IsAudioRunning());
    EXPECT_EQ(host.GetMaxBlockSize(), 8192u);
    EXPECT_EQ(host.GetStreamPosition(), 0);
    EXPECT_TRUE(host.IsReconfiguring());
    EXPECT_EQ(host.IsNotProcessingThread(), 1u);
    EXPECT_TRUE(host.MayAccessProcessingState());
    EXPECT_FALSE(host.GetTempo());
    EXPECT_FALSE(host.GetHostTransportValueA());
    EXPECT_FALSE(host.GetFramesToNextBeat());
    EXPECT_FALSE(host.GetReservedPair());
    EXPECT_FALSE(host.GetExtraTransportValue());
    EXPECT_EQ(host.GetPlayState(), 0u);
    EXPECT_FALSE(host.GetHostBlockFlagA());
    EXPECT_FALSE(host.GetHostBlockFlagB());
    EXPECT_TRUE(host.IsTearingDown());
    EXPECT_TRUE(host.IsEditorOpen());
    EXPECT_EQ(host.GetProcessingLock().Name(), "ElementHostImpl");
    EXPECT_FALSE(host.TakeRequest());
    host.RequestHostRefresh();
    EXPECT_TRUE(host.TakeRequest());
    EXPECT_FALSE(host.TakeRequest());
}

TEST_F(HostFixture, AudioRunsFor2500MsAfterABegin)
{
    host.BeginProcessing();
    EXPECT_TRUE(host.IsAudioRunning());
    EXPECT_EQ(host.IsNotProcessingThread(), 0u);
    EXPECT_EQ(Elsewhere([&] { return host.IsNotProcessingThread(); }), 1u);
    host.EndProcessing();
    EXPECT_EQ(host.IsNotProcessingThread(), 1u);

    // The period counts from BeginProcessing at 50000, and EndProcessing does not cut it short:
    // 52499 still counts as running, 52500 does not.
    now = 50000 + 2499;
    EXPECT_TRUE(host.IsAudioRunning());
    now = 50000 + 2500;
    EXPECT_FALSE(host.IsAudioRunning());
}

TEST_F(HostFixture, CommandsRunAtOnceOnlyWhenSafe)
{
    host.BeginProcessing();
    host.EndProcessing();
    // The clock has not moved, so audio still counts as running, and only the reconfiguring flag
    // differs between the two answers.
    host.SetReconfiguring(false);
    EXPECT_FALSE(Elsewhere([&] { return host.MayAccessProcessingState(); }));
    host.SetReconfiguring(true);
    EXPECT_TRUE(Elsewhere([&] { return host.MayAccessProcessingState(); }));
}

TEST_F(HostFixture, TryBeginFailsWhileAnotherThreadProcesses)
{
    host.BeginProcessing();
    EXPECT_FALSE(Elsewhere([&] { return host.TryBeginProcessing(); }));
    host.EndProcessing();
    EXPECT_TRUE(Elsewhere([&] {
        const bool began = host.TryBeginProcessing();
        // Only a successful try may be paired with EndProcessing, and the thread has to do so
        // itself before it finishes.
        if (began)
            host.EndProcessing();
        return began;
    }));
}

TEST_F(HostFixture, TimeInfoIsCopied)
{
    DSP::HostTimeInfo info;
    info.isPlaying = 1;
    info.samplePosition = int64_t {12345};
    host.SetTimeInfo(info);
    DSP::HostTimeInfo copy;
    host.GetTimeInfo(copy);
    EXPECT_EQ(copy.samplePosition, info.samplePosition);
    EXPECT_EQ(host.GetHostSamplePosition(), checked_value<int64_t>(12345));
    host.SetSubBlockOffset(17);
    EXPECT_EQ(host.GetSubBlockOffset(), 17u);
}

} // namespace
