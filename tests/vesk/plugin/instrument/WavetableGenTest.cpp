/*
 * Checks how WavetableGen answers note events, a pending stop, its input buffers and the loss of
 * its table. The fixture holds the phase still over a constant waveform, so a sounding frame is
 * simply the table value times the amplitude. Inputs are shared buffers that the tests fill before
 * rendering.
 */
#include "vesk/instrument/WavetableGen.h"

#include "vesk/plugin/instrument/WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Instrument::Generator;
using Instrument::PatchableBuffer;
using Instrument::WavetableGen;

// A two-channel generator over a constant mono table, its phase signal all zero.
struct GenFixture {
    GenFixture() : gen(1000.0f, 2, 32), phases(std::make_shared<PatchableBuffer<double>>(32))
    {
        gen.SetWavetable(WavetableTest::Constant(1000.0f, 0.5f));
        gen.SetPhaseInput(phases);
    }
    // Each call plays a further block of 32 frames, so asking for a second channel does not return
    // the same moment.
    std::vector<float> Render(uint32_t channel = 0)
    {
        gen.Render(32);
        return std::vector<float>(gen.GetOutputChannel(channel), gen.GetOutputChannel(channel) + 32);
    }
    WavetableGen gen;
    std::shared_ptr<PatchableBuffer<double>> phases;
};

TEST(WavetableGenTest, NoteOnRendersFromItsOffsetAndCopiesMonoToEveryChannel)
{
    GenFixture f;
    f.gen.NoteOn(12);
    EXPECT_EQ(f.gen.GetState(), Generator::Triggered);
    const std::vector<float> right = f.Render(1);
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_NEAR(right[i], i < 12 ? 0.0f : 0.5f, 1e-5) << i;
    // This is the second block, where the note-on offset no longer applies and frame 0 already
    // sounds.
    EXPECT_NEAR(f.Render(0)[0], 0.5f, 1e-5);
}

TEST(WavetableGenTest, PendingStopKeepsTheFramesBeforeIt)
{
    GenFixture f;
    f.gen.NoteOn(0);
    f.Render();
    // The stop is only recorded here; the next Render plays up to frame 10 and then turns the
    // generator idle.
    f.gen.StopAt(10);
    const std::vector<float> y = f.Render();
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_NEAR(y[i], i < 10 ? 0.5f : 0.0f, 1e-5) << i;
    EXPECT_EQ(f.gen.GetState(), Generator::Idle);
}

TEST(WavetableGenTest, AmplitudeAndMorphInputs)
{
    GenFixture f;
    f.gen.SetWavetable(
        WavetableTest::Make(64, 2, 1000.0f, [](uint32_t w, uint32_t) { return w == 0 ? 0.25f : 0.75f; }));
    auto amplitude = std::make_shared<PatchableBuffer<float>>(32);
    auto morph = std::make_shared<PatchableBuffer<float>>(32);
    for (uint32_t i = 0; i < 32; ++i) {
        amplitude->values[i] = i < 16 ? 1.0f : 2.0f;
        morph->values[i] = i % 2 ? 1.0f : 0.0f;
    }
    f.gen.SetAmplitudeInput(amplitude);
    f.gen.SetMorphInput(morph);
    f.gen.NoteOn(0);
    const std::vector<float> y = f.Render();
    EXPECT_NEAR(y[0], 0.25f, 1e-5);
    EXPECT_NEAR(y[1], 0.75f, 1e-5);
    // Frame 17 is odd, so morph picks the 0.75 waveform, and it lies in the half with amplitude 2:
    // 0.75 * 2 = 1.5.
    EXPECT_NEAR(y[17], 1.5f, 1e-5);
}

TEST(WavetableGenTest, WithoutAWavetableItIsIdle)
{
    GenFixture f;
    f.gen.SetWavetable(nullptr); // ignored
    EXPECT_TRUE(f.gen.HasWavetable());
    f.gen.ClearWavetable();
    f.gen.NoteOn(0);
    EXPECT_EQ(f.gen.Render(32), 0u);
    EXPECT_EQ(f.gen.GetState(), Generator::Idle);
    // Without a table, note events still change the state; it is Render that falls back to Idle,
    // and none runs here.
    f.gen.NoteOn(0);
    f.gen.NoteOff(3);
    EXPECT_EQ(f.gen.GetState(), Generator::Released);
    f.gen.Reset();
    f.gen.NoteOff(3);
    EXPECT_EQ(f.gen.GetState(), Generator::Idle);
}

} // namespace
