// Test labels: realtime
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskTransform.h"

#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/io/ResourceManager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// Replaces the allocator for this program; after the standard headers it leans on.
#include "support/HostAudioSide.h"

namespace {

// 64-frame blocks with MIDI and preset changes queued between them: the audio
// side allocates nothing and blocks on no lock but the processing lock (and the host pools'
// few-instruction ones).
TEST(VeskTransformRealTimeTest, ProcessAllocatesNothingAndWaitsOnlyForTheProcessingSide)
{
    Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
    DSP::ReferenceElementHost host;
    DSP::VeskTransform transform(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects);
    const TestSupport::AudioSideLocks allowed(host);
    ASSERT_TRUE(allowed.Found());

    std::vector<float> left(64), right(64);
    float* channels[] = {left.data(), right.data()};
    const uint32_t words[] = {0x90403F00u, 0x80400000u};
    const uint32_t offsets[] = {10, 70};
    for (int block = 0; block < 2000; ++block) {
        transform.QueueMIDI(2, words, offsets);
        if (block % 500 == 20)
            transform.BeginPresetChange();
        if (block % 500 == 30)
            transform.EndPresetChange();
        int allocations = 0;
        std::vector<const void*> locked;
        {
            DSP::ReferenceElementHost::ProcessCall call(host);
            RealTimeProbe::Scope scope;
            transform.Process(64, channels);
            RealTimeProbe::tCounting = false;
            allocations = RealTimeProbe::gAllocations;
            locked = RealTimeProbe::LockedMutexes();
        }
        if (block < 10)
            continue; // warm-up: queues may still grow to their working size
        ASSERT_EQ(allocations, 0) << "block " << block;
        for (const void* mutex : locked)
            ASSERT_TRUE(allowed.Allows(mutex)) << "block " << block << ": a lock shared with the UI side";
    }
}

} // namespace
