// Test labels: slow
// The MIDI channel's state reaches notes that start after it changed: a score's channel pressure
// or wheel before a note-on sounds as the same event right after it. The pressure is heard through
// a routing from it to pool 0's gain, put into the instance's state.
#include "SampleFile.h"
#include "Session.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
// The synthesizer's extra bytes open with these words; its routing block closes them.
constexpr uint32_t kSynthHeader[] = {0xD00DCFDEu, 2010, 363, 1};
constexpr uint32_t kRoutingEnd = 0xDEADBABEu;

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

void AppendWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    PutWord(bytes, bytes.size() - 4, value);
}

void AppendText(std::vector<uint8_t>& bytes, const std::string& text)
{
    AppendWord(bytes, uint32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// The chunk with one more routing in the synthesizer's state, as the modulation view would save
// it: source, output, target, input and slot before the routing block's end. Empty when the
// chunk holds no synthesizer state ending in a routing block.
std::vector<uint8_t> WithRouting(const std::vector<uint8_t>& chunk, const std::string& source,
                                 const std::string& target, const std::string& input, uint32_t slot)
{
    std::vector<std::vector<uint8_t>> parts;
    if (!PluginHost::SplitChunk(chunk, parts))
        return {};
    for (auto& state : parts) {
        for (size_t at = 0; at + 4 + sizeof(kSynthHeader) <= state.size(); ++at) {
            bool header = Word(state, at) == state.size() - at - 4;
            for (size_t i = 0; i < std::size(kSynthHeader) && header; ++i)
                header = Word(state, at + 4 + 4 * i) == kSynthHeader[i];
            if (!header || Word(state, state.size() - 4) != kRoutingEnd)
                continue;
            std::vector<uint8_t> record;
            AppendText(record, source);
            AppendText(record, "Output");
            AppendText(record, target);
            AppendText(record, input);
            AppendWord(record, slot);
            state.insert(state.end() - 4, record.begin(), record.end());
            PutWord(state, at, uint32_t(state.size() - at - 4));
            return PluginHost::JoinChunk(parts);
        }
    }
    return {};
}

class ChannelStateTest : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(session.Load(KV_PLUGIN_LIBRARY, error)) << error;
        const char* scratch = std::getenv("VESK_TEST_TMP");
        folder = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") /
                 ("channel-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Two steady partials for a second: a note sounds as long as it is held.
        scene.samplePath = (folder / "tone.wav").string();
        std::vector<float> frames;
        for (int i = 0; i < int(kRate); ++i) {
            const double t = i / kRate, w = 2.0 * std::numbers::pi;
            const float x = float(0.3 * std::sin(w * 220.0 * t) + 0.2 * std::sin(w * 440.0 * t));
            frames.push_back(x);
            frames.push_back(x);
        }
        ASSERT_TRUE(PluginHost::WriteWav(scene.samplePath, frames, 2, int(kRate), error)) << error;

        PluginHost::RenderSetup setup;
        setup.keepState = true;
        ASSERT_FALSE(Render("end 64f\n", setup).empty());
        routed = WithRouting(session.GetStateChunk(), "Aftertouch", "Pool0", "Gain", 0);
        ASSERT_FALSE(routed.empty()) << "no synthesizer state with a routing block in the chunk";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::vector<float> Render(const std::string& text, PluginHost::RenderSetup setup)
    {
        const auto parsed = PluginHost::ParseScore(text, kRate);
        EXPECT_TRUE(std::holds_alternative<PluginHost::Score>(parsed))
            << std::get<PluginHost::ScoreError>(parsed).Message();
        if (!std::holds_alternative<PluginHost::Score>(parsed))
            return {};
        std::vector<float> frames;
        std::string error;
        EXPECT_TRUE(session.Render(std::get<PluginHost::Score>(parsed), float(kRate), 64, setup, frames, error))
            << error;
        return frames;
    }

    // The score over the scene, in the state with the pressure routed to pool 0's gain.
    std::vector<float> RenderRouted(const std::string& text, std::vector<std::string> parameters = {})
    {
        PluginHost::RenderSetup setup;
        setup.state = &routed;
        setup.parameters = std::move(parameters);
        setup.scene = &scene;
        return Render(text, setup);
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
    std::vector<uint8_t> routed;
};

// What the channel holds when a note starts is what the note hears from its first frame: the
// score with the event before the note-on renders as the one with it right after.
TEST_F(ChannelStateTest, AnEventBeforeTheNoteSoundsAsTheSameEventRightAfterIt)
{
    const std::string note = "0.1 on 48 100\n";
    const std::vector<float> plain = RenderRouted(note + "end 0.5\n");
    const std::vector<float> pressed = RenderRouted(note + "0.1 at 127\nend 0.5\n");
    const std::vector<float> bent = RenderRouted(note + "0.1 bend 8191\nend 0.5\n");
    ASSERT_GT(Rms(plain, 0.15, 0.5), 0.01);
    // Each event is heard: the pressure moves the level, the wheel the pitch.
    EXPECT_GT(std::fabs(Rms(pressed, 0.15, 0.5) / Rms(plain, 0.15, 0.5) - 1.0), 0.1);
    EXPECT_NE(bent, plain);

    const struct {
        const char* name;
        std::vector<std::string> parameters;
        std::string before;
        const std::vector<float>* after; // null: rendered with the same parameters
        std::string afterScore;
    } cases[] = {
        {"pressure long before", {}, "0.02 at 127\n" + note, &pressed, ""},
        {"pressure in the note's frame, before it", {}, "0.1 at 127\n" + note, &pressed, ""},
        {"pressure let go before the note", {}, "0.02 at 127\n0.05 at 0\n" + note, &plain, ""},
        {"the wheel before", {}, "0.05 bend 8191\n" + note, &bent, ""},
        {"pressure and wheel before",
         {},
         "0.02 at 127\n0.05 bend 8191\n" + note,
         nullptr,
         note + "0.1 at 127\n0.1 bend 8191\n"},
        {"pressure before, a monophonic line",
         {"Vesk Poly_Mode=Mono"},
         "0.02 at 127\n" + note,
         nullptr,
         note + "0.1 at 127\n"},
        {"pressure before a second note of a chord",
         {},
         "0.05 on 52 100\n0.07 at 90\n" + note,
         nullptr,
         "0.05 on 52 100\n0.07 at 90\n" + note + "0.1 at 90\n"},
    };
    for (const auto& c : cases) {
        const std::vector<float> before = RenderRouted(c.before + "end 0.5\n", c.parameters);
        const std::vector<float> after = c.after ? *c.after : RenderRouted(c.afterScore + "end 0.5\n", c.parameters);
        ASSERT_EQ(before.size(), after.size()) << c.name;
        float worst = 0.0f;
        // From the note on: what came before it may differ (a chord's first note hears the pressure earlier).
        for (size_t i = size_t(0.1 * kRate) * 2; i < before.size(); ++i)
            worst = std::max(worst, std::fabs(before[i] - after[i]));
        EXPECT_LT(worst, 1e-6f) << c.name;
    }
}

} // namespace
