#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/element/VeskElement.h"

#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/plugin/synth/voices/VoiceEngineTestSupport.h"

#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/synth/modulation/ModulationRouter.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/io/ResourceManager.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class VeskElementRoutingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }

    DSP::Vesk::VeskDSPSetContents& Contents()
    {
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(transform.GetDSPSet()->GetContents());
    }
    DSP::Vesk::ModRoutingController& Routing() { return *Contents().GetModRouting(); }

    // frames of silence through the transform while the host counts it as running.
    void Run(uint32_t frames)
    {
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
        float* channels[] = {left.data(), right.data()};
        DSP::ReferenceElementHost::ProcessCall call(host);
        transform.Process(frames, channels);
    }

    void Midi(uint32_t word)
    {
        const uint32_t offset = 0;
        transform.QueueMIDI(1, &word, &offset);
    }

    const TestHive::Private hive;
    DSP::ReferenceElementHost host;
    DSP::VeskTransform transform {nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects};
    std::vector<float> left, right;
};

TEST_F(VeskElementRoutingTest, ASetRegistersEveryTargetAndTheDefaultRoute)
{
    DSP::Vesk::ModRoutingController& routing = Routing();
    // 81 of the synthesizer element, 24 of the effects canopy.
    EXPECT_EQ(routing.GetTargets().size(), 105u);
    for (const auto& [key, slots] : routing.GetTargets()) {
        for (uint32_t s = 0; s < 3; ++s) {
            const bool isDefault = key == String("Master_Gain") && s == 2;
            EXPECT_EQ(slots[s].source->GetValue(), isDefault ? 10u : 0u) << key.CStr() << " " << s;
            EXPECT_EQ(slots[s].type->GetValue(), isDefault ? 1u : 0u) << key.CStr() << " " << s;
        }
    }
    const std::pair<const char*, uint32_t> sources[] = {
        {"LFO0", 1},    {"LFO4", 5},      {"ENV0", 6},         {"ENV4", 10},       {"Macro1", 11},
        {"Macro8", 18}, {"Velocity", 19}, {"KeyTracking", 20}, {"Aftertouch", 21}, {"ModWheel", 22},
        {"Master", 0},  {"Pool3", 0},     {"Reverb", 0},
    };
    for (const auto& [name, number] : sources)
        EXPECT_EQ(routing.GetSourceNumber(String(name)), number) << name;
    // The router holds the element's 28 modules and the canopy's four.
    EXPECT_EQ(routing.GetRouter()->GetVertices().size(), 32u);
    EXPECT_EQ(routing.ListTargetsOfSource(String("ENV4")),
              (std::vector<std::pair<String, String>> {{String("Master"), String("Gain")}}));

    // A routing into an effect reaches the canopy's module.
    routing.Connect(String("LFO0"), String("Output"), String("Delay"), String("TimeLeft"), 1);
    EXPECT_EQ(routing.GetSlotSource(String("Delay"), String("TimeLeft"), 1), 1u);
    EXPECT_EQ(routing.GetRouter()->GetSources(String("Delay")), (std::vector<String> {String("LFO0")}));
}

TEST_F(VeskElementRoutingTest, ANoteSustainsUnderTheDefaultRouteAndEndsWithItsRelease)
{
    auto& vesk = *Contents().GetVeskElement();
    FileTestSupport::ScratchFolder folder;
    const SampleTest::Channels half(2, std::vector<float>(44100, 0.5f));
    auto clip = SampleTest::MakeClip(folder, half);
    auto sample = std::make_shared<DSP::Vesk::Sample>();
    ASSERT_TRUE(clip && sample->Build(1, clip, nullptr, 44100.0f, 44100.0f, 4.0, nullptr));
    vesk.SetPoolClip(0, clip);
    vesk.SetPoolSample(0, sample);
    Run(4410); // past the opening fade

    Midi(0x903C7F00u);
    // Attack 1 ms, decay 1000 ms onto the 85 % sustain.
    for (int i = 0; i < 20; ++i)
        Run(4410);
    // 0.5 through the centre pans and the global element's -8 dB is about 0.0995.
    EXPECT_NEAR(left.back(), 0.0995f * 0.85f, 0.002f);
    EXPECT_NEAR(right.back(), 0.0995f * 0.85f, 0.002f);

    Midi(0x803C0000u);
    // The 200 ms release, then the 20 ms stop fade: silent within 230 ms.
    const uint32_t within = uint32_t(std::lround(0.230 * 44100.0));
    Run(within);
    Run(441);
    EXPECT_LT(VoiceEngineTest::Peak(left), 1e-4f);
    EXPECT_LT(VoiceEngineTest::Peak(right), 1e-4f);
}

// A chunk shorter than the input buffers leaves each modulated input's last sample at the chunk's
// last value: the readers that take one value per chunk (a voice's send level, an LFO's attack)
// read it there.
TEST_F(VeskElementRoutingTest, AShortChunkLeavesTheLastModulatedValueAtTheBufferEnd)
{
    auto& vesk = *Contents().GetVeskElement();
    vesk.SetFloatParamValue(0, 463, 100.0f); // "LFO0_Attack", the attack input's base
    const std::pair<const char*, const char*> targets[] = {{"LFO0", "Attack"}, {"Pool0", "ReverbSend"}};
    for (const auto& [module, input] : targets)
        Routing().Connect(String("Macro1"), String("Output"), String(module), String(input), 0);
    Run(6);
    for (const auto& [module, input] : targets) {
        const DSP::Vesk::ModuleInput* in = nullptr;
        for (const auto& m : vesk.GetModules())
            if (m->GetName() == String(module))
                in = m->FindInput(String(input));
        ASSERT_NE(in, nullptr) << module;
        // The last channel: the LFO's shared channel, or the one send channel.
        const auto& buffer = *in->GetChannel(in->GetChannelCount() - 1);
        ASSERT_TRUE(buffer.valid) << module;
        EXPECT_GT(buffer.values[5], 0.0f) << module;
        EXPECT_EQ(buffer.values.back(), buffer.values[5]) << module;
    }
}

} // namespace
