// Test labels: realtime
// The audio side of a FIFO pop and of a pipe's high-priority service must
// neither allocate nor wait on a lock once running steadily. This program
// replaces the global allocator and the blocking mutex entry with counting
// versions; only calls made while the calling thread's flag is on count.

#include "kvbase/util/memory/PoolAllocator.h"
#include "kvbase/util/memory/ScratchPool.h"
#include "kvbase/util/threads/CommandPipe.h"
#include "kvbase/util/threads/FIFO.h"
#include "kvbase/util/threads/WaitCondition.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

namespace {

using namespace RealTimeProbe;
using AudioSideScope = RealTimeProbe::Scope;

#ifdef KV_REALTIME_SANITIZER
void* AllocateOnTheAudioThread(std::size_t bytes) KV_REALTIME
{
    return std::malloc(bytes);
}

// The marks are live in this build: what a marked function does wrong ends the program.
TEST(RealTimeAllocationTest, TheRealTimeSanitizerSeesMarkedFunctions)
{
    EXPECT_DEATH(std::free(AllocateOnTheAudioThread(16)), "RealtimeSanitizer");
}
#endif

TEST(RealTimeAllocationTest, TheCountersSeeWhatTheyShould)
{
    Atomic::CriticalSection lock("Probe");
    int* block = nullptr;
    {
        AudioSideScope audio;
        block = new int(1);
        lock.Enter();
        lock.Leave();
    }
    EXPECT_EQ(gAllocations, 1);
    EXPECT_EQ(gBlockingLocks, 1);
    delete block;
}

// A processing cycle's pool calls wait for nothing while nobody else is inside the pool:
// the mark is read without the lock, the rest only try it.
TEST(RealTimeAllocationTest, PoolCallsOfACycleOnlyTryTheirLocks)
{
    Util::PoolAllocator allocator("ElementHost PoolAllocator", 1024);
    Util::ScratchPool scratch("PluginMemoryPool", 1024);
    int32_t mark = 0;
    void* block = nullptr;
    void* piece = nullptr;
    const struct {
        const char* name;
        std::function<void()> call;
        int tries;
    } calls[] = {{"mark", [&] { mark = allocator.GetMark(); }, 0},
                 {"pool allocation", [&] { block = allocator.Allocate(64); }, 1},
                 {"scratch allocation", [&] { piece = scratch.Allocate(128); }, 1},
                 {"scratch release", [&] { scratch.Release(piece, 128); }, 1},
                 {"rewind", [&] { allocator.Rewind(mark); }, 1}};
    for (const auto& c : calls) {
        const Counts counts = CountDuring(c.call);
        EXPECT_EQ(counts.allocations, 0) << c.name;
        EXPECT_TRUE(counts.locked.empty()) << c.name;
        EXPECT_EQ(int(TriedMutexes().size()), c.tries) << c.name;
        EXPECT_EQ(counts.busyTries, 0) << c.name;
    }
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(allocator.GetMark(), 0);
    EXPECT_EQ(scratch.GetRunningOffset(), 0);
}

struct MidiEvent {
    uint32_t message;
    uint32_t sampleOffset;
};

TEST(RealTimeAllocationTest, FifoPopOnTheAudioSide)
{
    Util::FIFO<MidiEvent> midi("MIDI event FIFO", 1024, true);
    Util::FIFO<void*> commands("Element Process FIFO", 512, true);
    int values[600];
    std::atomic<bool> filled {false}, drained {false};
    std::thread ui([&] {
        for (uint32_t i = 0; i < 600; ++i) { // grows the pointer ring on this side
            midi.Push({0x900000u + i, i});
            commands.Push(&values[i]);
        }
        filled = true;
    });
    std::thread audio([&] {
        while (!filled)
            std::this_thread::yield();
        AudioSideScope scope;
        MidiEvent event {};
        void* command = nullptr;
        int popped = 0;
        while (midi.Pop(event) && commands.Pop(command))
            ++popped;
        while (commands.Pop(command)) {}
        tCounting = false;
        EXPECT_EQ(popped, 600);
        drained = true;
    });
    ui.join();
    audio.join();
    EXPECT_TRUE(drained);
    EXPECT_EQ(gAllocations, 0);
    EXPECT_EQ(gBlockingLocks, 0);
}

class Circulating : public Atomic::Command {
public:
    bool ExecuteHigh() override
    {
        ++highRuns;
        return true;
    }
    bool ExecuteLow() override { return ++lowRuns < 50; }
    int highRuns = 0;
    int lowRuns = 0;
};

// Steady state: the low side keeps commands circulating and drains on a UI
// timer; the audio thread cycles the pipe under the processing lock (the one
// lock it may wait on, so it is entered before counting starts), posts a
// prepared command down and wakes the low side.
TEST(RealTimeAllocationTest, PipeHighPriorityServiceOnTheAudioSide)
{
    Atomic::CriticalSection processing("Test Processing CritSec");
    Util::WaitCondition lowWake("Low Wake");
    Atomic::CommandPipe::ThreadMark highMark;
    Atomic::CommandPipe pipe("ModulationRouter Command Pipe", nullptr, 1024, 500u, &processing, nullptr, &highMark);
    static_cast<Atomic::CommandPipeLow&>(pipe).SetWakeSignal(&lowWake);

    for (int i = 0; i < 64; ++i)
        pipe.PostToHigh(new Circulating);
    auto* fromAudio = new Circulating;

    std::atomic<bool> stop {false};
    std::atomic<int> cycles {0};
    std::thread ui([&] {
        Atomic::CriticalSection uiLock("UI");
        Atomic::ScopedLock guard(uiLock);
        while (!stop) {
            lowWake.Wait(&uiLock, 2u); // often waiting, so the audio side's signal has someone to wake
            pipe.ProcessLow();
        }
    });
    std::thread audio([&] {
        for (int warmUp = 0; warmUp < 20; ++warmUp) {
            Atomic::ScopedLock guard(processing);
            pipe.Suspend();
        }
        for (int cycle = 0; cycle < 2000; ++cycle) {
            int allocations = 0, blockingLocks = 0;
            processing.Enter();
            {
                AudioSideScope scope;
                pipe.Suspend();
                if (cycle == 1000)
                    pipe.PostToLow(fromAudio);
                allocations = gAllocations;
                blockingLocks = gBlockingLocks;
            }
            processing.Leave();
            EXPECT_EQ(allocations, 0) << "cycle " << cycle;
            EXPECT_EQ(blockingLocks, 0) << "cycle " << cycle;
            if (allocations || blockingLocks)
                break;
            ++cycles;
            std::this_thread::yield();
        }
    });
    audio.join();
    stop = true;
    ui.join();
    EXPECT_EQ(cycles, 2000);
}

} // namespace
