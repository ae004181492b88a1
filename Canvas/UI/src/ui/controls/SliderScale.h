#pragma once

#include "kvbase/util/ValueRange.h"

#include <cstdint>

namespace UI {

// How a control's integer position maps to its value. The text forms are how the type is
// written as a design property.
enum class SliderScaleType : int {
    kLinear = 0,
    kLog = 1,
    kRatioLinear = 2,
    kRatioLog = 3,
    kSquareRoot = 4,
    kCubeRoot = 5,
    kQuarticRoot = 6,
    kMirroredLog = 7,
};
inline constexpr const char* kSliderScaleTypeNames[] = {"Linear",      "Log",       "Ratio - Linear", "Ratio - Log",
                                                        "Square Root", "Cube Root", "Quartic Root",   "Mirrored Log"};
inline constexpr unsigned kSliderScaleTypeCount = 8;

// Pure mappings between a position inside a position range and a value inside a value range.
// Out-of-range inputs are clamped first; the returned position is not clamped (callers that need
// it inside the range clamp it). ratioPercent is the share of the travel at which the ratio
// scales place 1.0. Single precision throughout; log10, pow and sqrt in double, narrowed.
//
// The signed pair (knobs) supports types 0, 1, 3, 5, 6 and 7 and answers 0 for the others.
float ScalePositionToValue(int type, int32_t position, float ratioPercent, value_range<int32_t> positions,
                           value_range<float> values);
int32_t ScaleValueToPosition(int type, float value, float ratioPercent, value_range<int32_t> positions,
                             value_range<float> values);
// The unsigned pair (sliders) supports types 0-6 and treats every type from 7 on as 7.
float ScaleUnsignedPositionToValue(int type, uint32_t position, float ratioPercent, value_range<uint32_t> positions,
                                   value_range<float> values);
uint32_t ScaleValueToUnsignedPosition(int type, float value, float ratioPercent, value_range<uint32_t> positions,
                                      value_range<float> values);
// The names the composite controls use for the unsigned pair.
inline float MapSliderPositionToValue(int type, uint32_t position, float ratioPercent, value_range<uint32_t> positions,
                                      value_range<float> values)
{
    return ScaleUnsignedPositionToValue(type, position, ratioPercent, positions, values);
}
inline uint32_t MapSliderValueToPosition(int type, float value, float ratioPercent, value_range<uint32_t> positions,
                                         value_range<float> values)
{
    return ScaleValueToUnsignedPosition(type, value, ratioPercent, positions, values);
}

// The linear mapping on its own.
float LinearPositionToValue(int32_t position, value_range<int32_t> positions, value_range<float> values);
float LinearPositionToValue(uint32_t position, value_range<uint32_t> positions, value_range<float> values);
int32_t LinearValueToPosition(float value, value_range<int32_t> positions, value_range<float> values);
uint32_t LinearValueToPosition(float value, value_range<uint32_t> positions, value_range<float> values);

// log10 in double, narrowed, with everything closer to 0 than 1e-36 giving -1e35.
float ScaleLog10(float x);

} // namespace UI
