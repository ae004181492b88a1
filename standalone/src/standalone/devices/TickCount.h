#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>

namespace Velmar::DriverBridge {

// Milliseconds of the system's monotonic clock, wrapping at 32 bits like the tick
// counter the callback's time stamps are measured on. Any thread; real-time safe.
inline uint32_t TickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

inline uint32_t RoundedMs(double seconds)
{
    return static_cast<uint32_t>(std::lround(seconds * 1000.0));
}

} // namespace Velmar::DriverBridge
