// Time-stretched notes against their render before the stretch path was made cheaper
// (the resource "StretchReference": raw floats, each case's channels one after the
// other). With VESK_WRITE_STRETCH_REFERENCE set to a file name the test writes that
// render instead of comparing.
//
// Measured plans differ from machine to machine and run to run: with them as with
// estimated ones, only rounding may part the render from the reference (made with
// estimated plans).

#include "PlayerTestSupport.h"

#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/TarshPlusData.h"

#include "kvbase/util/io/ResourceManager.h"

#include "support/FftPlanKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using namespace PlayerTest;
using DSP::Vesk::Sample;
using DSP::Vesk::TarshPlusData;

// This makes 128 chunks of 32 frames. Half of it, 2048, must be a multiple of 32 too, or the
// second note's start in Render would never be reached.
constexpr size_t kFrames = 4096;

// Tones, a click every 50 ms and a noise burst, the channels unlike.
Channels Material(double seconds, uint32_t rate, size_t channels)
{
    Channels x(channels, std::vector<float>(size_t(seconds * rate)));
    // A fixed seed and unsigned wrap-around give the same noise on each run, which a stored
    // reference needs.
    uint32_t seed = 12345;
    for (size_t i = 0; i < x[0].size(); ++i) {
        const double t = double(i) / rate;
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits less 2^23 span -2^23 to 2^23 - 1, so the noise runs from -1 to just
        // under 1; a seed of 0 gives -1.
        const float noise = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
        const double tones = 0.2 * std::sin(2 * std::numbers::pi * 220.0 * t) +
                             0.1 * std::sin(2 * std::numbers::pi * 1375.0 * t);
        // At 44100 Hz this is one sample in 2205, the first at frame 0.
        const float click = i % size_t(0.05 * rate) == 0 ? 0.7f : 0.0f;
        const float burst = t > 0.06 && t < 0.08 ? 0.2f * noise : 0.0f;
        for (size_t c = 0; c < channels; ++c)
            x[c][i] = float(tones * (c == 0 ? 1.0 : 0.7)) + click + burst;
    }
    return x;
}

struct RenderCase {
    const char* name;
    float rate;
    bool reduced;
    bool loop;
    double seconds;
    size_t sampleChannels;
    uint8_t note;
    uint8_t secondNote; // 0: none; else the player starts again with it halfway
    float startOffset;
};

// The reference is laid out by this table: 2 + 1 + 2 channels of 4096 frames make 20480 floats, or
// 81920 bytes. Adding, removing or reordering cases, or changing their channel counts, needs a new
// reference. With root 60, note 84 is 24 semitones up, a ratio of 4, the top of the range
// Configure is given.
const RenderCase kCases[] = {
    {"stereo loop at 44.1 kHz, a fifth up, then an octave down", 44100.0f, true, true, 1.0, 2, 67, 48, 0.0f},
    {"mono loop two octaves up from an offset", 44100.0f, true, true, 1.0, 1, 84, 0, 1000.0f},
    {"stereo one-shot shorter than the look-ahead at 48 kHz", 48000.0f, false, false, 0.15, 2, 55, 0, 0.0f},
};

// The case's channels (one for a mono sample: both play the same).
std::vector<std::vector<float>> Render(const RenderCase& c)
{
    FileTestSupport::ScratchFolder folder;
    Pool pool;
    const float internal = c.rate / float(TarshPlusData::RateFactor(c.reduced, c.rate));
    auto sample = std::make_shared<Sample>();
    sample->SetPitchMode(Sample::kPitchVennicRT);
    sample->SetLoopEnabled(c.loop);
    sample->SetStartOffset(uint64_t(c.startOffset));
    const Channels x = Material(c.seconds, uint32_t(c.rate), c.sampleChannels);
    EXPECT_TRUE(
        sample->Build(1, SampleTest::MakeClip(folder, x, uint32_t(c.rate)), nullptr, c.rate, internal, 4.0, nullptr));
    pool.record.sample = sample;
    pool.record.pitchMode = Sample::kPitchVennicRT;
    pool.record.loopEnabled = c.loop;
    pool.record.loopEndFrame = c.loop ? sample->GetFrameCount() : 0;
    pool.record.startOffset = c.startOffset;
    auto player = pool.Player(c.rate);
    // Channel count and reduced flag have to match the sample's, or the player renders silence.
    auto instance = std::make_shared<TarshPlusData>(int32_t(c.sampleChannels), c.rate, 32, c.reduced);
    instance->Configure(0.25, 4.0);
    player->SetTimeStretchInstance(instance);
    Start(*player, c.note);
    std::vector<std::vector<float>> y(c.sampleChannels);
    for (size_t done = 0; done < kFrames; done += 32) {
        // Start resets the player while it sounds, so this also covers an instance reused for a
        // new note in the middle of playing.
        if (c.secondNote && done == kFrames / 2)
            Start(*player, c.secondNote);
        const uint32_t n = player->Render(32);
        // Frames beyond those rendered become zeros, so each channel has exactly kFrames values;
        // the comparison's running index depends on it.
        for (size_t ch = 0; ch < c.sampleChannels; ++ch)
            for (uint32_t i = 0; i < 32; ++i)
                y[ch].push_back(i < n ? player->GetOutputChannel(uint32_t(ch))[i] : 0.0f);
    }
    return y;
}

// SetUp chooses the FFT plans before the test body builds a sample or an instance.
struct SamplerGenStretchRender : ::testing::TestWithParam<FftPlanKinds::Kind> {
    void SetUp() override { VESK_USE_FFT_PLANS(GetParam()); }
};

TEST_P(SamplerGenStretchRender, NotesSoundAsTheyDidWithinMinus100DbFs)
{
    std::vector<float> all;
    std::vector<std::vector<std::vector<float>>> renders;
    for (const RenderCase& c : kCases) {
        renders.push_back(Render(c));
        for (const auto& channel : renders.back())
            all.insert(all.end(), channel.begin(), channel.end());
    }
    // Only the Estimated run writes the file, since the reference is made with those plans; the
    // Measured run still compares. The skip returns before the comparison.
    if (const char* path = std::getenv("VESK_WRITE_STRETCH_REFERENCE");
        path && GetParam() == FftPlanKinds::Kind::Estimated) {
        FILE* f = std::fopen(path, "wb");
        ASSERT_TRUE(f);
        std::fwrite(all.data(), sizeof(float), all.size(), f);
        std::fclose(f);
        GTEST_SKIP() << "reference written to " << path;
    }
    Util::ResourceManager resources;
    ASSERT_TRUE(resources.LoadEmbedded(String("StretchReference")));
    const auto found = resources.Find(String("notes.f32"));
    // Guards the copy below, and catches a reference made from a case table of another size.
    ASSERT_EQ(found.second, all.size() * sizeof(float));
    std::vector<float> reference(all.size());
    std::memcpy(reference.data(), found.first, found.second);

    // Never reset between cases or channels: it walks both flat buffers in the order the channels
    // were appended.
    size_t at = 0;
    for (size_t k = 0; k < std::size(kCases); ++k)
        for (size_t ch = 0; ch < renders[k].size(); ++ch) {
            double worst = 0.0, peak = 0.0;
            size_t where = 0;
            for (size_t i = 0; i < kFrames; ++i, ++at) {
                const double d = std::fabs(double(all[at]) - double(reference[at]));
                peak = std::max(peak, std::fabs(double(reference[at])));
                // The comparison is strict, so among equal differences the first frame is the one
                // reported.
                if (d > worst)
                    worst = d, where = i;
            }
            EXPECT_GT(peak, 0.1) << kCases[k].name; // the reference is not silence
            // A difference of 1e-5 of full scale is 20 * log10(1e-5) = -100 dB.
            EXPECT_LE(worst, 1e-5) << kCases[k].name << ", channel " << ch << ", first worst at frame " << where;
        }
}

INSTANTIATE_TEST_SUITE_P(Plans, SamplerGenStretchRender,
                         ::testing::Values(FftPlanKinds::Kind::Estimated, FftPlanKinds::Kind::Measured),
                         [](const auto& info) { return FftPlanKinds::Name(info.param); });

} // namespace
