#include "standalone/bridge/AudioEngine.h"

#include "../engine/FakeAudioDevice.h"

#include "platform/midi/ScriptedMidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Platform::Midi::ScriptedBackend;

struct BridgeFixture : ::testing::Test {
    bool ok = false;
    AudioEngine::AudioEngine bridge{1, ok, std::make_unique<ScriptedBackend>()};
    EngineTest::FakeDeviceScript script;
};

TEST_F(BridgeFixture, SynthArrivesAtTheHeadOfChainZeroThroughThePipe)
{
    ASSERT_TRUE(ok);
    EXPECT_EQ(bridge.GetWrapper(), nullptr);
    EXPECT_EQ(bridge.GetEngineImpl()->GetChannelCount(), 2u);
    bridge.SetSampleRate(44100.0);
    auto synth = std::make_shared<DSP::VeskTransform>(nullptr, nullptr, bridge.GetElementHost(), 0, 44100.0f);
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

// The engine adds nothing to the synthesizer: MIDI on block boundaries through the
// wrapper gives the samples the transform renders when called directly.
TEST_F(BridgeFixture, EngineOutputEqualsTheTransformCalledDirectly)
{
    ASSERT_TRUE(ok);
    constexpr uint32_t kBlock = 512;
    constexpr uint32_t kBlocks = 12;
    const uint32_t noteOn = 0x903C6400u;
    const uint32_t noteOff = 0x803C0000u;

    bridge.SetSampleRate(44100.0);
    auto synth = std::make_shared<DSP::VeskTransform>(nullptr, nullptr, bridge.GetElementHost(), 0, 44100.0f);
    auto midi = std::make_unique<ScriptedBackend>();
    ScriptedBackend* ports = midi.get();
    ports->ports.push_back({{true, "Keys", true, false}, {}, 0, false});
    bridge.AttachSynth(synth, std::move(midi));
    bridge.ServiceUI();
    EngineTest::FakeAudioDevice* device =
        EngineTest::InstallFakeDevice(*bridge.GetEngineImpl()->GetDevicePool(), script);
    String error;
    ASSERT_TRUE(bridge.GetEngine()->Start(error)) << error;

    std::vector<std::vector<float>> engineOut(2);
    device->RunBlocks(
        kBlocks, kBlock,
        [&](uint32_t b, auto&, auto&) {
            // The device thread is the only reader; the port's queue is written before the block.
            if (b == 1)
                ports->ports[0].pending.push_back({0x00643C90u, 0});
            if (b == 8)
                ports->ports[0].pending.push_back({0x00003C80u, 0});
        },
        [&](uint32_t, auto&, auto& out) {
            for (int c = 0; c < 2; ++c)
                engineOut[c].insert(engineOut[c].end(), out[c].begin(), out[c].end());
        });
    bridge.GetEngine()->Stop();

    Velmar::ElementHostImpl host;
    DSP::VeskTransform direct(nullptr, nullptr, &host, 0, 44100.0f);
    std::vector<std::vector<float>> directOut(2, std::vector<float>(kBlock * kBlocks));
    const uint32_t offset = 0;
    for (uint32_t b = 0; b < kBlocks; ++b) {
        if (b == 1)
            direct.QueueMIDI(1, &noteOn, &offset);
        if (b == 8)
            direct.QueueMIDI(1, &noteOff, &offset);
        float* channels[] = {directOut[0].data() + b * kBlock, directOut[1].data() + b * kBlock};
        host.BeginProcessing();
        direct.Process(kBlock, channels);
        host.EndProcessing();
    }
    for (int c = 0; c < 2; ++c) {
        for (float& v : directOut[c])
            v = std::clamp(v, -1.0f, 1.0f);
        ASSERT_EQ(engineOut[c].size(), directOut[c].size());
        for (std::size_t i = 0; i < directOut[c].size(); ++i)
            ASSERT_EQ(engineOut[c][i], directOut[c][i]) << c << " " << i;
    }
}

} // namespace
