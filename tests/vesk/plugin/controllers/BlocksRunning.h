#pragma once

// The whole synthesizer on a reference host, its blocks run on a thread of their own while the
// UI thread works. One test program includes this once: it replaces the program's allocator.
#include "vesk/controllers/VeskController.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/ResourceManager.h"

#include "support/Eventually.h"
#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Replaces the allocator for this program; after the standard headers it leans on.
#include "support/RealTimeProbe.h"

namespace RealTimeTest {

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

// The whole synthesizer on a reference host, its blocks run on a thread of their own while the
// UI thread works; counts the audio side's allocating blocks and foreign locks.
class BlocksRunning : public ::testing::Test, protected TestHive::Private {
protected:
    BlocksRunning()
        : transform(nullptr, nullptr, &host, 0), set(*transform.GetDSPSet()),
          contents(static_cast<DSP::Vesk::VeskDSPSetContents&>(set.GetContents())),
          element(*contents.GetVeskElement()), root(*contents.GetRootController())
    {
    }
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }

    void Block()
    {
        DSP::ReferenceElementHost::ProcessCall call(host);
        transform.Process(64, channels);
    }

    // Runs ui on this thread while blocks run, then 20 blocks more.
    void WhileBlocksRun(const std::function<void()>& ui)
    {
        const auto processing = MutexesOf([&] {
            host.GetProcessingLock().Enter();
            host.GetProcessingLock().Leave();
        });
        ASSERT_EQ(processing.size(), 1u);
        const auto pools = MutexesOf([&] {
            host.GetPoolAllocator().Rewind(host.GetPoolAllocator().GetMark());
            host.ReleaseScratch(host.AllocateScratch(16), 16);
        });
        for (int i = 0; i < 10; ++i) {
            Block(); // warm-up: queues may still grow to their working size
            set.ServiceUI();
        }
        std::atomic<bool> done{false};
        std::atomic<int> blocks{0};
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
                    Block();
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
        ui();
        done = true;
        audio.join();
        set.ServiceUI();
        EXPECT_GT(blocks.load(), 20);
        EXPECT_EQ(allocatingBlocks, 0);
        EXPECT_EQ(foreignLocks, 0) << "a lock shared with the UI side";
    }

    DSP::ReferenceElementHost host;
    DSP::VeskTransform transform;
    DSP::DSPSet& set;
    DSP::Vesk::VeskDSPSetContents& contents;
    DSP::Vesk::VeskElement& element;
    UI::VeskController& root;
    std::vector<float> left = std::vector<float>(64), right = std::vector<float>(64);
    float* channels[2] = {left.data(), right.data()};
};

} // namespace RealTimeTest
