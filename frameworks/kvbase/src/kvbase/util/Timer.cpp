#include "kvbase/util/Timer.h"

#include <chrono>

namespace Util {

namespace {

using Clock = std::chrono::steady_clock;

int64_t ReadCounter()
{
    return int64_t(Clock::now().time_since_epoch().count());
}

constexpr double kFrequency = double(Clock::period::den) / double(Clock::period::num);

} // namespace

double GetPerformanceSeconds()
{
    return double(ReadCounter()) / kFrequency;
}

Stopwatch::Stopwatch(bool startNow)
{
    if (startNow)
        Start();
}

void Stopwatch::Start()
{
    if (running_)
        return;
    running_ = true;
    start_ = ReadCounter();
}

double Stopwatch::Stop(double* cachedFrequency, double* cachedInverse)
{
    if (!running_)
        return 0.0;
    running_ = false;
    const int64_t now = ReadCounter();
    double inverse = 1.0 / kFrequency;
    if (cachedFrequency && cachedInverse) {
        if (*cachedFrequency != kFrequency) {
            *cachedFrequency = kFrequency;
            *cachedInverse = inverse;
        }
        inverse = *cachedInverse;
    }
    return double(now - start_) * inverse;
}

} // namespace Util
