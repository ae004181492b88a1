// Test labels: realtime
#include "vesk/synth/element/VeskElement.h"

#include "VeskElementRig.h"
#include "support/RealTimeProbe.h"

#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/ModResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using VeskElementRig::kChunk;

// Every voice busy on four pools, a route into every kind of target from every kind of
// source, free-running and restarting LFOs, listened meters: the element's blocks allocate
// nothing and enter no lock (the caller holds the processing lock), and the pools they use
// never find another thread inside.
TEST(VeskElementRealTimeTest, FullPatchAllocatesNothingAndTakesNoLock)
{
    VeskElementRig::Rig rig;
    for (uint32_t p = 0; p < 4; ++p)
        rig.LoadPool(p, 110.0 * (p + 1));
    rig.data->lfos[1].restart = true;
    rig.data->global.macros[2] = 40.0f;
    const struct {
        const char* source;
        const char* destination;
        const char* input;
    } routes[] = {
        {"LFO0", "Master", "Pan"},        {"LFO1", "Pool1", "Pan"},
        {"ENV0", "Filter", "Cutoff"},     {"ENV1", "Pool0", "Gain"},
        {"Velocity", "ENV2", "Attack"},   {"KeyTracking", "Pool2", "FineTune"},
        {"Aftertouch", "LFO2", "Rate"},   {"ModWheel", "Pool3", "ReverbSend"},
        {"Macro3", "LFO0", "Depth"},      {"LFO2", "ENV0", "Sustain"},
        {"ENV3", "Pool3", "CoarseTune"},  {"Macro1", "Master", "Gain"},
        {"LFO3", "Filter", "Resonance"},  {"ENV4", "LFO4", "Shape"},
        {"Macro2", "Pool1", "DelaySend"},
    };
    for (const auto& r : routes)
        rig.Connect(r.source, r.destination, r.input);
    for (const char* key : {"Pool0_Gain", "Filter_Cutoff", "LFO0_Depth", "Master_Pan", "Pool3_ReverbSend"})
        rig.element->GetModMeterDelegatesByKey().at(String(key))->Subscribe();

    // The locks a block may wait for, each with why it may: none.
    const std::vector<RealTimeProbe::AllowedLock> allowed;

    std::mt19937 random(5);
    std::vector<float> left(kChunk), right(kChunk);
    float* channels[] = {left.data(), right.data()};
    uint32_t mostActive = 0;
    for (int block = 0; block < 3000; ++block) {
        if (block % 3 == 0)
            rig.Midi(0x90, uint8_t(36 + random() % 48), uint8_t(1 + random() % 127), random() % kChunk);
        if (block % 5 == 0)
            rig.Midi(0x80, uint8_t(36 + random() % 48), 0, random() % kChunk);
        if (block % 11 == 0)
            rig.Midi(0xA0, uint8_t(36 + random() % 48), uint8_t(random() % 128));
        if (block == 1500)
            rig.element->GetModulationRouter().DisconnectAll(), rig.element->GetModulationRouter().Commit();
        RealTimeProbe::Counts counts;
        {
            DSP::ReferenceElementHost::ProcessCall call(rig.host);
            rig.dispatcher->Dispatch(kChunk);
            rig.element->ExecutePendingCommands();
            Atomic::ScopedLock lock(rig.host.GetProcessingLock());
            counts = RealTimeProbe::CountDuring([&] { rig.element->ProcessAudio(kChunk, channels); });
        }
        rig.element->ServiceUICommands();
        rig.element->OnUIServiced();
        mostActive = std::max(mostActive, rig.Active());
        if (block < 5)
            continue; // warm-up: the UI FIFO takes its working size
        ASSERT_EQ(counts.allocations, 0) << "block " << block;
        ASSERT_EQ(RealTimeProbe::UnlistedLocks(counts.locked, allowed), "") << "block " << block;
        ASSERT_EQ(counts.busyTries, 0) << "block " << block;
    }
    EXPECT_EQ(mostActive, 32u) << "the run must fill the engine";
    for (const char* key : {"Pool0_Gain", "Filter_Cutoff", "LFO0_Depth", "Master_Pan", "Pool3_ReverbSend"})
        rig.element->GetModMeterDelegatesByKey().at(String(key))->Unsubscribe();
}

} // namespace
