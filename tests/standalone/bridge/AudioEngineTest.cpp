// Test labels: threaded
#include "standalone/bridge/AudioEngine.h"
#include "vesk/plugin/RootEditorObjects.h"

#include "../engine/FakeAudioDevice.h"

#include "Scene.h"
#include "Score.h"
#include "Session.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"

#include "platform/midi/ScriptedMidi.h"

#include "support/ScratchFolder.h"
#include "support/ScriptedPorts.h"
#include "support/TestHive.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

namespace {

using Platform::Midi::ScriptedBackend;

// A one-second stereo 24-bit sample: two decaying partials and a tone above the selection.
bool WriteSample(const std::string& path)
{
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<float> frames;
    for (int i = 0; i < 44100; ++i) {
        const double t = i / 44100.0, w = 2.0 * std::numbers::pi;
        const double low = 0.4 * std::exp(-t / 0.6) * std::sin(w * 300.0 * t) + 0.2 * std::sin(w * 600.0 * t);
        frames.push_back(float(low + 0.2 * std::sin(w * 9000.0 * t)));
        frames.push_back(float(low - 0.1 * std::sin(w * 9000.0 * t)));
    }
    const bool written = sf_writef_float(file, frames.data(), 44100) == 44100;
    sf_close(file);
    return written;
}

// The entry point packs a message from its status byte down; a port delivers it from its
// lowest byte up.
uint32_t ByteSwapped(uint32_t word)
{
    return (word >> 24 & 0xFF) | (word >> 8 & 0xFF00) | (word << 8 & 0xFF0000);
}

// The settings hive of the test's own comes first: the transforms read settings while built.
struct BridgeFixture : ::testing::Test, private TestHive::Private {
    bool ok = false;
    AudioEngine::AudioEngine bridge {1, ok, std::make_unique<ScriptedBackend>()};
    EngineTest::FakeDeviceScript script;
};

TEST_F(BridgeFixture, SynthArrivesAtTheHeadOfChainZeroThroughThePipe)
{
    ASSERT_TRUE(ok);
    EXPECT_EQ(bridge.GetWrapper(), nullptr);
    EXPECT_EQ(bridge.GetEngineImpl()->GetChannelCount(), 2u);
    bridge.SetSampleRate(44100.0);
    auto synth = std::make_shared<DSP::VeskTransform>(nullptr, nullptr, bridge.GetElementHost(), 0, 44100.0f,
                                                      checked_value<uint32_t> {}, UI::MakeEditorObjects);
    bridge.AttachSynth(synth, std::make_unique<ScriptedBackend>());
    ASSERT_NE(bridge.GetWrapper(), nullptr);
    EXPECT_EQ(bridge.GetWrapper()->GetSampleRate(), 44100.0f);
    Velmar::Engine& engine = *bridge.GetEngineImpl();
    EXPECT_TRUE(engine.GetChain(0).empty());
    bridge.ServiceUI(); // stopped: the UI side runs the insert itself
    ASSERT_EQ(engine.GetChain(0).size(), 1u);
    EXPECT_EQ(engine.GetChain(0)[0].plugin->GetName(), "Wrapper");
    EXPECT_FALSE(engine.GetChain(0)[0].bypassed);
}

// The standalone path renders what the plug-in library renders for a host, sample for
// sample: the same scene (a sample in pool 0, a selection of it) and the same notes on block
// boundaries. The library takes the scene through its state chunk as a host reopening a
// project; the engine's synthesizer loads the very chunk the library took.
TEST_F(BridgeFixture, EngineOutputEqualsThePluginLibrarysRender)
{
    ASSERT_TRUE(ok);
    constexpr uint32_t kBlock = 512;
    constexpr uint32_t kBlocks = 24;
    const ScratchFolder folder("engine-reference");

    PluginHost::Scene scene;
    scene.samplePath = (folder.path / "sample.wav").string();
    scene.selection = PluginHost::Selection {0.0, 0.8, 80.0, 4000.0};
    ASSERT_TRUE(WriteSample(scene.samplePath));
    const auto score = PluginHost::ParseScore("512f on 60 100\n1024f on 67 90\n4096f off 60\n8192f off 67\nend " +
                                                  std::to_string(kBlock * kBlocks) + "f\n",
                                              44100.0);
    ASSERT_TRUE(std::holds_alternative<PluginHost::Score>(score));
    PluginHost::Session session;
    std::string error;
    ASSERT_TRUE(session.Load(KV_PLUGIN_LIBRARY, error)) << error;
    std::vector<float> plugin;
    ASSERT_TRUE(session.Render(std::get<PluginHost::Score>(score), 44100.0f, kBlock, plugin, error, &scene)) << error;

    bridge.SetSampleRate(44100.0);
    auto synth = std::make_shared<DSP::VeskTransform>(nullptr, nullptr, bridge.GetElementHost(), 0, 44100.0f,
                                                      checked_value<uint32_t> {}, UI::MakeEditorObjects);
    std::vector<std::vector<uint8_t>> parts;
    ASSERT_TRUE(PluginHost::SplitChunk(session.GetSceneChunk(), parts));
    const auto& elements = synth->GetDSPSet()->GetElements();
    ASSERT_EQ(parts.size(), elements.size());
    size_t part = 0;
    for (const auto& [name, element] : elements) {
        ASSERT_TRUE(DSP::Element::LoadState(*element, parts[part].data(), uint32_t(parts[part].size()))) << name;
        ++part;
    }

    auto midi = std::make_unique<ScriptedBackend>();
    ScriptedBackend* ports = midi.get();
    TestSupport::AddPort(*ports, true, "Keys", true, false);
    bridge.AttachSynth(synth, std::move(midi));
    bridge.ServiceUI();
    EngineTest::FakeAudioDevice* device = EngineTest::InstallFakeDevice(*bridge.GetEngineImpl()->GetDevicePool(),
                                                                        script);
    String startError;
    ASSERT_TRUE(bridge.GetEngine()->Start(startError)) << startError;
    std::vector<float> engine;
    device->RunBlocks(
        kBlocks, kBlock,
        [&](uint32_t b, auto&, auto&) {
            // The device thread is the only reader; the port's queue is written before the block.
            for (const PluginHost::ScoreEvent& event : std::get<PluginHost::Score>(score).events)
                if (event.frame == uint64_t(b) * kBlock)
                    ports->ports[0].pending.push_back({ByteSwapped(event.word), 0});
        },
        [&](uint32_t, auto&, auto& out) {
            for (uint32_t f = 0; f < kBlock; ++f)
                engine.push_back(out[0][f]), engine.push_back(out[1][f]);
        });
    bridge.GetEngine()->Stop();

    ASSERT_EQ(engine.size(), plugin.size());
    float peak = 0.0f;
    for (size_t f = 0; f < plugin.size(); ++f) {
        // The engine's output stage keeps to full scale.
        ASSERT_EQ(engine[f], std::clamp(plugin[f], -1.0f, 1.0f)) << "frame " << f / 2 << ", channel " << f % 2;
        peak = std::max(peak, std::fabs(plugin[f]));
    }
    EXPECT_GT(peak, 1e-3f);
}

} // namespace
