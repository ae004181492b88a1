// Test labels: threaded slow
// A pool's pitch mode changed through the entry point while a sample is in: automation from the
// audio side (which the UI timer finds) and a host state that keeps the pool's sample both build
// what the time-stretch plays with, so the next note sounds.
#include "vesk/plugin/plugin/PluginHostFixture.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "vesk/synth/element/VeskElement.h"

#include "Parameters.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace {

constexpr uint32_t kBlock = 64;
constexpr uint32_t kResample = 0, kStretch = 1;

class PluginPitchModeFollowTest : public ::testing::Test, public PluginHostFixture {
protected:
    void SetUp() override
    {
        // Two steady partials for a second and a half: a note sounds as long as it is held.
        std::vector<float> tone(66150);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.3f * std::sin(float(i) * 0.0313f) + 0.2f * std::sin(float(i) * 0.0627f);
        sample = SampleTest::WriteWav(folder, "tone.wav", {tone, tone}, 44100);
        ASSERT_EQ(Create(), kPluginOk);
        std::vector<PluginHost::ParameterInfo> parameters;
        ASSERT_TRUE(PluginHost::ReadElementParameters(&DispatchPluginCoreCall, slot, parameters));
        PluginHost::ParameterValue mode;
        std::string error;
        ASSERT_TRUE(PluginHost::ResolveParameter(parameters, "Vesk Pool0_Pitch_Mode=0", mode, error)) << error;
        modeIndex = mode.index;
    }

    // The instance's own chunk with pool 0 holding the sample and a selection, so that a state
    // with the same pool keeps the sample it has.
    std::vector<uint8_t> SceneChunk()
    {
        std::vector<std::vector<uint8_t>> parts;
        EXPECT_TRUE(PluginHost::SplitChunk(Save(), parts));
        PluginHost::Scene scene;
        scene.samplePath = sample.CStr();
        scene.selection = PluginHost::Selection {0.0, 1.4, 50.0, 8000.0};
        std::string error;
        EXPECT_TRUE(PluginHost::ReplacePoolZero(parts, PluginHost::WritePoolState(scene), error)) << error;
        return PluginHost::JoinChunk(parts);
    }

    // Whether pool 0's sample carries the pitcher its first stretched chunk is primed from.
    bool PoolSampleHasPitcher()
    {
        for (const auto& [name, element] : Instance().GetTransform()->GetDSPSet()->GetElements())
            if (auto* synth = dynamic_cast<DSP::Vesk::VeskElement*>(element.get()))
                return synth->GetPoolSample(0) && synth->GetPoolSample(0)->GetPitcher() != nullptr;
        return false;
    }

    void Restore(std::vector<uint8_t> chunk) { ASSERT_EQ(State(kStateRestore, &chunk).failed, 0); }

    void StartAudio()
    {
        ASSERT_EQ(Call(5, 0, slot, nullptr), kPluginOk);
        uint32_t active[2] = {1, 0};
        ASSERT_EQ(Call(20, 0, slot, active), kPluginOk);
    }

    void SetMode(uint32_t side, uint32_t mode)
    {
        KvParameterValue record {modeIndex, float(mode)};
        ASSERT_EQ(Call(15, side, slot, &record), kPluginOk);
    }

    float UIMode()
    {
        KvParameterValue record {modeIndex, -1.0f};
        EXPECT_EQ(Call(14, 1, slot, &record), kPluginOk);
        return record.value;
    }

    // Left-channel level of a note held for 0.3 s after its 50 ms attack; its release runs out after.
    double PlayNote(bool offline = false)
    {
        Midi({0x90307F00u}, {0});
        double sum = 0.0;
        size_t count = 0;
        for (uint32_t frame = 0; frame < 15435; frame += kBlock) {
            Tick();
            EXPECT_EQ(Block(kBlock, nullptr, offline), kPluginOk);
            if (frame >= 2205)
                for (float x : left) {
                    sum += double(x) * double(x);
                    ++count;
                }
        }
        Midi({0x80300000u}, {0});
        for (uint32_t frame = 0; frame < 22050; frame += kBlock) {
            Tick();
            Block(kBlock, nullptr, offline);
        }
        return std::sqrt(sum / double(count));
    }

    // Moves the instance's own clock, when the test gave it one, by a block at its pace.
    void Tick() { clockMicros += uint64_t(clockPace * 1e6 * kBlock / 44100.0); }

    // A clock of the test's: wall time that passes clockPace times as fast as the audio.
    void UseOwnClock(double pace)
    {
        clockPace = pace;
        Instance().SetClock([this] { return 1000 + clockMicros.load() / 1000; });
    }

    FileTestSupport::ScratchFolder folder;
    String sample;
    double clockPace = 0.0;
    std::atomic<uint64_t> clockMicros {0};
    uint32_t modeIndex = 0;
};

// A host writes automation on its audio side between blocks: the UI timer takes the change to
// the UI side, which builds the sample's pitcher and the instances there.
TEST_F(PluginPitchModeFollowTest, AutomationFromTheAudioSideIsFollowedOnTheUISide)
{
    Restore(SceneChunk());
    StartAudio();
    const double resampled = PlayNote();
    ASSERT_GT(resampled, 0.02);

    SetMode(0, kStretch);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (UIMode() != float(kStretch) && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(Block(kBlock), kPluginOk);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(UIMode(), float(kStretch)) << "the UI timer never found the change";
    EXPECT_TRUE(PoolSampleHasPitcher());
    EXPECT_GT(PlayNote(), 0.3 * resampled);

    SetMode(0, kResample);
    while (UIMode() != float(kResample) && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(Block(kBlock), kPluginOk);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(UIMode(), float(kResample));
    EXPECT_NEAR(PlayNote(), resampled, 0.05 * resampled);
}

// A bounce outruns the UI timer: a block carrying the offline flag, or one of a host that hands
// over audio far faster than real time, first builds what a change on the audio side needs, so
// the note right after the change sounds as one whose mode was set from the start. The clock is
// the instance's own: it runs at the audio's pace, or at a tenth of it.
TEST_F(PluginPitchModeFollowTest, ABounceFollowsAutomationFromTheAudioSideAtItsBlock)
{
    Restore(SceneChunk());
    SetMode(1, kStretch);
    StartAudio();
    const double stretched = PlayNote(true);
    ASSERT_GT(stretched, 0.02);

    const struct {
        const char* name;
        bool offline;
        double pace; // wall time per audio time
    } cases[] = {{"the offline flag", true, 1.0}, {"ten times real time", false, 0.1}};
    for (const auto& c : cases) {
        SetMode(1, kResample);
        UseOwnClock(c.pace);
        for (int k = 0; k < 2; ++k)
            PlayNote(c.offline); // two seconds of audio: the host's pace is known
        ASSERT_EQ(UIMode(), float(kResample)) << c.name;
        SetMode(0, kStretch);
        const double level = PlayNote(c.offline);
        EXPECT_NEAR(20.0 * std::log10(std::max(level, 1e-12) / stretched), 0.0, 1.0) << c.name;
        EXPECT_EQ(UIMode(), float(kStretch)) << c.name;
        Instance().SetClock({});
        clockPace = 0.0;
    }
}

// A state whose pool 0 holds the same sample and selection keeps the sample it has; in the
// time-stretch mode that sample must still get its pitcher.
TEST_F(PluginPitchModeFollowTest, AStateThatKeepsThePoolsSampleTakesItsModeAlong)
{
    const std::vector<uint8_t> resampleState = SceneChunk();
    Restore(resampleState);
    SetMode(1, kStretch);
    const std::vector<uint8_t> stretchState = Save();
    Restore(resampleState);
    StartAudio();
    const double resampled = PlayNote();
    ASSERT_GT(resampled, 0.02);

    Restore(stretchState);
    ASSERT_EQ(UIMode(), float(kStretch));
    EXPECT_TRUE(PoolSampleHasPitcher());
    EXPECT_GT(PlayNote(), 0.3 * resampled);
    Restore(resampleState);
    EXPECT_NEAR(PlayNote(), resampled, 0.05 * resampled);
}

} // namespace
