#pragma once

#include <cstdint>

// Small conversions the DSP blocks share. Any thread; real-time safe.
namespace DSP {

// Channel-format code of a channel count: 1..6 give 0..5, 8 gives 6, 7 and 9..24
// give count + 4, anything else 29 (no known format).
uint32_t ChannelFormatForCount(int32_t count);

// Smoothing coefficient of a one-pole follower with time constant time (seconds) at
// rate (frames per second): 1 - exp(-1 / (time x rate)), 1 for a time of 0.
float OnePoleCoefficient(double time, double rate);

// Milliseconds to frames, rounded halves away from zero (computed in float).
int32_t MsToSamples(float ms, float rate);

} // namespace DSP
