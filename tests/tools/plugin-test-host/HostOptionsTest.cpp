// The test host's render options through the loaded library: parameters by name, the scene's
// pool, the saved chunk, the wheel and channel pressure; and the program's own answers.
#include "Session.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>

namespace {

// Checks the host's options by two routes. Most tests load the library into this process through
// the session, render a short score and measure the frames with Level, Pitch or PeakDifference.
// The others start the host program through the shell and check its exit status, its messages and
// the files it writes. SetUp loads the library and writes the tone before either route is used,
// and the state chunk passes between them: one test saves it from the program and restores it in
// the session.
constexpr double kRate = 44100.0;
constexpr double kToneHz = 440.0;
// At the root key the sample plays at its own pitch.
const char* const kNote = "0 on 48 100\nend 0.5\n";

// A one-second 440 Hz mono sample, written with libsndfile as a project keeps it.
class HostOptionsTest : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal assertion, since the tests render through this session and have nothing to
        // measure without the library.
        ASSERT_TRUE(session.Load(KV_PLUGIN_LIBRARY, error)) << error;
        const char* scratch = std::getenv("VESK_TEST_TMP");
        folder = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") /
                 ("options-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        scene.samplePath = (folder / "tone.wav").string();
        // Zeroed first because libsndfile takes the sample rate, channels and format from this
        // struct when it opens a file for writing.
        SF_INFO info {};
        info.samplerate = int(kRate);
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        SNDFILE* file = sf_open(scene.samplePath.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        std::vector<float> frames(static_cast<size_t>(kRate));
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = float(0.4 * std::sin(2.0 * std::numbers::pi * kToneHz * double(i) / kRate));
        // The count is in frames, which for a mono file equals the number of floats.
        ASSERT_EQ(sf_writef_float(file, frames.data(), sf_count_t(frames.size())), sf_count_t(frames.size()));
        // Closing completes the file, so it has to happen before a render loads the sample.
        sf_close(file);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::vector<float> Render(const std::string& text, const PluginHost::RenderSetup& setup)
    {
        const auto parsed = PluginHost::ParseScore(text, kRate);
        // This records the failure without returning; for a score that did not parse, std::get
        // below then throws.
        EXPECT_TRUE(std::holds_alternative<PluginHost::Score>(parsed));
        std::vector<float> frames;
        std::string error;
        EXPECT_TRUE(session.Render(std::get<PluginHost::Score>(parsed), float(kRate), 64, setup, frames, error))
            << error;
        return frames;
    }
    // The common case: the fixture's scene with parameter settings, in a setup made anew for each
    // call so that no option carries over from the last one.
    std::vector<float> Render(const std::string& text, std::vector<std::string> parameters = {})
    {
        PluginHost::RenderSetup setup;
        setup.scene = &scene;
        setup.parameters = std::move(parameters);
        return Render(text, setup);
    }

    // RMS of the left channel over [0.1 s, 0.4 s), past the attack.
    static double Level(const std::vector<float>& frames)
    {
        double sum = 0.0;
        // Frames 4410 to 17640. The loop does not check the length, so a score measured here has
        // to last at least 0.4 s; kNote ends at 0.5 s.
        const size_t begin = size_t(0.1 * kRate), end = size_t(0.4 * kRate);
        for (size_t i = begin; i < end; ++i)
            sum += double(frames[2 * i]) * double(frames[2 * i]);
        return std::sqrt(sum / double(end - begin));
    }

    // The strongest frequency of the left channel over [0.1 s, 0.4 s), to 0.1 Hz.
    static double Pitch(const std::vector<float>& frames)
    {
        const size_t begin = size_t(0.1 * kRate), count = size_t(0.3 * kRate);
        // The size of a single Fourier sum at hz. Unlike the bins of a transform over 0.3 s, which
        // lie 3.3 Hz apart, it can be taken at any frequency.
        const auto power = [&](double hz) {
            std::complex<double> sum = 0.0;
            for (size_t i = 0; i < count; ++i)
                sum += double(frames[2 * (begin + i)]) *
                       std::polar(1.0, -2.0 * std::numbers::pi * hz * double(i) / kRate);
            return std::abs(sum);
        };
        double best = 0.0, bestPower = -1.0;
        // Three sweeps, each finer and around the last one's best: 100 to 2000 Hz by 10, then 10
        // Hz to either side by 1, then 1 Hz to either side by 0.1. A tone at 493.9 Hz is found as
        // 490, then 494, then 493.9.
        for (double step : {10.0, 1.0, 0.1}) {
            // A copy, because best moves during the sweep while the sweep's bounds must stay put.
            const double centre = best;
            for (double hz = step == 10.0 ? 100.0 : centre - 10.0 * step;
                 hz <= (step == 10.0 ? 2000.0 : centre + 10.0 * step); hz += step)
                if (const double p = power(hz); p > bestPower)
                    bestPower = p, best = hz;
        }
        return best;
    }

    static float PeakDifference(const std::vector<float>& a, const std::vector<float>& b)
    {
        // Renders of different length count as infinitely far apart, so a check for a small
        // difference fails instead of comparing only the part they share.
        float peak = a.size() == b.size() ? 0.0f : INFINITY;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            peak = std::max(peak, std::fabs(a[i] - b[i]));
        return peak;
    }

    // Runs the program with the arguments after "render --score <score> --out <folder>/out.wav"
    // and the library; its status, and what it wrote to stderr.
    int RunProgram(const std::string& score, const std::string& arguments, std::string& errors)
    {
        const std::filesystem::path scorePath = folder / "score.txt", errorPath = folder / "errors.txt";
        // The temporary stream closes at the end of this statement, so the score is on disk before
        // the program reads it.
        std::ofstream(scorePath) << score;
        // The arguments are pasted in as they are, so callers quote values that hold spaces, as
        // parameter names do.
        const std::string command = std::string("'") + KV_PLUGIN_HOST + "' --library '" + KV_PLUGIN_LIBRARY +
                                    "' render --score '" + scorePath.string() + "' --out '" +
                                    (folder / "out.wav").string() + "' " + arguments + " >/dev/null 2>'" +
                                    errorPath.string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(errorPath);
        errors.assign(std::istreambuf_iterator<char>(in), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    PluginHost::Session session;
    std::filesystem::path folder;
    // Render passes a pointer to this, so a test that changes a field changes its later renders.
    PluginHost::Scene scene;
};

TEST_F(HostOptionsTest, AParameterSetByNameChangesTheRenderAndItsFormsAgree)
{
    const std::vector<float> plain = Render(kNote);
    // A silent render would make the ratio below meaningless, so the test stops here.
    ASSERT_GT(Level(plain), 1e-3);
    // -6 dB on the pool's gain: a factor of 10^(-6/20) throughout.
    const std::vector<float> quieter = Render(kNote, {"Vesk Pool0_Gain=-6"});
    EXPECT_NEAR(Level(quieter) / Level(plain), std::pow(10.0, -6.0 / 20.0), 1e-4);
    // -6 is 94/106 of the range from -100.
    EXPECT_EQ(Render(kNote, {"Vesk Pool0_Gain=0.88679245n"}), quieter);
    // Case does not matter in a parameter's name.
    EXPECT_EQ(Render(kNote, {"vesk pool0_gain=-6"}), quieter);

    // The pool's time-stretch mode, by its name, its value and its place in the range.
    // It sounds: the scene's state read builds the pool's time-stretch instances.
    const std::vector<float> stretched = Render(kNote, {"Vesk Pool0_Pitch_Mode=Vennic RT"});
    // The two checks go together: the level shows that the mode is not silent, the difference that
    // it was not simply ignored.
    EXPECT_GT(Level(stretched), 0.5 * Level(plain));
    EXPECT_GT(PeakDifference(stretched, plain), 1e-3f);
    EXPECT_EQ(Render(kNote, {"Vesk Pool0_Pitch_Mode=1"}), stretched);
    EXPECT_EQ(Render(kNote, {"Vesk Pool0_Pitch_Mode=0.5n"}), stretched);
    // Settings apply in order: the last of two wins.
    EXPECT_EQ(Render(kNote, {"Vesk Pool0_Pitch_Mode=Fixed", "Vesk Pool0_Pitch_Mode=Vennic RT"}), stretched);
}

TEST_F(HostOptionsTest, TheSceneFillsThePoolItNames)
{
    for (uint32_t pool = 0; pool < PluginHost::Scene::kPoolCount; ++pool) {
        // Set before the renders below, which read the scene through Render.
        scene.pool = pool;
        const std::string own = "Vesk Pool" + std::to_string(pool) + "_Gain=-6";
        // The next pool, with 0 following 3. Its gain must leave the level alone, while the pool's
        // own gain must scale it by 10^(-6/20), about 0.501; together they show that the sample
        // sits in this pool and not in the next.
        const std::string other = "Vesk Pool" + std::to_string((pool + 1) % 4) + "_Gain=-6";
        const double level = Level(Render(kNote));
        ASSERT_GT(level, 1e-3) << pool;
        EXPECT_NEAR(Level(Render(kNote, {own})) / level, std::pow(10.0, -6.0 / 20.0), 1e-4) << pool;
        EXPECT_NEAR(Level(Render(kNote, {other})) / level, 1.0, 1e-6) << pool;
    }
}

TEST_F(HostOptionsTest, TheSavedChunkRestoresToTheSameRender)
{
    const std::vector<std::string> settings = {"Vesk Pool0_Gain=-6", "Vesk Pool0_Pitch_Mode=Vennic RT"};
    std::string errors;
    const std::filesystem::path chunkPath = folder / "state.bin";
    // The chunk is written by another process, so what it restores cannot come from anything this
    // session already holds.
    ASSERT_EQ(RunProgram(kNote,
                         "--scene '" + scene.samplePath + "' --param '" + settings[0] + "' --param '" + settings[1] +
                             "' --save-chunk '" + chunkPath.string() + "'",
                         errors),
              0)
        << errors;
    std::ifstream in(chunkPath, std::ios::binary);
    const std::vector<uint8_t> chunk {std::istreambuf_iterator<char>(in), {}};
    // A file that is missing or could not be read also ends up as an empty vector and stops here.
    ASSERT_FALSE(chunk.empty());

    const std::vector<float> direct = Render(kNote, settings);
    // The setup has no scene and no parameters: the sample, the gain and the pitch mode all have
    // to come out of the chunk.
    PluginHost::RenderSetup restored;
    restored.state = &chunk;
    restored.keepState = true;
    const std::vector<float> fromChunk = Render(kNote, restored);
    // Two silent renders would agree as well, so the direct one has to sound.
    ASSERT_GT(Level(direct), 1e-3);
    // Renders repeat to well below the sound (-120 dB), across processes too.
    EXPECT_LT(PeakDifference(fromChunk, direct), 1e-6f);
    // Saving what was just restored gives the same bytes, so the round trip adds and loses
    // nothing.
    EXPECT_EQ(session.GetStateChunk(), chunk);
}

TEST_F(HostOptionsTest, TheWheelBendsThePitchByTheBendRange)
{
    // The unbent note first, as the cases below are expected relative to the same 440 Hz.
    EXPECT_NEAR(Pitch(Render(kNote)), kToneHz, 0.5);
    // The wheel's range is uneven: -8192 is the full bend down, while 8191 stops one step short of
    // the full bend up, at 1.9998 of 2 semitones. The last two cases set a range of 12 and move
    // the wheel half way: 12 * 4096 / 8192 = 6 semitones, so 440 Hz becomes about 622.3 Hz.
    const struct {
        const char* wheel;
        std::vector<std::string> parameters;
        double semitones;
    } cases[] = {
        {"8191", {}, 2.0 * 8191.0 / 8192.0},
        {"-8192", {}, -2.0},
        {"4096", {"Vesk Pitch_Bend_Up=12"}, 6.0},
        {"-4096", {"Vesk Pitch_Bend_Down=-12"}, -6.0},
    };
    for (const auto& c : cases) {
        // The bend stands before the note-on at the same time, so the note starts with the wheel
        // already moved.
        const std::string score = std::string("0 bend ") + c.wheel + "\n" + kNote;
        EXPECT_NEAR(Pitch(Render(score, c.parameters)), kToneHz * std::exp2(c.semitones / 12.0), 1.0) << c.wheel;
    }
}

TEST_F(HostOptionsTest, ChannelPressureReachesTheInstance)
{
    // A route from channel pressure into the master gain's free second slot, as an editor makes
    // it; the amount from the host: full pressure takes the gain down to nothing.
    PluginHost::RenderSetup setup;
    setup.scene = &scene;
    setup.keepState = true;
    // Its frames are dropped: with no note in it, this render serves only to load the scene, so
    // that the chunk read next holds the sample.
    Render("end 32f\n", setup);
    std::vector<std::vector<uint8_t>> parts;
    ASSERT_TRUE(PluginHost::SplitChunk(session.GetStateChunk(), parts));
    bool routed = false;
    for (auto& state : parts) {
        // The synthesizer's extra bytes end with the routing block's end marker.
        const uint8_t magic[] = {0xDE, 0xCF, 0x0D, 0xD0}, end[] = {0xBE, 0xBA, 0xAD, 0xDE};
        const auto header = std::search(state.begin(), state.end(), std::begin(magic), std::end(magic));
        // Four bytes of length stand before the header, so a match closer to the start than that
        // cannot be the block. Parts without the header or the end marker are left as they are.
        if (header == state.end() || header - state.begin() < 4 || state.size() < 4 ||
            !std::equal(state.end() - 4, state.end(), std::begin(end)))
            continue;
        // Each text is stored as a 32-bit little-endian length and its characters without a
        // terminator: "Gain" becomes 4, 0, 0, 0 and four letters.
        std::vector<uint8_t> route;
        for (const char* text : {"Aftertouch", "Output", "Master", "Gain"}) {
            const uint32_t n = uint32_t(std::strlen(text));
            for (int i = 0; i < 4; ++i)
                route.push_back(uint8_t(n >> (8 * i)));
            route.insert(route.end(), text, text + n);
        }
        // The slot as a little-endian word: 1 is the second slot, the one whose amount is set
        // below as Target1.
        route.insert(route.end(), {1, 0, 0, 0});
        // Kept as an index and taken before the insert, which may move the vector's storage and
        // leave the header iterator invalid.
        const size_t lengthAt = size_t(header - state.begin()) - 4;
        // Inserted ahead of the last four bytes, so the end marker still closes the block.
        state.insert(state.end() - 4, route.begin(), route.end());
        // The length counts what follows its own word up to the end of the part, so it has to grow
        // with the route: four length words, 26 letters and the slot add 46 bytes.
        const uint32_t length = uint32_t(state.size() - lengthAt - 4);
        for (int i = 0; i < 4; ++i)
            state[lengthAt + size_t(i)] = uint8_t(length >> (8 * i));
        routed = true;
    }
    // Without a route the renders below would say nothing about pressure.
    ASSERT_TRUE(routed);
    const std::vector<uint8_t> chunk = PluginHost::JoinChunk(parts);
    // The sample now comes from the chunk, together with the new route.
    setup.scene = nullptr;
    setup.state = &chunk;
    setup.parameters = {"Vesk Master_Gain_Target1_Amount=-1"};
    // Poly voices take the channel's pressure while they sound, not from before their note.
    const double none = Level(Render("0 on 48 100\n0.05 at 0\nend 0.5\n", setup));
    // The pressure arrives at 0.05 s, ahead of the stretch from 0.1 s that Level measures.
    const double full = Level(Render("0 on 48 100\n0.05 at 127\nend 0.5\n", setup));
    ASSERT_GT(none, 1e-3);
    // A thousandth of the level is 60 dB down.
    EXPECT_LT(full, 1e-3 * none);
}

TEST_F(HostOptionsTest, TheProgramRefusesWhatItCannotSetWithStatus2)
{
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--param Pool0_Gain=-6", "param: unknown parameter \"Pool0_Gain\"; did you mean: Vesk Pool0_Gain, "},
        {"--param 'Vesk Pool0_Gain=9'", "param: Vesk Pool0_Gain: 9 is outside -100 to 6\n"},
        {"--param 'Vesk Pool0_Pitch_Mode=Stretch'", "param: Vesk Pool0_Pitch_Mode: \"Stretch\" is no value"},
    };
    for (const auto& c : cases) {
        std::string errors;
        EXPECT_EQ(RunProgram(kNote, "--scene '" + scene.samplePath + "' " + c.arguments, errors), 2) << c.arguments;
        // Only the start of the message is compared, so the suggestions or values listed after it
        // may change.
        EXPECT_EQ(errors.rfind(c.message, 0), 0u) << errors;
    }
    std::string errors;
    // Pools count from 0 to 3, so 4 is the first one refused.
    EXPECT_EQ(RunProgram(kNote, "--pool 4 --scene '" + scene.samplePath + "'", errors), 2);
    // A pool without a scene to put in it is refused as well.
    EXPECT_EQ(RunProgram(kNote, "--pool 1", errors), 2);
    EXPECT_EQ(RunProgram("0 bend 9000\nend 1\n", "", errors), 2);
    // Compared whole, so nothing else may be written to stderr; the score's lines count from 1.
    EXPECT_EQ(errors, "score:1: bend must be -8192 to 8191, not \"9000\"\n");
}

// The editor as a host opens it with the scene, photographed whole; refused without a scene or
// somewhere it cannot write.
TEST_F(HostOptionsTest, TheEditorCommandWritesTheEditorAsAPngAndPrintsItsPath)
{
    const std::filesystem::path png = folder / "editor.png", printed = folder / "printed.txt";
    // RunProgram is tied to the render command and throws standard output away, while this test
    // needs the editor command and the path it prints.
    const auto run = [&](const std::string& arguments, std::string& errors) {
        const std::filesystem::path errorPath = folder / "errors.txt";
        const std::string command = std::string("'") + KV_PLUGIN_HOST + "' --library '" + KV_PLUGIN_LIBRARY +
                                    "' editor " + arguments + " >'" + printed.string() + "' 2>'" + errorPath.string() +
                                    "'";
        const int status = std::system(command.c_str());
        std::ifstream in(errorPath);
        errors.assign(std::istreambuf_iterator<char>(in), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string errors;
    ASSERT_EQ(run("--scene '" + scene.samplePath + "' --selection 0.1,0.9,100,2000 --screenshot '" + png.string() + "'",
                  errors),
              0)
        << errors;
    std::ifstream in(png, std::ios::binary);
    unsigned char header[24] = {};
    // The read fails on a file shorter than 24 bytes, which is as far as the width and height
    // reach.
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(header), sizeof header));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header) + 1, 3), "PNG");
    // PNG's numbers are big-endian, with the width at byte 16 and the height at byte 20.
    const auto word = [&](int at) {
        return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
               uint32_t(header[at + 3]);
    };
    EXPECT_EQ(word(16), 1080u);
    EXPECT_EQ(word(20), 630u);
    std::ifstream said(printed);
    const std::string line(std::istreambuf_iterator<char>(said), {});
    EXPECT_EQ(line, png.string() + "\n");

    // The folder in this path does not exist, so the command line is valid but the writing fails:
    // status 1, against the 2 for the missing scene below.
    const std::string nowhere = (folder / "missing" / "editor.png").string();
    EXPECT_EQ(run("--scene '" + scene.samplePath + "' --screenshot '" + nowhere + "'", errors), 1);
    EXPECT_EQ(errors.rfind("editor: ", 0), 0u) << errors;
    EXPECT_EQ(run("--screenshot '" + png.string() + "'", errors), 2) << "no scene";
}

} // namespace
