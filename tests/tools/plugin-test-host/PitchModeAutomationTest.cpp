// Test labels: slow
// A pool's pitch mode automated mid-render through the host parameter interface, as a score's
// "param" (UI side) and "automate" (audio side) lines set it: the time-stretch mode builds what it plays with when the
// parameter changes, and leaving it gives the voices back.
#include "SampleFile.h"
#include "Session.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
const char* const kStretch = "Vesk Pool0_Pitch_Mode=Vennic RT";

class PitchModeAutomationTest : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(session.Load(KV_PLUGIN_LIBRARY, error)) << error;
        const char* scratch = std::getenv("VESK_TEST_TMP");
        folder = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") / ("mode-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Two steady partials for a second and a half: a note sounds as long as it is held.
        scene.samplePath = (folder / "tone.wav").string();
        std::vector<float> frames;
        for (int i = 0; i < int(1.5 * kRate); ++i) {
            const double t = i / kRate, w = 2.0 * std::numbers::pi;
            const float x = float(0.3 * std::sin(w * 220.0 * t) + 0.2 * std::sin(w * 440.0 * t));
            frames.push_back(x);
            frames.push_back(x);
        }
        ASSERT_TRUE(PluginHost::WriteWav(scene.samplePath, frames, 2, int(kRate), error)) << error;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The score over the scene, pool 0 set up by the settings before the scene goes in.
    std::vector<float> Render(const std::string& text, std::vector<std::string> before = {})
    {
        const auto parsed = PluginHost::ParseScore(text, kRate);
        EXPECT_TRUE(std::holds_alternative<PluginHost::Score>(parsed))
            << std::get<PluginHost::ScoreError>(parsed).Message();
        if (!std::holds_alternative<PluginHost::Score>(parsed))
            return {};
        PluginHost::RenderSetup setup;
        setup.parameters = std::move(before);
        setup.scene = &scene;
        std::vector<float> frames;
        std::string error;
        EXPECT_TRUE(session.Render(std::get<PluginHost::Score>(parsed), float(kRate), 64, setup, frames, error))
            << error;
        return frames;
    }

    // Of the left channel, from first to last second.
    static double Rms(const std::vector<float>& frames, double first, double last)
    {
        const size_t begin = size_t(first * kRate), end = std::min(size_t(last * kRate), frames.size() / 2);
        double sum = 0.0;
        for (size_t i = begin; i < end; ++i)
            sum += double(frames[2 * i]) * double(frames[2 * i]);
        return end > begin ? std::sqrt(sum / double(end - begin)) : 0.0;
    }

    PluginHost::Session session;
    PluginHost::Scene scene;
    std::filesystem::path folder;
};

// The note after each change sounds, at the level of a note whose scene came in with the mode.
TEST_F(PitchModeAutomationTest, TheNoteAfterAnAutomatedModeChangeSounds)
{
    const double stretched = Rms(Render("0.1 on 48 127\nend 0.6\n", {kStretch}), 0.2, 0.5);
    const double resampled = Rms(Render("0.1 on 48 127\nend 0.6\n"), 0.2, 0.5);
    ASSERT_GT(stretched, 0.05);
    ASSERT_GT(resampled, 0.05);

    const struct {
        const char* name;
        std::vector<std::string> before;
        std::string score;
        std::vector<double> notes; // each note's start; it plays for 0.3 s
        std::vector<double> expected;
    } cases[] = {
        {"into the stretch",
         {},
         "0.1 on 48 127\n0.4 off 48\n0.5 param Vesk Pool0_Pitch_Mode=Vennic RT\n0.6 on 48 127\nend 1\n",
         {0.1, 0.6},
         {resampled, stretched}},
        {"into the stretch and the note in the same block",
         {},
         "0.1 on 48 127\n0.4 off 48\n0.6 param Vesk Pool0_Pitch_Mode=Vennic RT\n0.6 on 48 127\nend 1\n",
         {0.1, 0.6},
         {resampled, stretched}},
        {"out and back in",
         {kStretch},
         "0.1 on 48 127\n0.4 off 48\n0.5 param Vesk Pool0_Pitch_Mode=Resample\n0.6 on 48 127\n0.9 off 48\n"
         "1.0 param Vesk Pool0_Pitch_Mode=Vennic RT\n1.1 on 48 127\nend 1.5\n",
         {0.1, 0.6, 1.1},
         {stretched, resampled, stretched}},
        {"by way of the fixed pitch",
         {},
         "0.1 param Vesk Pool0_Pitch_Mode=Fixed\n0.2 param Vesk Pool0_Pitch_Mode=Vennic RT\n0.3 on 48 127\nend 0.7\n",
         {0.3},
         {stretched}},
    };
    for (const auto& c : cases) {
        const std::vector<float> frames = Render(c.score, c.before);
        for (size_t k = 0; k < c.notes.size(); ++k) {
            // The first 50 ms of a note are its attack.
            const double level = Rms(frames, c.notes[k] + 0.05, c.notes[k] + 0.3);
            EXPECT_GT(level, 0.5 * c.expected[k]) << c.name << ", note " << k;
            EXPECT_LT(level, 2.0 * c.expected[k]) << c.name << ", note " << k;
        }
    }
}

// A host's automation lane sets the mode on the audio side; an offline render outruns the UI
// timer, so the block holding the change waits for what the timer would build: a note soon
// after it sounds as one whose mode was set from the start (was -240 dB for seconds).
TEST_F(PitchModeAutomationTest, AutomationOnTheAudioSideTakesEffectAtItsBlockOffline)
{
    const double withinDb = 1.0;
    for (const double after : {0.05, 0.2, 1.0}) {
        const double note = 0.5 + after;
        const std::string play = std::to_string(note) + " on 48 127\nend " + std::to_string(note + 0.35) + "\n";
        const double fromStart = Rms(Render(play, {kStretch}), note + 0.05, note + 0.3);
        const double automated = Rms(Render("0.5 automate Vesk Pool0_Pitch_Mode=Vennic RT\n" + play), note + 0.05,
                                     note + 0.3);
        ASSERT_GT(fromStart, 0.05) << after;
        EXPECT_NEAR(20.0 * std::log10(std::max(automated, 1e-12) / fromStart), 0.0, withinDb)
            << "note " << after << " s after the change";
    }
}

// The stretch keeps its voices to the instance budget (4); once the pool leaves the mode all
// the voices play again: a six-note chord sounds as where the mode was never set.
TEST_F(PitchModeAutomationTest, LeavingTheStretchGivesTheVoicesBack)
{
    const std::string chord = "0.5 on 48 100\n0.5 on 52 100\n0.5 on 55 100\n0.5 on 60 100\n0.5 on 64 100\n"
                              "0.5 on 67 100\nend 0.9\n";
    const std::vector<float> never = Render(chord);
    const std::vector<float> left = Render("0.1 param Vesk Pool0_Pitch_Mode=Resample\n" + chord, {kStretch});
    ASSERT_GT(Rms(never, 0.55, 0.9), 0.05);
    EXPECT_NEAR(Rms(left, 0.55, 0.9), Rms(never, 0.55, 0.9), 0.01 * Rms(never, 0.55, 0.9));
}

// What a mode switch under a held note leaves in a pure tone: the click (the peak of the
// left channel above 4 kHz, far above the tone) and the deepest fall of the tone's amplitude,
// both in dB against the tone. A tone of 441 Hz has a period of 100 frames at 44.1 kHz.
struct SwitchMarks {
    double clickDb;
    double dipDb;
};

constexpr double kToneHz = 441.0;

// Fourth-order Butterworth high-pass at 4 kHz as two biquads.
static std::vector<double> HighPassed(const std::vector<float>& frames)
{
    std::vector<double> y(frames.size() / 2);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = frames[2 * i];
    for (const double q : {0.5411961, 1.3065630}) {
        const double w = 2.0 * std::numbers::pi * 4000.0 / kRate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
        const double a0 = 1.0 + alpha, b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
        const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = out;
            v = out;
        }
    }
    return y;
}

// The amplitude of a tone of hz (a whole number of frames to half its period) over that half
// period from frame i: the mean of the signal turned down by the tone's frequency, where the
// image at twice the frequency sums to nothing.
static double Amplitude(const std::vector<float>& frames, size_t i, double hz)
{
    const size_t n = size_t(std::lround(kRate / (2.0 * hz)));
    std::complex<double> sum;
    for (size_t k = i; k < i + n; ++k)
        sum += double(frames[2 * k]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(k) / kRate);
    return 2.0 * std::abs(sum) / double(n);
}

static SwitchMarks MarksAround(const std::vector<float>& frames, double at, double hz)
{
    const auto frame = [](double seconds) { return size_t(seconds * kRate); };
    const double before = Amplitude(frames, frame(at - 0.02), hz), after = Amplitude(frames, frame(at + 0.06), hz);
    const double tone = std::min(before, after);
    const std::vector<double> high = HighPassed(frames);
    double peak = 0.0, lowest = tone;
    for (size_t i = frame(at - 0.005); i < frame(at + 0.05) && i + 100 < high.size(); ++i) {
        peak = std::max(peak, std::abs(high[i]));
        lowest = std::min(lowest, Amplitude(frames, i, hz));
    }
    const auto db = [tone](double v) { return 20.0 * std::log10(std::max(v, 1e-12) / std::max(tone, 1e-12)); };
    return {db(peak), db(lowest)};
}

// A held note goes on through a change of the pool's pitch mode without a click and without
// a gap, in both directions, whichever side sets the mode, at other pitches, backwards and
// after the loop turned (was a click of -7 dB either way: the two renderings were at
// different places in the sample).
TEST_F(PitchModeAutomationTest, AHeldNoteChangesModeWithoutAClick)
{
    // 661 periods and one frame: the loop (to the last frame, by default) is seamless.
    std::vector<float> tone;
    for (int i = 0; i < 66101; ++i) {
        const float x = float(0.5 * std::sin(2.0 * std::numbers::pi * kToneHz * i / kRate));
        tone.push_back(x);
        tone.push_back(x);
    }
    std::string error;
    ASSERT_TRUE(PluginHost::WriteWav(scene.samplePath, tone, 2, int(kRate), error)) << error;

    const struct {
        const char* name;
        std::vector<std::string> before;
        const char* change;
        int key;
        double at = 0.5;
    } cases[] = {
        {"into the stretch, UI side", {}, "param Vesk Pool0_Pitch_Mode=Vennic RT", 48},
        {"out of the stretch, UI side", {kStretch}, "param Vesk Pool0_Pitch_Mode=Resample", 48},
        {"into the stretch, audio side", {}, "automate Vesk Pool0_Pitch_Mode=Vennic RT", 48},
        {"out of the stretch, audio side", {kStretch}, "automate Vesk Pool0_Pitch_Mode=Resample", 48},
        {"into the stretch, an octave down", {}, "automate Vesk Pool0_Pitch_Mode=Vennic RT", 36},
        {"into the stretch, backwards",
         {"Vesk Pool0_Playback_Mode=Backwards"},
         "automate Vesk Pool0_Pitch_Mode=Vennic RT",
         48},
        {"out of the stretch, backwards",
         {kStretch, "Vesk Pool0_Playback_Mode=Backwards"},
         "automate Vesk Pool0_Pitch_Mode=Resample",
         48},
        {"into the stretch, looped once", {}, "automate Vesk Pool0_Pitch_Mode=Vennic RT", 48, 1.8},
        {"out of the stretch, looped once", {kStretch}, "automate Vesk Pool0_Pitch_Mode=Resample", 48, 1.8},
        {"out of the stretch, an octave up", {kStretch}, "automate Vesk Pool0_Pitch_Mode=Resample", 60},
        {"out of the stretch, an octave down", {kStretch}, "automate Vesk Pool0_Pitch_Mode=Resample", 36},
    };
    for (const auto& c : cases) {
        const std::string on = std::to_string(c.key);
        const std::vector<float> held = Render("0.1 on " + on + " 127\n" + std::to_string(c.at) + " " + c.change +
                                                   "\nend " + std::to_string(c.at + 0.3) + "\n",
                                               c.before);
        ASSERT_GE(held.size(), size_t((c.at + 0.3) * kRate) * 2) << c.name;
        const double hz = kToneHz * std::exp2((c.key - 48) / 12.0);
        const SwitchMarks steady = MarksAround(held, c.at - 0.2, hz), at = MarksAround(held, c.at, hz);
        // The measure itself: the steady tone leaves nothing above it.
        ASSERT_LT(steady.clickDb, -50.0) << c.name;
        EXPECT_LT(at.clickDb, -40.0) << c.name;
        EXPECT_GT(at.dipDb, -3.0) << c.name;
    }
}

} // namespace
