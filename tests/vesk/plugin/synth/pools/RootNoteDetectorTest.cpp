/*
 * Feeds synthetic signals to the detector and checks the frequency it settles on and the note name
 * that follows from it. A detector is given the sample rate by Init, then takes samples through
 * Feed in blocks of any size used here, and is asked for its result at the end. The remaining
 * tests pin down the sizes derived from the rate and the limits of the naming function.
 */
#include "vesk/synth/pools/RootNoteDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using DSP::Vesk::RootNoteDetector;

double Tone(double frequency)
{
    RootNoteDetector d;
    d.Init(44100.0f);
    std::vector<float> x(66150);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(0.3 * std::sin(2.0 * std::numbers::pi * frequency * double(i) / 44100.0));
    // 66150 samples are one and a half seconds; the last of the 512-sample blocks holds only the
    // remaining 102.
    for (size_t at = 0; at < x.size(); at += 512)
        d.Feed(x.data() + at, uint32_t(std::min<size_t>(512, x.size() - at)));
    return d.GetRootFrequency();
}

TEST(RootNoteDetector, SizesAt44100)
{
    RootNoteDetector d;
    d.Init(44100.0f);
    // 6615 samples are 0.15 s at this rate, and the hop is half of that, rounded down. The longest
    // lag, 1470, is the period of 30 Hz.
    EXPECT_EQ(d.GetWindowLength(), 6615u);
    EXPECT_EQ(d.GetHop(), 3307u);
    EXPECT_EQ(d.GetMinimumLag(), 11u);
    EXPECT_EQ(d.GetMaximumLag(), 1470u);
    EXPECT_EQ(d.GetHistogram().size(), 8470u);
}

TEST(RootNoteDetector, NamesSteadyTones)
{
    struct Case {
        double frequency;
        const char* name;
    };
    for (Case c : {Case {440.0, "A4"}, Case {261.6, "C4"}, Case {277.2, "C#/Db4"}, Case {110.0, "A2"},
                   Case {880.0, "A5"}, Case {1000.0, "B5"}, Case {55.0, "A1"}}) {
        const double f = Tone(c.frequency);
        EXPECT_EQ(RootNoteDetector::NoteNameForFrequency(f), String(c.name)) << c.frequency << " -> " << f;
        // The difference is in cents, so the tolerance of 20 is a fifth of a semitone.
        EXPECT_NEAR(1200.0 * std::log2(f / c.frequency), 0.0, 20.0) << c.frequency;
    }
}

TEST(RootNoteDetector, AToneWithOvertonesIsNamedByItsFundamental)
{
    // 220 Hz with strong second and third harmonics.
    RootNoteDetector d;
    d.Init(44100.0f);
    std::vector<float> x(66150);
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / 44100.0;
        x[i] = float(0.2 * std::sin(2 * std::numbers::pi * 220 * t) + 0.3 * std::sin(2 * std::numbers::pi * 440 * t) +
                     0.25 * std::sin(2 * std::numbers::pi * 660 * t));
    }
    d.Feed(x.data(), uint32_t(x.size()));
    EXPECT_EQ(RootNoteDetector::NoteNameForFrequency(d.GetRootFrequency()), String("A3")) << d.GetRootFrequency();
}

TEST(RootNoteDetector, FewerSamplesThanAWindowGiveTheFirstBin)
{
    RootNoteDetector d;
    d.Init(44100.0f);
    // 6000 samples fall short of the 6615 in one window, so the result is the histogram's lowest
    // bin, 2251 cents above kMidiNoteZero or about 30 Hz.
    std::vector<float> x(6000, 0.5f);
    d.Feed(x.data(), uint32_t(x.size()));
    EXPECT_NEAR(d.GetRootFrequency(), RootNoteDetector::kMidiNoteZero * std::exp2(2251.0 / 1200.0), 1e-9);
    EXPECT_NEAR(d.GetRootFrequency(), 30.0, 0.05);
}

TEST(RootNoteDetector, NoteNames)
{
    struct Case {
        double frequency;
        const char* name;
    };
    // Frequencies too low or too high and NaN give an empty name. The lower limit lies below C0
    // itself: 15 Hz is about 149 cents under it and is still named C0, while 10 Hz is not.
    for (Case c :
         {Case {440.0, "A4"}, Case {261.6, "C4"}, Case {277.2, "C#/Db4"}, Case {8000.0, "B8"}, Case {8500.0, ""},
          Case {10.0, ""}, Case {25000.0, ""}, Case {16.3516, "C0"}, Case {15.0, "C0"}, Case {std::nan(""), ""}})
        EXPECT_EQ(RootNoteDetector::NoteNameForFrequency(c.frequency), String(c.name)) << c.frequency;
    // 440 Hz is bin 4649 of the histogram.
    EXPECT_EQ(std::lround(1200.0 * std::log2(440.0 / RootNoteDetector::kMidiNoteZero)) - 2251, 4649);
}

} // namespace
