#pragma once

#include "platform/fft/RealFft.h"

#include <cstdint>

namespace IPP {

// The real FFT set-up of one size, as the FFT pools and wrappers hold it.
using FFTState_Float = Platform::FFT::RealPlan;

} // namespace IPP

// Real FFTs of the vector-math family.
//
// Spectrum layout: a transform of N real samples gives N / 2 + 1 complex bins
// (Util::VecMath::ComplexFloat order: real, imaginary), DC first and Nyquist last,
// N + 2 floats in all, with 0 imaginary parts at both ends. Forward is unscaled,
// Inverse divides by N. Neither changes its input.
namespace Util::VecMath {

// Set-up for 2^order points (orders 0 .. 27), inverse scaled by 1/N, tuned for
// speed; null for other orders or when memory runs out. Planning is serialised
// process-wide and slow: call ahead of time, never on the audio thread.
IPP::FFTState_Float* RealFFTInit(int order);
// Any thread but the audio thread; null is ignored.
void RealFFTFree(IPP::FFTState_Float* state);
// Bytes of work buffer the transforms of this set-up use (0 for null). Any thread;
// real-time safe.
int RealFFTGetBufferSize(const IPP::FFTState_Float* state);
// Point count N (0 for null). Any thread; real-time safe.
int RealFFTGetSize(const IPP::FFTState_Float* state);

// time: N floats, spectrum: N + 2 floats, work: RealFFTGetBufferSize bytes (64-byte
// aligned from Malloc for full speed) or null. time may be spectrum when a work
// buffer is given. Any thread; real-time safe; a work buffer serves one call at a time.
void RealFFTForward(const IPP::FFTState_Float* state, const float* time, float* spectrum, uint8_t* work);
void RealFFTInverse(const IPP::FFTState_Float* state, const float* spectrum, float* time, uint8_t* work);

} // namespace Util::VecMath
