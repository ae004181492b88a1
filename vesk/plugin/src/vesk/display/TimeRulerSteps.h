#pragma once

#include "vesk/display/RulerSteps.h"

#include "plugincore/DecibelHelpers.h"

#include <algorithm>
#include <cmath>

namespace UI {

// ceil(log10 x) as the time ruler takes it: the guarded logarithm in single precision, so that
// a spacing of exactly a power of ten keeps that power as its exponent. UI thread.
inline int TimeRulerCeilLog10(float x)
{
    const double l = double(Decibels::GuardedLog10(x));
    return int(std::clamp(RulerSteps::RoundHalfAway(std::ceil(l)), -1e9, 1e9));
}

} // namespace UI
