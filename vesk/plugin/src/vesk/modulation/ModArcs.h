#pragma once

#include "kvbase/util/text/String.h"

#include <array>
#include <cstdint>
#include <optional>

namespace UI::ModArcs {

// Knob scalings that carry slot arcs.
inline constexpr int kLinear = 0, kLog = 1, kCbrt = 5, kMirrorLog = 7;

// Source types 2 (LFO) and 5 (key tracking) move a parameter both ways.
inline bool IsBipolar(unsigned type)
{
    return type == 2 || type == 5;
}

// 6.0206 log2(y) for y >= 2^-63, else -400.
float Decibels(float y);
double RoundHalfAway(double x);

// The values at the two ends of a slot's arc: the higher and the lower modulated value. An
// empty end stands at the current value.
struct Span {
    std::optional<float> high, low;
};
// None for a scaling without slot arcs.
std::optional<Span> ModulatedSpan(int scaling, bool bipolar, float value, float lo, float hi, float amount);

// A point on the circle at angle a (radians, counter-clockwise, screen y down), each coordinate
// in single precision and truncated toward zero.
struct DotPoint {
    int x = 0, y = 0;
    bool operator==(const DotPoint&) const = default;
};
DotPoint OnCircle(float angle, float cx, float cy, float radius);

// The palette names of a source type's positive and negative colour.
struct TypeColours {
    const char* positive;
    const char* negative;
};
TypeColours ColoursOf(unsigned type);

// The 22 sources by index 1..22 (0 is none): icon file, display name and assign name.
struct SourceInfo {
    const char* icon;
    const char* display;
};
const std::array<SourceInfo, 23>& Sources();
// Only the 22 assign names ("LFO0".."LFO4", "ENV0".."ENV4", "Macro1".."Macro8", "Velocity",
// "KeyTracking", "Aftertouch", "ModWheel") and "None".
bool IsAssignableName(const String& text);

} // namespace UI::ModArcs
