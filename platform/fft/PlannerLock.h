#pragma once

#include <mutex>

namespace Platform::FFT::Detail {

// FFTW's planner (creation and destruction of plans, in either precision) is not
// thread-safe; every planner call in the process goes under this one lock.
std::mutex& PlannerLock();

} // namespace Platform::FFT::Detail
