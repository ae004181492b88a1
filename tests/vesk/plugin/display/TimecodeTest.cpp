/*
 * Checks conversions between sample positions and hours, minutes, seconds and fractional frames,
 * with and without drop-frame numbering, as well as stepping and text output. Results are mostly
 * compared as formatted text, where a semicolon before the frames marks drop-frame.
 */
#include "vesk/display/Timecode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const Timecode& t, bool drop, int decimals = 0)
{
    return FormatTimecode(t, decimals, drop).CStr();
}

constexpr double kRate = 44100.0;

// Frame counts at 29.97 with drop-frame numbering and at 25 without, both ways.
TEST(Timecode, FramesToTimecodeAndBack)
{
    struct Case {
        double frames;
        float rate;
        bool drop;
        const char* text;
    } cases[] = {
        {1800, 29.97f, true, "00:01:00;02"}, // the first minute holds 1800 frames
        {1799, 29.97f, true, "00:00:59;29"},
        {1800 + 1798, 29.97f, true, "00:02:00;02"},
        {1800 + 28, 29.97f, true, "00:01:01;00"},
        {17982, 29.97f, true, "00:10:00;00"}, // a ten-minute block
        {17982 * 6, 29.97f, true, "01:00:00;00"},
        {90000, 25.0f, false, "01:00:00:00"},
        {25 * 61 + 7, 25.0f, false, "00:01:01:07"},
        {30 * 90000 + 3, 30.0f, false, "25:00:00:03"}, // hours are not wrapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Half a frame in, so that rounding of the position cannot move the frame.
        const double position = (c.frames + 0.5) / c.rate * kRate;
        const Timecode t = PositionToTimecode(position, kRate, c.rate, c.drop);
        EXPECT_NEAR(t.frames - float(int(t.frames)), 0.5f, 1e-3f);
        // Only the copy loses its half frame for the text; the original keeps it, so the way back
        // can return to the same position.
        Timecode whole = t;
        whole.frames = float(int(t.frames));
        EXPECT_EQ(Text(whole, c.drop), c.text);
        EXPECT_NEAR(TimecodeToPosition(t, kRate, c.rate, c.drop), position, 1e-6 * position);
    }
}

// Minute 1 has no labels 00 and 01, so second 60 starts at 02, while minute 10 keeps them.
TEST(Timecode, SecondsStartAtTheFirstLabelOfTheirSecond)
{
    EXPECT_EQ(Text(SecondsToTimecode(60, true), true), "00:01:00;02");
    EXPECT_EQ(Text(SecondsToTimecode(600, true), true), "00:10:00;00");
    EXPECT_EQ(Text(SecondsToTimecode(61, true), true), "00:01:01;00");
    EXPECT_EQ(Text(SecondsToTimecode(3661, false), false), "01:01:01:00");
}

// Frames run to 30 here: 29.5 + 0.5 becomes frame 0 of the next second, and a step of 5 is cut to
// 1.
TEST(Timecode, StepsCarryIntoTheSeconds)
{
    struct Case {
        Timecode from;
        float step;
        bool drop;
        const char* to;
    } cases[] = {
        {{0, 1, 0, 2.0f}, -1.0f, true, "00:00:59;29"},  // back over the skipped labels
        {{0, 0, 0, 0.0f}, -1.0f, false, "00:00:00:00"}, // nothing before the start
        {{0, 0, 59, 29.0f}, 1.0f, true, "00:01:00;02"},   {{0, 0, 1, 29.5f}, 0.5f, false, "00:00:02:00.0"},
        {{0, 0, 1, 3.0f}, 5.0f, false, "00:00:01:04.0"}, // at most one frame
        {{0, 0, 1, 0.0f}, -0.5f, false, "00:00:00:29.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // A text longer than the 11 characters of 00:00:00:00 carries a decimal, so the result is
        // formatted with one.
        const int decimals = std::string(c.to).size() > 11 ? 1 : 0;
        EXPECT_EQ(Text(StepTimecode(c.from, c.step, kRate, 30.0f, c.drop), c.drop, decimals), c.to);
    }
}

// Negative frames print as 00, and hours widen past two digits.
TEST(Timecode, Formats)
{
    EXPECT_EQ(Text({0, 0, 5, 12.0f}, false), "00:00:05:12");
    EXPECT_EQ(Text({0, 0, 1, 7.5f}, false, 1), "00:00:01:07.5");
    EXPECT_EQ(Text({0, 0, 1, -0.25f}, false), "00:00:01:00");
    EXPECT_EQ(Text({123, 0, 0, 0.0f}, true), "123:00:00;00");
}

} // namespace
