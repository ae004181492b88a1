// Test labels: realtime
// A steady-state process call must neither allocate nor wait on any lock but the
// processing lock. This program replaces the global allocator and the blocking
// mutex entry with counting versions; only calls made while the calling thread's
// flag is on count, and each blocking entry records which mutex it was.

#include "dsp/element/ElementImpl.h"

#include "dsp/element/ElementTestSupport.h"
#include "dsp/element/FunctionObjectCommand.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

namespace {

using namespace RealTimeProbe;
using CountingScope = RealTimeProbe::Scope;

// The mutexes behind the calls made in fn, as the hook sees them.
template <typename F> std::vector<const void*> MutexesOf(F fn)
{
    {
        CountingScope scope;
        fn();
    }
    return std::vector<const void*>(gLocked, gLocked + gLockedCount);
}

bool Contains(const std::vector<const void*>& set, const void* p)
{
    return std::find(set.begin(), set.end(), p) != set.end();
}

// Steady state: audio runs, the UI thread keeps posting and servicing commands, and
// the audio thread processes 32-frame blocks with the bypass crossfade (the path
// that uses the scratch memory) and a pending command to run in many of them.
TEST(ElementImplRealTimeTest, SteadyStateProcessAllocatesNothingAndWaitsOnlyForTheProcessingLock)
{
    DSPTest::CountingHost host;
    host.SetForcedRunning(true);
    DSPTest::TestElement element(&host, "Vesk Element");
    element.latency = 5;
    element.maxLatency = 64;
    element.recordPortCalls = false;
    element.SetBypassCrossfadeEnabled(true);
    element.Reset();
    float gain = 1.0f;
    element.audio = [&](uint32_t frames, float** channels) {
        for (int c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < frames; ++i)
                channels[c][i] *= gain;
    };

    // The one lock the processing path may wait for: the host pools' locks are only tried.
    const auto processing = MutexesOf([&] {
        host.GetProcessingLock().Enter();
        host.GetProcessingLock().Leave();
    });
    ASSERT_EQ(processing.size(), 1u);

    std::atomic<bool> stop {false};
    std::atomic<int> executed {0};
    std::thread ui([&] {
        while (!stop) {
            element.PostCommand(std::make_unique<DSP::FunctionObjectCommand>([&] {
                gain = gain == 1.0f ? 0.5f : 1.0f;
                ++executed;
            }));
            element.ServiceUICommands();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });

    std::vector<float> left(32), right(32);
    float* channels[] = {left.data(), right.data()};
    int failures = 0;
    // Unpaced cycles can outrun the UI thread, so the run lasts until enough commands have run
    // on the audio side both before and after the bypass fade starts, within a generous bound.
    constexpr int kCommands = 20;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int bypassedAt = -1;
    int executedAtBypass = 0;
    for (int cycle = 0; failures == 0; ++cycle) {
        if (bypassedAt >= 0 && cycle >= bypassedAt + 1500 && executed - executedAtBypass >= kCommands)
            break;
        if (cycle % 64 == 0 && std::chrono::steady_clock::now() > giveUp)
            break;
        std::fill(left.begin(), left.end(), 1.0f);
        std::fill(right.begin(), right.end(), 1.0f);
        if (bypassedAt < 0 && cycle >= 1500 && executed >= kCommands) {
            element.active = false; // a bypass fade in the middle of the run
            bypassedAt = cycle;
            executedAtBypass = executed;
        }
        int allocations = 0;
        std::vector<const void*> locked;
        {
            DSP::ReferenceElementHost::ProcessCall call(host);
            CountingScope scope;
            element.ProcessMainBus(32, channels);
            tCounting = false;
            allocations = gAllocations;
            locked.assign(gLocked, gLocked + gLockedCount);
        }
        if (cycle < 10)
            continue; // warm-up: the UI FIFO may still grow to its working size
        EXPECT_EQ(allocations, 0) << "cycle " << cycle;
        int processingEntries = 0;
        for (const void* mutex : locked) {
            if (Contains(processing, mutex))
                ++processingEntries;
            else
                ADD_FAILURE() << "cycle " << cycle << ": a lock shared with the UI side";
        }
        EXPECT_EQ(processingEntries, 1) << "cycle " << cycle;
        if (allocations != 0 || processingEntries != 1)
            ++failures;
    }
    stop = true;
    ui.join();
    host.SetForcedRunning(false);
    ASSERT_GE(bypassedAt, 0) << "the UI thread's commands never ran on the audio side";
    EXPECT_GE(executed - executedAtBypass, kCommands) << "commands stopped running during the fade";
    EXPECT_EQ(host.GetScratchBytesInUse(), 0u);
}

// A call longer than the host's largest block, while the bypass fade runs: the dry copy must
// fit the scratch reserved for that block size, and the fade must run on across the pieces.
TEST(ElementImplRealTimeTest, ALongCallDuringTheBypassFadeAllocatesNothing)
{
    DSPTest::CountingHost host;
    host.maxBlock = 32;
    DSPTest::TestElement element(&host, "Vesk Element");
    element.recordPortCalls = false;
    element.SetBypassCrossfadeEnabled(true);
    element.Reset();
    element.audio = [](uint32_t frames, float** channels) {
        for (int c = 0; c < 2; ++c)
            std::fill(channels[c], channels[c] + frames, 0.0f); // what comes out is the dry path
    };
    std::vector<float> left(100), right(100), out;
    float* channels[] = {left.data(), right.data()};
    for (int call = 0; call < 8; ++call) {
        std::fill(left.begin(), left.end(), 1.0f);
        std::fill(right.begin(), right.end(), 1.0f);
        if (call == 1)
            element.active = false;
        int allocations = 0;
        {
            DSP::ReferenceElementHost::ProcessCall process(host);
            CountingScope scope;
            element.ProcessMainBus(100, channels);
            tCounting = false;
            allocations = gAllocations;
        }
        EXPECT_EQ(allocations, 0) << "call " << call;
        if (call >= 1)
            out.insert(out.end(), left.begin(), left.end());
    }
    // Processed (0) to dry (1), never falling back; the first piece of a call notices the change.
    EXPECT_EQ(out.front(), 0.0f);
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_GE(out[i], out[i - 1]) << i;
    EXPECT_EQ(out.back(), 1.0f);
    EXPECT_EQ(host.GetScratchBytesInUse(), 0u);
}

} // namespace
