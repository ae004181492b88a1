#pragma once

#include <cstdint>

// Scalar helpers. Any thread; real-time safe.
namespace Math {

// Nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3), exact for
// every float: values just below a half, such as 0.49999997, round down.
int64_t Round(float x);

// value mapped linearly from [inLow, inHigh] onto [outLow, outHigh] in float
// arithmetic, rounded halves away from zero; outLow when inLow equals inHigh.
int MapRangeRounded(uint32_t value, uint32_t inLow, uint32_t inHigh, uint32_t outLow, uint32_t outHigh);

// Index of the smallest value, the first one on ties; 0 when count is below 2.
int IndexOfMin(const float* values, int count);

// Halves away from zero by adding +-0.5 and dropping the fraction, the sum taken
// exactly. Values outside int are the caller's to avoid.
int RoundToInt(float x);

// Halves away from zero by adding +-0.5 and truncating; from 2^63 up the top
// bit is carried separately so the whole unsigned range converts. Negative
// values and values from 2^64 up are the caller's to avoid.
uint64_t RoundToUInt64(double x);

} // namespace Math

// The MIDI note (fractional) of a frequency in Hz, note 0 being 8.1757989 Hz;
// -1.2e36 for frequencies within 1e-36 of zero. Negative frequencies give NaN.
double FrequencyToMidiNote(double frequency);
