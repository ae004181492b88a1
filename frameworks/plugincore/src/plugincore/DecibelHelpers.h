#pragma once

namespace Decibels {

// 10^(dB/20) in the single-precision form the gain limits are registered with; 0 below -400 dB.
// Any thread; real-time safe.
float ToGain(const float& decibels);

// log10 with a floor of -1e35 for values within 1e-36 of zero. Any thread; real-time safe.
float GuardedLog10(const float& value);

} // namespace Decibels
