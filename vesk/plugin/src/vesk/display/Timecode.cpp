/*
 * Converts between sample positions and timecode labels at a frame rate, steps a label by up to a
 * frame and formats it. Both conversions go through a frame count: without drop-frame a second
 * holds the frame rate rounded up, with it the fixed counts 17982, 1800 and 1798 serve instead.
 * The two drop-frame branches undo each other, so a change to one needs the matching change in the
 * other.
 */
#include "vesk/display/Timecode.h"

#include <algorithm>
#include <cmath>

namespace {

// Labels count whole frames, so 29.97 numbers its frames 0 to 29 just as 30 does; a negative rate
// becomes 0.
uint64_t NominalRate(float frameRate)
{
    return uint64_t(std::max(0.0, std::ceil(double(frameRate))));
}

uint64_t TotalSeconds(const Timecode& t)
{
    return uint64_t(t.hours) * 3600 + uint64_t(t.minutes) * 60 + t.seconds;
}

// Drop-frame numbering skips labels 0 and 1 in the first second of most minutes.
float LowestLabel(const Timecode& t, bool drop)
{
    return drop && t.seconds == 0 && t.minutes % 10 != 0 ? 2.0f : 0.0f;
}

} // namespace

Timecode PositionToTimecode(double position, double sampleRate, float frameRate, bool drop)
{
    Timecode t;
    // Written as negations so that a NaN rate or position also gives the zero timecode.
    if (!(sampleRate > 0.0) || !(position > 0.0))
        return t;
    const double g = position * double(frameRate) / sampleRate;
    const double whole = std::floor(g);
    // A larger count would not fit 64 bits, and converting it would be undefined, so it is taken
    // as 0.
    const uint64_t h = whole < 1.8e19 ? uint64_t(whole) : 0;
    const float fraction = float(g - whole);
    if (!drop) {
        const uint64_t f = NominalRate(frameRate);
        if (f == 0)
            return t;
        t.hours = unsigned(h / (f * 3600));
        uint64_t r = h - uint64_t(t.hours) * f * 3600;
        t.minutes = unsigned(r / (f * 60));
        r -= uint64_t(t.minutes) * f * 60;
        t.seconds = unsigned(r / f);
        t.frames = float(r - uint64_t(t.seconds) * f) + fraction;
        return t;
    }
    const uint64_t blocks = h / 17982;
    uint64_t r = h - blocks * 17982;
    uint64_t m = blocks * 10;
    // The first minute of a block has 1800 frames, the other nine 1798. Frame 1800 leaves r = 0 in
    // minute 1 and becomes 00:01:00;02; second 0 of that minute has only 28 frames, so frame 1828
    // becomes 00:01:01;00.
    if (r >= 1800) {
        r -= 1800;
        m += r / 1798 + 1;
        r %= 1798;
    }
    unsigned start = 0;
    if (m % 10 != 0 && r > 27) {
        r -= 28;
        start = 1;
    }
    t.seconds = unsigned(start + r / 30);
    t.frames = float(r % 30);
    if (m % 10 != 0 && t.seconds == 0)
        t.frames += 2.0f;
    t.frames += fraction;
    t.hours = unsigned(m / 60);
    t.minutes = unsigned(m % 60);
    return t;
}

double TimecodeToPosition(const Timecode& t, double sampleRate, float frameRate, bool drop)
{
    double g = 0.0;
    if (!drop) {
        const double f = double(NominalRate(frameRate));
        g = double(t.hours) * 3600.0 * f + double(t.minutes) * 60.0 * f + double(t.seconds) * f + double(t.frames);
    } else {
        const uint64_t m = uint64_t(t.hours) * 60 + t.minutes;
        double u = double(m / 10) * 17982.0;
        if (m % 10 != 0)
            u += 1800.0 + double(m % 10 - 1) * 1798.0;
        double seconds = t.seconds;
        double frames = t.frames;
        // The short first second is counted here as 28 frames: 00:01:01;00 gives 1800 + 28 and no
        // further seconds, which is frame 1828 again.
        if (t.seconds > 0 && m % 10 != 0) {
            u += 28.0;
            seconds -= 1.0;
        }
        if (t.seconds == 0 && m % 10 != 0 && frames >= 2.0)
            frames -= 2.0;
        g = seconds * 30.0 + u + frames;
    }
    return frameRate != 0.0f ? g / double(frameRate) * sampleRate : 0.0;
}

Timecode SecondsToTimecode(uint64_t seconds, bool drop)
{
    Timecode t;
    t.hours = unsigned(seconds / 3600);
    t.minutes = unsigned(seconds / 60 % 60);
    t.seconds = unsigned(seconds % 60);
    t.frames = LowestLabel(t, drop);
    return t;
}

Timecode StepTimecode(const Timecode& timecode, float step, double, float frameRate, bool drop)
{
    Timecode t = timecode;
    t.frames += std::clamp(step, -1.0f, 1.0f);
    const float lowest = LowestLabel(t, drop);
    // Stepping back from 00:01:00;02 reaches label 1, which does not exist there; taking off 2
    // makes it -1, which borrows a second below and ends at 00:00:59;29.
    if (t.frames < lowest)
        t.frames -= lowest;
    const float nominal = float(NominalRate(frameRate));
    const uint64_t total = TotalSeconds(t);
    if (t.frames < 0.0001f) {
        if (total == 0) {
            t.frames = 0.0f;
            return t;
        }
        const float frames = t.frames + nominal;
        t = SecondsToTimecode(total - 1, drop);
        t.frames = frames;
    } else if (t.frames + 0.0001f >= nominal) {
        const float frames = t.frames - nominal;
        t = SecondsToTimecode(total + 1, drop);
        // Added to the lowest label instead of replacing it, so that 00:00:59;29 steps to
        // 00:01:00;02.
        t.frames += frames;
    }
    return t;
}

String FormatTimecode(const Timecode& t, int decimals, bool drop)
{
    const float frames = std::max(t.frames, 0.0f);
    return String("%1:%2:%3%4%5%6")
        .ArgUInt(t.hours, 10, 2u)
        .ArgUInt(t.minutes, 10, 2u)
        .ArgUInt(t.seconds, 10, 2u)
        .ArgChar(drop ? ';' : ':')
        .ArgCString(frames < 10.0f ? "0" : "")
        .ArgFloat(frames, decimals);
}
