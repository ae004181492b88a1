#pragma once

// The audio side of a reference host under the real-time probe: which locks it may take (the
// processing lock, and the host pools' few-instruction ones), and its blocks run on a thread of
// their own while the UI thread edits. The probe replaces the allocator: include this header in
// exactly one file of a test program, after the standard headers that file uses.

#include "dsp/element/ReferenceElementHost.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "support/RealTimeProbe.h"

namespace TestSupport {

// The locks the audio side shares with nobody but itself and the host.
class AudioSideLocks {
public:
    explicit AudioSideLocks(DSP::ElementHost& host)
    {
        processing_ = RealTimeProbe::CountDuring([&] {
                          host.GetProcessingLock().Enter();
                          host.GetProcessingLock().Leave();
                      }).locked;
        pools_ = RealTimeProbe::CountDuring([&] {
                     host.GetPoolAllocator().Rewind(host.GetPoolAllocator().GetMark());
                     host.ReleaseScratch(host.AllocateScratch(16), 16);
                 }).locked;
    }
    // One mutex behind the processing lock: anything else means the probe missed it.
    bool Found() const { return processing_.size() == 1; }
    bool Allows(const void* mutex) const { return Contains(processing_, mutex) || Contains(pools_, mutex); }
    std::vector<const void*> All() const
    {
        std::vector<const void*> all = processing_;
        all.insert(all.end(), pools_.begin(), pools_.end());
        return all;
    }

private:
    static bool Contains(const std::vector<const void*>& list, const void* mutex)
    {
        return std::find(list.begin(), list.end(), mutex) != list.end();
    }
    std::vector<const void*> processing_;
    std::vector<const void*> pools_;
};

// What the audio thread did while the edits ran.
struct AudioSideReport {
    int blocks = 0;
    int allocatingBlocks = 0;
    int foreignLocks = 0;
};

// Ten warm-up blocks (queues may still grow to their working size; `serviceUI`, when given, runs
// after each), then blocks on a thread of their own: `edit` starts once they run, so that the two
// overlap even on a loaded machine, and 20 blocks follow its end.
inline AudioSideReport RunBlocksWhileEditing(DSP::ReferenceElementHost& host, const std::function<void()>& block,
                                             const std::function<void()>& edit,
                                             const std::function<void()>& serviceUI = {})
{
    const AudioSideLocks allowed(host);
    EXPECT_TRUE(allowed.Found());
    for (int i = 0; i < 10; ++i) {
        block();
        if (serviceUI)
            serviceUI();
    }
    std::atomic<bool> done {false};
    std::atomic<int> blocks {0};
    AudioSideReport report;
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
            report.allocatingBlocks += allocations != 0;
            for (const void* mutex : locked)
                report.foreignLocks += !allowed.Allows(mutex);
        }
    });
    EXPECT_TRUE(Eventually([&] { return blocks.load() > 0; }));
    edit();
    done = true;
    audio.join();
    report.blocks = blocks.load();
    return report;
}

// The audio side ran past the edits, allocated nothing and took no lock the UI side shares.
inline void ExpectAudioSideAlone(const AudioSideReport& report)
{
    EXPECT_GT(report.blocks, 20);
    EXPECT_EQ(report.allocatingBlocks, 0);
    EXPECT_EQ(report.foreignLocks, 0) << "a lock shared with the UI side";
}

} // namespace TestSupport
