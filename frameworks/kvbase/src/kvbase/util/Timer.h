#pragma once

#include <cstdint>

namespace Util {

// Seconds of the monotonic high-resolution clock (its origin is arbitrary);
// only differences mean anything. Any thread; real-time safe.
double GetPerformanceSeconds();

// Measures one interval with the high-resolution counter. Used by one thread
// at a time; real-time safe.
class Stopwatch {
public:
    explicit Stopwatch(bool startNow = false);

    // Starts the interval; nothing while one is running.
    void Start();
    // Seconds since Start, 0 when not running; the watch is idle afterwards.
    // With both cache pointers, 1 / frequency is kept there and computed again
    // only when the frequency differs from the cached one.
    double Stop(double* cachedFrequency = nullptr, double* cachedInverse = nullptr);

    bool IsRunning() const { return running_; }

private:
    bool running_ = false;
    int64_t start_ = 0;
};

} // namespace Util
