// A sample loaded, a selection's sample handed over and every voice killed from the editor
// while the audio thread runs the synth element's blocks: the audio side allocates nothing
// and waits on no lock but the processing lock (and the host pools' few-instruction ones).
#include "ControllerFixture.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/selection/Region.h"

#include "support/Eventually.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// Replaces the allocator for this program; after the standard headers it leans on.
#include "support/RealTimeProbe.h"

namespace {

template <typename F>
std::vector<const void*> MutexesOf(F&& f)
{
    {
        RealTimeProbe::Scope scope;
        f();
    }
    return RealTimeProbe::LockedMutexes();
}

bool Contains(const std::vector<const void*>& list, const void* mutex)
{
    return std::find(list.begin(), list.end(), mutex) != list.end();
}

class PoolSamplesRealTime : public ControllerTest::Fixture {};

TEST_F(PoolSamplesRealTime, LoadHandOverAndKillAllVoicesLeaveTheAudioSideAlone)
{
    Build();
    FileTestSupport::ScratchFolder folder;
    SampleTest::Channels sine(1, std::vector<float>(22050));
    for (size_t i = 0; i < sine[0].size(); ++i)
        sine[0][i] = 0.5f * float(std::sin(0.06 * double(i)));
    const String path = SampleTest::WriteWav(folder, "s.wav", sine, 44100);

    DSP::Vesk::VeskElement& element = Element();
    std::vector<float> left(32), right(32);
    float* channels[] = {left.data(), right.data()};
    const auto block = [&] {
        DSP::ReferenceElementHost::ProcessCall call(host);
        element.ProcessMainBus(32, channels);
    };
    const auto processing = MutexesOf([&] {
        host.GetProcessingLock().Enter();
        host.GetProcessingLock().Leave();
    });
    ASSERT_EQ(processing.size(), 1u);
    const auto pools = MutexesOf([&] {
        host.GetPoolAllocator().Rewind(host.GetPoolAllocator().GetMark());
        host.ReleaseScratch(host.AllocateScratch(16), 16);
    });
    for (int i = 0; i < 10; ++i)
        block(); // warm-up: queues may still grow to their working size

    std::atomic<bool> editsDone{false};
    std::atomic<int> blocks{0};
    int allocatingBlocks = 0, foreignLocks = 0;
    std::thread audio([&] {
        for (int after = 0; after < 20; ++blocks) {
            if (editsDone.load())
                ++after;
            int allocations = 0;
            std::vector<const void*> locked;
            locked.reserve(RealTimeProbe::kMaxRecorded);
            {
                RealTimeProbe::Scope scope;
                block();
                RealTimeProbe::tCounting = false;
                allocations = RealTimeProbe::gAllocations;
                locked.assign(RealTimeProbe::gLocked, RealTimeProbe::gLocked + RealTimeProbe::gLockedCount);
            }
            allocatingBlocks += allocations != 0;
            for (const void* mutex : locked)
                foreignLocks += !Contains(processing, mutex) && !Contains(pools, mutex);
        }
    });

    // The edits start once blocks run, so that they overlap them even on a loaded machine.
    EXPECT_TRUE(TestSupport::Eventually([&] { return blocks.load() > 0; }));
    Controller().GetSynthController(0, true)->LoadSampleFile(path, 0);
    const auto loaded = element.GetPoolSample(0);
    Controller().ApplySelectionToPool(DSP::Region::MakeRectangle(1000, 20000, 50.0f, 5000.0f, 1.0f), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (element.GetPoolSample(0) == loaded && std::chrono::steady_clock::now() < deadline) {
        Controller().PollExtraction();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool handedOver = element.GetPoolSample(0) != loaded;
    Controller().KillAllVoices();
    editsDone = true;
    audio.join();

    EXPECT_TRUE(handedOver);
    EXPECT_GT(blocks.load(), 20);
    EXPECT_EQ(allocatingBlocks, 0);
    EXPECT_EQ(foreignLocks, 0) << "a lock shared with the UI side";
}

} // namespace
