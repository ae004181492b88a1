/*
 * Plays samples through the synth's sampler player and checks pitch, glide, start position, key
 * range, looping, hand-over and pan, mostly by measuring the rendered audio. A test puts a sample
 * and its settings into the pool's record, asks the pool for a player at some engine rate, starts
 * a note and renders in chunks of 32 frames. The player goes on reading the record while it
 * sounds, so some tests change the sample or the pan in mid-note. Settings that decide how a note
 * begins, such as the key range or the start offset, are written before Start.
 */
#include "PlayerTestSupport.h"

#include "vesk/synth/pools/Sample.h"

#include "dsp/selection/Region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace PlayerTest;
using DSP::Vesk::Sample;

// Engine rate of most tests. It equals the default sample rate of Load, so a note at the root
// reads one sample frame per output frame and its output can be compared exactly.
constexpr float kRate = 44100.0f;

// Times are in clip frames and frequencies in Hz: Rect(22050, 66150, 0, 22050) selects one second
// at 44100 with the full band.
std::shared_ptr<const DSP::Region> Rect(double t0, double t1, double f0, double f1)
{
    return std::make_shared<const DSP::Region>(t0, t1, f0, f1, 0.0f);
}

// Each test gets a fresh fixture, so record settings do not leak between tests, but they do
// persist between the cases of a loop inside one test. The folder is declared before the pool so
// that it is destroyed after it, once the pool has let go of its sample.
struct SamplerGenTest : ::testing::Test {
    FileTestSupport::ScratchFolder folder;
    Pool pool;

    // The frames exactly as given (a file preview), as the pool's sample.
    void Load(const Channels& x, uint32_t rate = 44100)
    {
        pool.record.sample = SampleTest::MakeSample(folder, x, rate);
        // A fatal assertion in a helper returns from the helper only; the calling test carries on.
        ASSERT_TRUE(pool.record.sample->IsValid());
    }
    // The selection rendered out of the clip, as the pool's sample.
    void Build(const Channels& x, std::shared_ptr<const DSP::Region> region)
    {
        auto sample = std::make_shared<Sample>();
        // On failure this returns before the assignment below, so the pool keeps whatever sample
        // it had.
        ASSERT_TRUE(sample->Build(1, SampleTest::MakeClip(folder, x), region, kRate, kRate, 4.0, nullptr));
        pool.record.sample = sample;
    }
    const float* Frames() const { return pool.record.sample->GetChannel(0); }
};

// The ratio is 2^(semitones / 12), where semitones are note minus root plus coarse, fine / 100 and
// the bend in whole cents, times sample rate over engine rate. Mode 2 ignores the note but keeps
// the tuning; mode 1 leaves out the rate factor.
TEST_F(SamplerGenTest, TargetRatioFollowsNoteTuningBendAndMode)
{
    // Fine 50 with coarse -1 gives -1 + 0.5 = -0.5 semitones. A bend of 99.7 counts as 99 cents,
    // and -0.5 as -1 cent, because rounding goes towards minus infinity rather than towards zero.
    const struct {
        const char* name;
        float root;
        uint8_t note;
        float coarse, fine;
        double bend;
        uint32_t pitchMode;
        uint32_t sampleRate;
        double expected;
    } cases[] = {
        {"an octave above the root", 48, 60, 0, 0, 0, 0, 44100, 2.0},
        {"fine 50 with coarse -1", 60, 60, -1, 50, 0, 0, 44100, std::exp2(-0.5 / 12.0)},
        {"bend rounds down to whole cents", 60, 60, 0, 0, 99.7, 0, 44100, std::exp2(0.99 / 12.0)},
        {"a negative bend rounds down too", 60, 60, 0, 0, -0.5, 0, 44100, std::exp2(-0.01 / 12.0)},
        {"fixed plays the root for any note", 60, 84, 0, 0, 0, 2, 44100, 1.0},
        {"fixed keeps the tuning", 60, 30, 2, 0, 0, 2, 44100, std::exp2(2.0 / 12.0)},
        {"the sample's rate is made up for", 60, 60, 0, 0, 0, 0, 48000, 48000.0 / 44100.0},
        {"but not in time-stretch mode", 60, 72, 0, 0, 0, 1, 48000, 2.0},
    };
    for (const auto& c : cases) {
        // The sample is remade for each case because its own rate enters the ratio: a 48000 Hz
        // sample in a 44100 Hz engine has to advance about 1.088 frames per output frame.
        Load(Sine(440.0, 0.1, c.sampleRate), c.sampleRate);
        pool.record.rootNote = c.root;
        pool.record.coarseTune.value = c.coarse;
        pool.record.fineTune.value = c.fine;
        pool.record.pitchMode = c.pitchMode;
        auto player = pool.Player(kRate);
        player->SetPitchBend(c.bend);
        Start(*player, c.note);
        // Dividing by the expected value makes the tolerance relative, so it is equally strict for
        // small and large ratios.
        EXPECT_NEAR(player->GetTargetRatio() / c.expected, 1.0, 1e-6) << c.name;
        // A plain start sets the running ratio straight to the target, with no glide; the glide
        // test therefore has to set its own starting ratio.
        EXPECT_EQ(player->GetCurrentRatio(), player->GetTargetRatio()) << c.name;
    }
}

TEST_F(SamplerGenTest, ModulatedTuningTakesTheInputsLastValue)
{
    Load(Sine(440.0, 0.1, 44100));
    auto player = pool.Player(kRate);
    auto coarse = std::make_shared<Instrument::PatchableBuffer<float>>(32);
    // Only the last of the 32 values is 12 semitones, an octave. Using the first value would give
    // a ratio of about 1.33 instead of 2, and an average would land near 1.35.
    coarse->values.assign(32, 5.0f);
    coarse->values[31] = 12.0f;
    player->SetCoarseTuneInput(coarse);
    Start(*player, 60);
    EXPECT_NEAR(player->GetTargetRatio(), 2.0, 1e-6);
    // Once the buffer is marked invalid, the next render falls back to the record's own coarse
    // tune, which brings the ratio back to 1.
    coarse->valid = false;
    player->Render(32);
    EXPECT_NEAR(player->GetTargetRatio(), 1.0, 1e-6);
    // The running ratio follows a tuning change at once (rescaled, not glided).
    EXPECT_NEAR(player->GetCurrentRatio(), 1.0, 1e-6);
}

TEST_F(SamplerGenTest, PitchIsWithinHalfACentOverTwoOctavesEachWay)
{
    // Four seconds are 176400 frames. The fastest case reads four frames per output frame over
    // 34816 frames, about 139264, so the sample does not run out inside the measured stretch.
    Load(Sine(440.0, 4.0, 44100));
    pool.record.rootNote = 69.0f;
    const struct {
        int offset;
        uint32_t pitchMode;
        float engineRate;
        double expectedHz;
    } cases[] = {
        {-24, 0, 44100, 110.0},
        {-17, 0, 44100, 440.0 * std::exp2(-17 / 12.0)},
        {-5, 0, 44100, 440.0 * std::exp2(-5 / 12.0)},
        {0, 0, 44100, 440.0},
        {7, 0, 44100, 440.0 * std::exp2(7 / 12.0)},
        {19, 0, 44100, 440.0 * std::exp2(19 / 12.0)},
        {24, 0, 44100, 1760.0},
        {24, 0, 48000, 1760.0},
        {-24, 2, 44100, 440.0},
        {17, 2, 48000, 440.0},
    };
    for (const auto& c : cases) {
        pool.record.pitchMode = c.pitchMode;
        auto player = pool.Player(c.engineRate);
        Start(*player, uint8_t(69 + c.offset));
        // The first 2048 frames are rendered but left out of the measurement, so the note's onset
        // cannot disturb the peak.
        const auto y = Play(*player, 2048 + 32768);
        const double hz = PeakHz(y, 2048, 32768, c.expectedHz, c.engineRate);
        EXPECT_LT(std::fabs(Cents(hz, c.expectedHz)), 0.5)
            << "note offset " << c.offset << " mode " << c.pitchMode << " at " << c.engineRate << ": " << hz;
    }
}

// The ratio itself moves in a straight line, not the pitch in cents: each chunk adds 32 / 48000 of
// the distance from 1 to 2, so chunk 750 stands at 1.5 and chunk 1500 arrives at 2.
TEST_F(SamplerGenTest, GlideIsLinearInWholeChunks)
{
    Load(Sine(440.0, 0.1, 48000), 48000);
    // The sample lasts only 4800 frames, while the glide takes 48000 output frames. Without the
    // loop, Render would soon stop returning 32.
    pool.record.loopEnabled = true;
    pool.record.loopEndFrame = 4800;
    auto player = pool.Player(48000.0f);
    Start(*player, 72);
    // This must follow Start, which sets the running ratio to the target.
    player->SetGlideStart(1.0);
    ASSERT_EQ(player->GetTargetRatio(), 2.0);
    for (int chunk = 1; chunk <= 1500; ++chunk) {
        player->SetGlideTime(1.0f);
        ASSERT_EQ(player->Render(32), 32u);
        const double expected = 1.0 + chunk * 32.0 / 48000.0;
        ASSERT_NEAR(player->GetCurrentRatio(), expected, 1e-9) << chunk;
        if (chunk < 1500) {
            ASSERT_LT(player->GetCurrentRatio(), 2.0 - 1e-6) << chunk;
        }
    }
    player->SetGlideTime(1.0f);
    player->Render(32);
    EXPECT_EQ(player->GetCurrentRatio(), 2.0); // held at the target, never past it

    // Gliding down stops at the target too, and without a glide time the ratio stays.
    Start(*player, 48);
    player->SetGlideStart(1.0);
    // 4000 chunks are about 2.7 seconds, far longer than the glide time of 0.5, so an overshoot
    // would have time to show.
    for (int chunk = 0; chunk < 4000; ++chunk) {
        player->SetGlideTime(0.5f);
        player->Render(32);
    }
    EXPECT_EQ(player->GetCurrentRatio(), 0.5);
}

// The silence before the note is the position inside the chunk plus the start delay: 5 + 100 = 105
// = 3 * 32 + 9 frames.
TEST_F(SamplerGenTest, StartDelayAndOffsetPlaceTheFirstFrame)
{
    Channels x(1, std::vector<float>(4000));
    // The values run from 0.25 to 0.55 and are never zero, so silence is told apart from sound,
    // and neighbours differ, so a shift of one frame fails the comparison.
    for (size_t i = 0; i < x[0].size(); ++i)
        x[0][i] = 0.25f + float(i % 7) * 0.05f;
    Load(x);
    pool.record.startDelay = 100.0f;
    auto player = pool.Player(kRate);
    Start(*player, 60, 5);
    const auto y = Play(*player, 4 * 32 + 64);
    for (size_t i = 0; i < 3 * 32 + 9; ++i)
        ASSERT_EQ(y[i], 0.0f) << i;
    // 105 frames after the note's chunk began, the sample sounds from its first frame on.
    for (size_t i = 0; i < 64; ++i)
        ASSERT_EQ(y[3 * 32 + 9 + i], x[0][i]) << i;
}

// The start is the frame count less the offset, held at zero: 44100 - 1000 = 43100, while an
// offset of 50000 gives 0 rather than wrapping round in the unsigned position. Offset 0 starts at
// 44100, one past the last frame.
TEST_F(SamplerGenTest, BackwardsStartsFromTheEndLessTheOffset)
{
    Channels x(1, std::vector<float>(44100));
    // A rising ramp whose value times 44100 is the frame index, so the output shows both the
    // direction and the place of reading.
    for (size_t i = 0; i < x[0].size(); ++i)
        x[0][i] = float(i) / 44100.0f;
    Load(x);
    pool.record.playbackMode = Sample::kBackwards;
    const struct {
        float offset;
        uint64_t start;
    } cases[] = {{1000.0f, 43100}, {50000.0f, 0}, {0.0f, 44100}};
    for (const auto& c : cases) {
        pool.record.startOffset = c.offset;
        auto player = pool.Player(kRate);
        Start(*player, 60);
        EXPECT_EQ(player->GetReadPosition(), c.start) << c.offset;
        EXPECT_EQ(player->GetPlayPosition(), int64_t(c.start)) << c.offset;
        const auto y = Play(*player, 64);
        // Starting at frame 0 and going backwards leaves no 64 frames to compare.
        if (c.start < 64)
            continue;
        for (size_t i = 1; i < 64; ++i)
            ASSERT_LT(y[i], y[i - 1]) << c.offset << " frame " << i;
        EXPECT_NEAR(y[0] * 44100.0f, float(c.start), 1.5f) << c.offset;
    }
}

// Both ends of the range are included, so 60..72 sounds at 60 and 72 but not at 59 or 73. With the
// low end above the high one, as in 72..60, notes 59 and 100 both sound. A silenced note renders
// no frames and reports a negative play position.
TEST_F(SamplerGenTest, KeyRangeSilencesNotesOutsideIt)
{
    Load(Sine(440.0, 0.2, 44100));
    const struct {
        float low, high;
        uint8_t note;
        bool sounds;
    } cases[] = {
        {60, 72, 59, false},      {60, 72, 60, true}, {60, 72, 72, true},  {60, 72, 73, false},
        {60.9f, 72.9f, 72, true}, {72, 60, 59, true}, {72, 60, 100, true},
    };
    for (const auto& c : cases) {
        pool.record.lowNote = c.low;
        pool.record.highNote = c.high;
        auto player = pool.Player(kRate);
        Start(*player, c.note);
        const uint32_t n = player->Render(32);
        const auto y = Play(*player, 256);
        const float peak = std::fabs(
            *std::max_element(y.begin(), y.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
        EXPECT_EQ(n != 0, c.sounds) << c.low << ".." << c.high << " note " << int(c.note);
        EXPECT_EQ(peak > 0.1f, c.sounds) << int(c.note);
        EXPECT_EQ(player->GetPlayPosition() >= 0, c.sounds) << int(c.note);
    }
}

// The band is cut when the sample is built, not during playback, so it moves with the note. At
// note 72 the kept 500 Hz tone is heard at 1000 Hz and the removed 2000 Hz tone would be at 4000
// Hz, hence the scale on the measured frequencies.
TEST_F(SamplerGenTest, OnlyTheSelectedBandPlaysAtEveryNote)
{
    Channels x(1, std::vector<float>(3 * 44100));
    for (size_t i = 0; i < x[0].size(); ++i)
        x[0][i] = 0.25f * float(std::sin(2.0 * std::numbers::pi * 500.0 * double(i) / 44100.0) +
                                std::sin(2.0 * std::numbers::pi * 2000.0 * double(i) / 44100.0));
    Build(x, Rect(0.0, 3.0 * 44100.0, 300.0, 800.0));
    pool.record.loopEnabled = true;
    for (uint8_t note : {uint8_t(60), uint8_t(72)}) {
        auto player = pool.Player(kRate);
        Start(*player, note);
        const auto y = Play(*player, 8192 + 32768);
        const double scale = note == 72 ? 2.0 : 1.0;
        const double kept = LevelDb(y, 8192, 32768, 500.0 * scale, kRate);
        const double removed = LevelDb(y, 8192, 32768, 2000.0 * scale, kRate);
        EXPECT_GT(kept - removed, 80.0) << int(note) << ": " << kept << " vs " << removed;
    }
}

TEST_F(SamplerGenTest, ASelectedSecondPlaysOneSecondAndStops)
{
    const auto x = Sine(300.0, 2.0, 44100);
    Build(x, Rect(0.5 * 44100.0, 1.5 * 44100.0, 0.0, 22050.0));
    ASSERT_EQ(pool.record.sample->GetFrameCount(), 44100u);
    auto player = pool.Player(kRate);
    Start(*player, 60);
    size_t lastLoud = 0, rendered = 0;
    std::vector<float> y;
    // Runs for about two seconds, twice the selection's length, so that sound after the end would
    // be caught.
    for (int chunk = 0; chunk < 2 * 44100 / 32; ++chunk) {
        const uint32_t n = player->Render(32);
        rendered += n;
        // The output counts only when Render reports frames; a return of 0 means the buffer is not
        // to be read.
        for (uint32_t i = 0; i < 32; ++i)
            if (n && std::fabs(player->GetOutputChannel(0)[i]) > 1e-3f)
                lastLoud = size_t(chunk) * 32 + i;
    }
    EXPECT_NEAR(double(lastLoud), 44100.0, 64.0);
    EXPECT_LE(rendered, 44100u + 32u + 2048u); // a one-shot's end renders nothing more
    // Running out of sample does not make the player inactive. It stays active and renders 0
    // frames, so callers cannot take IsActive as a sign of sound.
    EXPECT_TRUE(player->IsActive());
    EXPECT_EQ(player->Render(32), 0u);
}

// ContinueFrom follows the record's retrigger flag. When off, the second player takes over the
// reading position and both then give identical frames; when on, it keeps its own start. After
// 4000 frames the 440 Hz tone is about 39.9 cycles in, so the two outputs differ.
TEST_F(SamplerGenTest, ALegatoHandOverContinuesTheOtherPlayersReading)
{
    Load(Sine(440.0, 1.0, 44100));
    for (bool retrigger : {false, true}) {
        pool.record.retrigger = retrigger;
        auto first = pool.Player(kRate);
        auto second = pool.Player(kRate);
        Start(*first, 60);
        Play(*first, 4000);
        Start(*second, 60);
        second->ContinueFrom(*first);
        const auto a = Play(*first, 256);
        const auto b = Play(*second, 256);
        EXPECT_EQ(a == b, !retrigger) << retrigger;
        EXPECT_EQ(second->GetReadPosition() == first->GetReadPosition(), !retrigger) << retrigger;
    }
}

// A mono sample is read as one channel and played into both. A stereo sample of two equal
// channels must come out the same bit for bit, however the reading goes on: a loop read over
// many refills, a one-shot that runs out, the pool's sample swapped for a stereo one mid-note
// (back within a window's span, and again long after), a legato hand-over to another player.
TEST_F(SamplerGenTest, AMonoSamplePlaysAsAStereoOneOfEqualChannels)
{
    const Channels tone = Sine(293.0, 0.5, 44100);
    Channels distinct = Sine(610.0, 0.4, 44100, 2);
    // The channels must differ here (610 and 187 Hz); with equal ones, a player still reading a
    // single channel after the swap would go unnoticed.
    distinct[1] = Sine(187.0, 0.4, 44100)[0];
    const auto mono = SampleTest::MakeSample(folder, tone, 44100, "mono.wav");
    const auto dual = SampleTest::MakeSample(folder, {tone[0], tone[0]}, 44100, "dual.wav");
    const auto other = SampleTest::MakeSample(folder, distinct, 44100, "other.wav");
    ASSERT_TRUE(mono->IsValid() && dual->IsValid() && other->IsValid());
    ASSERT_EQ(mono->GetChannelCount(), 1u);
    const struct {
        const char* name;
        bool loop;
        uint8_t note;
        bool swaps;
        bool handOver;
    } cases[] = {
        {"a loop over many refills", true, 79, false, false},
        {"a one-shot to its end", false, 72, false, false},
        {"swapped for a stereo sample and back", true, 77, true, false},
        {"at the sample's own rate, swapped", true, 60, true, false},
        {"slower than the sample, handed over", true, 50, false, true},
        {"handed over, then swapped", true, 75, true, true},
    };
    constexpr int kChunks = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pool stereo;
        // Both pools get the same loop. Its end, 19000, lies past the 17640 frames of the
        // swapped-in sample, so the swaps also cover a loop end beyond the sample.
        for (Pool* p : {&pool, &stereo}) {
            p->record.loopEnabled = c.loop;
            p->record.loopStartFrame = 3000;
            p->record.loopEndFrame = 19000;
        }
        pool.record.sample = mono;
        stereo.record.sample = dual;
        auto a = pool.Player(kRate), b = stereo.Player(kRate);
        Start(*a, c.note);
        Start(*b, c.note);
        for (int chunk = 0; chunk < kChunks; ++chunk) {
            // The first swap lasts six chunks, 192 output frames; the second stays to the end of
            // the run.
            if (c.swaps && (chunk == 40 || chunk == 300))
                pool.record.sample = stereo.record.sample = other;
            if (c.swaps && chunk == 46) {
                pool.record.sample = mono;
                stereo.record.sample = dual;
            }
            // Two chunks before the first swap, so in the last case the new players meet the swap
            // shortly after taking over.
            if (c.handOver && chunk == 38) {
                auto a2 = pool.Player(kRate), b2 = stereo.Player(kRate);
                Start(*a2, c.note);
                Start(*b2, c.note);
                a2->ContinueFrom(*a);
                b2->ContinueFrom(*b);
                a = std::move(a2);
                b = std::move(b2);
            }
            const uint32_t na = a->Render(32), nb = b->Render(32);
            ASSERT_EQ(na, nb) << "chunk " << chunk;
            for (uint32_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < na; ++i)
                    ASSERT_EQ(a->GetOutputChannel(ch)[i], b->GetOutputChannel(ch)[i])
                        << "chunk " << chunk << " channel " << ch << " frame " << i;
        }
        // At note 72 the 22050 frames are used up after about 11025 output frames, or 345 chunks,
        // well inside the 600 rendered.
        if (!c.loop)
            EXPECT_EQ(a->Render(32), 0u) << "the one-shot ran out";
    }
}

// The factors multiply: 0.5 * 0.5 * 0.5 = 0.125. The gain input replaces the pool gain but not the
// balance, giving 0.5 * 0.25 * 0.5 = 0.0625. Hard pan mutes one side without raising the other,
// and a silenced player still renders its full 32 frames, all zero.
TEST_F(SamplerGenTest, PanAndGainScaleTheChannels)
{
    Load(Channels(1, std::vector<float>(8000, 0.5f)));
    // The sample is 0.5 everywhere; pool gain 0.5 and balance 0.5.
    auto gain = std::make_shared<Instrument::PatchableBuffer<float>>(32);
    gain->values.assign(32, 0.25f);
    const struct {
        const char* name;
        float pan;
        bool silenced;
        bool gainInput;
        float left, right;
    } cases[] = {
        {"pan step off", 200, false, false, 0.125f, 0.125f},
        {"hard left", -100, false, false, 0.125f, 0.0f},
        {"hard right", 100, false, false, 0.0f, 0.125f},
        {"silenced", 200, true, false, 0.0f, 0.0f},
        {"the gain input stands in for the pool gain", 200, false, true, 0.0625f, 0.0625f},
        {"hard right under the gain input", 100, false, true, 0.0f, 0.0625f},
        {"silenced under the gain input", -100, true, true, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        pool.record.pan.value = c.pan;
        pool.record.silenced = c.silenced;
        pool.record.gainFactor = 0.5f;
        pool.record.balanceFactor = 0.5f;
        auto player = pool.Player(kRate);
        if (c.gainInput)
            player->SetGainInput(gain);
        Start(*player, 60);
        // The first chunk, then one once the pan's smoothers have arrived (their gains held).
        for (const uint32_t chunk : {0u, 10u}) {
            // The first pass plays nothing, so it checks the very first chunk: a new note begins
            // at its pan position instead of gliding there.
            Play(*player, 32 * chunk);
            ASSERT_EQ(player->Render(32), 32u) << c.name;
            EXPECT_NEAR(player->GetOutputChannel(0)[20], c.left, 1e-4f) << c.name << ", chunk " << chunk;
            EXPECT_NEAR(player->GetOutputChannel(1)[20], c.right, 1e-4f) << c.name << ", chunk " << chunk;
        }
    }
}

TEST_F(SamplerGenTest, APanChangeGlidesOverMilliseconds)
{
    Load(Channels(1, std::vector<float>(44100, 0.5f)));
    pool.record.pan.value = -100.0f;
    auto player = pool.Player(kRate);
    Start(*player, 60);
    Play(*player, 320);
    ASSERT_EQ(player->GetOutputChannel(1)[31], 0.0f);
    // Changed in the record while the note sounds; the running player picks it up at its next
    // render.
    pool.record.pan.value = 100.0f;
    player->Render(32);
    const float* right = player->GetOutputChannel(1);
    // One 5 ms pole: after 32 frames about 1 - exp(-32 / 220.5) of the way.
    EXPECT_GT(right[0], 0.0f);
    // 5 ms at 44100 Hz are 220.5 frames, so the expected share is about 0.135. Dividing by the
    // sample's 0.5 turns the output into the pan gain.
    EXPECT_NEAR(right[31] / 0.5f, 1.0f - std::exp(-32.0f / 220.5f), 0.01f);
    Play(*player, 32 * 140); // twenty time constants
    EXPECT_NEAR(player->GetOutputChannel(1)[31], 0.5f, 1e-5f);
    EXPECT_NEAR(player->GetOutputChannel(0)[31], 0.0f, 1e-5f);
}

TEST_F(SamplerGenTest, NoSampleKeepsThePlayerIdle)
{
    auto player = pool.Player(kRate);
    Start(*player, 60);
    EXPECT_FALSE(player->IsActive());
    // Even when its state is set by hand, a player without a sample renders nothing and is
    // inactive afterwards.
    player->SetState(1);
    EXPECT_EQ(player->Render(32), 0u);
    EXPECT_FALSE(player->IsActive());
    EXPECT_EQ(player->GetPlayPosition(), -1);
}

} // namespace
