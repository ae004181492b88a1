/*
 * Passes the vector-math FFT calls straight to the platform's real FFT, with no checks or scaling
 * added here. A plan comes from RealFFTInit, gives its work buffer size, serves the transforms and
 * finally goes to RealFFTFree.
 */
#include "kvbase/util/vecmath/VecMathFFT.h"

namespace Util::VecMath {

IPP::FFTState_Float* RealFFTInit(int order)
{
    return Platform::FFT::CreateRealPlan(order);
}

void RealFFTFree(IPP::FFTState_Float* state)
{
    Platform::FFT::DestroyRealPlan(state);
}

int RealFFTGetBufferSize(const IPP::FFTState_Float* state)
{
    return Platform::FFT::RealPlanWorkBytes(state);
}

int RealFFTGetSize(const IPP::FFTState_Float* state)
{
    return Platform::FFT::RealPlanPoints(state);
}

void RealFFTForward(const IPP::FFTState_Float* state, const float* time, float* spectrum, uint8_t* work)
{
    Platform::FFT::RealForward(state, time, spectrum, work);
}

void RealFFTInverse(const IPP::FFTState_Float* state, const float* spectrum, float* time, uint8_t* work)
{
    Platform::FFT::RealInverse(state, spectrum, time, work);
}

} // namespace Util::VecMath
