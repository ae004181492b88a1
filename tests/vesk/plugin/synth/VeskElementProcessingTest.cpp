/*
 * Runs the synth element block by block, with real notes and a real sample, and checks its
 * modules, its output, its global phasor and its modulation meters. Midi queues an event in the
 * dispatcher, and Block delivers what is queued and then renders into the two buffers. Tests that
 * need sound call LoadPool0 before the first note. The phasor moves only while voices sound, so
 * its frame counter tells whether a block was really processed.
 */
#include "vesk/synth/VeskElement.h"

#include "SampleTestSupport.h"
#include "VoiceEngineTestSupport.h"
#include "vesk/plugin/instrument/WavetableTestSupport.h"

#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/instrument/Phasor.h"
#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/ModResult.h"
#include "vesk/synth/BasicModule.h"
#include "vesk/synth/ModulationRouter.h"
#include "vesk/synth/Sample.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/VeskVoice.h"
#include "vesk/synth/VeskVoiceController.h"

#include "dsp/ReferenceElementHost.h"

#include "kvbase/util/CommandPipe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using DSP::Vesk::VeskElement;
using VoiceEngineTest::kRate;

// The longest block the element renders; one of 33 frames is left untouched.
constexpr uint32_t kChunk = 32;

// An element over a wavetable folder of its own, pool 0 holding a looped sine, its
// modules in the router and a MIDI dispatcher delivering into it.
class VeskElementProcessingTest : public ::testing::Test {
protected:
    VeskElementProcessingTest()
    {
        const std::filesystem::path tables = folder.Get() / "tables";
        std::filesystem::create_directories(tables / "Analog");
        std::vector<float> sine(256);
        for (uint32_t i = 0; i < sine.size(); ++i)
            sine[i] = float(std::sin(2.0 * std::numbers::pi * i / 256.0));
        const std::vector<uint8_t> bytes = WavetableTest::FileBytes(0xFFF7AB1Eu, 256, sine);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the element is built.
        std::ofstream(tables / "Analog/Sines.wavetable", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const String root(tables.string().c_str());

        element = std::make_shared<VeskElement>(&host, kRate, 1, data, [root] { return root + "/"; });
        element->AttachMIDIDispatcher(dispatcher);
        // Modules must be in the router before a test can connect them by name.
        for (const auto& module : element->GetModules())
            element->GetModulationRouter().AddModule(module);
    }

    // Pool 0 plays a looped full-scale sine over the whole keyboard, root 60.
    void LoadPool0()
    {
        // At a rate of 44100 a 441 Hz sine takes 100 frames a period, so the 44100 frames hold 441
        // whole periods and the loop closes without a step.
        auto clip = SampleTest::MakeClip(folder, {VoiceEngineTest::Sine(441.0, 44100, 1.0)}, uint32_t(kRate), "p0.wav");
        auto sample = std::make_shared<DSP::Vesk::Sample>();
        // A fatal check in a helper leaves only the helper: the pool stays empty and the calling
        // test goes on.
        ASSERT_TRUE(clip && sample->Build(1, clip, nullptr, kRate, kRate, 4.0, nullptr));
        DSP::Vesk::SynthData::PoolRecord& pool = data->pools[0];
        pool.sample = sample;
        pool.clip = clip;
        pool.rootNote = 60.0f;
        pool.lowNote = 0.0f;
        pool.highNote = 127.0f;
        pool.loopEnabled = true;
        pool.retrigger = true;
    }

    void Midi(uint8_t status, uint8_t d1, uint8_t d2)
    {
        // Status goes into the top byte and the lowest byte stays zero: 0x90, 60, 127 becomes
        // 0x903C7F00.
        dispatcher->PushEvent({uint32_t(status) << 24 | uint32_t(d1) << 16 | uint32_t(d2) << 8, 0});
    }

    // One block through the element framework, as the transform runs it.
    void Block(uint32_t frames = kChunk, float fill = 0.0f)
    {
        // A fill other than zero reveals whether the element wrote to the buffers or left them
        // alone.
        left.assign(frames, fill);
        right.assign(frames, fill);
        float* channels[] = {left.data(), right.data()};
        DSP::ReferenceElementHost::ProcessCall call(host);
        // Events are dispatched before rendering, so a note queued before this call is already
        // active in this block.
        dispatcher->Dispatch(frames);
        element->ProcessMainBus(frames, channels);
    }

    uint32_t Active() const { return element->GetVoiceController()->GetActiveVoiceCount(); }

    FileTestSupport::ScratchFolder folder;
    DSP::ReferenceElementHost host;
    std::shared_ptr<DSP::Vesk::SynthData> data = std::make_shared<DSP::Vesk::SynthData>();
    std::shared_ptr<Instrument::MIDIDispatcher> dispatcher = std::make_shared<Instrument::MIDIDispatcher>();
    std::shared_ptr<VeskElement> element;
    std::vector<float> left, right;
};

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
    const std::vector<String> expected = {"LFO0",   "LFO1",   "LFO2",   "LFO3",     "LFO4",        "ENV0",
                                          "ENV1",   "ENV2",   "ENV3",   "ENV4",     "Master",      "Filter",
                                          "ModWheel", "Velocity", "KeyTracking", "Aftertouch", "Macro1", "Macro2",
                                          "Macro3", "Macro4", "Macro5", "Macro6",   "Macro7",      "Macro8",
                                          "Pool0",  "Pool1",  "Pool2",  "Pool3"};
    // The order matters beyond this check, as modules are also picked by index: 0 is LFO0, 5 is
    // ENV0 and 24 is Pool0.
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
    // The list and the map have the same size, so no two slots share a key.
    EXPECT_EQ(element->GetModMeterDelegates().size(), 81u);
    EXPECT_EQ(byKey.size(), 81u);
    for (const char* key : {"LFO0_Rate", "LFO4_Shape", "ENV4_Release", "Filter_Cutoff", "Filter_Resonance",
                            "Pool3_ReverbSend", "Pool0_CoarseTune", "Master_Pan", "Master_Gain"})
        EXPECT_EQ(byKey.count(String(key)), 1u) << key;
    // The first number is not the index in the module list: 1 stands for LFO0, which sits at 0,
    // and 9 for Filter, which sits at 11.
    EXPECT_EQ(VeskElement::MakeModMeterKey(1, 0), String("LFO0_Rate"));
    EXPECT_EQ(VeskElement::MakeModMeterKey(9, 0), String("Filter_Cutoff"));
}

TEST_F(VeskElementProcessingTest, MissingDefaultWavetableLeavesTheEngineWithout)
{
    auto bare = std::make_shared<VeskElement>(&host, kRate, 1, data, [] { return String("/nonexistent/"); });
    EXPECT_FALSE(bare->GetDefaultWavetable());
    EXPECT_EQ(bare->GetVoices().size(), 32u);
}

TEST_F(VeskElementProcessingTest, OversizedBlockLeavesTheBuffersAndThePhasorAlone)
{
    LoadPool0();
    // A voice has to be sounding, since without one the phasor would stand still anyway and the
    // last check would prove nothing.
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
        // The buffers come in full of ones, so silence means that the element cleared them itself.
        Block(kChunk, 1.0f);
        for (uint32_t i = 0; i < kChunk; ++i)
            ASSERT_EQ(left[i], 0.0f) << i;
    }
    EXPECT_EQ(element->GetGlobalPhasor()->GetFrameCounter(), 0u);
    EXPECT_EQ(element->GetGlobalPhasor()->GetPhase(), 0.0);
}

TEST_F(VeskElementProcessingTest, NoteOnPlaysPoolZeroAndRunsThePhasor)
{
    LoadPool0();
    Midi(0x90, 60, 127);
    float peak = 0.0f;
    for (int b = 0; b < 40; ++b) {
        // Buffers left unwritten would give a peak of exactly 1 and fail the upper bound below.
        Block(kChunk, 1.0f);
        peak = std::max(peak, VoiceEngineTest::Peak(left));
    }
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(peak, 1.0f);
    EXPECT_EQ(element->GetGlobalPhasor()->GetFrameCounter(), 40u * kChunk);
}

TEST_F(VeskElementProcessingTest, PhasorResetsOnceInTheBlockTheLastVoiceEnds)
{
    LoadPool0();
    Midi(0x90, 60, 127);
    for (int b = 0; b < 10; ++b)
        Block();
    Midi(0x80, 60, 0);
    int blocks = 0;
    // The bound on blocks ends the loop if the voice never stops. While it still sounds, the
    // phasor must not have been reset.
    while (Active() != 0 && blocks < 44100) {
        ASSERT_GT(element->GetGlobalPhasor()->GetFrameCounter(), 0u);
        Block();
        ++blocks;
    }
    ASSERT_EQ(Active(), 0u) << "the voice never ended";
    EXPECT_EQ(element->GetGlobalPhasor()->GetFrameCounter(), 0u);
    EXPECT_EQ(element->GetGlobalPhasor()->GetPhase(), 0.0);

    // A later block without voices neither advances nor resets it again.
    element->GetGlobalPhasor()->SetPosition(0.5);
    // 0.5 tells both faults apart: a reset would give 0 and an advance some other phase.
    Block();
    EXPECT_EQ(element->GetGlobalPhasor()->GetPhase(), 0.5);
}

TEST_F(VeskElementProcessingTest, ListenedModulatedSlotPublishesEveryThirtySecondBlockAndOnceWhenItStops)
{
    LoadPool0();
    // A macro at zero would give the connection nothing to add; the published value is expected to
    // be above 0.
    data->global.macros[0] = 50.0f;
    DSP::Vesk::ModulationRouter& router = element->GetModulationRouter();
    router.ConnectAndCommit(String("Macro1"), String("Output"), String("Pool0"), String("Gain"), 0);
    element->OnUIServiced();

    auto& gain = *element->GetModMeterDelegatesByKey().at(String("Pool0_Gain"));
    auto& pan = *element->GetModMeterDelegatesByKey().at(String("Pool0_Pan"));
    gain.Subscribe();
    // Pan is listened to but not modulated, so its empty list cannot be put down to a missing
    // listener.
    pan.Subscribe();
    // The test never empties this list, so growth in its size marks a published result.
    auto& ready = gain.GetManager().GetReadyList();
    Midi(0x90, 60, 127);
    // This is block 1, so b in the loop below is the number of the block being run.
    Block(); // the shuttles run once and wait on the UI side from here on
    std::vector<int> published;
    for (int b = 2; b <= 96; ++b) {
        const size_t before = ready.size();
        Block();
        if (ready.size() != before)
            published.push_back(b);
    }
    EXPECT_EQ(published, (std::vector<int>{32, 64, 96}));
    ASSERT_FALSE(ready.empty());
    EXPECT_TRUE(ready.back()->present);
    EXPECT_GT(ready.back()->value, 0.0f);
    EXPECT_TRUE(pan.GetManager().GetReadyList().empty()) << "an unmodulated slot publishes nothing";

    router.DisconnectInput(String("Pool0"), String("Gain"), 0);
    router.Commit();
    element->OnUIServiced();
    const size_t before = ready.size();
    // Block 97 reports the stop at once instead of waiting for block 128, with a result marked as
    // not present.
    Block();
    ASSERT_EQ(ready.size(), before + 1);
    EXPECT_FALSE(ready.back()->present);
    EXPECT_EQ(ready.back()->value, 0.0f);
    // Twice the publishing interval of 32 blocks, enough to show that the stopped slot stays
    // quiet.
    for (int b = 0; b < 64; ++b)
        Block();
    EXPECT_EQ(ready.size(), before + 1);
    gain.Unsubscribe();
    pan.Unsubscribe();
}

} // namespace
