#include "vesk/synth/VeskTransform.h"

#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/plugin/synth/voices/VoiceEngineTestSupport.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/effects/Maximizer.h"
#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/plugin/Plugin.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/Global.h"
#include "vesk/synth/Preview.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"

#include "plugincore/preset/ParamSetImpl.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ElementImpl.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/io/ResourceManager.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// A plug-in instance whose host reports a tempo and one transport value.
class HostedPlugin : public Plugin {
public:
    checked_value<double> GetTempo() override { return 98.0; }
    checked_value<double> GetHostTransportValueA() override { return transportA; }
    checked_value<double> GetHostTransportValueB() override { return 7.0; }
    checked_value<double> transportA;
};

class VeskTransformTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }

    DSP::Vesk::VeskDSPSetContents& Contents(DSP::VeskTransform& t)
    {
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(t.GetDSPSet()->GetContents());
    }

    // Runs frames of ones through the transform while the host counts it as running.
    void Run(DSP::VeskTransform& t, uint32_t frames)
    {
        left.assign(frames, 1.0f);
        right.assign(frames, 1.0f);
        float* channels[] = {left.data(), right.data()};
        DSP::ReferenceElementHost::ProcessCall call(host);
        t.Process(frames, channels);
    }

    bool AnySuspended(DSP::VeskTransform& t)
    {
        for (const auto& [name, element] : t.GetDSPSet()->GetElements())
            if (auto* impl = dynamic_cast<DSP::ElementImpl*>(element.get()); impl && impl->IsSuspended())
                return true;
        return false;
    }

    DSP::ReferenceElementHost host;
    std::vector<float> left;
    std::vector<float> right;
};

TEST_F(VeskTransformTest, RunsBlocksInChunksOfThirtyTwo)
{
    DSP::VeskTransform t(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects);
    EXPECT_EQ(t.GetChannelCount(), 2u);
    const auto& canopy = Contents(t).GetCanopy();
    ASSERT_TRUE(canopy);
    // Each chunk starts from cleared send buses: what a voice left there is gone by the next one.
    canopy->GetSendBuffer(0, 0)[5] = 1.0f;
    Run(t, 70);
    EXPECT_EQ(canopy->GetSendBuffer(0, 0)[5], 0.0f);
    // No chunk, but the tempo and the crossfader all the same.
    canopy->GetSendBuffer(0, 0)[5] = 1.0f;
    Run(t, 0);
    EXPECT_EQ(canopy->GetSendBuffer(0, 0)[5], 1.0f);
    EXPECT_FALSE(t.GetCrossfader()->IsBeforeFirstBlock());
    // Standalone: the settings' tempo (120 without one) and no transport.
    EXPECT_EQ(Contents(t).GetVeskElement()->GetTempo(), checked_value<double>(120.0));
    EXPECT_EQ(canopy->GetEffectiveDelayTime(0), 500.0f) << "a quarter note at 120 BPM";
    EXPECT_FALSE(Contents(t).GetVeskElement()->GetHostTransportValueA());
    EXPECT_FALSE(Contents(t).GetVeskElement()->GetHostTransportValueB());
}

TEST_F(VeskTransformTest, DeliversMIDIInTheChunkItFallsIn)
{
    DSP::VeskTransform t(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects);
    // One chunk a call, so the calls count the chunks.
    uint64_t chunks = 0;
    std::vector<std::pair<uint64_t, uint32_t>> seen; // (chunks before, offset)
    t.GetMIDIDispatcher()->AddHandler(
        [](const MIDI::MIDIMessage&) { return true; },
        Instrument::MIDIDispatcher::MessageHandler(
            [&](const MIDI::MIDIMessage&, uint32_t offset) { seen.emplace_back(chunks, offset); }));
    const uint32_t words[] = {0x90403F00u, 0x90413F00u};
    const uint32_t offsets[] = {40, 100};
    t.QueueMIDI(2, words, offsets);
    for (; chunks < 4; ++chunks)
        Run(t, 32);
    EXPECT_EQ(seen, (std::vector<std::pair<uint64_t, uint32_t>> {{1, 8}, {3, 4}}));
}

TEST_F(VeskTransformTest, TheHostsTempoAndTransportReachTheSynth)
{
    const TestHive::Private hive; // the instance reads the settings store
    HostedPlugin plugin;
    DSP::VeskTransform t(nullptr, &plugin, nullptr, 0, {}, {}, UI::MakeEditorObjects);
    Run(t, 32);
    const auto& vesk = Contents(t).GetVeskElement();
    EXPECT_EQ(vesk->GetTempo(), checked_value<double>(98.0));
    EXPECT_EQ(vesk->GetHostTransportValueB(), checked_value<double>(7.0));
    plugin.transportA = 3.0;
    Run(t, 32);
    EXPECT_EQ(vesk->GetHostTransportValueA(), checked_value<double>(3.0));
    // The editor's own tempo belongs to the standalone program: a plug-in follows its host.
    ASSERT_TRUE(Contents(t).GetRootController());
    Contents(t).GetRootController()->SetHostTempo(93.5f);
    Run(t, 32);
    EXPECT_EQ(vesk->GetTempo(), checked_value<double>(98.0));
}

TEST_F(VeskTransformTest, StandaloneTheEditorsTempoReachesTheSynthAtTheNextBlock)
{
    DSP::VeskTransform t(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects);
    // The standalone engine writes its own transport record, always at 120, before every block.
    DSP::HostTransport engine;
    engine.tempo = 120.0;
    host.SetTransport(engine);
    const auto& root = Contents(t).GetRootController();
    ASSERT_TRUE(root);
    const auto& vesk = Contents(t).GetVeskElement();
    vesk->SetParamValue(1, String("LFO0_Sync"), true); // a quarter note by default
    Run(t, 32);
    EXPECT_EQ(vesk->GetTempo(), checked_value<double>(120.0)) << "the editor's default";
    EXPECT_FLOAT_EQ(vesk->GetLFOEffectiveRate(0), 2.0f);
    root->SetHostTempo(93.5f);
    Run(t, 32);
    EXPECT_EQ(vesk->GetTempo(), checked_value<double>(93.5)) << "ahead of the engine's record";
    EXPECT_FLOAT_EQ(vesk->GetLFOEffectiveRate(0), 93.5f / 60.0f);
    EXPECT_EQ(Contents(t).GetCanopy()->GetEffectiveDelayTime(0), 60000.0f / 93.5f);
    // A new configuration brings a new root, which starts again from the default.
    t.Configure(48000.0f, DSP::VeskTransform::kStereoFormat);
    ASSERT_NE(Contents(t).GetRootController(), nullptr);
    Run(t, 32);
    EXPECT_EQ(Contents(t).GetVeskElement()->GetTempo(), checked_value<double>(120.0));
}

TEST_F(VeskTransformTest, RefusesFormatsOtherThanStereo)
{
    DSP::VeskTransform t(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects);
    t.Configure(48000.0f, 0);
    EXPECT_EQ(t.GetChannelCount(), 2u);
    EXPECT_EQ(t.GetDSPSet()->GetConfiguredRate(), checked_value<float>(44100.0f));

    // Never configured: silence on the one channel the format names.
    DSP::VeskTransform mono(nullptr, nullptr, &host, 0, 44100.0f, 0, UI::MakeEditorObjects);
    EXPECT_EQ(mono.GetChannelCount(), 1u);
    std::vector<float> out(40, 1.0f);
    float* channels[] = {out.data()};
    mono.Process(40, channels);
    EXPECT_EQ(out, std::vector<float>(40, 0.0f));
}

TEST_F(VeskTransformTest, BuildsTheHostParameterListWithEveryRowInPlace)
{
    DSP::VeskTransform t(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects);
    const DSP::ParamSetImpl& params = *t.GetParamSet();
    ASSERT_EQ(params.GetEntries().size(), 170u);
    EXPECT_EQ(params.GetEntries()[110].displayName, "LFO 1 Rate");
    EXPECT_EQ(params.IndexOf(Contents(t).GetVeskElement().get(), String("LFO0_Rate")), checked_value<unsigned>(110u));
    // The output chain's rows: every listed canopy parameter, the global gain and the
    // maximizer's amount.
    const auto& data = *Contents(t).GetSynthData();
    unsigned chainRows = 0;
    for (const auto& [name, param] : Contents(t).GetCanopy()->GetParamMap())
        chainRows += params.IndexOf(Contents(t).GetCanopy().get(), name).IsValid();
    EXPECT_EQ(chainRows, 39u);
    EXPECT_TRUE(params.IndexOf(data.globalElement.get(), String("Global_Gain")).IsValid());
    EXPECT_TRUE(params.IndexOf(data.maximizer.get(), String("Amount")).IsValid());
    t.Configure(48000.0f, 1);
    EXPECT_EQ(params.GetEntries().size(), 170u) << "rebuilt, not appended";
    EXPECT_EQ(params.IndexOf(Contents(t).GetVeskElement().get(), String("LFO0_Rate")), checked_value<unsigned>(110u));
}

TEST_F(VeskTransformTest, APresetChangeFadesSwapsAndResumesTheElements)
{
    DSP::VeskTransform t(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects);
    Run(t, 64); // audio runs from here: commands wait for the elements' next block
    {
        DSP::VeskTransform::PresetChange change(t);
    }
    Run(t, 64);
    EXPECT_EQ(t.GetCrossfader()->GetState(), DSP::CrossfadeBypass::State::kFadingOut);
    EXPECT_TRUE(AnySuspended(t));
    for (int i = 0; i < 20; ++i)
        Run(t, 64);
    EXPECT_EQ(t.GetCrossfader()->GetState(), DSP::CrossfadeBypass::State::kHolding);
    EXPECT_FALSE(AnySuspended(t));
    EXPECT_EQ(left.back(), 0.0f);
}

// A trigger that swaps at once (while holding, or on a fresh crossfader) runs
// before the elements took their queued suspend: they must not stay suspended.
TEST_F(VeskTransformTest, ATriggerThatSwapsAtOnceLeavesNoElementSuspended)
{
    DSP::VeskTransform t(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects);
    Run(t, 64);
    t.BeginPresetChange();
    t.EndPresetChange();
    for (int i = 0; i < 20; ++i)
        Run(t, 64);
    ASSERT_EQ(t.GetCrossfader()->GetState(), DSP::CrossfadeBypass::State::kHolding);
    t.BeginPresetChange();
    t.EndPresetChange();
    for (int i = 0; i < 400; ++i)
        Run(t, 64);
    EXPECT_EQ(t.GetCrossfader()->GetState(), DSP::CrossfadeBypass::State::kIdle);
    EXPECT_FALSE(AnySuspended(t));

    // A fresh crossfader after a configuration swaps at once too.
    t.Configure(48000.0f, 1);
    Run(t, 64);
    t.BeginPresetChange();
    t.Configure(44100.0f, 1);
    t.EndPresetChange();
    Run(t, 64);
    Run(t, 64);
    EXPECT_FALSE(AnySuspended(t));

    // Commands posted afterwards still reach the processing side.
    const auto& vesk = Contents(t).GetVeskElement();
    vesk->SetParamValue(1, String("LFO0_Rate"), 7.0f);
    Run(t, 64);
    EXPECT_EQ(std::get<float>(vesk->GetParamValue(0, String("LFO0_Rate"))), 7.0f);
}

TEST_F(VeskTransformTest, APresetLoadThatThrowsStillReleasesTheCrossfade)
{
    DSP::VeskTransform t(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects);
    Run(t, 64);
    // A steady 0.5 from the preview, since the synthesizer writes its own (silent) voices.
    auto preview = std::dynamic_pointer_cast<DSP::Vesk::Preview>(
        t.GetDSPSet()->GetElements().at(String("Preview Element")));
    ASSERT_TRUE(preview);
    FileTestSupport::ScratchFolder folder;
    preview->PlaySample(SampleTest::MakeSample(folder, SampleTest::Channels(2, std::vector<float>(44100, 0.5f))));
    EXPECT_THROW(
        {
            DSP::VeskTransform::PresetChange change(t);
            throw std::runtime_error("bad preset");
        },
        std::runtime_error);
    for (int i = 0; i < 400; ++i)
        Run(t, 64);
    EXPECT_EQ(t.GetCrossfader()->GetState(), DSP::CrossfadeBypass::State::kIdle);
    // Through at full level again: only the preview's and the global element's centre pans and -8 dB remain.
    EXPECT_NEAR(left.back(), 0.5f * 0.70710677f * float(std::pow(10.0, -8.0 / 20.0)) * 0.70710677f, 1e-5f);
}

} // namespace

namespace {

TEST_F(VeskTransformTest, APreviewedSampleIsMixedIntoTheOutput)
{
    DSP::VeskTransform t(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects);
    const auto& elements = t.GetDSPSet()->GetElements();
    const auto found = elements.find(String("Preview Element"));
    ASSERT_NE(found, elements.end());
    auto preview = std::dynamic_pointer_cast<DSP::Vesk::Preview>(found->second);
    ASSERT_TRUE(preview);
    Run(t, 3200); // past the opening fade
    Run(t, 3200);
    const std::vector<float> without = left;

    FileTestSupport::ScratchFolder folder;
    const SampleTest::Channels x(2, std::vector<float>(44100, 0.5f));
    preview->PlaySample(SampleTest::MakeSample(folder, x));
    Run(t, 3200);
    float difference = 0.0f;
    for (size_t i = 0; i < left.size(); ++i)
        difference = std::max(difference, std::abs(left[i] - without[i]));
    // 0.5 through the preview's and the global element's centre pans and its -8 dB: about 0.0995.
    EXPECT_GT(difference, 0.09f);
}

} // namespace

namespace {

TEST_F(VeskTransformTest, ANoteOnPlaysPoolZero)
{
    DSP::VeskTransform t(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects);
    const auto& vesk = Contents(t).GetVeskElement();
    FileTestSupport::ScratchFolder folder;
    std::vector<float> sine(44100);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = float(std::sin(2.0 * 3.14159265358979 * 220.0 * double(i) / 44100.0));
    auto clip = SampleTest::MakeClip(folder, {sine});
    auto sample = std::make_shared<DSP::Vesk::Sample>();
    ASSERT_TRUE(clip && sample->Build(1, clip, nullptr, 44100.0f, 44100.0f, 4.0, nullptr));
    vesk->SetPoolClip(0, clip);
    vesk->SetPoolSample(0, sample);
    Run(t, 3200);
    EXPECT_EQ(VoiceEngineTest::Peak(left), 0.0f) << "no note, no sound";

    const uint32_t noteOn = 0x903C7F00u, offset = 0;
    t.QueueMIDI(1, &noteOn, &offset);
    Run(t, 3200);
    Run(t, 3200);
    EXPECT_GT(VoiceEngineTest::Peak(left), 0.02f);
}

} // namespace
