/*
 * Drives the delay through its parameter setters and block processing and checks the samples that
 * come out. Some tests send in an impulse, a ramp or clicks and work out where and how loud they
 * must return; others render one input in several ways, by block size or with rest skipping off,
 * and compare the results; one holds a scene against a stored table. Audio is processed in place,
 * so a buffer is input before a run and output after it. Lines, glides and the hold loop carry
 * over between runs on the same instance, so the order of settings and runs matters.
 */
#include "vesk/effects/Delay.h"

#include "dsp/blocks/SmoothedValue.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

using DSP::Delay::Delay;
using namespace EffectTest;

// The sample counts expected below are worked out at this rate: 10 ms is 441 samples, 200 ms is
// 8820. Another rate would need new numbers throughout.
constexpr float kRate = 44100.0f;

struct Fixture {
    // Has to stay above delay: members are built in this order and destroyed in reverse, and the
    // delay is handed this object's address.
    Host host;
    Delay delay {&host, kRate, 1};

    void Set(uint32_t index, float v) { delay.SetFloatParamValue(kProcessing, index, v); }
    void SetBool(uint32_t index, bool v) { delay.SetBoolParamValue(kProcessing, index, v); }
    void SetEnum(uint32_t index, uint32_t v) { delay.SetEnumParamValue(kProcessing, index, v); }
    // An impulse into the chosen channels, frames long, in 32-frame blocks.
    Channels Impulse(std::size_t frames, bool left, bool right)
    {
        // The impulse sits at frame 0, so an index into the returned channels is directly the time
        // since it went in. The buffer is rendered in place and returned as the output. On a delay
        // that has already run, the echoes of earlier input would be mixed in.
        Channels channels(2, std::vector<float>(frames, 0.0f));
        channels[0][0] = left ? 1.0f : 0.0f;
        channels[1][0] = right ? 1.0f : 0.0f;
        RunBlocks(delay, channels, 32);
        return channels;
    }
};

// Compares magnitudes, so an inverted echo counts as well. The comparison is strict, so the
// earliest of several equal peaks wins, and a start at or past the end comes back unchanged.
std::size_t Peak(const std::vector<float>& x, std::size_t from = 0)
{
    std::size_t peak = from;
    for (std::size_t i = from; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[peak]))
            peak = i;
    return peak;
}

// Summed in double, where the square of even the smallest float is still above zero. A result of
// exactly 0 therefore means that each sample is zero, which is how the tests below ask for
// silence.
double Energy(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += double(v) * v;
    return sum;
}

TEST(DelayTest, DefaultsKeepEachSideInItsChannelAndSilenceTheDry)
{
    Fixture f;
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
    // 40000 frames leave room for two echoes: the first at 17641 and the second about as far
    // again, near 35282. The search for the second starts at 17700, since the first is louder and
    // would otherwise be found again.
    const Channels left = f.Impulse(40000, true, false);
    EXPECT_EQ(left[0][0], 0.0f) << "dry silent at Mix 100";
    EXPECT_EQ(Energy(left[1]), 0.0);
    // 400 ms analog: D = 17640 samples, heard one later.
    EXPECT_EQ(Peak(left[0]), 17641u);
    EXPECT_NEAR(left[0][17641], 1.0f, 1e-6f);
    // The second echo at 15 % feedback.
    EXPECT_NEAR(std::fabs(left[0][Peak(left[0], 17700)]), 0.15f, 0.01f);

    // Keeps the default distortion mode, because here it matters only which channel sounds and not
    // how loud. 20000 frames are enough for the first echo.
    Fixture g;
    const Channels right = g.Impulse(20000, false, true);
    EXPECT_EQ(Energy(right[0]), 0.0);
    EXPECT_GT(Energy(right[1]), 0.0);
}

TEST(DelayTest, CrossMixSendsTheFeedbackToTheOtherSide)
{
    struct Case {
        float crossMix;
        bool secondEchoLeft;
    };
    // The two ends of the cross mix: at 0 the left side's feedback stays on the left, at 100 it
    // goes wholly to the right.
    for (const Case& c : {Case {0.0f, true}, Case {100.0f, false}}) {
        Fixture f;
        f.SetEnum(Delay::kDelayMode, Delay::kDigital);
        f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
        f.Set(Delay::kDelayTimeLocked, 10.0f); // both sides, 441 samples
        f.Set(Delay::kFeedbackPercentL, 50.0f);
        f.Set(Delay::kFeedbackPercentR, 50.0f);
        f.Set(Delay::kCrossMix, c.crossMix);
        const Channels out = f.Impulse(1000, true, false);
        // In digital mode the echo lands at the delay itself, 441, and not one frame later as in
        // the analog mode of the first test. The second then falls at 441 + 1 + 441 = 883, inside
        // the 1000 frames rendered.
        EXPECT_NEAR(out[0][441], 1.0f, 1e-6f);
        // The feedback re-enters one frame after the echo it comes from.
        EXPECT_NEAR(out[c.secondEchoLeft ? 0 : 1][883], 0.5f, 1e-6f) << c.crossMix;
        // Exactly zero and not merely small: at either end of the cross mix the side that gets no
        // feedback must have none leaking in.
        EXPECT_EQ(out[c.secondEchoLeft ? 1 : 0][883], 0.0f) << c.crossMix;
    }
}

// A ramp through the line reads back as n - delay; during the crossfade the two read
// positions mix linearly, reaching the new one after 128 samples.
TEST(DelayTest, DigitalTimeChangesCrossfadeOverOneHundredTwentyEightSamples)
{
    Fixture f;
    f.SetEnum(Delay::kDelayMode, Delay::kDigital);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
    f.Set(Delay::kFeedbackPercentL, 0.0f);
    f.Set(Delay::kDelayTimeL, 1.0f); // 44 samples
    // Fills the left channel and leaves the right silent. The starting value lets the second
    // buffer carry on at 320 where the first stopped, so the line holds one unbroken ramp and a
    // delay can be read off as the input minus the output.
    auto ramp = [](std::size_t from, std::size_t count) {
        Channels x(2, std::vector<float>(count));
        for (std::size_t i = 0; i < count; ++i)
            x[0][i] = float(from + i);
        return x;
    };
    // Ten blocks at the old delay, far longer than its 44 samples, so the line holds the ramp and
    // no start-up zeros are read when the time changes. The last frame reads 319 - 44 = 275.
    Channels before = ramp(0, 320);
    RunBlocks(f.delay, before, 32);
    EXPECT_EQ(before[0][319], 319.0f - 44.0f);
    f.Set(Delay::kDelayTimeL, 2.0f); // 88 samples
    Channels during = ramp(320, 256);
    RunBlocks(f.delay, during, 32);
    for (std::size_t k = 0; k < 256; ++k) {
        // The first frame after the change already has 1/128 of the new position. For k = 0 that
        // gives 320 - 44 - 44/128 = 275.65625, and for k = 127 the weight is 1 and the result 447
        // - 88 = 359. From there the minimum holds it at 1, so the second half of the 256 frames
        // checks that the reading stays at the new delay.
        const double w = std::min(1.0, double(k + 1) / 128.0);
        const double expected = double(320 + k) - 44.0 - w * 44.0;
        ASSERT_NEAR(during[0][k], expected, 1e-3) << k;
    }
}

TEST(DelayTest, AnalogTimeChangesGlideAndOtherModesWaitAtTheTarget)
{
    Fixture f;
    // No mode is set, so this runs in the default analog mode. A time set before the first block
    // is taken over at once, which makes the glide start from 441.
    f.Set(Delay::kDelayTimeL, 10.0f);
    Channels quiet(2, std::vector<float>(32, 0.0f));
    RunBlocks(f.delay, quiet, 32); // the first block clears the snap
    f.Set(Delay::kDelayTimeL, 20.0f);
    // Setting the time moves the target alone. The glide itself advances while blocks are
    // rendered, so right after the call it still reads the old 10 ms.
    EXPECT_DOUBLE_EQ(f.delay.GetGlide(0), 441.0);
    // 11025 frames are 250 ms. After one time constant, 1/e of the 441-sample distance is left:
    // 882 - 162.2 = 719.8. The tolerance of half a sample covers how the glide is stepped.
    Channels quarter(2, std::vector<float>(11025, 0.0f));
    RunBlocks(f.delay, quarter, 32);
    EXPECT_NEAR(f.delay.GetGlide(0), 882.0 - 441.0 * std::exp(-1.0), 0.5) << "one 250 ms time constant";

    Fixture g;
    g.SetEnum(Delay::kDelayMode, Delay::kDigital);
    RunBlocks(g.delay, quiet, 32);
    g.Set(Delay::kDelayTimeL, 30.0f);
    // The block before has already cleared the snap, so the jump straight to 30 ms, 1323 samples,
    // comes from the digital mode and not from a fresh start.
    EXPECT_DOUBLE_EQ(g.delay.GetGlide(0), 1323.0) << "switching to analog starts at the set delay";
}

TEST(DelayTest, LoFiKeepsSixBitsAtFullDistortionAndSixteenAtNone)
{
    struct Case {
        float distortion;
        uint32_t mask;
    };
    // The masks keep the upper 6 and the upper 16 of 32 bits. With values scaled by 2 to the 31st,
    // that leaves steps of 1/32 and of 1/32768.
    for (const Case& c : {Case {1.0f, 0xFC000000u}, Case {0.0f, 0xFFFF0000u}}) {
        Fixture f;
        f.SetEnum(Delay::kDistortionMode, Delay::kShapeLoFi);
        f.Set(Delay::kDistortion, c.distortion);
        EXPECT_EQ(f.delay.GetLoFiMask(), c.mask);
        const float x = 0.123456789f;
        // The same quantising done by hand: scale, cut the fraction, mask. At full distortion
        // 0.1234 is 3.95 steps of 1/32, and three remain, so the result is 3/32 = 0.09375. At none
        // it keeps 4045 steps of 1/32768. The conversion to uint32_t needs a value that is not
        // negative and below 2.
        const auto m = uint32_t(std::trunc(double(x) * 2147483648.0)) & c.mask;
        EXPECT_EQ(f.delay.Shape(0, x), float(double(m) / 2147483648.0));
        // The magnitude is quantised and the sign put back afterwards, so both halves of a wave
        // round towards zero. Masking a negative two's complement number would round it away from
        // zero instead.
        EXPECT_EQ(f.delay.Shape(0, -x), -float(double(m) / 2147483648.0));
    }
}

TEST(DelayTest, ShapersByMode)
{
    Fixture f;
    // Switched on first to show that it has no effect in mode None, where the sample must come
    // back unchanged to the bit.
    f.SetBool(Delay::kEnableDistortionFilter, true);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
    EXPECT_EQ(f.delay.Shape(0, 0.7f), 0.7f) << "None ignores the filter";
    // Off from here on, so that the checks below see the curves alone.
    f.SetBool(Delay::kEnableDistortionFilter, false);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeAnalog);
    EXPECT_LT(f.delay.Shape(0, 0.5f), 0.0f) << "the analog curve inverts";
    EXPECT_GT(f.delay.Shape(0, -0.5f), 0.0f);
    // The analog curve has a dead zone around zero: an input this small gives exactly 0 and not a
    // small inverted value.
    EXPECT_EQ(f.delay.Shape(0, 0.00005f), 0.0f);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeTube);
    // Tube brings full scale down to half and treats both signs alike, unlike the analog curve
    // above, which turns the sign round.
    EXPECT_FLOAT_EQ(f.delay.Shape(0, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(f.delay.Shape(0, -1.0f), -0.5f);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeTape);
    EXPECT_FLOAT_EQ(f.delay.Shape(0, 1.0f), 1.0f) << "the normaliser maps full scale onto itself";

    // The soft limiter: identity inside +-0.95, 0.975 beyond +-1, continuous at 0.95.
    EXPECT_EQ(Delay::SoftLimit(0.5f), 0.5f);
    // Beyond the knee the ceiling is flat, so how far the input overshoots makes no difference.
    EXPECT_EQ(Delay::SoftLimit(1.5f), 0.975f);
    EXPECT_EQ(Delay::SoftLimit(-1.5f), -0.975f);
    EXPECT_FLOAT_EQ(Delay::SoftLimit(0.95f), 0.95f);
    EXPECT_NEAR(Delay::SoftLimit(1.0f), 0.975f, 1e-6f);
    // The bend between 0.95 and 1 is odd, so negative peaks are limited like positive ones and no
    // offset is added.
    EXPECT_FLOAT_EQ(Delay::SoftLimit(-0.97f), -Delay::SoftLimit(0.97f));
}

TEST(DelayTest, HoldRepeatsTheLastTwoHundredMilliseconds)
{
    Fixture f;
    f.SetEnum(Delay::kDelayMode, Delay::kDigital);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
    f.Set(Delay::kDelayTimeLocked, 1.0f);
    f.Set(Delay::kFeedbackPercentL, 0.0f);
    f.Set(Delay::kFeedbackPercentR, 0.0f);
    // 200 ms at 44100 Hz. The tests take the length from the delay and build their buffers from
    // it.
    const uint32_t length = f.delay.GetHoldLength();
    EXPECT_EQ(length, 8820u);
    // Twice the loop's length, so the first half has to be overwritten by the second. The pattern
    // repeats after 1000 samples, which does not divide 8820, so a loop read from the wrong place
    // would show up as a mismatch.
    Channels ramp(2, std::vector<float>(length * 2));
    for (std::size_t i = 0; i < ramp[0].size(); ++i)
        ramp[0][i] = ramp[1][i] = float(i % 1000) / 1000.0f;
    RunBlocks(f.delay, ramp, 32);
    // Copied after the run, when ramp already holds the output. With the dry silent at Mix 100
    // this is the wet signal, which is what the loop has recorded.
    const std::vector<float> last(ramp[0].end() - length, ramp[0].end());
    f.SetBool(Delay::kHold, true);
    // A constant 0.9 goes in while the hold is on. It must not be heard: neither as dry, which the
    // mix silences, nor written into the loop, where the second round would bring it out.
    Channels held(2, std::vector<float>(length * 2, 0.9f));
    RunBlocks(f.delay, held, 32);
    // Replay begins with the oldest recorded frame at the very first held frame, and the modulo
    // checks that the second round repeats the first without a gap or a skipped sample.
    for (std::size_t i = 0; i < held[0].size(); ++i)
        ASSERT_EQ(held[0][i], last[i % length]) << i;
}

// The loop keeps the wet signal as rendered, before the level: one filled while the left
// level glides down replays, once the level has settled, as a fixture's at the old level
// gives it, times the new level. Blocks of 32 frames cross the loop's end now and then.
TEST(DelayTest, HoldKeepsTheWetSignalBeforeTheGlidingLevel)
{
    // Both get the same settings and input. They part when the level changes on one of them, so
    // the steady one shows what the wet signal is without the glide.
    Fixture gliding, steady;
    for (Fixture* f : {&gliding, &steady}) {
        f->SetEnum(Delay::kDelayMode, Delay::kDigital);
        f->SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
        f->Set(Delay::kDelayTimeLocked, 1.0f);
        f->Set(Delay::kFeedbackPercentL, 30.0f);
    }
    const uint32_t length = gliding.delay.GetHoldLength();
    Channels ramp(2, std::vector<float>(length));
    for (std::size_t i = 0; i < ramp[0].size(); ++i)
        ramp[0][i] = ramp[1][i] = float(i % 1000) / 1000.0f - 0.5f;
    // A copy is needed because each run overwrites its own buffer with the output.
    Channels again = ramp;
    RunBlocks(gliding.delay, ramp, 32);
    RunBlocks(steady.delay, again, 32);
    // Set between the two runs, so that the glide takes place during the 8820 frames that end up
    // in the loop.
    gliding.Set(Delay::kDelayLevelL, -6.0f);
    ramp = again = Channels(2, std::vector<float>(length, 0.25f));
    RunBlocks(gliding.delay, ramp, 32);
    RunBlocks(steady.delay, again, 32);
    // The last length frames of the steady fixture's left output are its wet signal.
    const std::vector<float> wet = again[0];
    // Guards the test itself: if the level had jumped or not moved yet, the two outputs could not
    // tell a loop recorded before the level from one recorded after it.
    ASSERT_NE(ramp[0], wet) << "the level glides while the loop fills";
    gliding.SetBool(Delay::kHold, true);
    // Thirty rounds of 8820 frames are 6 seconds, long enough for the level to arrive at its final
    // value, which the exact comparison below depends on.
    Channels held(2, std::vector<float>(std::size_t(length) * 30, 0.9f));
    RunBlocks(gliding.delay, held, 32);
    // Settled at the level's gain (the mix and output gains are 1).
    const auto gain = float(DSP::DecibelsToGain(-6.0));
    // The buffer is a whole number of loops, so the tail begins at the loop's first frame and tail
    // + i lines up with wet[i]. With any other length the index would need an offset.
    const std::size_t tail = held[0].size() - length;
    for (std::size_t i = 0; i < length; ++i)
        ASSERT_EQ(held[0][tail + i], wet[i] * gain) << i;
}

TEST(DelayTest, BypassPassesAudioAndClearsTheLines)
{
    Fixture f;
    // 1000 frames are far fewer than the default delay of 17640 samples, so this input is still
    // entirely inside the lines when the bypass comes on.
    Channels first(2, std::vector<float>(1000, 0.5f));
    RunBlocks(f.delay, first, 32);
    f.SetBool(Delay::kBypass, true);
    Channels through(2, std::vector<float>(64, 0.25f));
    RunBlocks(f.delay, through, 32);
    // Bypass hands the input through untouched on both channels, although the default mix would
    // silence the dry signal.
    EXPECT_EQ(through, Channels(2, std::vector<float>(64, 0.25f)));
    f.SetBool(Delay::kBypass, false);
    // Has to outlast the default delay. Had the lines been kept, the first input would begin to
    // come out about 16600 frames into this silence, well before its end at 20000.
    Channels silence(2, std::vector<float>(20000, 0.0f));
    RunBlocks(f.delay, silence, 32);
    EXPECT_EQ(Energy(silence[0]) + Energy(silence[1]), 0.0) << "nothing left of the first input";
}

TEST(DelayTest, InvertFlipsOnlyTheRightWet)
{
    auto run = [](bool invert) {
        Fixture f;
        f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
        // Half dry and half wet, so that one run shows both: the part that must keep its sign and
        // the part that must change it.
        f.Set(Delay::kMix, 50.0f);
        f.Set(Delay::kPanL, 0.0f);
        f.Set(Delay::kDelayTimeLocked, 1.0f);
        f.SetBool(Delay::kInvert, invert);
        Channels x(2, std::vector<float>(200, 0.0f));
        // The input is this one frame. With a delay of 1 ms no echo can reach frame 0, so that
        // frame is dry alone, and with silence going in afterwards the later frames are wet alone.
        // The checks split at frame 1 for that reason.
        x[0][0] = 1.0f;
        x[1][0] = 1.0f;
        RunBlocks(f.delay, x, 32);
        return x;
    };
    const Channels plain = run(false);
    const Channels inverted = run(true);
    EXPECT_EQ(plain[0], inverted[0]);
    EXPECT_EQ(inverted[1][0], plain[1][0]) << "the dry right is not inverted";
    // Frames between the echoes are zero in both runs and pass too, because -0 compares equal to
    // 0.
    for (std::size_t i = 1; i < 200; ++i)
        EXPECT_EQ(inverted[1][i], -plain[1][i]) << i;
}

TEST(DelayTest, TheFiltersAtTheirEndsPassAndLeaveTheLimiterOff)
{
    // Q above 1.2 switches the limiter on only where the section filters.
    Fixture f;
    f.SetEnum(Delay::kDelayMode, Delay::kDigital);
    f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
    f.Set(Delay::kDelayTimeLocked, 1.0f);
    f.Set(Delay::kFeedbackPercentL, 0.0f);
    f.Set(Delay::kFeedbackPercentR, 0.0f);
    // Both values lie above the 1.2 threshold, so Q alone would call for the limiter. What keeps
    // it off in the first half is that neither cutoff has been moved from its end.
    f.Set(Delay::kLowQ, 4.0f);
    f.Set(Delay::kHighQ, 4.0f);
    // 1.5 lies above the limiter's ceiling of 0.975, so getting exactly 1.5 back shows that no
    // limiter was in the path and that the filter sections changed nothing.
    Channels loud(2, std::vector<float>(256, 1.5f));
    RunBlocks(f.delay, loud, 32);
    EXPECT_EQ(loud[0][255], 1.5f) << "identity sections, no limiter";
    // Moving one cutoff off its end is enough: its section now filters, and together with the high
    // Q that brings the limiter in.
    f.Set(Delay::kLowCutoff, 21.0f);
    Channels limited(2, std::vector<float>(8192, 1.5f));
    RunBlocks(f.delay, limited, 32);
    // Frame 100 is later than the 44-sample delay, so what is heard there went in after the cutoff
    // changed. Before that the line still gives back unlimited input.
    EXPECT_LE(std::fabs(limited[0][100]), 0.975f);
}

TEST(DelayTest, LockedSettingsReachBothSides)
{
    Fixture f;
    f.Set(Delay::kDelayTimeLocked, 100.0f);
    // One locked setting of 100 ms gives 4410 samples on both sides. The analog glide of the
    // second side follows as well, with no block rendered yet.
    EXPECT_EQ(f.delay.GetDigitalDelay(0), 4410u);
    EXPECT_EQ(f.delay.GetDigitalDelay(1), 4410u);
    EXPECT_DOUBLE_EQ(f.delay.GetGlide(1), 4410.0);
    // The line's size does not follow the set time. It is 4410 here as a delay, but the line
    // already holds the full 4 s, 176400 samples, plus its extra samples, so later time changes
    // need no new memory.
    EXPECT_EQ(f.delay.GetFractionalLineSize(), 176400u + 441u + 3u);
}

// Runs as long as the lines' shortest delay against frame by frame (blocks of one frame
// take that way): the same samples, unshaped and shaped, with and without diffusers,
// through a time change that is shorter than a block and a feedback change.
TEST(DelayTest, RunsGiveTheSamplesOfFrameByFrame)
{
    struct Case {
        uint32_t mode;
        uint32_t shape;
        float diffusion;
        float mix; // at 100 the output is the wet alone, which must then be heard
    };
    const Case cases[] = {{Delay::kDigital, Delay::kShapeNone, 0.0f, 60.0f},
                          {Delay::kDigital, Delay::kShapeTube, 0.5f, 60.0f},
                          {Delay::kAnalog, Delay::kShapeNone, 0.5f, 60.0f},
                          {Delay::kAnalog, Delay::kShapeTape, 0.0f, 60.0f},
                          {Delay::kReverse, Delay::kShapeNone, 0.0f, 100.0f}};
    for (const Case& c : cases) {
        Channels out[2];
        // Way 0 renders single frames and serves as the reference, way 1 renders blocks of 96.
        // Each starts from a fresh fixture, because leftover line contents would make the two
        // differ.
        for (int way = 0; way < 2; ++way) {
            Fixture f;
            f.SetEnum(Delay::kDelayMode, c.mode);
            f.SetEnum(Delay::kDistortionMode, c.shape);
            f.Set(Delay::kDiffusionAmount, c.diffusion);
            // 132 samples on the left and 882 on the right, so at first a block of 96 is shorter
            // than either delay.
            f.Set(Delay::kDelayTimeL, 3.0f);
            f.Set(Delay::kDelayTimeR, 20.0f);
            f.Set(Delay::kFeedbackPercentL, 80.0f);
            f.Set(Delay::kFeedbackPercentR, 60.0f);
            f.Set(Delay::kCrossMix, 30.0f);
            f.Set(Delay::kHighCutoff, 3000.0f);
            f.Set(Delay::kMix, c.mix);
            // Reverse chunks of a few hundred samples, several crossfades within the run.
            f.Set(Delay::kReverseXFadeLength, 5.0f);
            f.SetBool(Delay::kInvert, true);
            out[way] = {Sine(8000, 500.0, kRate, 0.9), Sine(8000, 1700.0, kRate, 0.7, 2.0)};
            const uint32_t block = way == 0 ? 1 : 96;
            for (std::size_t at = 0; at < 8000; at += block) {
                // 2976 is 31 blocks of 96, so both ways arrive at exactly this frame and change
                // their settings there. A frame that is not a multiple of 96 would be skipped by
                // the second way.
                if (at == 2976) {
                    f.Set(Delay::kDelayTimeL, 1.0f); // 44 samples, under a block
                    f.Set(Delay::kFeedbackPercentR, 30.0f);
                }
                float* pointers[2] = {out[way][0].data() + at, out[way][1].data() + at};
                // The last block is cut to what is left: 83 blocks of 96 cover 7968 frames, and
                // the remaining 32 make a short one.
                f.delay.Process(0, uint32_t(std::min<std::size_t>(block, 8000 - at)), pointers);
            }
        }
        // Agreement here is within 1e-6 and not to the bit, unlike in the two digital tests that
        // follow.
        for (std::size_t ch = 0; ch < 2; ++ch) {
            for (std::size_t i = 0; i < 8000; ++i)
                ASSERT_NEAR(out[1][ch][i], out[0][ch][i], 1e-6f)
                    << "mode " << c.mode << " shape " << c.shape << " ch " << ch << " frame " << i;
            // Two silent outputs would agree as well. At a mix of 100 there is no dry signal to
            // hide that, so the second half of the run must carry real energy.
            if (c.mix == 100.0f) {
                const std::vector<float> late(out[0][ch].begin() + 4000, out[0][ch].end());
                EXPECT_GT(Energy(late), 10.0) << "mode " << c.mode << " ch " << ch << ": the wet is silent";
            }
        }
    }
}

// The digital runs write their lines' inputs straight into the ring, in two pieces where
// a run crosses the ring's end: at a low rate the 4 s ring is passed several times, with
// runs that straddle its end, and every sample stays where frame by frame puts it.
TEST(DelayTest, DigitalRunsAcrossTheRingsEndGiveTheSamplesOfFrameByFrame)
{
    constexpr float kLowRate = 8000.0f;
    // Enough to pass the ring's end twice, at 32001 and 64002 samples. Since 32001 is not a
    // multiple of 96, the end does not keep falling on a block boundary.
    constexpr std::size_t kFrames = 70000; // the ring holds 32001 samples
    Channels out[2];
    for (int way = 0; way < 2; ++way) {
        Host host;
        Delay delay(&host, kLowRate, 1);
        delay.SetEnumParamValue(kProcessing, Delay::kDelayMode, Delay::kDigital);
        delay.SetEnumParamValue(kProcessing, Delay::kDistortionMode, Delay::kShapeNone);
        // 120 and 320 samples at this rate. Both are longer than the block of 96, so the delays do
        // not force the runs to be cut short.
        delay.SetFloatParamValue(kProcessing, Delay::kDelayTimeL, 15.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kDelayTimeR, 40.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kFeedbackPercentL, 70.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kFeedbackPercentR, 50.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kCrossMix, 30.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kMix, 60.0f);
        out[way] = {Sine(kFrames, 300.0, kLowRate, 0.9), Sine(kFrames, 1100.0, kLowRate, 0.7, 2.0)};
        const std::size_t block = way == 0 ? 1 : 96;
        for (std::size_t at = 0; at < kFrames; at += block) {
            float* pointers[2] = {out[way][0].data() + at, out[way][1].data() + at};
            delay.Process(0, uint32_t(std::min(block, kFrames - at)), pointers);
        }
    }
    for (std::size_t ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < kFrames; ++i)
            ASSERT_EQ(out[1][ch][i], out[0][ch][i]) << "ch " << ch << " frame " << i;
}

// A digital delay left alone renders its blocks whole; any change (a level or feedback
// gliding, the hold, the limiter, a new time, the hold loop's or the ring's end inside a
// block, a delay shorter than the block) sends a block the long way. Every block size gives
// what frame by frame gives, bit for bit, through all of them.
TEST(DelayTest, DigitalBlocksGiveTheSamplesOfFrameByFrameThroughEveryChange)
{
    // Changes on a grid of every block size, so that each way makes them at the same frame.
    const uint32_t blocks[] = {1, 2, 32, 37, 96};
    // 3552 frames, a multiple of 1, 2, 32, 37 and 96. A new block size that does not divide it
    // would pass over the change frames.
    constexpr std::size_t kGrid = 37 * 96;
    // One setting, made at frame step * kGrid. Switches are stored as 0 or 1 in the same float
    // value.
    struct Change {
        std::size_t step;
        uint32_t index;
        float value;
    };
    // Has to be sorted by step, because the loop below looks at the next entry alone. The 0.5 ms
    // at step 11 is 22 samples, shorter than blocks of 32, 37 and 96, and the 9 ms at step 12
    // takes the delay back above all of them. At step 8 the feedback goes over 100 % for one step
    // of 3552 frames.
    const Change changes[] = {
        {2, Delay::kDelayLevelL, -6.0f}, {4, Delay::kFeedbackPercentR, 45.0f},  {6, Delay::kHold, 1.0f},
        {7, Delay::kHold, 0.0f},         {8, Delay::kFeedbackPercentL, 120.0f}, {9, Delay::kFeedbackPercentL, 60.0f},
        {11, Delay::kDelayTimeL, 0.5f},  {12, Delay::kDelayTimeL, 9.0f},        {14, Delay::kInvert, 1.0f},
        {16, Delay::kPanR, 20.0f}};
    // The last change comes at step 16, which leaves two steps, 7104 frames, to compare after it.
    constexpr std::size_t kFrames = 18 * kGrid;
    Channels out[std::size(blocks)];
    for (std::size_t way = 0; way < std::size(blocks); ++way) {
        Host host;
        Delay delay(&host, kRate, 1);
        delay.SetEnumParamValue(kProcessing, Delay::kDelayMode, Delay::kDigital);
        delay.SetEnumParamValue(kProcessing, Delay::kDistortionMode, Delay::kShapeNone);
        delay.SetFloatParamValue(kProcessing, Delay::kDelayTimeL, 7.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kDelayTimeR, 11.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kFeedbackPercentL, 60.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kFeedbackPercentR, 30.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kCrossMix, 25.0f);
        delay.SetFloatParamValue(kProcessing, Delay::kMix, 60.0f);
        out[way] = {Sine(kFrames, 300.0, kRate, 0.9), Sine(kFrames, 1100.0, kRate, 0.7, 2.0)};
        const std::size_t block = blocks[way];
        std::size_t next = 0;
        for (std::size_t at = 0; at < kFrames; at += block) {
            // Makes the changes due at this frame before the block is rendered, and several if
            // they share a step. An entry whose frame is missed would hold up those after it.
            for (; next < std::size(changes) && changes[next].step * kGrid == at; ++next) {
                const Change& c = changes[next];
                // The switches used here, kHold and kInvert, are numbered from kBypass up and the
                // float parameters below it, so the index decides which setter is called. A
                // renumbering of the parameters would have to keep that split.
                if (c.index >= Delay::kBypass)
                    delay.SetBoolParamValue(kProcessing, c.index, c.value != 0.0f);
                else
                    delay.SetFloatParamValue(kProcessing, c.index, c.value);
            }
            float* pointers[2] = {out[way][0].data() + at, out[way][1].data() + at};
            delay.Process(0, uint32_t(std::min(block, kFrames - at)), pointers);
        }
        // Makes sure the whole list was applied. Without it, changes that were passed over in
        // every way would leave the outputs equal and the test would still pass.
        ASSERT_EQ(next, std::size(changes)) << "block " << block;
    }
    // Starts at 1 because way 0 is the reference. Bits are compared, so even a zero of the other
    // sign counts as a difference.
    for (std::size_t way = 1; way < std::size(blocks); ++way)
        for (std::size_t ch = 0; ch < 2; ++ch)
            for (std::size_t i = 0; i < kFrames; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(out[way][ch][i]), std::bit_cast<uint32_t>(out[0][ch][i]))
                    << "block " << blocks[way] << " ch " << ch << " frame " << i;
}

// The reverse mode plays chunks of the delay time backwards: two clicks written into one
// chunk come back in the other order, as far apart as they went in, within about two
// delay times; before them nothing. The same from construction and after a reset (a
// bypass) with the chunk length already at the delay time.
TEST(DelayTest, ReverseChunksAreHeardWithinTwoDelayTimesAndPlayTheInputBackwards)
{
    constexpr float kFadeMs = 2.0f;
    // The crossfade in samples: 2 ms is 88.2, rounded to 88.
    const std::size_t n = std::size_t(std::lround(kFadeMs * 0.001f * kRate));
    for (const float ms : {10.0f, 50.0f, 250.0f, 1000.0f, 4000.0f}) {
        for (const bool afterReset : {false, true}) {
            SCOPED_TRACE(testing::Message() << ms << " ms" << (afterReset ? ", after a reset" : ""));
            Fixture f;
            f.SetEnum(Delay::kDelayMode, Delay::kReverse);
            f.SetEnum(Delay::kDistortionMode, Delay::kShapeNone);
            f.Set(Delay::kDelayTimeLocked, ms);
            f.Set(Delay::kFeedbackPercentL, 0.0f);
            f.Set(Delay::kFeedbackPercentR, 0.0f);
            f.Set(Delay::kReverseXFadeLength, kFadeMs);
            const std::size_t length = std::size_t(std::lround(ms * 0.001f * kRate));
            if (afterReset) {
                // Long enough to run past a whole chunk and its crossfade, so the reset happens
                // with the chunk length already at the delay time and old sound in the lines.
                Channels before = {Sine(length + 3 * n, 300.0, kRate, 0.5), Sine(length + 3 * n, 300.0, kRate, 0.5)};
                RunBlocks(f.delay, before, 64);
                // On and off with no block in between, so the setter itself has to do the reset.
                // Sound left over from before would be heard too early or add to the energy below.
                f.SetBool(Delay::kBypass, true);
                f.SetBool(Delay::kBypass, false);
            }
            // Past the input's fade-in and inside the chunk that holds it, whichever that is.
            const std::size_t first = n + length / 4, second = n + length / 2;
            // Two delay times plus room for the fades and one more block: 1298 frames for 10 ms.
            const std::size_t frames = 2 * length + 4 * n + 64;
            Channels channels(2, std::vector<float>(frames, 0.0f));
            channels[0][first] = 1.0f;
            channels[0][second] = 0.5f;
            RunBlocks(f.delay, channels, 64);
            const std::vector<float>& wet = channels[0];
            std::size_t heard = 0;
            while (heard < frames && std::fabs(wet[heard]) < 1e-3f)
                ++heard;
            ASSERT_LT(heard, frames) << "nothing heard";
            // For 10 ms the limit is 2 * (441 + 88) = 1058 frames. The subtraction is unsigned, so
            // a sound heard before the first click went in would wrap to a huge number and fail
            // here too.
            EXPECT_LE(heard - first, 2 * (length + n)) << "heard at " << heard;
            EXPECT_NEAR(wet[heard], 0.5f, 1e-4f) << "the later click first";
            // Checked first because the next line reads at that index; ASSERT stops the test
            // before it can go past the end.
            ASSERT_LT(heard + (second - first), frames);
            // The distance between the clicks is kept while their order is turned round. Together
            // they carry 1 * 1 + 0.5 * 0.5 = 1.25 of energy, so the sum below leaves no room for a
            // third sound or a repeated click.
            EXPECT_NEAR(wet[heard + (second - first)], 1.0f, 1e-4f) << "then the earlier one";
            // Nothing else: the two clicks are all the chunk holds.
            EXPECT_NEAR(Energy(wet), 1.25, 1e-3);
        }
    }
}

// A scene through every mode with every stage of the feedback path working, blocks of
// changing size and a time and cutoff change half-way. Sampled every 61st frame of
// each channel; the values were rendered by the per-sample kernels the block-wise ones
// replaced (the reverse scene's, which has its line heard from its first chunks, by the
// per-frame path checked against the runs above), and each must stay within -120 dBFS
// of them.
struct SceneCase {
    uint32_t mode;
    uint32_t shape;
    bool shaperFilter;
};
// The order is that of the stored values, which follow scene by scene. Adding, removing or moving
// an entry calls for a new table.
constexpr SceneCase kScenes[] = {
    {Delay::kDigital, Delay::kShapeTape, true},
    {Delay::kAnalog, Delay::kShapeAnalog, false},
    {Delay::kReverse, Delay::kShapeTube, true},
};
constexpr std::size_t kSceneFrames = 6000;
// Frames 0, 61 and so on up to 5978 are sampled, 99 per channel.
constexpr std::size_t kSceneStride = 61;
// Laid out by scene, then frame, then left and right: 3 * 99 * 2 = 594 values. The second one is
// the right channel at frame 0, still dry alone: 0.6 * sin(1) = 0.505, times 0.3 for a mix of 70,
// gives 0.1515. The digital and analog scenes share their first 44 values, up to frame 1281,
// because the shorter delay of 30 ms brings its first echo at about frame 1323.
constexpr float kSceneValues[] = {
    0.0f,
    0.151464775f,
    0.0648371205f,
    -0.134232968f,
    -0.124852553f,
    -0.079637453f,
    0.175583184f,
    0.176846534f,
    -0.213256389f,
    -0.0149921672f,
    0.235070527f,
    -0.1688243f,
    -0.239403397f,
    0.105329134f,
    0.225932762f,
    0.112463266f,
    -0.195660383f,
    -0.165507615f,
    0.150837511f,
    -0.0239010435f,
    -0.0947974324f,
    0.178296939f,
    0.0317076407f,
    -0.0715046749f,
    0.0337401256f,
    -0.140035167f,
    -0.0966787711f,
    0.146436736f,
    0.152427793f,
    0.0616776757f,
    -0.196841359f,
    -0.179440111f,
    0.226616576f,
    0.0343397558f,
    -0.239539221f,
    0.161065102f,
    0.234648257f,
    -0.120524816f,
    -0.212307423f,
    -0.0965729281f,
    0.174178094f,
    0.172200471f,
    -0.123095833f,
    0.00442940369f,
    0.0911033377f,
    -0.165155977f,
    -0.055271972f,
    0.0698745102f,
    -0.0402940996f,
    0.135795295f,
    0.134621754f,
    -0.154242307f,
    -0.0573433563f,
    -0.00311427563f,
    -0.0503103286f,
    0.0917540714f,
    -0.00589427352f,
    0.0232441314f,
    0.11963062f,
    -0.191282481f,
    -0.0742283016f,
    0.184635997f,
    -0.0838630497f,
    -0.0132306144f,
    0.126984596f,
    -0.0847920179f,
    -0.143612564f,
    -0.0637461841f,
    0.153687388f,
    0.231475621f,
    -0.150638565f,
    -0.188581899f,
    0.116089463f,
    -0.0811254755f,
    -0.192792878f,
    0.182430923f,
    0.257071406f,
    -0.115500063f,
    -0.187986016f,
    -0.171401694f,
    0.123099148f,
    0.178594232f,
    -0.0153968185f,
    0.137572885f,
    -0.164665997f,
    -0.472538292f,
    0.272801399f,
    0.351870239f,
    -0.322743922f,
    0.0751650929f,
    0.369625717f,
    -0.187883377f,
    -0.354822636f,
    -0.0697602034f,
    0.349702477f,
    0.528252006f,
    -0.385375261f,
    -0.365531027f,
    0.32260856f,
    -0.292836159f,
    -0.216381252f,
    0.378177673f,
    0.12394093f,
    0.030983977f,
    -0.055026114f,
    -0.306272626f,
    -0.15216051f,
    -0.0911147743f,
    0.31861937f,
    0.541365564f,
    -0.364251018f,
    -0.360539049f,
    0.416100055f,
    0.00981537253f,
    -0.424295872f,
    0.211256474f,
    0.501776993f,
    0.0732554644f,
    -0.393206209f,
    -0.435757428f,
    0.128541023f,
    0.232605517f,
    -0.000332042575f,
    0.35042125f,
    -0.110001072f,
    -0.470129699f,
    0.19724378f,
    0.099456504f,
    -0.131860107f,
    0.25457558f,
    0.0762261301f,
    -0.0708470345f,
    -0.295750588f,
    -0.184348971f,
    0.286680937f,
    0.375064433f,
    -0.223513931f,
    -0.115236908f,
    0.040415898f,
    -0.251609087f,
    0.200017542f,
    0.294560522f,
    -0.357701123f,
    -0.0236968547f,
    0.369171619f,
    -0.116580538f,
    -0.407218099f,
    -0.128399044f,
    0.511875033f,
    0.405238599f,
    -0.511875033f,
    -0.334229916f,
    0.480280757f,
    0.0852186531f,
    -0.364925802f,
    0.0332032889f,
    0.349173844f,
    0.122952424f,
    -0.293501258f,
    -0.273825109f,
    0.290829182f,
    0.238483846f,
    -0.175076231f,
    0.0162684172f,
    -0.071578458f,
    -0.195662141f,
    0.250699013f,
    0.114911452f,
    -0.213239789f,
    0.0800877288f,
    0.190562308f,
    -0.0300110802f,
    -0.183408156f,
    -0.194420785f,
    0.0258066505f,
    0.226455376f,
    0.0190237053f,
    -0.0442939512f,
    -0.013046965f,
    -0.130952686f,
    0.14046225f,
    0.0867434889f,
    -0.241282433f,
    0.107194223f,
    0.229171097f,
    -0.134794623f,
    -0.189997196f,
    -0.0667812377f,
    0.104774669f,
    0.169954583f,
    0.0583353192f,
    0.0078256717f,
    -0.137845337f,
    -0.206612721f,
    0.109705076f,
    0.139066339f,
    -0.207316741f,
    0.0614806563f,
    0.0f,
    0.151464775f,
    0.0648371205f,
    -0.134232968f,
    -0.124852553f,
    -0.079637453f,
    0.175583184f,
    0.176846534f,
    -0.213256389f,
    -0.0149921672f,
    0.235070527f,
    -0.1688243f,
    -0.239403397f,
    0.105329134f,
    0.225932762f,
    0.112463266f,
    -0.195660383f,
    -0.165507615f,
    0.150837511f,
    -0.0239010435f,
    -0.0947974324f,
    0.178296939f,
    0.0317076407f,
    -0.0715046749f,
    0.0337401256f,
    -0.140035167f,
    -0.0966787711f,
    0.146436736f,
    0.152427793f,
    0.0616776757f,
    -0.196841359f,
    -0.179440111f,
    0.226616576f,
    0.0343397558f,
    -0.239539221f,
    0.161065102f,
    0.234648257f,
    -0.120524816f,
    -0.212307423f,
    -0.0965729281f,
    0.174178094f,
    0.172200471f,
    -0.123095833f,
    0.00442940369f,
    0.0363337435f,
    -0.183412507f,
    0.0547143519f,
    0.106536612f,
    -0.0961421728f,
    0.117179267f,
    0.127450719f,
    -0.156632647f,
    -0.287019193f,
    -0.0796728879f,
    0.450252533f,
    0.258608341f,
    -0.448595226f,
    -0.124322861f,
    0.354822814f,
    -0.112885073f,
    -0.354569525f,
    0.0911889225f,
    0.433675647f,
    0.159282297f,
    -0.396537095f,
    -0.259299248f,
    0.310966879f,
    0.0877802968f,
    -0.202682942f,
    0.106408842f,
    0.0786249787f,
    -0.0244450942f,
    0.0645607263f,
    -0.13108556f,
    -0.0928996876f,
    0.148399562f,
    0.11459738f,
    0.122380808f,
    -0.222613215f,
    -0.116145357f,
    0.303539932f,
    -0.0449175835f,
    -0.402588427f,
    0.0991714448f,
    0.525289416f,
    0.207868367f,
    -0.560614467f,
    -0.367771387f,
    0.515159667f,
    0.165526256f,
    -0.451178759f,
    0.0902383178f,
    0.326008886f,
    -0.0789410621f,
    -0.20348382f,
    -0.343228638f,
    0.12206246f,
    0.407263547f,
    -0.019467622f,
    0.0507471561f,
    -0.0866899639f,
    -0.282294929f,
    0.249410182f,
    0.129889891f,
    -0.452356696f,
    0.130201146f,
    0.592826664f,
    -0.0442124382f,
    -0.621678472f,
    -0.231600016f,
    0.659499049f,
    0.349197567f,
    -0.60288918f,
    -0.25967285f,
    0.539510906f,
    -0.0908970535f,
    -0.474077493f,
    0.0680947751f,
    0.411454916f,
    0.308771968f,
    -0.289843261f,
    -0.401863337f,
    0.139529586f,
    0.0588936508f,
    0.00819535553f,
    0.218732253f,
    -0.131074667f,
    -0.12804006f,
    0.17884481f,
    -0.216384321f,
    -0.252744675f,
    0.222536772f,
    0.0986062139f,
    0.269519866f,
    -0.0615366586f,
    -0.280476958f,
    0.0755537152f,
    -0.056371294f,
    -0.0702362284f,
    0.238363028f,
    0.0619044788f,
    -0.0332455039f,
    -0.129538834f,
    -0.259232163f,
    0.176998794f,
    0.247715011f,
    -0.21454978f,
    -0.00962531567f,
    0.239108056f,
    -0.10635554f,
    -0.256588757f,
    -0.0525708534f,
    0.290174335f,
    0.277722239f,
    -0.344855309f,
    -0.280761927f,
    0.396580398f,
    0.095392257f,
    -0.461922109f,
    -0.00309178233f,
    0.511875033f,
    0.161797345f,
    -0.511875033f,
    -0.326667368f,
    0.511875033f,
    0.274169743f,
    -0.511875033f,
    -0.0708881691f,
    0.511875033f,
    0.0279883742f,
    -0.511875033f,
    -0.189441189f,
    0.509333551f,
    0.314893544f,
    -0.490111291f,
    -0.190945417f,
    0.474844962f,
    -0.0152983367f,
    -0.407553375f,
    0.0229830146f,
    0.34148711f,
    0.146084011f,
    -0.338951975f,
    -0.237473816f,
    0.306547135f,
    0.0925135016f,
    -0.137856469f,
    0.132216677f,
    -0.0504207797f,
    -0.141579196f,
    0.054909654f,
    -0.073062256f,
    -0.0172994137f,
    0.159586176f,
    0.142276317f,
    0.029908251f,
    -0.167774126f,
    -0.171890765f,
    0.0f,
    0.151464775f,
    0.0648371205f,
    -0.134232968f,
    -0.124852553f,
    -0.079637453f,
    0.175583184f,
    0.176846534f,
    -0.213256389f,
    -0.0149921672f,
    0.235070527f,
    -0.1688243f,
    -0.239403397f,
    0.105329134f,
    0.225932762f,
    0.112463266f,
    -0.195660383f,
    -0.165507615f,
    0.150837511f,
    -0.0239010435f,
    -0.0947974324f,
    0.178296939f,
    0.0317076407f,
    -0.0715046749f,
    0.0337401256f,
    -0.140035167f,
    -0.0966787711f,
    0.146436736f,
    0.152427793f,
    0.0616776757f,
    -0.196789801f,
    -0.179446161f,
    0.226069584f,
    0.0347780101f,
    -0.238155499f,
    0.160931855f,
    0.233173773f,
    -0.123430587f,
    -0.211617157f,
    -0.0921989456f,
    0.172931477f,
    0.174101055f,
    -0.118233681f,
    -0.00539756892f,
    0.0528360754f,
    -0.172974467f,
    0.0160329565f,
    0.108364955f,
    -0.083362028f,
    0.103014573f,
    0.145440429f,
    -0.159362376f,
    -0.19782801f,
    -0.0208983812f,
    0.237311631f,
    0.180758938f,
    -0.261988938f,
    -0.0928149298f,
    0.267984062f,
    -0.115588762f,
    -0.251206338f,
    0.144818112f,
    0.213389993f,
    0.0493962616f,
    -0.160531685f,
    -0.177939221f,
    0.0980068743f,
    0.042847313f,
    -0.031735193f,
    0.154217362f,
    -0.034032885f,
    -0.110584877f,
    0.099735193f,
    -0.114178896f,
    -0.164151892f,
    0.164370805f,
    0.219630793f,
    0.0473364592f,
    -0.255020916f,
    -0.199039057f,
    0.265605628f,
    0.0696749985f,
    -0.253088117f,
    0.143100873f,
    0.22111249f,
    -0.140833288f,
    -0.175245464f,
    -0.0600292049f,
    0.120747209f,
    0.174966604f,
    -0.0606010891f,
    -0.0409494787f,
    -0.00311603257f,
    -0.152401805f,
    0.0685560256f,
    0.12305811f,
    -0.133793965f,
    0.09179423f,
    0.193292156f,
    -0.169649825f,
    -0.238351136f,
    -0.0142454915f,
    0.261099577f,
    0.185665265f,
    -0.257774502f,
    -0.092609942f,
    0.229726046f,
    -0.126991645f,
    -0.181489334f,
    0.160166904f,
    0.121315137f,
    0.0345036201f,
    -0.0580534376f,
    -0.169582158f,
    -0.00354085863f,
    0.0439553037f,
    0.0631088614f,
    0.158929184f,
    -0.12040861f,
    -0.140817389f,
    0.172801837f,
    -0.0727709755f,
    -0.215594158f,
    0.170866877f,
    0.246371523f,
    -0.00930314697f,
    -0.267241985f,
    -0.177957609f,
    0.28061536f,
    0.120843187f,
    -0.282449096f,
    0.088655971f,
    0.0954811424f,
    0.0340418629f,
    -0.112657115f,
    -0.0404483676f,
    0.123566262f,
    0.0371115841f,
    -0.125226483f,
    -0.0306333061f,
    0.119753033f,
    0.0398948528f,
    -0.113058999f,
    -0.0584345609f,
    0.103951588f,
    0.0528389737f,
    -0.0864622444f,
    -0.00899831951f,
    0.0539081395f,
    -0.0250165518f,
    -0.00738528371f,
    0.000240875641f,
    -0.0428134724f,
    0.0423295274f,
    0.0876387283f,
    -0.0170054864f,
    -0.126657844f,
    -0.080442667f,
    0.162280649f,
    0.137323648f,
    -0.187994599f,
    -0.0714203864f,
    0.201588452f,
    -0.0272966623f,
    -0.206295982f,
    -0.00116440654f,
    0.204096049f,
    0.134522259f,
    -0.190083057f,
    -0.171827152f,
    0.147488654f,
    0.0357260741f,
    -0.0802601799f,
    0.0849654898f,
    0.0194407906f,
    -0.0395137072f,
    0.0382816195f,
    -0.0707355663f,
    -0.144520804f,
    0.0399103872f,
    0.250586957f,
    0.119715288f,
    -0.286822677f,
    -0.195768476f,
    0.279520482f,
    0.110424004f,
    -0.294299901f,
    -0.00735966861f,
    0.313974321f,
    0.0332751125f,
    -0.266413599f,
    -0.145021588f,
    0.192596346f,
    0.167737424f,
    -0.103292614f,
    -0.0337776132f,
    0.0132028051f,
    -0.0966034681f,
};

// The settings belong to the stored values: changing one, or the input, the length or the time of
// the change, makes the table invalid. A new fixture for each scene keeps the echoes of one out of
// the next.
Channels RenderScene(const SceneCase& c)
{
    Fixture f;
    f.SetEnum(Delay::kDelayMode, c.mode);
    f.SetEnum(Delay::kDistortionMode, c.shape);
    f.SetBool(Delay::kEnableDistortionFilter, c.shaperFilter);
    f.Set(Delay::kDistortion, 0.6f);
    f.Set(Delay::kDelayTimeL, 30.0f);
    f.Set(Delay::kDelayTimeR, 47.0f);
    f.Set(Delay::kFeedbackPercentL, 70.0f);
    f.Set(Delay::kFeedbackPercentR, 40.0f);
    f.Set(Delay::kCrossMix, 25.0f);
    f.Set(Delay::kLowCutoff, 150.0f);
    // Above 1.2 with a cutoff that filters, so the limiter takes part in the scene as well.
    f.Set(Delay::kLowQ, 1.5f);
    f.Set(Delay::kHighCutoff, 6000.0f);
    f.Set(Delay::kDiffusionTime, 5.0f);
    f.Set(Delay::kDiffusionAmount, 0.6f);
    f.Set(Delay::kReverseXFadeLength, 20.0f);
    f.Set(Delay::kMix, 70.0f);
    f.Set(Delay::kPanL, -50.0f);
    Channels out {Sine(kSceneFrames, 330.0, kRate, 0.8), Sine(kSceneFrames, 1234.0, kRate, 0.6, 1.0)};
    // The input stops at frame 4000, and the last 2000 frames hold the echoes alone. An error in
    // the feedback path is not covered by dry signal there.
    for (auto& channel : out)
        std::fill(channel.begin() + 4000, channel.end(), 0.0f);
    RunUnevenBlocks(f.delay, out, [&](std::size_t at) {
        // Blocks vary in size, so none need start at exactly 3000; the window of 100 frames
        // catches a start nearby. If several fall inside it, the same values are simply set again.
        if (at >= kSceneFrames / 2 && at < kSceneFrames / 2 + 100) {
            f.Set(Delay::kDelayTimeL, 12.0f);
            f.Set(Delay::kHighCutoff, 2500.0f);
        }
    });
    return out;
}

TEST(DelayTest, SceneStaysWhereThePerSampleKernelsPutIt)
{
    std::vector<float> got;
    for (const SceneCase& c : kScenes) {
        const Channels out = RenderScene(c);
        // Collects in the table's order, frame outside and channel inside. Swapping the loops
        // would compare left with right.
        for (std::size_t i = 0; i < kSceneFrames; i += kSceneStride)
            for (std::size_t ch = 0; ch < 2; ++ch)
                got.push_back(out[ch][i]);
    }
    ExpectReference(got, kSceneValues, "DELAY_SCENE_DUMP");
}

// Sound, a silence long enough for the echoes to die and the 4 s lines to fill with zeros
// (with the feedback changed inside it, once at rest), then sound again: a delay that skips its silent blocks
// at rest renders what one that runs every block renders, bit for bit, and wakes on the
// change and on the first sound.
TEST(DelayTest, SkippingSilentBlocksAtRestChangesNothing)
{
    struct Case {
        uint32_t format; // 0 mono, 1 stereo
        uint32_t shape;
        float feedback;
        float timeMs;
        float highCutoff;
        uint32_t block;
    };
    const Case cases[] = {{1, Delay::kShapeAnalog, 15.0f, 100.0f, 20000.0f, 32},
                          {1, Delay::kShapeNone, 70.0f, 20.0f, 3000.0f, 37},
                          {0, Delay::kShapeTape, 30.0f, 50.0f, 20000.0f, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", shape " << c.shape);
        Host host;
        // Two delays with the same settings and input. They differ in one switch, so a difference
        // in the output comes from the skipping.
        Delay fast(&host, kRate, c.format);
        Delay full(&host, kRate, c.format);
        full.SetRestSkipping(false);
        for (Delay* delay : {&fast, &full}) {
            delay->SetEnumParamValue(kProcessing, Delay::kDistortionMode, c.shape);
            delay->SetFloatParamValue(kProcessing, Delay::kFeedbackPercentL, c.feedback);
            delay->SetFloatParamValue(kProcessing, Delay::kFeedbackPercentR, c.feedback);
            delay->SetFloatParamValue(kProcessing, Delay::kDelayTimeL, c.timeMs);
            // Different times on the two sides, so their echoes die away at different moments and
            // rest has to wait for both.
            delay->SetFloatParamValue(kProcessing, Delay::kDelayTimeR, c.timeMs * 1.5f);
            delay->SetFloatParamValue(kProcessing, Delay::kHighCutoff, c.highCutoff);
            delay->SetFloatParamValue(kProcessing, Delay::kMix, 70.0f);
        }
        const uint32_t channels = fast.GetChannelCount();
        // The silence lasts 441000 frames. The feedback changes 7 s into it, after the 4 s lines
        // have had time to empty, and the 3 s that remain let the delay come to rest a second
        // time.
        const std::size_t sound = 6000, silence = std::size_t(10.0f * kRate), change = std::size_t(7.0f * kRate);
        Channels a(channels, std::vector<float>(sound + silence + sound, 0.0f));
        for (uint32_t ch = 0; ch < channels; ++ch) {
            const std::vector<float> first = Sine(sound, 440.0 + 110.0 * ch, kRate, 0.8);
            const std::vector<float> again = Sine(sound, 660.0, kRate, 0.5, 1.0);
            std::copy(first.begin(), first.end(), a[ch].begin());
            std::copy(again.begin(), again.end(), a[ch].begin() + std::ptrdiff_t(sound + silence));
        }
        // Copied before the first block, since each delay renders over its own buffer.
        Channels b = a;
        std::vector<float*> pa(channels), pb(channels);
        bool restedBeforeChange = false, wokeOnChange = false, restedAgain = false;
        for (std::size_t at = 0; at < a[0].size(); at += c.block) {
            // A window one block wide, starting at frame 314700, holds exactly one block start
            // whatever the block size. For blocks of 32 that is frame 314720.
            if (at >= sound + change && at < sound + change + c.block) {
                // Read before the setting is changed, because the change itself is meant to end
                // the rest.
                restedBeforeChange = fast.IsAtRest();
                for (Delay* delay : {&fast, &full})
                    delay->SetFloatParamValue(kProcessing, Delay::kFeedbackPercentL, 20.0f);
            }
            const auto n = uint32_t(std::min<std::size_t>(c.block, a[0].size() - at));
            for (uint32_t ch = 0; ch < channels; ++ch) {
                pa[ch] = a[ch].data() + at;
                pb[ch] = b[ch].data() + at;
            }
            fast.Process(0, n, pa.data());
            full.Process(0, n, pb.data());
            // The same block again, now rendered: the new feedback must have kept it from being
            // skipped, although its input is silent.
            if (at >= sound + change && at < sound + change + c.block)
                wokeOnChange = !fast.IsAtRest();
            // Picks the last block that lies wholly in the silence. For blocks of 32 it starts at
            // 446944 and ends at 446976; the next one runs to 447008 and already contains sound,
            // which begins at 447000.
            if (at + c.block <= sound + silence && at + 2 * c.block > sound + silence)
                restedAgain = fast.IsAtRest();
            // The first block that starts inside the second sound. By the time it has been
            // rendered the delay must be awake.
            if (at >= sound + silence && at < sound + silence + c.block) {
                EXPECT_FALSE(fast.IsAtRest()) << "the sound did not wake it";
            }
        }
        // Without these three the comparison below would prove little: a delay that did not rest
        // at all would give the same output as the full one.
        EXPECT_TRUE(restedBeforeChange);
        EXPECT_TRUE(wokeOnChange);
        EXPECT_TRUE(restedAgain);
        // Compared as bits, so a skipped block has to leave the very zeros a rendered one would,
        // sign included.
        for (uint32_t ch = 0; ch < channels; ++ch)
            for (std::size_t i = 0; i < a[ch].size(); ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(a[ch][i]), std::bit_cast<uint32_t>(b[ch][i]))
                    << "channel " << ch << " frame " << i;
    }
}

} // namespace
