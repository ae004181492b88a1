// The element's audio-side control steps allocate and block on nothing: tempo
// changes resyncing synced LFOs, and the routing's traversal hand-over after a
// routing block was read.
#include "support/RealTimeProbe.h"

#include "vesk/plugin/synth/ElementControlFixture.h"
#include "vesk/plugin/synth/RoutingFixture.h"

#include "vesk/synth/ModRoutingController.h"

#include "kvbase/util/ByteStream.h"

#include <gtest/gtest.h>

namespace {

TEST(VeskElementControlRealTimeTest, TempoChangesResyncWithoutAllocating)
{
    ElementControlTest::Element e;
    for (const char* id : {"LFO0_Sync", "LFO3_Sync"})
        e.Set(id, true);
    // The first tempo is set outside the measured part, with both LFOs already synced.
    e->SetTempo(90.0, true);
    for (int i = 0; i < 50; ++i) {
        // Runs from 60 to 60 + 6 * 11.5 = 129 and then starts over, so each round brings a tempo
        // different from the last.
        const double tempo = 60.0 + double(i % 7) * 11.5;
        // Only the calls inside the lambda are counted. The assertions stay outside, where their
        // own allocations do no harm.
        const auto counts = RealTimeProbe::CountDuring([&] {
            e->SetTempo(tempo, i % 5 != 0);
            e->SetHostTransportValueA(double(i), true);
            e->SetHostTransportValueB(double(i), i % 2 == 0);
        });
        ASSERT_EQ(counts.allocations, 0) << i;
        ASSERT_TRUE(counts.locked.empty()) << i;
    }
}

TEST(VeskElementControlRealTimeTest, RoutingHandOverWithoutAllocating)
{
    RoutingTest::Rig rig;
    rig.Chunk();
    for (int round = 0; round < 20; ++round) {
        // The last value of the first connection cycles through 0, 1 and 2, so each block differs
        // from the one before.
        Util::ByteStream block(RoutingTest::Block({{"LFO0", "Output", "Pool0", "Gain", round % 3},
                                                   {"ENV1", "Output", "LFO0", "Rate", 1},
                                                   {"Macro2", "Output", "Master", "Pan", 2}}));
        // Reading happens outside both the lock and the count; only the hand-over that follows has
        // to do without allocating.
        ASSERT_TRUE(rig.routing.ReadRouting(block));
        // Declared outside the lock's scope so that the results are checked after the lock is
        // released.
        RealTimeProbe::Counts counts;
        {
            Atomic::ScopedLock guard(rig.processing);
            counts = RealTimeProbe::CountDuring([&] {
                rig.router->ProcessCommands();
                for (const auto& module : *rig.live)
                    module->Process(RoutingTest::kChunk);
            });
        }
        ASSERT_EQ(counts.allocations, 0) << round;
        ASSERT_TRUE(counts.locked.empty()) << round;
        // The replaced order travels back and is released here.
        rig.pipe.ProcessLow();
    }
}

} // namespace
