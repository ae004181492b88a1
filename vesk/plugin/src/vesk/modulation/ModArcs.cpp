/*
 * Supplies the arithmetic and fixed tables behind the modulation arcs: the values at an arc's
 * ends, dot positions in whole pixels, and the colours, icons and names of sources. ModulatedSpan
 * converts the current value into the domain of the knob's scaling, moves it there by a share of
 * the range and converts it back, using the small helpers above it. Nothing here keeps changing
 * state; the source table is built on first use and then stays constant.
 */
#include "vesk/modulation/ModArcs.h"

#include <algorithm>
#include <cmath>

namespace UI::ModArcs {

namespace {

// Logarithms of numbers within 1e-36 of zero count as -1e35.
float Lg(float x)
{
    // A finite result for zero keeps infinities, and the NaN from subtracting two of them, out of
    // the span sums.
    return std::fabs(x) < 1e-36f ? -1e35f : std::log10(x);
}

float SignedRoot(float x, float exponent)
{
    // pow gives NaN for a negative base with a fractional exponent, so the root is taken of the
    // magnitude and the sign put back: -8 gives about -2.
    const float r = std::pow(std::fabs(x), exponent);
    return x < 0 ? -r : r;
}

// These two are different floats. Two-way and one-way cube root arcs each use their own, so
// merging them can change the last bits of a result.
constexpr float kThird = 0.33333334f;
constexpr float kThirdUnipolar = 0.3333333f;
// This is ln(10)/20, so Linear computes 10^(db/20): -6.0206 gives about 0.5.
constexpr float kDbToLinear = 0.115129255f;

float Linear(float db)
{
    return db < -400.0f ? 0.0f : std::exp(db * kDbToLinear);
}

} // namespace

double RoundHalfAway(double x)
{
    return x < 0 ? std::trunc(x - 0.5) : std::trunc(x + 0.5);
}

float Decibels(float y)
{
    // Zero, negative numbers and NaN fail the comparison and give -400, which covers a modulated
    // gain that falls below zero.
    return y >= 0x1p-63f ? 6.0206f * std::log2(y) : -400.0f;
}

// The ends are not clamped to lo..hi. An amount of 0 in a one-way slot takes the downward branch,
// which leaves the value where it is.
std::optional<Span> ModulatedSpan(int scaling, bool bipolar, float v, float lo, float hi, float a)
{
    const float m = std::fabs(a);
    Span s;
    switch (scaling) {
    case kLinear: {
        // With range 0..10, value 4 and amount 0.25, a two-way slot spans 1.5 to 6.5 and a one-way
        // slot sets just the high end, 6.5. A reversed range counts as width 0.
        const float w = hi < lo ? 0.0f : hi - lo;
        if (bipolar)
            s = {v + m * w, v - m * w};
        else if (a > 0)
            s.high = v + a * w;
        else
            s.low = v + a * w;
        return s;
    }
    case kLog: {
        // A range that starts at or below zero is shifted up so that it has a logarithm: 0..10
        // gets k = 1 and becomes 1..11, and k is taken off again at the end. For 10..1000, value
        // 100 and amount 0.5, L is 2 and the high end 10^(2+1) = 1000.
        const float k = lo <= 0 ? (hi - lo) / 10.0f - lo : 0.0f;
        const float g = Lg(v + k);
        float L = Lg(hi + k) - Lg(lo + k);
        if (bipolar) {
            L = std::max(L, 0.0f);
            s = {std::pow(10.0f, g + m * L) - k, std::pow(10.0f, g - m * L) - k};
        } else if (a > 0) {
            s.high = std::pow(10.0f, g + a * L) - k;
        } else {
            s.low = std::pow(10.0f, g - m * L) - k;
        }
        return s;
    }
    case kCbrt: {
        // Movement is even in cube roots: with range 0..8, value 1 and amount 0.5, C is 2 and the
        // high end (1+1)^3 = 8.
        const float C = std::max(SignedRoot(hi, kThird) - SignedRoot(lo, kThird), 0.0f);
        const auto cube = [](float x) { return x * x * x; };
        if (bipolar) {
            const float r = SignedRoot(v, kThird);
            s = {cube(r + m * C), cube(r - m * C)};
        } else {
            const float r = SignedRoot(v, kThirdUnipolar);
            if (a > 0)
                s.high = cube(r + a * C);
            else
                s.low = cube(r - m * C);
        }
        return s;
    }
    case kMirrorLog: {
        // Value and upper limit are decibels, but the amount acts on linear gain; lo is not used.
        // For hi = 6, R rounds 1.995 to 2, so value 0 and amount 0.5 reach gain 2, about 6.02 dB.
        const float lin = Linear(v);
        const float R = hi < -400.0f ? 0.0f : float(RoundHalfAway(std::exp(hi * kDbToLinear)));
        if (bipolar)
            s = {Decibels(lin + m * R), Decibels(lin - m * R)};
        else if (a > 0)
            s = {Decibels(lin + a * R), Decibels(lin)};
        else
            s = {Decibels(lin), Decibels(lin + a * R)};
        return s;
    }
    default:
        return std::nullopt;
    }
}

DotPoint OnCircle(float angle, float cx, float cy, float radius)
{
    const float x = cx + std::cos(angle) * radius;
    const float y = cy - std::sin(angle) * radius;
    return {int(std::trunc(x)), int(std::trunc(y))};
}

TypeColours ColoursOf(unsigned type)
{
    switch (type) {
    case 0:
        return {"ModKnobTypeNoneColor", "ModKnobTypeNoneColor"};
    case 1:
        return {"ModKnobTypeEnvColor", "ModKnobTypeEnvColor"};
    case 2:
        return {"ModKnobTypeLFOColor", "ModKnobTypeLFONegColor"};
    case 3:
        return {"ModKnobTypeMacroColor", "ModKnobTypeMacroColor"};
    default:
        return {"ModKnobTypeATColor", "ModKnobTypeATNegColor"};
    }
}

// The position in the table is the source index: 1 to 5 LFOs, 6 to 10 envelopes, 11 to 18 macros,
// then the four others. Reordering rows would change what an index means.
const std::array<SourceInfo, 23>& Sources()
{
    static const std::array<SourceInfo, 23> sources {{
        {"none.png", "None"},
        {"l1_input.png", "LFO 1"},
        {"l2_input.png", "LFO 2"},
        {"l3_input.png", "LFO 3"},
        {"l4_input.png", "LFO 4"},
        {"l5_input.png", "LFO 5"},
        {"e1_input.png", "Envelope 1"},
        {"e2_input.png", "Envelope 2"},
        {"e3_input.png", "Envelope 3"},
        {"e4_input.png", "Envelope 4"},
        {"e5_input.png", "Envelope 5"},
        {"m1_input.png", "Macro 1"},
        {"m2_input.png", "Macro 2"},
        {"m3_input.png", "Macro 3"},
        {"m4_input.png", "Macro 4"},
        {"m5_input.png", "Macro 5"},
        {"m6_input.png", "Macro 6"},
        {"m7_input.png", "Macro 7"},
        {"m8_input.png", "Macro 8"},
        {"vl_input.png", "Velocity"},
        {"kt_input.png", "Key Tracking"},
        {"at_input.png", "After Touch"},
        {"mw_input.png", "Mod Wheel"},
    }};
    return sources;
}

bool IsAssignableName(const String& text)
{
    const std::string_view t(text.CStr(), text.Length());
    for (const char* fixed : {"None", "Velocity", "KeyTracking", "Aftertouch", "ModWheel"})
        if (t == fixed)
            return true;
    const auto numbered = [&](std::string_view prefix, char first, char last) {
        // The size test comes first, so back() has a character to read and "LFO10" fails. LFO and
        // ENV count from 0 but Macro from 1: "LFO5" and "Macro0" are refused.
        return t.size() == prefix.size() + 1 && t.substr(0, prefix.size()) == prefix && t.back() >= first &&
               t.back() <= last;
    };
    return numbered("LFO", '0', '4') || numbered("ENV", '0', '4') || numbered("Macro", '1', '8');
}

} // namespace UI::ModArcs
