// Test labels: realtime
// Replacing an LFO's wavetable on the audio side frees nothing there, even when the
// LFO held the table's last reference.

#include "vesk/synth/modulation/LFOWavetableCommand.h"

#include "vesk/instrument/LFOGen.h"
#include "vesk/plugin/instrument/WavetableTestSupport.h"
#include "vesk/synth/modulation/ModulationSources.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace DSP::Vesk;

TEST(LFOWavetableRealTime, ExchangeNeitherAllocatesNorFrees)
{
    ModulationSources global(48000.0f, 32u, nullptr, nullptr);
    ModulationSources voice(48000.0f, 32u, nullptr, nullptr);
    auto make = [] { return WavetableTest::Make(8, 2, 48000.0f, [](uint32_t w, uint32_t i) { return float(w + i); }); };
    {
        LFOWavetableCommand install({&global, &voice}, 1, make(), false);
        install.ExecuteOnProcessing();
    }
    // The LFOs now hold the first table's last references.
    LFOWavetableCommand replace({&global, &voice}, 1, make(), true);
    LFOWavetableCommand clear({&global, &voice}, 1, nullptr, false);
    const auto counts = RealTimeProbe::CountDuring([&] {
        replace.ExecuteOnProcessing();
        clear.ExecuteOnProcessing();
    });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(counts.locked.empty());
    EXPECT_FALSE(global.GetLFO(1)->HasWavetable());
}

} // namespace
