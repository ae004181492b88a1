/*
 * Builds pool samples from generated clips and checks the frames, level, band and pitch data that
 * come out. Test signals go through a WAV file in the fixture's scratch folder, are opened as a
 * clip, and then pass through Build with an optional region, or through the file preview path.
 * Build succeeds once per sample, so the tests take a fresh Sample for each successful build.
 * Results are compared with the source vectors directly, or measured by the peak and
 * single-frequency level helpers.
 */
#include "SampleTestSupport.h"

#include "dsp/selection/Region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

using DSP::Vesk::Sample;
using SampleTest::Channels;

constexpr uint32_t kRate = 44100;

// Each tone has amplitude 0.2, so two of them stay below full scale. Channel c is shifted by 0.4 *
// c radians, which makes the channels differ.
Channels Sines(size_t frames, std::initializer_list<double> hz, size_t channels = 2, uint32_t rate = kRate)
{
    Channels x(channels, std::vector<float>(frames, 0.0f));
    for (size_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < frames; ++i)
            for (double f : hz)
                x[c][i] += 0.2f * float(std::sin(2.0 * std::numbers::pi * f * double(i) / rate + 0.4 * double(c)));
    return x;
}

std::shared_ptr<const DSP::Region> Rect(double t0, double t1, double f0, double f1)
{
    return std::make_shared<const DSP::Region>(t0, t1, f0, f1, 0.0f);
}

// Takes the maximum over all channels, so one gain shared by the channels still gives a peak of 1.
double Peak(const Sample& s)
{
    double peak = 0.0;
    for (uint32_t c = 0; c < s.GetChannelCount(); ++c)
        for (uint64_t i = 0; i < s.GetFrameCount(); ++i)
            peak = std::max(peak, double(std::fabs(s.GetChannel(c)[i])));
    return peak;
}

// Level of frequency f over frames [from, from + n) of channel 0, Hann window, direct DFT.
double LevelDb(const Sample& s, double f, uint64_t from, uint64_t n)
{
    std::complex<double> sum = 0.0;
    for (uint64_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n));
        sum += w * double(s.GetChannel(0)[from + i]) * std::polar(1.0, -2.0 * std::numbers::pi * f * double(i) / kRate);
    }
    // The sum is not normalised for n or the window, so only differences between levels of equal n
    // mean something. The tiny addend keeps the logarithm finite: a zero sum gives -6000 dB.
    return 20.0 * std::log10(std::abs(sum) + 1e-300);
}

struct SampleTest_ : ::testing::Test {
    FileTestSupport::ScratchFolder folder;
};
using SampleBuild = SampleTest_;

TEST_F(SampleBuild, ARegionGivesExactlyItsFramesAtFullScale)
{
    const auto x = Sines(10 * kRate, {440.0});
    auto clip = SampleTest::MakeClip(folder, x);
    ASSERT_TRUE(clip);
    Sample s;
    // Frames 132300 to 176400 are one second, and the upper frequency of 22050 Hz is half the
    // rate, so the band is not narrowed.
    EXPECT_TRUE(s.Build(0, clip, Rect(3.0 * kRate, 4.0 * kRate, 0.0, kRate / 2.0), 44100.0f, 44100.0f, 4.0, nullptr));
    EXPECT_TRUE(s.IsValid());
    EXPECT_EQ(s.GetFrameCount(), uint64_t(kRate));
    EXPECT_EQ(s.GetStartFrame(), 3u * kRate);
    // The clip's tone peaks near 0.2, so an exact 1.0 shows that Build scales its result to full
    // scale.
    EXPECT_EQ(Peak(s), 1.0);
    EXPECT_EQ(s.GetRootNoteName(), String("A4"));
    EXPECT_EQ(s.GetPitcher(), nullptr);
    EXPECT_TRUE(s.GetTimeMap().empty());
    // Built once only.
    EXPECT_FALSE(s.Build(0, clip, nullptr, 44100.0f, 44100.0f, 4.0, nullptr));
    // A fresh sample is used here, so the refusal comes from the null clip and not from an earlier
    // build.
    EXPECT_FALSE(Sample().Build(1, nullptr, nullptr, 44100.0f, 44100.0f, 4.0, nullptr));
}

TEST_F(SampleBuild, TheResultStartsAtTheRegionsFirstFrame)
{
    // Inside its time edges a full-band region is the identity up to rounding, so the
    // middle of the sample is the clip's frames times one gain, with or without a
    // silent lead-in. A frame off would leave a residual of about 6 %.
    const auto x = Sines(3 * kRate, {440.0, 1250.0});
    auto clip = SampleTest::MakeClip(folder, x);
    // Starts at frame 0, where nothing precedes the region, and at frame 66150, where the clip has
    // earlier frames.
    for (double first : {0.0, 1.5 * kRate}) {
        Sample s;
        ASSERT_TRUE(s.Build(0, clip, Rect(first, first + kRate, 0.0, kRate / 2.0), 44100.0f, 44100.0f, 4.0, nullptr));
        // Leaves out 8192 frames at each end, where the region's time edges shape the signal, and
        // compares the 27716 frames between.
        const size_t from = 8192, to = kRate - 8192, at = size_t(first);
        double sx = 0.0, xx = 0.0;
        for (size_t i = from; i < to; ++i) {
            sx += double(s.GetChannel(0)[i]) * x[0][at + i];
            xx += double(x[0][at + i]) * x[0][at + i];
        }
        // This is the least-squares gain, the one factor that brings the clip closest to the
        // sample. Build's scaling therefore does not count as an error.
        const double gain = sx / xx;
        double residual = 0.0;
        for (size_t i = from; i < to; ++i) {
            const double d = s.GetChannel(0)[i] - gain * x[0][at + i];
            residual += d * d;
        }
        // Dividing by the energy of the scaled clip makes the residual relative: 1e-3 allows 0.1 %
        // of the signal's amplitude, far below what a shift of one frame would leave.
        EXPECT_LT(std::sqrt(residual / (gain * gain * xx)), 1e-3) << first;
    }
}

TEST_F(SampleBuild, ARectangleKeepsItsBandOnly)
{
    const auto x = Sines(3 * kRate, {500.0, 2000.0});
    auto clip = SampleTest::MakeClip(folder, x);
    Sample s;
    // The band from 300 to 800 Hz holds the 500 Hz tone and shuts out the one at 2000 Hz.
    ASSERT_TRUE(s.Build(0, clip, Rect(0.5 * kRate, 2.5 * kRate, 300.0, 800.0), 44100.0f, 44100.0f, 4.0, nullptr));
    ASSERT_EQ(s.GetFrameCount(), 2u * kRate);
    // Frames 22050 to 54818 lie well inside the 88200 of the sample, away from its time edges.
    // Both tones went in equally loud, so the difference in level is the attenuation of the
    // removed one.
    const double kept = LevelDb(s, 500.0, kRate / 2, 32768);
    const double removed = LevelDb(s, 2000.0, kRate / 2, 32768);
    EXPECT_GT(kept - removed, 90.0) << kept << " " << removed;
}

TEST_F(SampleBuild, AMinuteAtMost)
{
    // A low rate keeps 90 seconds down to 720000 frames. The limit is in seconds at the clip's own
    // rate, so 480000 frames remain.
    const uint32_t rate = 8000;
    Channels x(1, std::vector<float>(90 * rate));
    for (size_t i = 0; i < x[0].size(); ++i)
        x[0][i] = 0.5f * float(std::sin(double(i) * 0.1));
    auto clip = SampleTest::MakeClip(folder, x, rate);
    ASSERT_TRUE(clip);
    Sample s;
    ASSERT_TRUE(s.Build(1, clip, nullptr, 44100.0f, 44100.0f, 4.0, nullptr));
    EXPECT_EQ(s.GetFrameCount(), 60u * rate);
    Sample preview;
    // Build cuts a long clip down to a minute, but the preview path rejects it and leaves the
    // sample invalid.
    preview.FillFromClip(*clip);
    EXPECT_FALSE(preview.IsValid());
    // MakeClip wrote its clip under the default name s.wav, so this reads the same 90 seconds from
    // disk. A failure still returns a sample object, which callers must ask for IsValid, as with
    // the missing file below.
    auto file = Sample::SampleFromFile(folder.Str("s.wav"), 44100.0f, 44100.0f, 4.0);
    EXPECT_FALSE(file->IsValid());
    EXPECT_FALSE(Sample::SampleFromFile(folder.Str("missing.wav"), 44100.0f, 44100.0f, 4.0)->IsValid());
    // A short file fills a valid preview with every frame.
    Channels y(2, std::vector<float>(100, 0.25f));
    auto small = Sample::SampleFromFile(SampleTest::WriteWav(folder, "t.wav", y, rate), 44100.0f, 44100.0f, 4.0);
    ASSERT_TRUE(small->IsValid());
    EXPECT_EQ(small->GetFrameCount(), 100u);
    // The last frame of the second channel shows that the tail of the last block was filled.
    EXPECT_EQ(small->GetChannel(1)[99], 0.25f);
}

// Each channel of a file over several read chunks (and a partial one) lands whole in its own
// block, mono, stereo and beyond.
TEST_F(SampleBuild, AFileIsReadIntoOneBlockPerChannel)
{
    for (const uint32_t channels : {1u, 2u, 3u}) {
        SCOPED_TRACE(channels);
        Channels x(channels, std::vector<float>(10000));
        // The channel term shifts the pattern by 0, 488 and 464 modulo 512, so the channels differ
        // at each frame and swapped blocks would show. Values run from -0.25 to just under 0.25.
        for (uint32_t c = 0; c < channels; ++c)
            for (size_t i = 0; i < x[c].size(); ++i)
                x[c][i] = float(int((i * 7 + c * 1000) % 512) - 256) / 1024.0f; // exact in 16 bits
        const String path = SampleTest::WriteWav(
            folder, std::string("c").append(std::to_string(channels)).append(".wav"), x, 44100);
        const auto sample = Sample::SampleFromFile(path, 44100.0f, 44100.0f, 4.0);
        ASSERT_TRUE(sample->IsValid());
        ASSERT_EQ(sample->GetChannelCount(), channels);
        ASSERT_EQ(sample->GetFrameCount(), 10000u);
        for (uint32_t c = 0; c < channels; ++c)
            EXPECT_EQ(std::vector<float>(sample->GetChannel(c), sample->GetChannel(c) + 10000), x[c]) << c;
    }
}

TEST_F(SampleBuild, SilenceStaysSilentAndFinite)
{
    auto clip = SampleTest::MakeClip(folder, Channels(2, std::vector<float>(kRate, 0.0f)));
    Sample s;
    // Scaling to full scale has no peak to divide by here. The exact comparison with zero below
    // would also fail on a NaN.
    ASSERT_TRUE(s.Build(0, clip, Rect(100.0, 20000.0, 300.0, 800.0), 44100.0f, 44100.0f, 4.0, nullptr));
    EXPECT_EQ(s.GetFrameCount(), 19900u);
    for (uint64_t i = 0; i < s.GetFrameCount(); ++i)
        ASSERT_EQ(s.GetChannel(0)[i], 0.0f) << i;
}

TEST_F(SampleBuild, ACancelledBuildIsNotBuilt)
{
    auto clip = SampleTest::MakeClip(folder, Sines(kRate, {440.0}));
    // The flag is already set when Build starts, so the build must give up and leave the sample
    // unbuilt.
    std::atomic<bool> cancel {true};
    Sample s;
    EXPECT_FALSE(s.Build(0, clip, nullptr, 44100.0f, 44100.0f, 4.0, &cancel));
    EXPECT_FALSE(s.IsBuilt());
    cancel = false;
    // A cancelled build does not use up the sample: the same object can be built once the flag is
    // cleared.
    EXPECT_TRUE(s.Build(0, clip, nullptr, 44100.0f, 44100.0f, 4.0, &cancel));
}

TEST_F(SampleBuild, VennicRTPrimesThePitcher)
{
    auto clip = SampleTest::MakeClip(folder, Sines(2 * kRate, {440.0}, 3));
    Sample s;
    // The mode must be set before Build, which creates the pitcher and the time map for it.
    s.SetPitchMode(Sample::kPitchVennicRT);
    ASSERT_TRUE(s.Build(0, clip, nullptr, 44100.0f, 22050.0f, 4.0, nullptr));
    ASSERT_NE(s.GetPitcher(), nullptr);
    // Two channels for the voices, whatever the clip has.
    EXPECT_EQ(s.GetTimeStretchBuffer().GetChannelCount(), 2);
    // 32 frames at 44100 Hz correspond to 16 at 22050 Hz, and that is how many the buffer holds
    // after priming.
    EXPECT_EQ(s.GetTimeStretchBuffer().GetFill(), uint32_t(std::ceil(22050.0 * 32.0 / 44100.0)));
    EXPECT_EQ(s.GetPosition(), 0u);
    ASSERT_FALSE(s.GetTimeMap().empty());
    // 2048 frames at 44100 Hz last 46.4 ms, so the first entry stands at 46.
    EXPECT_EQ(s.GetTimeMap().front().milliseconds, uint32_t(std::lround(2048.0 * 1000.0 / kRate)));
    // Clip positions may repeat from one entry to the next but must not run backwards.
    for (size_t i = 1; i < s.GetTimeMap().size(); ++i)
        EXPECT_GE(s.GetTimeMap()[i].clipFrame, s.GetTimeMap()[i - 1].clipFrame);
}

} // namespace
