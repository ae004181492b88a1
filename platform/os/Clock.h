#pragma once

#include <cstdint>

namespace Platform::Os {

// Milliseconds of a monotonic clock, truncated to 32 bits: it wraps about
// every 49.7 days, so compare ticks only by unsigned difference.
// Any thread; real-time safe.
uint32_t TickCountMs();

// Whole seconds of the calendar clock (since 1970, UTC). Any thread; real-time safe.
uint64_t CalendarSeconds();

} // namespace Platform::Os
