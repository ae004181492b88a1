#pragma once

// Tests whose results could follow the FFTs' last bits run once with estimated plans
// and once with plans from the build's measured wisdom (what users run). A process
// plans with one kind for good, so each case must be the first to plan in its process,
// as CTest runs them; run by hand after a case of the other kind, it is skipped.

#include "platform/fft/RealFft.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace FftPlanKinds {

enum class Kind { Estimated, Measured };

inline std::string Name(Kind kind)
{
    return kind == Kind::Estimated ? "EstimatedPlans" : "MeasuredPlans";
}

// Before the process's first plan: wisdom in a place that cannot exist estimates every
// plan; the build's wisdom file (which the test environment names) is measured once and
// shared by every test process after.
inline void Use(Kind kind)
{
    if (kind == Kind::Estimated)
        ::setenv("VESK_FFT_WISDOM", "/dev/null/fftw3f.wisdom", 1);
}

// In a fixture's SetUp: the process plans with the kind, or the case is skipped.
#define VESK_USE_FFT_PLANS(kind)                                                                                       \
    do {                                                                                                               \
        ::FftPlanKinds::Use(kind);                                                                                     \
        if (::Platform::FFT::MeasuredPlans() != ((kind) == ::FftPlanKinds::Kind::Measured))                            \
            GTEST_SKIP() << "this process already plans otherwise; run " << ::FftPlanKinds::Name(kind)                 \
                         << " cases in a process of their own";                                                        \
    } while (false)

} // namespace FftPlanKinds
