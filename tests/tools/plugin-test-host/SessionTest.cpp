#include "Session.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

class SessionTest : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(session.Load(KV_PLUGIN_LIBRARY, error)) << error;
    }

    std::vector<float> Render(const std::string& text, uint32_t block)
    {
        const auto parsed = PluginHost::ParseScore(text, 44100.0);
        EXPECT_TRUE(std::holds_alternative<PluginHost::Score>(parsed));
        std::vector<float> frames;
        std::string error;
        EXPECT_TRUE(session.Render(std::get<PluginHost::Score>(parsed), 44100.0f, block, frames, error)) << error;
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

TEST_F(SessionTest, TheInformationRecordReadsAsText)
{
    std::string text;
    ASSERT_TRUE(session.DescribeInfo(text));
    EXPECT_NE(text.find("short name: Vesk2\n"), std::string::npos);
    EXPECT_NE(text.find("plug-in code: Vsk2\n"), std::string::npos);
    EXPECT_NE(text.find("component: aumu Kvmr Vsk2 Vesk 2\n"), std::string::npos);
}

} // namespace
