// Test labels: threaded
#include "dsp/element/ReferenceElementHost.h"

#include "dsp/element/ElementTestSupport.h"

#include "kvbase/util/threads/TaskQueue.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using DSP::ReferenceElementHost;

TEST(ReferenceElementHostTest, AudioRunsFor2500MsAfterACallBegan)
{
    // Declared before the host, which keeps a function that reads this clock.
    DSPTest::ManualClock clock;
    ReferenceElementHost host(clock.Function());
    EXPECT_FALSE(host.IsAudioRunning()); // never processed
    clock.now = 0;                       // a call at tick 0 counts
    {
        // The call begins here and ends with the enclosing scope.
        ReferenceElementHost::ProcessCall call(host);
        clock.now = 100000;
        EXPECT_TRUE(host.IsAudioRunning()); // under way
    }
    // Time counts from the start of the call, not its end. It began at tick 0 and the clock is at
    // 100000, so the window is long over once the call ends.
    EXPECT_FALSE(host.IsAudioRunning());
    clock.now = 200000;
    host.BeginProcessCall();
    host.EndProcessCall();
    // The window excludes its end: 2499 ms after the start still counts as running, 2500 does not.
    clock.now = 200000 + 2499;
    EXPECT_TRUE(host.IsAudioRunning());
    clock.now = 200000 + 2500;
    EXPECT_FALSE(host.IsAudioRunning());
    // Forcing wins even though the window has just run out.
    host.SetForcedRunning(true);
    EXPECT_TRUE(host.IsAudioRunning());
}

TEST(ReferenceElementHostTest, ReleasedHeapFallbackIsFreedAndLeavesTheOffset)
{
    ReferenceElementHost host;
    host.ReserveScratch(1024);
    void* inBlock = host.AllocateScratch(800);
    // 800 of the 1024 bytes are taken, so only 224 remain and a request for 400 has to come from
    // the heap.
    void* onHeap = host.AllocateScratch(400); // does not fit the rest
    ASSERT_NE(inBlock, nullptr);
    ASSERT_NE(onHeap, nullptr);
    EXPECT_EQ(host.GetScratchBytesInUse(), 800u);
    // Taking 400 off the offset here would leave 400 in use and let a later allocation overlap
    // inBlock, which is still held.
    host.ReleaseScratch(onHeap, 400); // freed (the leak checker watches), offset kept
    EXPECT_EQ(host.GetScratchBytesInUse(), 800u);
    host.ReleaseScratch(inBlock, 800);
    EXPECT_EQ(host.GetScratchBytesInUse(), 0u);

    // Without a reservation everything comes from the heap and nothing is counted.
    ReferenceElementHost empty;
    // Still has to be released with its size, although the count stays at 0.
    void* block = empty.AllocateScratch(64);
    EXPECT_EQ(empty.GetScratchBytesInUse(), 0u);
    empty.ReleaseScratch(block, 64);
}

TEST(ReferenceElementHostTest, FFTSetUpsByOrder)
{
    ReferenceElementHost host;
    EXPECT_EQ(host.GetFFTWorkBuffer(), nullptr);
    EXPECT_EQ(host.GetFFT(32), nullptr);
    // An order this large must be refused quietly, without creating the work buffer.
    host.PrepareFFT(32);
    EXPECT_EQ(host.GetFFTWorkBuffer(), nullptr); // order 32 built nothing
    host.PrepareFFT(8);
    IPP::FFTState_Float* setup = host.GetFFT(8);
    ASSERT_NE(setup, nullptr);
    // Asking again returns the same set-up instead of building another.
    EXPECT_EQ(host.GetFFT(8), setup);
    // The order is a power of two: 8 gives 256 points.
    EXPECT_EQ(Util::VecMath::RealFFTGetSize(setup), 256);
    EXPECT_NE(host.GetFFTWorkBuffer(), nullptr);

    // GetFFT builds on demand; the one work buffer serves every set-up built so far,
    // and each inverse divides by the point count (the sanitizer watches the buffer).
    ASSERT_NE(host.GetFFT(11), nullptr);
    // Order 8 runs after order 11 was built, so the smaller set-up is tried with the buffer as the
    // larger one left it. The buffer is fetched for each transform instead of being held across
    // builds.
    for (uint32_t order : {8u, 11u}) {
        const size_t n = size_t(1) << order;
        // A real transform of n points has n / 2 + 1 complex bins, which take n + 2 floats: 258
        // for 256 points.
        std::vector<float> time(n), spectrum(n + 2), back(n);
        // Whole numbers from -6 to 6 that cancel over each 13 samples, so the DC sum comes from
        // the tail alone. 256 is 19 * 13 + 9, and the last 9 samples add up to -10; a scaled
        // transform would miss that value.
        for (size_t i = 0; i < n; ++i)
            time[i] = float((i * 7) % 13) - 6.0f;
        Util::VecMath::RealFFTForward(host.GetFFT(order), time.data(), spectrum.data(), host.GetFFTWorkBuffer());
        EXPECT_FLOAT_EQ(spectrum[0], std::accumulate(time.begin(), time.end(), 0.0f)) << order; // unscaled DC
        Util::VecMath::RealFFTInverse(host.GetFFT(order), spectrum.data(), back.data(), host.GetFFTWorkBuffer());
        for (size_t i = 0; i < n; ++i)
            ASSERT_NEAR(back[i], time[i], 1e-4) << order << " " << i;
    }
}

TEST(ReferenceElementHostTest, ThreadsAndProcessingStateAccess)
{
    DSPTest::ManualClock clock;
    ReferenceElementHost host(clock.Function());
    // With no processing thread known, any caller counts as being off it.
    EXPECT_EQ(host.IsNotProcessingThread(), 1u); // none recorded yet
    // A fresh host starts out reconfiguring, which by itself grants access to the processing
    // state.
    EXPECT_TRUE(host.IsReconfiguring());
    EXPECT_TRUE(host.MayAccessProcessingState());

    std::thread audio([&] {
        // Marks this thread as the processing thread, so access is granted here.
        ReferenceElementHost::ProcessCall call(host);
        EXPECT_EQ(host.IsNotProcessingThread(), 0u);
        EXPECT_TRUE(host.MayAccessProcessingState());
    });
    // Joined first, so the checks below see a finished call and a recorded thread that is not this
    // one.
    audio.join();
    EXPECT_EQ(host.IsNotProcessingThread(), 1u);
    EXPECT_TRUE(host.MayAccessProcessingState()); // still reconfiguring
    host.SetReconfiguring(false);
    // The call is over, but the clock has not moved since it began, so audio still counts as
    // running. With reconfiguring off and the wrong thread asking, nothing grants access.
    EXPECT_FALSE(host.MayAccessProcessingState()); // audio runs on another thread
    // Reaches the end of the 2500 ms window, so audio counts as stopped and access is open again.
    clock.now += 2500;
    EXPECT_TRUE(host.MayAccessProcessingState());
}

TEST(ReferenceElementHostTest, EngineAnswers)
{
    ReferenceElementHost host;
    // These are the answers of a host that has been told nothing: fixed names and limits, and
    // empty values for what an engine would supply.
    EXPECT_EQ(host.GetMaxBlockSize(), 8192u);
    EXPECT_EQ(host.GetProcessingLock().Name(), String("ElementHostImpl"));
    EXPECT_EQ(host.GetPoolAllocator().Name(), String("ElementHost PoolAllocator"));
    EXPECT_EQ(host.GetScratchPool().Name(), String("PluginMemoryPool"));
    EXPECT_TRUE(host.IsEditorOpen());
    EXPECT_TRUE(host.IsTearingDown());
    EXPECT_EQ(host.GetStreamPosition(), 0);
    EXPECT_EQ(host.GetPlayState(), 0u);
    EXPECT_FALSE(host.GetTempo());
    EXPECT_FALSE(host.GetFramesToNextBeat());
    EXPECT_FALSE(host.GetHostSamplePosition());
    EXPECT_FALSE(host.GetExtraTransportValue());
    EXPECT_FALSE(host.GetHostBlockFlagB());
    ASSERT_TRUE(host.GetTaskQueue());
    EXPECT_TRUE(host.GetTaskQueue()->IsParallel());

    host.NotifyLatencyChanged(0);
    // The same value again still counts: notifications are tallied per call, not per change.
    host.NotifyLatencyChanged(0);
    EXPECT_EQ(host.GetLatencyNotificationCount(), 2u);
    EXPECT_FALSE(host.TakeRefreshRequest());
    host.RequestHostRefresh();
    // Taking the request also clears it, so the second take finds nothing.
    EXPECT_TRUE(host.TakeRefreshRequest());
    EXPECT_FALSE(host.TakeRefreshRequest());
    host.SetSubBlockOffset(77);
    EXPECT_EQ(host.GetSubBlockOffset(), 77u);

    DSP::HostTimeInfo record;
    record.isPlaying = 1;
    record.samplePosition = 4410;
    // With no transport record set yet, the sample position is answered from this record.
    host.SetTimeInfo(record);
    DSP::HostTimeInfo info;
    host.GetTimeInfo(info);
    EXPECT_EQ(info.samplePosition, checked_value<int64_t>(4410));
    EXPECT_EQ(host.GetHostSamplePosition(), checked_value<int64_t>(4410));

    DSP::HostTransport transport;
    transport.tempo = 120;
    transport.sampleRate = 44100;
    transport.samplePosition = 1.0;
    host.SetTransport(transport);
    EXPECT_EQ(host.GetTempo(), checked_value<double>(120.0));
    // 120 bpm at 44100 Hz is 22050 frames to a beat, and position 1 leaves 22049.
    EXPECT_EQ(host.GetFramesToNextBeat(), checked_value<double>(22049.0));
}

TEST(ReferenceElementHostTest, TheUserTempoAnswersAheadOfTheTransportRecord)
{
    // Rows with this value skip the setter below, so they test a host whose user tempo was never
    // touched.
    constexpr double kNone = 0.0; // nothing set, as a fresh host has it
    const struct {
        double user, record;
        checked_value<double> expected;
    } cases[] = {
        {kNone, 0.0, {}},
        {kNone, 97.5, 97.5},
        {93.5, 0.0, 93.5},
        {93.5, 120.0, 93.5},
        // What is not a tempo hands the answer back to the record.
        {-30.0, 120.0, 120.0},
        {-30.0, 0.0, {}},
        {std::numeric_limits<double>::quiet_NaN(), 120.0, 120.0},
        {std::numeric_limits<double>::infinity(), 120.0, 120.0},
    };
    for (const auto& c : cases) {
        // A new host for each row, so no tempo carries over from the row before.
        ReferenceElementHost host;
        DSP::HostTransport record;
        record.tempo = c.record;
        host.SetTransport(record);
        // NaN compares unequal to everything, so the NaN row does reach the setter.
        if (c.user != kNone)
            host.SetUserTempo(c.user);
        EXPECT_EQ(host.GetTempo(), c.expected) << c.user << " over " << c.record;
    }
    // Set once, a later record changes nothing; cleared, the record answers again.
    ReferenceElementHost host;
    // Here the user tempo comes before the record, the reverse of the table's order; it wins
    // either way.
    host.SetUserTempo(80.0);
    DSP::HostTransport record;
    record.tempo = 120.0;
    host.SetTransport(record);
    EXPECT_EQ(host.GetTempo(), checked_value<double>(80.0));
    // Zero clears the user tempo and uncovers the record, which was kept all along.
    host.SetUserTempo(0.0);
    EXPECT_EQ(host.GetTempo(), checked_value<double>(120.0));
}

TEST(ReferenceElementHostTest, TheUserTempoCrossesFromTheEditorToTheAudioThread)
{
    ReferenceElementHost host;
    DSP::HostTransport record;
    record.tempo = 120.0; // the engine's own, written before its audio thread starts
    host.SetTransport(record);
    constexpr double kFirst = 200.0;
    constexpr int kWrites = 500;
    // 200 + 500 - 1 = 699, the value the loop below writes last.
    constexpr double kLast = kFirst + kWrites - 1;
    std::thread audio([&] {
        double seen = 0.0;
        bool ordered = true;
        const bool reached = TestSupport::Eventually([&] {
            const checked_value<double> tempo = host.GetTempo();
            // A missing tempo becomes -1, which is not a known value and so fails the order check.
            const double now = tempo.ValueOr(-1.0);
            // The record until the first write, then written values only, never an older one.
            const bool known = now == 120.0 || (now >= kFirst && now <= kLast && std::floor(now) == now);
            if (!known || now < seen || (seen >= kFirst && now == 120.0))
                ordered = false;
            // Keeps the highest value so far, so any step back is caught. The reader may skip
            // values, as it need not see all 500 writes.
            seen = std::max(seen, now);
            return now == kLast;
        });
        EXPECT_TRUE(reached);
        EXPECT_TRUE(ordered) << "last seen " << seen;
    });
    // The final value stays in place after the loop, so a slow reader can still reach it.
    for (int i = 0; i < kWrites; ++i)
        host.SetUserTempo(kFirst + i);
    // Must come before the function returns: the thread uses these locals by reference, and
    // destroying a joinable std::thread ends the program.
    audio.join();
}

// The base class's own defaults, seen through a host that supplies only what is abstract.
struct BareHost : DSP::ElementHost {
    void ReserveScratch(uint32_t) override {}
    void* AllocateScratch(uint32_t) override { return nullptr; }
    void ReleaseScratch(void*, uint32_t) override {}
    uint32_t GetScratchBytesInUse() override { return 0; }
    void PrepareFFT(uint32_t) override {}
    IPP::FFTState_Float* GetFFT(uint32_t) override { return nullptr; }
    uint8_t* GetFFTWorkBuffer() override { return nullptr; }
    bool IsAudioRunning() override { return false; }
    Atomic::CriticalSection& GetProcessingLock() override { return lock; }
    void ReservedNotification(uint32_t) override {}
    void NotifyLatencyChanged(int32_t) override {}
    bool IsReconfiguring() override { return false; }
    uint32_t IsNotProcessingThread() override { return 1; }
    bool MayAccessProcessingState() override { return true; }
    bool IsTearingDown() override { return false; }
    void OnCommandPosted(DSP::Element*, DSP::DSPCommand*) override {}
    void ReleaseCommand(DSP::Element*, DSP::DSPCommand*) override {}
    std::shared_ptr<Util::TaskQueue> GetTaskQueue() override { return {}; }
    bool IsEditorOpen() override { return false; }
    void BeginEdit(DSP::Element*, const String&) override {}
    void EndEdit(DSP::Element*, const String&) override {}
    void PerformEdit(DSP::Element*, const String&) override {}
    // A member because GetProcessingLock returns a reference to it.
    Atomic::CriticalSection lock {"Bare"};
};

TEST(ReferenceElementHostTest, BaseDefaults)
{
    BareHost host;
    EXPECT_EQ(host.GetMaxBlockSize(), 8192u);
    // The base offers a pool allocator even with nothing set up, with a block size of 0.
    EXPECT_EQ(host.GetPoolAllocator().GetBlockSize(), 0u);
    // The base drops the offset, so it reads back as 0.
    host.SetSubBlockOffset(5);
    EXPECT_EQ(host.GetSubBlockOffset(), 0u);
    DSP::HostTimeInfo info;
    info.samplePosition = 12;
    host.GetTimeInfo(info);
    EXPECT_EQ(info.samplePosition, checked_value<int64_t>(12)); // left as prepared
    // Filled beforehand so that the checks prove the call empties both outputs, unlike
    // GetTimeInfo, which leaves its argument alone.
    checked_value<uint32_t> numerator = 3u, denominator = 4u;
    host.GetTimeSignature(numerator, denominator);
    EXPECT_FALSE(numerator);
    EXPECT_FALSE(denominator);
    // Again starts from set values, so an output left untouched would fail the checks.
    checked_value<bool> flag = true;
    checked_value<double> first = 1.0, second = 2.0;
    host.GetHostCycle(flag, first, second);
    EXPECT_FALSE(flag);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(host.GetReservedPair());
    EXPECT_FALSE(host.GetHostTransportValueA());
}

} // namespace
