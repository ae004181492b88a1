// Test labels: realtime
// The instance manager's audio side only moves references: forty instances
// stripped from the voices fit the retired list, and none is freed there.

#include "TarshVoicesFake.h"

#include "vesk/synth/voices/ManageTarshPlusInstancesCommand.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

namespace {

using DSP::Vesk::ManageTarshPlusInstancesCommand;

TEST(ManageTarshPlusInstancesRealTime, StrippingAndHandingOutNeitherAllocateNorFree)
{
    TarshTest::Synth synth;
    for (uint32_t p = 0; p < 4; ++p)
        synth.Ready(p);
    synth.Run();
    ManageTarshPlusInstancesCommand full(synth.element.get(), &synth.voices, 40);
    ManageTarshPlusInstancesCommand next(synth.element.get(), &synth.voices, 8);
    const auto counts = RealTimeProbe::CountDuring([&] {
        full.ExecuteOnProcessing();
        next.ExecuteOnProcessing();
    });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(counts.locked.empty());
    EXPECT_EQ(next.GetRetired().size(), 40u);
    for (uint32_t p = 0; p < 4; ++p)
        EXPECT_EQ(synth.voices.HoldingVoices(p), 2u);
}

} // namespace
