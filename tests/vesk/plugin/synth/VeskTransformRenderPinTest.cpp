// The whole synthesizer's sound pinned: scenes rendered through the transform match the
// renders stored beside this test to within -120 dBFS, so a faster path that changes what
// comes out is caught. The stored renders were made before the voices' and envelopes' fast
// paths; setting VESK_RENDER_PIN_WRITE to a folder writes this build's renders there instead
// (to store after a change that means to alter the sound).

#include "TransformSoundSupport.h"

#include "vesk/effects/ChorusEffect.h"
#include "vesk/effects/Delay.h"
#include "vesk/effects/Distortion.h"
#include "vesk/effects/Maximizer.h"
#include "vesk/effects/Reverb.h"
#include "vesk/synth/EffectsCanopy.h"

#include "platform/resource/EmbeddedResource.h"

#include "kvbase/util/io/ResourceArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace TransformSound;

// Three partials that fit the clip whole, so its loop is seamless.
SampleTest::Channels Partials()
{
    std::vector<float> left = Sine(220.5, 44100, 0.4), right = Sine(330.75, 44100, 0.3);
    const std::vector<float> high = Sine(1764.0, 44100, 0.1);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] += high[i];
        right[i] -= high[i];
    }
    return {left, right};
}

struct Scene {
    const char* name;
    uint32_t frames;
    std::function<void(Rig&)> setUp;
    std::vector<Event> events;
    // Settings changed from the UI side once the render has reached a frame.
    uint32_t changeFrame = 0;
    std::function<void(Rig&)> change = nullptr;
};

void EffectsWet(Rig& rig)
{
    for (const char* effect : {"Delay", "Chorus", "Distortion", "Reverb"}) {
        rig.Set("EffectCanopy", (std::string(effect) + "_MasterEnabled").c_str(), true);
        rig.Set("EffectCanopy", (std::string(effect) + "_WetDry").c_str(), 50.0f);
    }
    rig.Set("Maximizer Element", "Amount", 50.0f);
}

std::vector<Event> Chord()
{
    std::vector<Event> events;
    for (uint8_t v = 0; v < 8; ++v)
        events.push_back(NoteOn(37 * v, uint8_t(48 + 3 * v), uint8_t(60 + 8 * v)));
    for (uint8_t v = 0; v < 4; ++v)
        events.push_back(NoteOff(9000 + 101 * v, uint8_t(48 + 3 * v)));
    return events;
}

const Scene kScenes[] = {
    // The benchmark's patch: every effect wet, the maximizer working, eight voices on the
    // default envelope, half of them released while the rest hold.
    {"EffectsChord", 15435,
     [](Rig& rig) {
         EffectsWet(rig);
         rig.SetSynth("Poly_Num_Voices", 32.0f);
         rig.SetSynth("Pool0_Loop_Enabled", true);
     },
     Chord()},
    // Gains and sends that glide: pans off centre, the effects on the sends and every send
    // open, curved
    // envelope stages short enough to finish, a glide between overlapping notes, and a
    // third note over two voices that takes the oldest over while it fades.
    {"GlidingPanAndSends",
     15435,
     [](Rig& rig) {
         EffectsWet(rig);
         rig.SetSynth("Poly_Num_Voices", 2.0f);
         rig.SetSynth("Master_Pan", -30.0f);
         rig.SetSynth("Pool0_Pan", 45.0f);
         rig.Set("EffectCanopy", "FX Mode", 1u);
         for (const char* effect : {"Delay", "Chorus", "Distortion", "Reverb"}) {
             rig.Set("EffectCanopy", (std::string(effect) + "_SendEnabled").c_str(), true);
             rig.SetSynth("Pool0_" + std::string(effect) + "Send", 40.0f);
         }
         rig.SetSynth("ENV0_Attack", 30.0f);
         rig.SetSynth("ENV0_Decay", 120.0f);
         rig.SetSynth("ENV0_Sustain", 40.0f);
         rig.SetSynth("ENV0_Release", 60.0f);
         rig.SetSynth("ENV0_AttackCurve", 6.0f);
         rig.SetSynth("ENV0_DecayCurve", -8.0f);
         rig.SetSynth("ENV0_ReleaseCurve", 12.0f);
     },
     {NoteOn(0, 60, 100), NoteOn(3000, 67, 90), NoteOff(3500, 60), Pedal(6000, true), NoteOff(7000, 67),
      NoteOn(7100, 55, 127), Pedal(9000, false), NoteOff(11000, 55), NoteOn(12000, 72, 120), NoteOn(12300, 74, 110),
      NoteOn(12800, 76, 127)},
     // While notes sound: the pans and sends move, and the curves bend the other way.
     5120,
     [](Rig& rig) {
         rig.SetSynth("Master_Pan", 60.0f);
         rig.SetSynth("Pool0_ReverbSend", 90.0f);
         rig.SetSynth("Pool0_DelaySend", 5.0f);
         rig.SetSynth("ENV0_DecayCurve", 3.0f);
         rig.SetSynth("ENV0_ReleaseCurve", -2.0f);
     }},
};

void PrintTo(const Scene& scene, std::ostream* os)
{
    *os << scene.name;
}

// The stored render of a scene: left then right, little-endian floats.
std::vector<float> Stored(const std::string& name)
{
    const auto blob = Platform::Resource::FindEmbedded("RenderPin");
    Util::ResourceArchive::Table table;
    if (!blob || !Util::ResourceArchive::ParseDirectory(blob->data, blob->size, table))
        return {};
    const auto it = table.find(String((name + ".f32").c_str()));
    if (it == table.end())
        return {};
    std::vector<float> values(it->second.second / sizeof(float));
    std::memcpy(values.data(), blob->data + it->second.first, values.size() * sizeof(float));
    return values;
}

class VeskTransformRenderPinTest : public ::testing::TestWithParam<Scene> {
protected:
    static void SetUpTestSuite() { Rig::LoadResources(); }
};

TEST_P(VeskTransformRenderPinTest, MatchesTheStoredRenderToMinus120dBFS)
{
    const Scene& scene = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.LoadPool(0, Partials()));
    scene.setUp(rig);
    Stereo out {std::vector<float>(scene.frames), std::vector<float>(scene.frames)};
    rig.StartRender();
    for (uint32_t done = 0; done < scene.frames; done += 64) {
        if (scene.change && done == scene.changeFrame)
            scene.change(rig);
        rig.Block(std::min(64u, scene.frames - done), out.left.data() + done, out.right.data() + done, scene.events);
    }
    ASSERT_TRUE(AllFinite(out));
    ASSERT_GT(Peak(out.left), 0.01f) << "the scene is silent";

    if (const char* folder = std::getenv("VESK_RENDER_PIN_WRITE")) {
        std::ofstream file(std::string(folder) + "/" + scene.name + ".f32", std::ios::binary);
        file.write(reinterpret_cast<const char*>(out.left.data()), std::streamsize(out.left.size() * sizeof(float)));
        file.write(reinterpret_cast<const char*>(out.right.data()), std::streamsize(out.right.size() * sizeof(float)));
        GTEST_SKIP() << "written, not compared";
    }
    const std::vector<float> stored = Stored(scene.name);
    ASSERT_EQ(stored.size(), 2 * size_t(scene.frames)) << "no stored render of this length";
    const float limit = std::pow(10.0f, -120.0f / 20.0f);
    double worst = 0.0;
    size_t at = 0;
    for (size_t i = 0; i < scene.frames; ++i)
        for (size_t c = 0; c < 2; ++c) {
            const double d = std::fabs(double((c == 0 ? out.left : out.right)[i]) -
                                       double(stored[c * scene.frames + i]));
            if (d > worst)
                worst = d, at = i;
        }
    EXPECT_LE(worst, limit) << "worst difference " << 20.0 * std::log10(worst) << " dBFS at frame " << at;
}

INSTANTIATE_TEST_SUITE_P(Scenes, VeskTransformRenderPinTest, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

// The effects of a rig, to switch their skipping at rest.
struct RigEffects {
    explicit RigEffects(Rig& rig)
    {
        auto& canopy = static_cast<DSP::Vesk::EffectsCanopy&>(rig.Element("EffectCanopy"));
        chorus = dynamic_cast<DSP::ChorusEffect::ChorusEffect*>(canopy.GetEffect(DSP::Vesk::EffectsCanopy::kChorus));
        distortion = dynamic_cast<DSP::Distortion::Distortion*>(
            canopy.GetEffect(DSP::Vesk::EffectsCanopy::kDistortion));
        delay = canopy.GetDelay();
        reverb = dynamic_cast<DSP::Reverb::Reverb*>(canopy.GetEffect(DSP::Vesk::EffectsCanopy::kReverb));
        maximizer = &static_cast<DSP::Vesk::Maximizer&>(rig.Element("Maximizer Element")).GetInner();
    }
    bool Found() const { return chorus && distortion && delay && reverb; }

    DSP::ChorusEffect::ChorusEffect* chorus = nullptr;
    DSP::Distortion::Distortion* distortion = nullptr;
    DSP::Delay::Delay* delay = nullptr;
    DSP::Reverb::Reverb* reverb = nullptr;
    DSP::Shared::NonHLVMaximizer::NonHLVMaximizer* maximizer = nullptr;
};

// Notes, a silence long enough for the chorus, the distortion, the delay and the reverb's
// input stage to come to rest, then notes again, every effect wet: skipping the effects'
// silent blocks at rest changes no sample of the whole synthesizer's output. (The reverb's
// tanks run throughout: their rest is not exact, and has its own test below.)
TEST(VeskTransformRestTest, EffectsAtRestRenderWhatTheFullPathRenders)
{
    Rig::LoadResources();
    constexpr uint32_t kAgain = 20 * 44100, kFrames = kAgain + 22050;
    const std::vector<Event> events = {NoteOn(0, 60, 100), NoteOn(40, 67, 90),      NoteOff(9000, 60),
                                       NoteOff(9000, 67),  NoteOn(kAgain, 64, 110), NoteOn(kAgain + 7, 48, 80)};
    Stereo outs[2];
    for (int skipping = 0; skipping < 2; ++skipping) {
        Rig rig;
        ASSERT_TRUE(rig.LoadPool(0, Partials()));
        EffectsWet(rig);
        RigEffects effects(rig);
        ASSERT_TRUE(effects.Found());
        auto [chorus, distortion, delay, reverb, maximizer] = effects;
        reverb->SetTankResting(false);
        reverb->SetRestSkipping(skipping == 1);
        chorus->SetRestSkipping(skipping == 1);
        distortion->SetRestSkipping(skipping == 1);
        delay->SetRestSkipping(skipping == 1);
        maximizer->SetRestSkipping(skipping == 1);
        Stereo& out = outs[skipping];
        out = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
        rig.StartRender();
        for (uint32_t done = 0; done < kFrames; done += 64) {
            if (skipping == 1 && done <= kAgain && kAgain < done + 64) {
                EXPECT_TRUE(chorus->IsAtRest());
                EXPECT_TRUE(distortion->IsAtRest());
                EXPECT_TRUE(delay->IsAtRest());
                EXPECT_TRUE(reverb->GetEngine().GetNetwork().IsInputStageAtRest());
            }
            rig.Block(std::min(64u, kFrames - done), out.left.data() + done, out.right.data() + done, events);
        }
    }
    ASSERT_GT(Peak(outs[1].left), 0.01f) << "the scene is silent";
    for (uint32_t i = 0; i < kFrames; ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(outs[0].left[i]), std::bit_cast<uint32_t>(outs[1].left[i])) << "frame " << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(outs[0].right[i]), std::bit_cast<uint32_t>(outs[1].right[i]))
            << "frame " << i;
    }
}

// Notes, a silence long enough for the reverb's tail to die far under -120 dBFS, then
// notes again: with the reverb's tanks stopped (and the maximizer resting on the exact
// silence that leaves) the output stays within -120 dBFS of every effect running every
// block, during the silence and after the notes wake the tanks again.
TEST(VeskTransformRestTest, StoppedReverbTanksStayWithinTheBound)
{
    Rig::LoadResources();
    constexpr uint32_t kAgain = 20 * 44100, kFrames = kAgain + 3 * 44100;
    const std::vector<Event> events = {NoteOn(0, 60, 100), NoteOn(40, 67, 90),      NoteOff(9000, 60),
                                       NoteOff(9000, 67),  NoteOn(kAgain, 64, 110), NoteOn(kAgain + 7, 48, 80)};
    Stereo outs[2];
    for (int skipping = 0; skipping < 2; ++skipping) {
        Rig rig;
        ASSERT_TRUE(rig.LoadPool(0, Partials()));
        EffectsWet(rig);
        RigEffects effects(rig);
        ASSERT_TRUE(effects.Found());
        effects.reverb->SetTankResting(skipping == 1);
        effects.reverb->SetRestSkipping(skipping == 1);
        effects.chorus->SetRestSkipping(skipping == 1);
        effects.distortion->SetRestSkipping(skipping == 1);
        effects.delay->SetRestSkipping(skipping == 1);
        effects.maximizer->SetRestSkipping(skipping == 1);
        Stereo& out = outs[skipping];
        out = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
        rig.StartRender();
        for (uint32_t done = 0; done < kFrames; done += 64) {
            if (skipping == 1 && done <= kAgain && kAgain < done + 64) {
                EXPECT_TRUE(effects.reverb->GetEngine().GetNetwork().AreTanksAtRest());
                EXPECT_TRUE(effects.maximizer->IsAtRest());
            }
            if (skipping == 1 && done > kAgain && done <= kAgain + 128) {
                EXPECT_FALSE(effects.reverb->GetEngine().GetNetwork().AreTanksAtRest());
            }
            rig.Block(std::min(64u, kFrames - done), out.left.data() + done, out.right.data() + done, events);
        }
    }
    ASSERT_GT(Peak(outs[1].left), 0.01f) << "the scene is silent";
    double worst = 0.0;
    for (uint32_t i = 0; i < kFrames; ++i)
        worst = std::max({worst, std::fabs(double(outs[0].left[i]) - double(outs[1].left[i])),
                          std::fabs(double(outs[0].right[i]) - double(outs[1].right[i]))});
    EXPECT_LE(worst, std::pow(10.0, -120.0 / 20.0)) << "worst difference " << 20.0 * std::log10(worst) << " dBFS";
    std::printf("stopped tanks: worst difference %.1f dBFS\n", worst > 0.0 ? 20.0 * std::log10(worst) : -999.0);
}

} // namespace
