#pragma once

// The scales the sample editor's tests see a pool through.
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"

#include <cstdint>

namespace EditorScales {

// All `length` frames over `columns` columns.
inline void ShowWhole(UI::TimeScale& time, uint64_t length, int columns)
{
    time.SetLength(length);
    time.SetPixelWidth(columns);
    time.SetVisibleRange({0, length - 1});
}

// `lanes` lanes over `height` rows, each linear from 0 Hz at its bottom to 22050 Hz at its top.
inline void LinearLanes(UI::FreqScale& freq, int lanes, int height)
{
    freq.laneCount = lanes;
    freq.SetHeight(height);
    freq.SetScaleType(UI::FreqScale::kLinear);
    freq.SetLimits(0.0f, 22050.0f);
    freq.SetRange({0.0f, 22050.0f});
}

} // namespace EditorScales
