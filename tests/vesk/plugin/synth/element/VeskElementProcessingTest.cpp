/*
 * Runs the whole engine block by block and checks what comes out: audio, the global phasor,
 * modulation inputs and meter results. The rig supplies element, data, host and buffers; tests
 * load a pool, queue MIDI, and call Block, whose optional second argument fills the buffers
 * beforehand so that untouched samples show. Modulation routes have to be committed before a block
 * uses them, and meter results appear in a delegate's ready list only while it is subscribed.
 * Several checks depend on exact block counts, so adding a Block call can shift them.
 */
#include "vesk/synth/element/VeskElement.h"

#include "VeskElementRig.h"
#include "vesk/plugin/synth/voices/VoiceEngineTestSupport.h"

#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/instrument/Phasor.h"
#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/ModResult.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModulationRouter.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/threads/CommandPipe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using DSP::Vesk::VeskElement;
using VeskElementRig::kChunk;
using VoiceEngineTest::kRate;

class VeskElementProcessingTest : public ::testing::Test, public VeskElementRig::Rig {};

TEST_F(VeskElementProcessingTest, BuildsTheEngineTheModulesAndTheMeterSlots)
{
    ASSERT_TRUE(element->GetDefaultWavetable());
    EXPECT_EQ(element->GetVoices().size(), 32u);
    EXPECT_EQ(element->GetVoiceController()->GetVoiceCount(), 32u);
    EXPECT_EQ(element->GetParamCount(), 700u);
    EXPECT_EQ(element->GetControllerName(0), String("0"));
    EXPECT_EQ(element->GetControllerName(127), String("127"));
    EXPECT_EQ(element->GetMacroName(7), String("Macro"));
    EXPECT_EQ(element->GetLFOWavetableName(4), String("Analog/Sines.wavetable"));

    std::vector<String> names;
    for (const auto& module : element->GetModules())
        names.push_back(module->GetName());
    // The order matters beyond this check: modules are also looked up by position, such as 3 for
    // LFO3, 5 for ENV0, 11 for Filter and 24 for Pool0.
    const std::vector<String> expected = {
        "LFO0",   "LFO1",   "LFO2",     "LFO3",     "LFO4",        "ENV0",       "ENV1",   "ENV2",   "ENV3",   "ENV4",
        "Master", "Filter", "ModWheel", "Velocity", "KeyTracking", "Aftertouch", "Macro1", "Macro2", "Macro3", "Macro4",
        "Macro5", "Macro6", "Macro7",   "Macro8",   "Pool0",       "Pool1",      "Pool2",  "Pool3"};
    EXPECT_EQ(names, expected);

    // LFO inputs carry one channel more than there are voices, the other voice inputs one
    // per voice, the sends one.
    const auto& modules = element->GetModules();
    EXPECT_EQ(modules[0]->FindInput(String("Rate"))->GetChannelCount(), 33u);
    EXPECT_EQ(modules[5]->FindInput(String("Sustain"))->GetChannelCount(), 32u);
    EXPECT_EQ(modules[24]->FindInput(String("ReverbSend"))->GetChannelCount(), 1u);
    EXPECT_EQ(modules[24]->FindInput(String("FineTune"))->GetChannelCount(), 32u);
    EXPECT_EQ(element->GetModulationRouter().GetOutputType(String("Aftertouch"), String("Output")), 5);

    const auto& byKey = element->GetModMeterDelegatesByKey();
    // List and map have the same size, so no two slots share a key.
    EXPECT_EQ(element->GetModMeterDelegates().size(), 81u);
    EXPECT_EQ(byKey.size(), 81u);
    for (const char* key : {"LFO0_Rate", "LFO4_Shape", "ENV4_Release", "Filter_Cutoff", "Filter_Resonance",
                            "Pool3_ReverbSend", "Pool0_CoarseTune", "Master_Pan", "Master_Gain"})
        EXPECT_EQ(byKey.count(String(key)), 1u) << key;
    // The first argument is not a position in GetModules: LFO0 is 1 here and 0 there, Filter 9
    // here and 11 there.
    EXPECT_EQ(VeskElement::MakeModMeterKey(1, 0), String("LFO0_Rate"));
    EXPECT_EQ(VeskElement::MakeModMeterKey(9, 0), String("Filter_Cutoff"));
}

// The last constructor argument supplies the folder for the default wavetable. With nothing to
// load, the pointer stays null and the voices are built all the same.
TEST_F(VeskElementProcessingTest, MissingDefaultWavetableLeavesTheEngineWithout)
{
    auto bare = std::make_shared<VeskElement>(&host, kRate, 1, data, [] { return String("/nonexistent/"); });
    EXPECT_FALSE(bare->GetDefaultWavetable());
    EXPECT_EQ(bare->GetVoices().size(), 32u);
}

// A block of 33 frames is refused as a whole. A voice is playing, so a processed block would have
// changed the 0.25 in the buffers and moved the phasor on.
TEST_F(VeskElementProcessingTest, OversizedBlockLeavesTheBuffersAndThePhasorAlone)
{
    LoadPool(0);
    Midi(0x90, 60, 127);
    Block();
    ASSERT_EQ(Active(), 1u);
    const uint64_t counter = element->GetGlobalPhasor()->GetFrameCounter();

    Block(33, 0.25f);
    for (uint32_t i = 0; i < 33; ++i) {
        ASSERT_EQ(left[i], 0.25f) << i;
        ASSERT_EQ(right[i], 0.25f) << i;
    }
    EXPECT_EQ(element->GetGlobalPhasor()->GetFrameCounter(), counter);
}

TEST_F(VeskElementProcessingTest, SilenceAndAStillPhasorWithoutVoices)
{
    for (int b = 0; b < 4; ++b) {
        // The buffers start at 1.0, so zeros show that the engine wrote silence and did not just
        // leave them alone.
        Block(kChunk, 1.0f);
        for (uint32_t i = 0; i < kChunk; ++i)
            ASSERT_EQ(left[i], 0.0f) << i;
    }
    EXPECT_EQ(element->GetGlobalPhasor()->GetFrameCounter(), 0u);
    EXPECT_EQ(element->GetGlobalPhasor()->GetPhase(), 0.0);
}

TEST_F(VeskElementProcessingTest, NoteOnPlaysPoolZeroAndRunsThePhasor)
{
    LoadPool(0);
    Midi(0x90, 60, 127);
    float peak = 0.0f;
    for (int b = 0; b < 40; ++b) {
        Block(kChunk, 1.0f);
        peak = std::max(peak, VoiceEngineTest::Peak(left));
    }
    EXPECT_GT(peak, 0.05f);
    // The incoming 1.0 has to be overwritten: output mixed on top of it would take the peak to 1
    // or more.
    EXPECT_LT(peak, 1.0f);
    // The phasor already runs in the block that starts the note and moves by a full chunk each
    // time: 40 blocks give 40 times kChunk.
    EXPECT_EQ(element->GetGlobalPhasor()->GetFrameCounter(), 40u * kChunk);
}

TEST_F(VeskElementProcessingTest, PhasorResetsOnceInTheBlockTheLastVoiceEnds)
{
    LoadPool(0);
    Midi(0x90, 60, 127);
    for (int b = 0; b < 10; ++b)
        Block();
    Midi(0x80, 60, 0);
    int blocks = 0;
    // The number of release blocks isn't fixed, so the loop runs until the voice is gone, with a
    // bound that keeps a stuck voice from hanging the test.
    while (Active() != 0 && blocks < 44100) {
        // As long as a voice is active before the block, the phasor must not have been reset.
        ASSERT_GT(element->GetGlobalPhasor()->GetFrameCounter(), 0u);
        Block();
        ++blocks;
    }
    ASSERT_EQ(Active(), 0u) << "the voice never ended";
    EXPECT_EQ(element->GetGlobalPhasor()->GetFrameCounter(), 0u);
    EXPECT_EQ(element->GetGlobalPhasor()->GetPhase(), 0.0);

    // A later block without voices neither advances nor resets it again.
    element->GetGlobalPhasor()->SetPosition(0.5);
    Block();
    EXPECT_EQ(element->GetGlobalPhasor()->GetPhase(), 0.5);
}

TEST_F(VeskElementProcessingTest, ListenedModulatedSlotPublishesEveryThirtySecondBlockAndOnceWhenItStops)
{
    LoadPool(0);
    // Macros run from 0 to 100, so 25 moves a target by a quarter of its span.
    data->global.macros[0] = 25.0f;
    DSP::Vesk::ModulationRouter& router = element->GetModulationRouter();
    router.ConnectAndCommit(String("Macro1"), String("Output"), String("Pool0"), String("Gain"), 0);
    element->OnUIServiced();

    auto& gain = *element->GetModMeterDelegatesByKey().at(String("Pool0_Gain"));
    auto& pan = *element->GetModMeterDelegatesByKey().at(String("Pool0_Pan"));
    gain.Subscribe();
    pan.Subscribe();
    auto& ready = gain.GetManager().GetReadyList();
    Midi(0x90, 60, 127);
    Block(); // the shuttles run once and wait on the UI side from here on
    std::vector<int> published;
    // One block has already run, so counting starts at 2 and b is the number of blocks since the
    // note.
    for (int b = 2; b <= 96; ++b) {
        const size_t before = ready.size();
        Block();
        if (ready.size() != before)
            published.push_back(b);
    }
    EXPECT_EQ(published, (std::vector<int> {32, 64, 96}));
    ASSERT_FALSE(ready.empty());
    // For the value below: +6 dB is 10^0.3, about 1.9953, and -100 dB is 1e-5. A quarter of that
    // span is about 0.4988, added to 1.0 for 0 dB, so the meter shows about 1.4988.
    EXPECT_TRUE(ready.back()->present);
    // 0 dB moved by a quarter of the linear -100..6 dB span.
    EXPECT_NEAR(ready.back()->value, 1.0f + 0.25f * (std::pow(10.0f, 0.3f) - 1e-5f), 1e-4f);
    EXPECT_TRUE(pan.GetManager().GetReadyList().empty()) << "an unmodulated slot publishes nothing";

    router.DisconnectInput(String("Pool0"), String("Gain"), 0);
    // DisconnectInput only edits the routes; the engine sees the change after Commit.
    router.Commit();
    element->OnUIServiced();
    const size_t before = ready.size();
    Block();
    // The end of the modulation is reported in the very next block, without waiting for a 32nd
    // one, so that a listener doesn't go on showing the old value.
    ASSERT_EQ(ready.size(), before + 1);
    EXPECT_FALSE(ready.back()->present);
    EXPECT_EQ(ready.back()->value, 0.0f);
    // 64 blocks span two publishing intervals, enough to show that the absent result is not
    // repeated.
    for (int b = 0; b < 64; ++b)
        Block();
    EXPECT_EQ(ready.size(), before + 1);
    gain.Unsubscribe();
    pan.Unsubscribe();
}

TEST_F(VeskElementProcessingTest, PerVoiceTargetsSkipSilentVoicesButNotChannelsPastThem)
{
    LoadPool(0);
    Connect("Macro1", "Filter", "Cutoff");
    data->lfos[3].restart = true; // the shared LFO would take the channel up at once
    Connect("Macro2", "LFO3", "Rate");
    Midi(0x90, 60, 127);
    Block();
    ASSERT_EQ(Active(), 1u);
    const uint32_t playing = element->GetVoiceController()->GetActiveList().front();
    const auto* cutoff = element->GetModules()[11]->FindInput(String("Cutoff"));
    // Channel v belongs to voice v, and only the channel of the playing voice is computed.
    for (uint32_t v = 0; v < 32; ++v)
        EXPECT_EQ(cutoff->GetChannel(v)->valid, v == playing) << v;
    // The shared LFO's channel lies past the voices: always evaluated.
    EXPECT_TRUE(element->GetModules()[3]->FindInput(String("Rate"))->GetChannel(32)->valid);
}

TEST_F(VeskElementProcessingTest, FreeRunningLFOIsRenderedOnceAndSharedByEveryVoice)
{
    LoadPool(0);
    data->lfos[0].restart = false;
    data->lfos[1].restart = true;
    Connect("LFO0", "Pool0", "Pan");
    Connect("LFO1", "Pool0", "CoarseTune");
    Midi(0x90, 60, 127);
    Block();
    // Puts eight blocks between the two notes, so that an LFO restarted by each note is at a
    // different place in each voice.
    for (int b = 0; b < 7; ++b)
        Block();
    Midi(0x90, 67, 127);
    for (int b = 0; b < 20; ++b)
        Block();
    const auto& active = element->GetVoiceController()->GetActiveList();
    ASSERT_EQ(active.size(), 2u);
    const auto& voices = element->GetVoices();
    const auto shared = [&](uint32_t v) { return voices[v]->GetModulationSources()->GetLFOOutput(0)->values; };
    const auto own = [&](uint32_t v) { return voices[v]->GetModulationSources()->GetLFOOutput(1)->values; };
    EXPECT_EQ(shared(active[0]), shared(active[1]));
    // The controller renders the free-running LFO, and both voices hold that same output.
    EXPECT_EQ(shared(active[0]), element->GetVoiceController()->GetModulationSources()->GetLFOOutput(0)->values);
    EXPECT_NE(own(active[0]), own(active[1])) << "restarting LFOs run per voice, from each note";
}

TEST_F(VeskElementProcessingTest, ResetSilencesEveryVoice)
{
    LoadPool(0);
    Midi(0x90, 60, 127);
    Midi(0x90, 64, 127);
    Midi(0xB0, 1, 64);
    for (int b = 0; b < 4; ++b)
        Block();
    ASSERT_EQ(Active(), 2u);
    ASSERT_EQ(element->GetLastModWheel(), 64);
    {
        // Reset is called here as from inside a process call; the scope ends that call before the
        // checks go on.
        DSP::ReferenceElementHost::ProcessCall call(host);
        element->Reset();
    }
    EXPECT_EQ(Active(), 0u);
    EXPECT_EQ(element->GetLastModWheel(), 0) << "the remembered mod wheel goes too";
    // Zeros written over 1.0 show that the reset voices leave no tail behind.
    Block(kChunk, 1.0f);
    EXPECT_EQ(VoiceEngineTest::Peak(left), 0.0f);
}

// A synced rate is metered as where its note value sits between the slowest and the fastest.
TEST_F(VeskElementProcessingTest, SyncedRateMetersItsPlaceAmongTheNoteValues)
{
    LoadPool(0);
    data->lfos[0].sync = true;
    data->lfos[0].rateSync = 31.0f; // "1/4"
    element->SetTempo(120.0);
    Connect("Macro1", "LFO0", "Rate");
    auto& rate = *element->GetModMeterDelegatesByKey().at(String("LFO0_Rate"));
    rate.Subscribe();
    Midi(0x90, 60, 127);
    // Results are published in the 32nd block, so this many give exactly one.
    for (int b = 0; b < 32; ++b)
        Block();
    const auto& ready = rate.GetManager().GetReadyList();
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_TRUE(ready.back()->present);
    // Note values run from 18 to 47, and the meter counts downwards: 18 would give 1 and 47 would
    // give 0. For 31 it is 1 - 13/29, about 0.552.
    EXPECT_NEAR(ready.back()->value, 1.0f - (31.0f - 18.0f) / (47.0f - 18.0f), 1e-6f);
    rate.Unsubscribe();
}

} // namespace
