// Test labels: slow
// What the whole synthesizer sounds like through the transform: the level a note reaches
// through the output chain, and that the host's block size changes nothing but the few
// actions the engine takes per 32-frame chunk.

#include "TransformSoundSupport.h"

#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModulationRouter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace TransformSound;

// A sine of 441 Hz fits the one-second clip 441 times, so its loop is seamless; played an
// octave above the default root (48) it comes out at 882 Hz, 50 samples a period.
constexpr double kPoolHz = 441.0;
constexpr double kOutputHz = 882.0;
constexpr uint8_t kOctaveAboveRoot = 60;
// With no modulation route: pool pan, voice pan, mix bus, global pan (all centred) and the
// global gain's -8 dB.
constexpr double kFullVelocityLevel = 0.7071 * 0.7071 * 0.70710677 * 0.7071 * 0.398;

class VeskTransformSoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Rig::LoadResources(); }
};

// Per channel, over 176 periods from 0.25 s into the note.
std::array<double, 2> SustainedLevel(const Stereo& out)
{
    return {ToneAmplitude(out.left, 11025, 8800, kOutputHz), ToneAmplitude(out.right, 11025, 8800, kOutputHz)};
}

TEST_F(VeskTransformSoundTest, ANoteReachesTheOutputAtThePanLawsAndTheGlobalGain)
{
    struct Case {
        uint8_t velocity;
        double factor;
    };
    for (const Case c : {Case {127, 1.0}, Case {64, 0.4 + 0.6 * 64.0 / 127.0}, Case {1, 0.4 + 0.6 / 127.0}}) {
        Rig rig;
        ASSERT_TRUE(rig.LoadPool(0, {Sine(kPoolHz, 44100)}));
        rig.UnroutedGraph();
        const Stereo out = rig.Render(22050, 64, {NoteOn(0, kOctaveAboveRoot, c.velocity)});
        ASSERT_TRUE(AllFinite(out));
        for (double level : SustainedLevel(out))
            EXPECT_NEAR(level, kFullVelocityLevel * c.factor, 0.005 * kFullVelocityLevel) << int(c.velocity);
        // Nothing of the pool's own pitch is left.
        EXPECT_LT(ToneAmplitude(out.left, 11025, 8800, kPoolHz), 1e-3 * kFullVelocityLevel) << int(c.velocity);
    }
}

TEST_F(VeskTransformSoundTest, AMacroRoutedIntoThePoolGainLowersItBySixDecibels)
{
    Rig rig;
    ASSERT_TRUE(rig.LoadPool(0, {Sine(kPoolHz, 44100)}));
    DSP::Vesk::ModulationRouter& router = rig.UnroutedGraph();
    for (const auto& module : rig.Vesk().GetModules())
        if (module->GetName() == String("Pool0"))
            module->SetSlotAmount(String("Gain"), 0, -0.5f);
    rig.SetSynth("Macro_Knob_1", 50.0f);
    router.ConnectAndCommit(String("Macro1"), String("Output"), String("Pool0"), String("Gain"), 0);
    const Stereo out = rig.Render(22050, 64, {NoteOn(0, kOctaveAboveRoot, 127)});
    for (double level : SustainedLevel(out))
        EXPECT_NEAR(20.0 * std::log10(level / kFullVelocityLevel), -6.0, 0.05);
}

// The effects under test: wet in the master chain, or fed by the pool's sends.
enum class FXMode { kMaster, kSend };

// Four voices over the pool at ratios 1 and 2, every effect and the maximizer working.
void SetUpPatch(Rig& rig, FXMode mode)
{
    using DSP::Vesk::EffectsCanopy;
    SampleTest::Channels x {Sine(kPoolHz, 44100, 0.8), Sine(3.0 * kPoolHz, 44100, 0.6)};
    for (size_t i = 0; i < x[0].size(); ++i)
        x[0][i] += 0.15f * x[1][(i * 7) % x[1].size()];
    ASSERT_TRUE(rig.LoadPool(0, x));
    rig.SetSynth("Poly_Num_Voices", 4.0f);
    rig.Set("Maximizer Element", "Amount", 70.0f);
    rig.Set("EffectCanopy", "FX Mode", uint32_t(mode == FXMode::kSend ? EffectsCanopy::kSend : EffectsCanopy::kMaster));
    for (const char* effect : {"Delay", "Chorus", "Distortion", "Reverb"}) {
        const std::string name(effect);
        if (mode == FXMode::kMaster) {
            rig.Set("EffectCanopy", (name + "_MasterEnabled").c_str(), true);
            rig.Set("EffectCanopy", (name + "_WetDry").c_str(), 40.0f);
        } else {
            rig.Set("EffectCanopy", (name + "_SendEnabled").c_str(), true);
            rig.SetSynth("Pool0_" + name + "Send", -6.0f);
        }
    }
}

// Pedal down, then six notes at ratios 1 and 2 on four voices (the fifth and sixth steal),
// each on a multiple of the common grid.
std::vector<Event> GridScore()
{
    std::vector<Event> score {Pedal(0, true)};
    const uint8_t keys[] = {48, 60, 55, 72, 52, 64};
    for (size_t i = 0; i < std::size(keys); ++i)
        score.push_back(NoteOn(kCommonGrid * 3 * i, keys[i], uint8_t(70 + 10 * i)));
    return score;
}

Stereo RenderPatch(FXMode mode, uint32_t block, const std::vector<Event>& score, uint64_t frames)
{
    Rig rig;
    SetUpPatch(rig, mode);
    return rig.Render(frames, block, score);
}

bool Identical(const Stereo& a, const Stereo& b)
{
    return a.left.size() == b.left.size() &&
           std::memcmp(a.left.data(), b.left.data(), a.left.size() * sizeof(float)) == 0 &&
           std::memcmp(a.right.data(), b.right.data(), a.right.size() * sizeof(float)) == 0;
}

TEST_F(VeskTransformSoundTest, HostBlocksChangeNothingWhenEveryEventIsOnTheCommonGrid)
{
    const uint64_t frames = kCommonGrid * 40;
    for (FXMode mode : {FXMode::kMaster, FXMode::kSend}) {
        const Stereo reference = RenderPatch(mode, 4096, GridScore(), frames);
        ASSERT_TRUE(AllFinite(reference));
        ASSERT_GT(Peak(reference.left), 0.01f) << "mode " << int(mode);
        for (uint32_t block : {1u, 17u, 64u})
            EXPECT_TRUE(Identical(RenderPatch(mode, block, GridScore(), frames), reference))
                << "mode " << int(mode) << ", blocks of " << block;
    }
}

// How far a render strays from the reference: the peak difference and the lag (within
// +-48 frames) that best lines up the stretch after their first difference.
struct Divergence {
    float peak = 0.0f;
    size_t first = SIZE_MAX;
    int shift = 0;
};

Divergence Compare(const std::vector<float>& y, const std::vector<float>& reference)
{
    Divergence d;
    for (size_t i = 0; i < y.size(); ++i) {
        const float diff = std::fabs(y[i] - reference[i]);
        if (diff > 0.0f && d.first == SIZE_MAX)
            d.first = i;
        d.peak = std::max(d.peak, diff);
    }
    if (d.first == SIZE_MAX)
        return d;
    double best = -1.0;
    const size_t begin = d.first > 64 ? d.first - 64 : 0;
    const size_t end = std::min(y.size() - 48, begin + 2048);
    for (int lag = -48; lag <= 48; ++lag) {
        double error = 0.0;
        for (size_t i = std::max<size_t>(begin, 48); i < end; ++i) {
            const double e = double(y[i]) - double(reference[size_t(int64_t(i) + lag)]);
            error += e * e;
        }
        if (best < 0.0 || error < best)
            best = error, d.shift = lag;
    }
    return d;
}

// Events off the grid and what the engine does per chunk: a note-off with no envelope
// running (its stop fade starts at the next chunk), the pedal let up, a glide.
std::vector<Event> OffGridScore()
{
    return {NoteOn(1000, 48, 100),  NoteOn(3333, 60, 90), Pedal(5000, true),  NoteOff(7001, 48),
            NoteOn(9100, 55, 80),   Pedal(12345, false),  NoteOff(14000, 60), NoteOff(15555, 55),
            NoteOn(17000, 67, 127), NoteOff(21011, 67)};
}

TEST_F(VeskTransformSoundTest, PerChunkActionsLandAlikeInBlocksOfSixtyFourAndFourThousand)
{
    const uint64_t frames = 30000;
    for (FXMode mode : {FXMode::kMaster, FXMode::kSend}) {
        const auto render = [&](uint32_t block) {
            Rig rig;
            SetUpPatch(rig, mode);
            rig.Set("Vesk Element", "Glide_Enabled", true);
            rig.Set("Vesk Element", "Glide_Time", 40.0f);
            return rig.Render(frames, block, OffGridScore());
        };
        const Stereo reference = render(4096);
        ASSERT_GT(Peak(reference.left), 0.01f);
        EXPECT_TRUE(Identical(render(64), reference)) << "mode " << int(mode);
        // Smaller blocks have smaller chunks, so per-chunk actions may move by up to 31
        // frames: shown, not judged.
        for (uint32_t block : {1u, 17u}) {
            const Divergence d = Compare(render(block).left, reference.left);
            std::printf("mode %d, blocks of %u: peak difference %.6g, first at frame %zd, shift %d frames\n", int(mode),
                        block, double(d.peak), d.first == SIZE_MAX ? ssize_t(-1) : ssize_t(d.first), d.shift);
            RecordProperty("blocks_" + std::to_string(block) + "_mode_" + std::to_string(int(mode)) + "_peak",
                           std::to_string(d.peak));
        }
    }
}

} // namespace
