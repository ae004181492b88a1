// Undo and redo on the UI thread while the audio thread runs the whole synthesizer's blocks:
// the restored states reach the audio side as commands, and the audio side allocates nothing
// and waits on no lock but the processing lock (and the host pools' few-instruction ones).
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "dsp/selection/Region.h"

#include "kvbase/util/FloatParam.h"
#include "kvbase/util/ResourceManager.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

TEST(UndoRedoRealTimeTest, UndoAndRedoWhileBlocksRunLeaveTheAudioSideAllocationFree)
{
    TestHive::Private hive;
    Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
    DSP::ReferenceElementHost host;
    DSP::VeskTransform transform(nullptr, nullptr, &host, 0);
    DSP::DSPSet& set = *transform.GetDSPSet();
    auto& contents = static_cast<DSP::Vesk::VeskDSPSetContents&>(set.GetContents());
    DSP::Vesk::VeskElement& element = *contents.GetVeskElement();
    UI::UndoRedoController& undo = *contents.GetRootController()->GetUndoRedoController();

    const auto processing = MutexesOf([&] {
        host.GetProcessingLock().Enter();
        host.GetProcessingLock().Leave();
    });
    ASSERT_EQ(processing.size(), 1u);
    const auto pools = MutexesOf([&] {
        host.GetPoolAllocator().Rewind(host.GetPoolAllocator().GetMark());
        host.ReleaseScratch(host.AllocateScratch(16), 16);
    });

    // Three steps: nothing, a pool with a selected sample, another gain and no sample.
    FileTestSupport::ScratchFolder folder;
    undo.PushInitialState();
    const auto clip = SampleTest::MakeClip(folder, {std::vector<float>(4410, 0.25f)}, 44100);
    ASSERT_NE(clip, nullptr);
    std::shared_ptr<const DSP::Region> region = DSP::Region::MakeRectangle(0, 4000, 0.0f, 22050.0f, 20.0f);
    element.SetPoolClip(0, clip);
    element.SetPoolSelection(0, region);
    element.SetPoolSample(0, element.MakePoolSample(0, clip, region));
    undo.PushState(true);
    element.GetFloatController(String("Master_Gain"))->SetValue(-6.0f);
    element.ClearPool(0);
    undo.PushState(true);
    ASSERT_EQ(undo.GetHistory().size(), 3u);

    std::vector<float> left(64), right(64);
    float* channels[] = {left.data(), right.data()};
    const auto block = [&] {
        DSP::ReferenceElementHost::ProcessCall call(host);
        transform.Process(64, channels);
    };
    for (int i = 0; i < 10; ++i) {
        block(); // warm-up: queues may still grow to their working size
        set.ServiceUI();
    }

    std::atomic<bool> done{false};
    int blocks = 0;
    int allocatingBlocks = 0;
    int foreignLocks = 0;
    std::thread audio([&] {
        std::vector<const void*> locked;
        locked.reserve(RealTimeProbe::kMaxRecorded);
        for (int after = 0; after < 20; ++blocks) {
            if (done.load())
                ++after;
            int allocations = 0;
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
    for (int round = 0; round < 20; ++round) {
        undo.Undo();
        set.ServiceUI();
        undo.Undo();
        set.ServiceUI();
        undo.Redo();
        set.ServiceUI();
        undo.Redo();
        set.ServiceUI();
    }
    done = true;
    audio.join();
    set.ServiceUI();

    EXPECT_GT(blocks, 20);
    EXPECT_EQ(allocatingBlocks, 0);
    EXPECT_EQ(foreignLocks, 0) << "a lock shared with the UI side";
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(element.GetPoolClip(0), nullptr);
}

} // namespace
