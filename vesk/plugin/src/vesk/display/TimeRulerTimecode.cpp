// The time ruler's timecode mode: whole seconds, whole frames or fractions of a frame, whichever
// keeps labels about 70 pixels apart.

#include "vesk/display/TimeRuler.h"

#include "vesk/display/ScaleBasics.h"
#include "vesk/display/TimeRulerSteps.h"

#include "ui/controls/Text.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

constexpr double kLabelDistance = 70.0;

// Each step divides evenly by minorTicks + 1, so minor ticks fall on whole seconds: 15 / 5 puts
// one every 3 s. The first wide enough step is taken, so the table has to stay in ascending order.
struct SecondsStep {
    unsigned step;
    int minorTicks;
};
constexpr SecondsStep kSecondsSteps[] = {{2, 1},   {5, 4},   {10, 1},  {15, 4},  {20, 3},   {30, 1},   {60, 1},
                                         {120, 1}, {300, 4}, {600, 1}, {900, 4}, {1200, 3}, {1800, 1}, {3600, 1}};

uint64_t TotalSeconds(const Timecode& t)
{
    return uint64_t(t.hours) * 3600 + uint64_t(t.minutes) * 60 + t.seconds;
}

double RoundHalfAway(double x)
{
    return x < 0.0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

// The smallest divisor k of f with k <= limit and k x pixelsPerFrame >= distance; 0 without one.
int SmallestDivisor(int f, int limit, double pixelsPerFrame, double distance)
{
    for (int k = 1; k <= limit; ++k) {
        if (f % k == 0 && k * pixelsPerFrame >= distance)
            return k;
    }
    return 0;
}

} // namespace

// Clears the old layout, then picks one of three layouts from the pixels per second and per frame.
// Ticks go before the early return, so an empty range leaves none behind; laidOutWidth_ and
// laidOut_ change only when a layout method has run.
void TimeRuler::RebuildTimecodeLabels()
{
    UpdateRangeCursor();
    RecycleLabels();
    majorTicks_.clear();
    minorTicks_.clear();
    RefreshTickPixels();
    unitLabel_->SetText(dropFrame_ ? "drp" : "fr");
    const auto range = scale_->GetVisibleRange();
    const int w = Width();
    const double r = SampleRate();
    // A range over all 64-bit positions has a length that wraps to 0, hence the second test. The
    // negated comparisons turn away NaN as well as zero and negative rates.
    if (range.first > range.last || range.last - range.first + 1 == 0 || w <= 1 || !(r > 0.0) || !(frameRate_ > 0.0f)) {
        Invalidate();
        return;
    }
    const double S = double(range.first), E = double(range.last), N = double(scale_->GetLength());
    const double f = r / double(frameRate_);
    const Timecode first = PositionToTimecode(std::max(S - 0.5, 0.0), r, frameRate_, dropFrame_);
    const Timecode last = PositionToTimecode(std::min(E + 0.5, N - 1.0), r, frameRate_, dropFrame_);
    const double P = double(w) / ((E - S + 1.0) / r);
    const double Q = P / double(frameRate_);
    if (P < kLabelDistance)
        LayoutTimecodeSeconds(r, first, last, P);
    else if (Q < kLabelDistance)
        LayoutTimecodeFrames(r, f, first, last, Q);
    else
        LayoutTimecodeSubframes(r, f, Q);
    RefreshTickPixels();
    laidOutWidth_ = w;
    laidOut_ = true;
    Invalidate();
}

void TimeRuler::LayoutTimecodeSeconds(double r, const Timecode& firstTc, const Timecode& lastTc, double P)
{
    SecondsStep chosen {3600, 1};
    for (const SecondsStep& s : kSecondsSteps) {
        // At P = 8 a step of 5 s gives 40 pixels and 10 s gives 80, so 10 s is taken. If even an
        // hour is too narrow, the initial 3600 stands.
        if (s.step * P >= kLabelDistance) {
            chosen = s;
            break;
        }
    }
    const uint64_t d = chosen.step;
    // The start rounds down and the end up: with d = 10, seconds 17 to 43 become 10 to 50. Minor
    // ticks are placed from the label on their left, so they still appear when that label has no
    // valid pixel.
    const uint64_t first = TotalSeconds(firstTc) / d * d;
    const uint64_t last = (TotalSeconds(lastTc) + d - 1) / d * d;
    if (last < first)
        return;
    const int c = chosen.minorTicks;
    const double u = double(d / uint64_t(c + 1)) * r;
    const uint64_t limit = 2 * uint64_t(Width()) + 2;
    uint64_t placed = 0;
    for (uint64_t s = first; s <= last && placed < limit; s += d, ++placed) {
        const Timecode tc = SecondsToTimecode(s, dropFrame_);
        const double p = TimecodeToPosition(tc, r, frameRate_, dropFrame_);
        bool valid = false;
        const int pixel = PixelOf(p, valid);
        if (valid)
            PlaceLabel(pixel, RoundToUInt64(p), FormatTimecode(tc, 0, dropFrame_), true);
        for (int j = 1; j <= c; ++j) {
            const float position = float(p) + float(j) * float(u);
            const int mp = PixelOf(position, valid);
            if (valid)
                minorTicks_.push_back({mp, RoundToUInt64(position)});
        }
    }
}

void TimeRuler::LayoutTimecodeFrames(double r, double f, const Timecode& firstTc, const Timecode& lastTc, double Q)
{
    // A fractional rate counts as the next whole number, so 29.97 divides as 30. G, the floor of
    // the square root, is the largest divisor tried: 5 for 30.
    const int F = int(std::ceil(frameRate_));
    const int G = int(RoundHalfAway(std::floor(std::sqrt(double(frameRate_)))));
    // At 30 frames per second and Q = 20, divisors 1, 2 and 3 give at most 60 pixels and 5 gives
    // 100, so labels come every 5 frames, K = 6 to the second. With no fit there is one label per
    // second.
    int H = SmallestDivisor(F, G, Q, kLabelDistance);
    if (H == 0)
        H = F;
    const int K = F / H;
    const int k = SmallestDivisor(F, G, Q, 5.0);
    const int n = k != 0 ? F / k - 1 : 0;
    bool anyShown = false;
    const uint64_t limit = 2 * uint64_t(Width()) + 2;
    uint64_t placed = 0;
    for (uint64_t s = TotalSeconds(firstTc); s <= TotalSeconds(lastTc) && placed < limit; ++s) {
        const Timecode tc = SecondsToTimecode(s, dropFrame_);
        const double p = TimecodeToPosition(tc, r, frameRate_, dropFrame_);
        for (int j = 0; j < K && placed < limit; ++j, ++placed) {
            const double g = double(tc.frames) + double(j) * H;
            const double q = p + double(j) * H * f;
            bool valid = false;
            const int pixel = PixelOf(q, valid);
            if (valid) {
                Timecode labelled = tc;
                labelled.frames = float(g);
                // When tc.frames starts above 0, later labels can pass the last step of the
                // second: with F = 30, H = 5 and a start at frame 2, j = 5 gives 27, beyond 25,
                // and gets an empty text.
                const bool overruns = H < F && RoundHalfAway(std::floor(g)) > F - H;
                const String text = overruns ? String() : FormatTimecode(labelled, 0, dropFrame_);
                // PlaceLabel stands first so that it still runs once anyShown is true.
                anyShown = PlaceLabel(pixel, RoundToUInt64(q), text, true) || anyShown;
            }
            for (int m = 1; m <= n; ++m) {
                if (k < F && RoundHalfAway(std::floor(g + double(m) * k)) > F - k)
                    continue;
                const float position = float(q) + float(m) * float(k) * float(f);
                const int mp = PixelOf(position, valid);
                if (valid)
                    minorTicks_.push_back({mp, RoundToUInt64(position)});
            }
        }
    }
    // Without a shown label the view would carry no time at all, so its middle gets one without a
    // tick.
    if (!anyShown) {
        const auto range = scale_->GetVisibleRange();
        // Halving before adding keeps the midpoint from overflowing, and the remainders restore
        // what halving loses: 3 and 5 give 1 + 2 + 1 = 4.
        const uint64_t c = range.first / 2 + range.last / 2 + (range.first % 2 + range.last % 2) / 2;
        const ScaleValue<int64_t> pixel = scale_->SamplePositionToPixel(c, true);
        PlaceLabel(int(pixel.value), c,
                   FormatTimecode(PositionToTimecode(double(c), r, frameRate_, dropFrame_), 0, dropFrame_), false);
    }
    AfterLayout();
}

void TimeRuler::LayoutTimecodeSubframes(double r, double f, double Q)
{
    const auto range = scale_->GetVisibleRange();
    const double S = double(range.first), E = double(range.last), N = double(scale_->GetLength());
    const double a = std::max(S - 0.5, 0.0) / r * double(frameRate_);
    const double b = std::min(N - 1.0, E + 0.5) / r * double(frameRate_);
    if (b < a)
        return;
    const double z = kLabelDistance / Q;
    const double distance = z < 1.0 ? 10.0 * (7.0 - RoundHalfAway(std::floor(std::log10(z) + 0.25))) : kLabelDistance;
    const float q = float(distance / Q);
    // Each exponent yields the smallest 1, 5 or 2 times a power of ten not below q, and the least
    // of the three wins. At Q = 500, q is 0.16, the candidates are 1, 0.5 and 0.2, and labels come
    // every 0.2 frame, 100 pixels apart.
    const int e1 = TimeRulerCeilLog10(q), e2 = TimeRulerCeilLog10(2.0f * q), e3 = TimeRulerCeilLog10(5.0f * q);
    const double c1 = std::pow(10.0, e1), c2 = std::pow(10.0, e2) / 2.0, c3 = std::pow(10.0, e3) / 5.0;
    const double step = std::min({c1, c2, c3});
    if (!(step > 0.0) || !std::isfinite(step))
        return;
    const int decimals = e2 > 0 ? 0 : std::max(-e1, -e2) + (step != c1 ? 1 : 0);
    const double first = RoundHalfAway(std::floor(a / step));
    const double last = RoundHalfAway(std::ceil(b / step));
    const double count = std::min(last - first + 1.0, 2.0 * Width() + 2.0);
    double p = first * step / double(frameRate_) * r;
    Timecode tc = PositionToTimecode(p, r, frameRate_, dropFrame_);
    // Steps of 2 are halved and the others split in five, so minor ticks land on round fractions
    // too: both 0.2 and 0.5 get one every 0.1 frame.
    const int n = step == c3 ? 1 : 4;
    const double u = step * f / (n + 1);
    for (double i = 0; i < count; i += 1.0) {
        bool valid = false;
        const int pixel = PixelOf(p, valid);
        if (valid)
            PlaceLabel(pixel, RoundToUInt64(p), FormatTimecode(tc, decimals, dropFrame_), true);
        for (int j = 1; j <= n; ++j) {
            const float position = float(p) + float(j) * float(u);
            const int mp = PixelOf(position, valid);
            if (valid)
                minorTicks_.push_back({mp, RoundToUInt64(position)});
        }
        tc = StepTimecode(tc, float(step), r, frameRate_, dropFrame_);
        p += step * f;
    }
}

} // namespace UI
