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
class SceneTest : public SessionTest {
protected:
    static constexpr double kHigh = 9000.0;

    void SetUp() override
    {
        SessionTest::SetUp();
        const char* scratch = std::getenv("VESK_TEST_TMP");
        folder = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") / ("scene-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        scene.samplePath = (folder / "sample.wav").string();
        scene.selection = PluginHost::Selection{0.0, 0.8, 80.0, 4000.0};
        SF_INFO info{};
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
        // A library without the synthesizer's state cannot take a scene yet.
        std::vector<float> probe;
        std::string error;
        if (!session.Render(std::get<PluginHost::Score>(PluginHost::ParseScore("end 32f\n", 44100.0)), 44100.0f, 64,
                            probe, error, &scene) &&
            error == "no element state carries the synthesizer's extra bytes")
            GTEST_SKIP() << "the synthesizer element does not store its pools yet";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Amplitude of hz in the left channel of interleaved frames [begin, begin + count).
    static double Tone(const std::vector<float>& frames, size_t begin, size_t count, double hz)
    {
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < count; ++i)
            sum += double(frames[2 * (begin + i)]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(i) / 44100.0);
        return 2.0 * std::abs(sum) / double(count);
    }

    std::filesystem::path folder;
    PluginHost::Scene scene;
};

// Events on the 32-frame grid, nothing modulated per chunk.
const char* const kGridScore = "0 on 60 100\n1024f on 64 90\n4096f off 60\n6144f off 64\n8192f cc 1 0\nend 12288f\n";
const char* const kOffGridScore = "5f on 60 100\n1030f on 64 90\n4099f off 60\n6150f off 64\nend 12288f\n";

TEST_F(SessionTest, TheBlockSizeDoesNotChangeAGridScore)
{
    const std::vector<float> reference = Render(kGridScore, 4096);
    ASSERT_EQ(reference.size(), 2u * 12288);
    for (uint32_t block : {1u, 17u, 64u})
        EXPECT_EQ(Render(kGridScore, block), reference) << "blocks of " << block;
}

TEST_F(SessionTest, AnOffGridScoreKeepsToTheGridAbove32Frames)
{
    const std::vector<float> reference = Render(kOffGridScore, 4096);
    EXPECT_EQ(Render(kOffGridScore, 64), reference);
    // Smaller blocks may move an event within its 32-frame chunk; show by how much.
    for (uint32_t block : {1u, 17u}) {
        const std::vector<float> small = Render(kOffGridScore, block);
        const std::optional<size_t> a = Onset(small), b = Onset(reference);
        if (a && b)
            std::printf("blocks of %u: peak difference %g, first sound moved by %lld frames\n", block,
                        Peak(small, reference), static_cast<long long>(*a / 2) - static_cast<long long>(*b / 2));
        else
            std::printf("blocks of %u: peak difference %g, no sound to place the events by\n", block,
                        Peak(small, reference));
    }
}

TEST_F(SessionTest, ANoteStaysFiniteAndItsTailFallsSilent)
{
    // 0x903C6400 then its release and a long tail.
    const std::vector<float> frames = Render("0 on 60 100\n0.25 off 60\nend 3\n", 4096);
    for (float sample : frames)
        ASSERT_TRUE(std::isfinite(sample));
    float tail = 0.0f;
    for (size_t i = frames.size() - 2 * 4410; i < frames.size(); ++i)
        tail = std::max(tail, std::fabs(frames[i]));
    EXPECT_LT(tail, std::pow(10.0f, -120.0f / 20.0f));
}

TEST_F(SceneTest, TheSelectedPartOfTheSamplePlays)
{
    // At the root (48) the sample plays at its own pitch.
    const char* const note = "0 on 48 127\nend 0.6\n";
    const std::vector<float> selected = Render(note, 64, &scene);
    scene.selection.reset();
    const std::vector<float> whole = Render(note, 64, &scene);
    // 0.1 s to 0.5 s: whole periods of 300, 600 and 9000 Hz.
    const double lowSelected = Tone(selected, 4410, 17640, 600.0), lowWhole = Tone(whole, 4410, 17640, 600.0);
    ASSERT_GT(lowWhole, 1e-3);
    EXPECT_NEAR(lowSelected, lowWhole, 0.1 * lowWhole);
    EXPECT_GT(Tone(whole, 4410, 17640, kHigh), 0.5 * lowWhole);
    EXPECT_LT(Tone(selected, 4410, 17640, kHigh), 0.02 * Tone(whole, 4410, 17640, kHigh));
}

TEST_F(SceneTest, TheDemoScoreIgnoresTheHostBlock)
{
    const std::vector<float> reference = Render(kGridScore, 4096, &scene);
    float peak = 0.0f;
    for (float v : reference)
        peak = std::max(peak, std::fabs(v));
    ASSERT_GT(peak, 1e-3f);
    for (uint32_t block : {1u, 17u, 64u})
        EXPECT_EQ(Render(kGridScore, block, &scene), reference) << "blocks of " << block;
}

TEST_F(SceneTest, AnOffGridScoreKeepsToTheGridAbove32Frames)
{
    const std::vector<float> reference = Render(kOffGridScore, 4096, &scene);
    EXPECT_EQ(Render(kOffGridScore, 64, &scene), reference);
    for (uint32_t block : {1u, 17u}) {
        const std::vector<float> small = Render(kOffGridScore, block, &scene);
        const std::optional<size_t> a = Onset(small), b = Onset(reference);
        ASSERT_TRUE(a && b);
        std::printf("blocks of %u: peak difference %g, first sound moved by %lld frames\n", block,
                    Peak(small, reference), static_cast<long long>(*a / 2) - static_cast<long long>(*b / 2));
    }
}

TEST_F(SceneTest, ANoteSoundsFinitelyAndItsTailFallsSilent)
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
