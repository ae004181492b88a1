// Test labels: realtime
// The element's audio-side control steps allocate and block on nothing: tempo
// changes resyncing synced LFOs, the routing's traversal hand-over after a routing
// block was read, and the parameter notifiers.
#include "support/RealTimeProbe.h"

#include "vesk/plugin/synth/element/ElementControlFixture.h"
#include "vesk/plugin/synth/modulation/RoutingFixture.h"

#include "vesk/synth/modulation/ModRoutingController.h"

#include "kvbase/util/io/ByteStream.h"

#include <gtest/gtest.h>

namespace {

TEST(VeskElementControlRealTimeTest, TempoChangesResyncWithoutAllocating)
{
    ElementControlTest::Element e;
    for (const char* id : {"LFO0_Sync", "LFO3_Sync"})
        e.Set(id, true);
    e->SetTempo(90.0, true);
    for (int i = 0; i < 50; ++i) {
        const double tempo = 60.0 + double(i % 7) * 11.5;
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
        Util::ByteStream block(RoutingTest::Block({{"LFO0", "Output", "Pool0", "Gain", round % 3},
                                                   {"ENV1", "Output", "LFO0", "Rate", 1},
                                                   {"Macro2", "Output", "Master", "Pan", 2}}));
        ASSERT_TRUE(rig.routing.ReadRouting(block));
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

// The notifiers that write the voices run on the audio side: with the UI edits' commands
// as the block runs them, and with automation.
TEST(VeskElementControlRealTimeTest, ParameterNotifiersRunWithoutAllocating)
{
    ElementControlTest::Element e;
    e.host.SetForcedRunning(true);
    const auto block = [&] { e.Block(); };
    block();
    const String depth("LFO2_Depth"), gain("Master_Gain"), voices("Poly_Num_Voices"), sync("LFO0_Sync"),
        release("ENV1_Release"), mode("Poly_Mode");
    for (int i = 0; i < 20; ++i) {
        const float f = float(i % 10) / 10.0f;
        e.Set("LFO0_RateSync", 18.0f + float(i));
        e.Set("LFO1_Phase", 360.0f * f);
        e.Set("ENV3_AttackCurve", f);
        e.Set("Master_Pan", 100.0f * f);
        RealTimeProbe::Counts counts = RealTimeProbe::CountDuring(block);
        ASSERT_EQ(counts.allocations, 0) << i;
        counts = RealTimeProbe::CountDuring([&] {
            e->SetParamValue(0, depth, 100.0f * f);
            e->SetParamValue(0, gain, -20.0f * f);
            e->SetParamValue(0, voices, 1.0f + 31.0f * f);
            e->SetParamValue(0, sync, i % 2 == 0);
            e->SetParamValue(0, release, 10.0f + 1000.0f * f);
            e->SetParamValue(0, mode, uint32_t(i % 3));
        });
        ASSERT_EQ(counts.allocations, 0) << i;
        ASSERT_TRUE(counts.locked.empty()) << i;
        e->PollParameterChanges();
    }
    // Round 19: f = 0.9.
    EXPECT_FLOAT_EQ(e.VoiceLFO(0, 2).GetDepth(), 0.9f);
    EXPECT_EQ(e->GetVoiceController()->GetVoiceLimit(), 29u);
    EXPECT_FLOAT_EQ(e->GetVoices()[3]->GetMasterPan(), 90.0f);
}

} // namespace
