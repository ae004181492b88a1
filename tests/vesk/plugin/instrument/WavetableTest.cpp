/*
 * Checks the parsing of wavetable files and the reading of single samples from them. Parse runs
 * raw bytes through FromFileBytes, and the tests then call Read with a position, a morph value and
 * a channel. Unusable files give null, whereas unusable read arguments give 0 or, for a negative
 * morph, the first waveform.
 */
#include "vesk/instrument/Wavetable.h"

#include "vesk/plugin/instrument/WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Instrument::Wavetable;
using WavetableTest::FileBytes;

std::shared_ptr<Wavetable> Parse(const std::vector<uint8_t>& bytes)
{
    return Wavetable::FromFileBytes(bytes.data(), bytes.size(), 44100.0f);
}

TEST(WavetableTest, FilesThatHoldNoWavetable)
{
    EXPECT_EQ(Parse(FileBytes(Wavetable::kMagic, 4, {})), nullptr); // exactly 24 bytes
    EXPECT_EQ(Parse(FileBytes(0xFFF7AB1Fu, 4, {1, 2, 3, 4})), nullptr);
    EXPECT_EQ(Parse(FileBytes(Wavetable::kMagic, 0, {1, 2, 3, 4})), nullptr);
    const std::vector<uint8_t> bytes = FileBytes(Wavetable::kMagic, 4, {1, 2, 3, 4});
    // Pins the magic's byte order in the file, which a comparison through kMagic alone would not.
    EXPECT_EQ(bytes[0], 0x1E);
    EXPECT_EQ(bytes[3], 0xFF);
    // The unaltered bytes parse, so the two refusals above come from the magic and the zero
    // waveform length.
    ASSERT_NE(Parse(bytes), nullptr);
}

TEST(WavetableTest, MorphPicksTheNearestWaveform)
{
    // Eight waveforms of 2048 whose values are their number + 1, and a partial ninth.
    std::vector<float> samples(8 * 2048 + 100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i / 2048 + 1);
    std::vector<uint8_t> bytes = FileBytes(Wavetable::kMagic, 2048, samples);
    bytes.push_back(0xAB); // trailing bytes are ignored
    const auto table = Parse(bytes);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetWaveformCount(), 8u);
    EXPECT_EQ(table->GetSample()->GetFrameCount(), 8u * 2048 + 100);
    struct Case {
        float morph, value;
    };
    // Morph spans seven steps between eight waveforms: 0.5 * 7 = 3.5 rounds up to index 4, value
    // 5, while 0.07 gives 0.49 and stays at index 0. Above 1 the result is silence, not the last
    // waveform.
    for (const Case& c : {Case {0.0f, 1.0f}, Case {1.0f, 8.0f}, Case {0.5f, 5.0f}, Case {0.07f, 1.0f},
                          Case {0.08f, 2.0f}, Case {1.01f, 0.0f}, Case {-0.3f, 1.0f}, Case {NAN, 0.0f}})
        EXPECT_NEAR(table->Read(1000.25, c.morph, 0), c.value, 1e-4) << c.morph;
}

TEST(WavetableTest, ReadsOnePeriodBandLimitedAndWrapped)
{
    const auto table = WavetableTest::Sine(44100.0f, 256);
    // Near 255.7 the interpolation needs samples past the end, which wrap to the start of the
    // period.
    for (double position : {0.0, 10.5, 63.3, 128.0, 250.9, 255.7})
        EXPECT_NEAR(table->Read(position, 0.0f, 0), std::sin(2.0 * std::numbers::pi * position / 256.0), 2e-4)
            << position;
    // The period's end is exclusive, so 256.0 is already outside.
    for (double position : {256.0, 300.0, double(NAN), double(INFINITY)})
        EXPECT_EQ(table->Read(position, 0.0f, 0), 0.0f) << position;
    EXPECT_EQ(table->Read(10.0, 0.0f, 1), 0.0f); // no such channel
    Wavetable empty(256, 44100.0f);
    EXPECT_EQ(empty.Read(10.0, 0.0f, 0), 0.0f);
}

} // namespace
