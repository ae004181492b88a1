// Test labels: slow
#include "Session.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>

namespace {

class SessionTest : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(session.Load(KV_PLUGIN_LIBRARY, error)) << error;
    }

    std::vector<float> Render(const std::string& text, uint32_t block, const PluginHost::Scene* scene = nullptr)
    {
        const auto parsed = PluginHost::ParseScore(text, 44100.0);
        EXPECT_TRUE(std::holds_alternative<PluginHost::Score>(parsed));
        std::vector<float> frames;
        std::string error;
        EXPECT_TRUE(session.Render(std::get<PluginHost::Score>(parsed), 44100.0f, block, frames, error, scene))
            << error;
        return frames;
    }

    static float Peak(const std::vector<float>& a, const std::vector<float>& b)
    {
        float peak = 0.0f;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            peak = std::max(peak, std::fabs(a[i] - b[i]));
        return peak;
    }

    static std::optional<size_t> Onset(const std::vector<float>& frames)
    {
        for (size_t i = 0; i < frames.size(); ++i)
            if (std::fabs(frames[i]) > 1e-6f)
                return i;
        return std::nullopt;
    }

    PluginHost::Session session;
};

// A one-second stereo sample: partials at 300 and 600 Hz, decaying, and a 9 kHz tone that a
// band-limited selection removes; written with libsndfile as a host's project would keep it.
class SceneRenderTest : public SessionTest {
protected:
    static constexpr double kHigh = 9000.0;

    void SetUp() override
    {
        SessionTest::SetUp();
        const char* scratch = std::getenv("VESK_TEST_TMP");
        folder = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") / ("scene-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        scene.samplePath = (folder / "sample.wav").string();
        scene.selection = PluginHost::Selection {0.0, 0.8, 80.0, 4000.0};
        SF_INFO info {};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        SNDFILE* file = sf_open(scene.samplePath.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        std::vector<float> frames;
        for (int i = 0; i < 44100; ++i) {
            const double t = i / 44100.0, w = 2.0 * std::numbers::pi;
            const double low = 0.4 * std::exp(-t / 0.6) * std::sin(w * 300.0 * t) + 0.2 * std::sin(w * 600.0 * t);
            frames.push_back(float(low + 0.2 * std::sin(w * kHigh * t)));
            frames.push_back(float(low - 0.2 * std::sin(w * kHigh * t)));
        }
        ASSERT_EQ(sf_writef_float(file, frames.data(), 44100), 44100);
        sf_close(file);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Amplitude of hz in the left channel of interleaved frames [begin, begin + count).
    static double Tone(const std::vector<float>& frames, size_t begin, size_t count, double hz)
    {
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < count; ++i)
            sum += double(frames[2 * (begin + i)]) *
                   std::polar(1.0, -2.0 * std::numbers::pi * hz * double(i) / 44100.0);
        return 2.0 * std::abs(sum) / double(count);
    }

    std::filesystem::path folder;
    PluginHost::Scene scene;
};

// Events on the 32-frame grid, nothing modulated per chunk.
// Notes held on the 32-frame grid, a controller, nothing acting per chunk.
const char* const kHeldScore = "0 on 60 100\n1024f on 64 90\n4096f cc 1 0\n6144f on 67 80\nend 12288f\n";
// The demo's four notes, whose releases start their fades at the chunk after the note-off.
const char* const kDemoScore = "0f on 48 100\n22016f on 55 90\n44032f on 60 100\n66048f on 64 110\n88064f off 48\n"
                               "99072f off 55\n110080f off 60\n121088f off 64\nend 132300f\n";
const char* const kOffGridScore = "5f on 60 100\n1030f on 64 90\n4099f off 60\n6150f off 64\nend 12288f\n";

TEST_F(SceneRenderTest, TheInstanceConfirmsTheSceneItTook)
{
    Render("end 64f\n", 64, &scene);
    ASSERT_FALSE(session.GetSceneChunk().empty());
    EXPECT_TRUE(session.IsSceneConfirmed());
}

TEST_F(SceneRenderTest, TheSelectedPartOfTheSamplePlays)
{
    // At the root (48) the sample plays at its own pitch.
    const char* const note = "0 on 48 127\nend 0.6\n";
    const std::vector<float> selected = Render(note, 64, &scene);
    scene.selection.reset();
    const std::vector<float> whole = Render(note, 64, &scene);
    // 0.1 s to 0.5 s: whole periods of 300, 600 and 9000 Hz.
    const double lowSelected = Tone(selected, 4410, 17640, 600.0), lowWhole = Tone(whole, 4410, 17640, 600.0);
    ASSERT_GT(lowWhole, 1e-3);
    // The band keeps its partials (within the extraction's few dB); the tone above it goes.
    EXPECT_GT(lowSelected, 0.5 * lowWhole);
    EXPECT_GT(Tone(whole, 4410, 17640, kHigh), 0.5 * lowWhole);
    EXPECT_LT(Tone(selected, 4410, 17640, kHigh), 0.02 * Tone(whole, 4410, 17640, kHigh));
}

TEST_F(SceneRenderTest, HeldNotesOnTheGridIgnoreTheHostBlock)
{
    const std::vector<float> reference = Render(kHeldScore, 4096, &scene);
    ASSERT_GT(Peak(reference, std::vector<float>(reference.size(), 0.0f)), 1e-3f);
    for (uint32_t block : {1u, 17u, 64u})
        EXPECT_EQ(Render(kHeldScore, block, &scene), reference) << "blocks of " << block;
}

// The time-stretch primes a note's first pitcher block from what the pool's sample prepared; a
// host block that cuts that first chunk short must not move the note (it came 30 frames early
// at blocks of 1, 14 at blocks of 17).
TEST_F(SceneRenderTest, StretchedNotesOnTheGridIgnoreTheHostBlock)
{
    PluginHost::RenderSetup setup;
    setup.scene = &scene;
    setup.parameters = {"Vesk Pool0_Pitch_Mode=Vennic RT"};
    const auto render = [&](uint32_t block) {
        const auto parsed = PluginHost::ParseScore(kHeldScore, 44100.0);
        std::vector<float> frames;
        std::string error;
        EXPECT_TRUE(session.Render(std::get<PluginHost::Score>(parsed), 44100.0f, block, setup, frames, error))
            << error;
        return frames;
    };
    const std::vector<float> reference = render(32);
    ASSERT_GT(Peak(reference, std::vector<float>(reference.size(), 0.0f)), 1e-3f);
    for (uint32_t block : {1u, 17u, 64u, 4096u}) {
        const std::vector<float> frames = render(block);
        const std::optional<size_t> a = Onset(frames), b = Onset(reference);
        EXPECT_TRUE(frames == reference) << "blocks of " << block << ": peak difference " << Peak(frames, reference)
                                         << ", first sound moved by "
                                         << (a && b ? static_cast<long long>(*a / 2) - static_cast<long long>(*b / 2)
                                                    : 0LL)
                                         << " frames";
    }
}

// Above 32 frames the chunks are the same whatever the host block; smaller blocks have
// smaller chunks, so what the engine does per chunk (a release's fade start, a note off the
// grid) may move by up to 31 frames: shown, not judged.
TEST_F(SceneRenderTest, ScoresKeepToTheGridAbove32Frames)
{
    for (const char* score : {kDemoScore, kOffGridScore}) {
        const std::vector<float> reference = Render(score, 4096, &scene);
        ASSERT_GT(Peak(reference, std::vector<float>(reference.size(), 0.0f)), 1e-3f);
        EXPECT_EQ(Render(score, 64, &scene), reference);
        for (uint32_t block : {1u, 17u}) {
            const std::vector<float> small = Render(score, block, &scene);
            size_t first = 0;
            while (first < small.size() && small[first] == reference[first])
                ++first;
            const std::optional<size_t> a = Onset(small), b = Onset(reference);
            std::printf("%s score, blocks of %u: peak difference %g from frame %zu, first sound moved by %lld frames\n",
                        score == kDemoScore ? "demo" : "off-grid", block, Peak(small, reference), first / 2,
                        a && b ? static_cast<long long>(*a / 2) - static_cast<long long>(*b / 2) : 0LL);
        }
    }
}

TEST_F(SceneRenderTest, ANoteSoundsFinitelyAndItsTailFallsSilent)
{
    // 0x903C6400, its release a quarter second later, then a long tail.
    const std::vector<float> frames = Render("0 on 60 100\n0.25 off 60\nend 3\n", 64, &scene);
    const auto peak = [&](size_t begin, size_t end) {
        float p = 0.0f;
        for (size_t i = begin; i < end; ++i)
            p = std::max(p, std::fabs(frames[i]));
        return p;
    };
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_TRUE(std::isfinite(frames[i])) << i;
    EXPECT_GT(peak(0, 2 * 11025), 1e-3f);
    EXPECT_LT(peak(frames.size() - 2 * 4410, frames.size()), std::pow(10.0f, -120.0f / 20.0f));
}

TEST_F(SessionTest, TheInformationRecordReadsAsText)
{
    std::string text;
    ASSERT_TRUE(session.DescribeInfo(text));
    EXPECT_NE(text.find("short name: Vesk2\n"), std::string::npos);
    EXPECT_NE(text.find("plug-in code: Vsk2\n"), std::string::npos);
    EXPECT_NE(text.find("component: aumu Kvmr Vsk2 Vesk 2\n"), std::string::npos);
}

} // namespace
