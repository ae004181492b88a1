#pragma once

#include <cstddef>

namespace Platform::Os {

// Return addresses of the calling thread's stack, innermost first, starting with the one in the
// caller of this function; at most capacity of them. Returns how many were written.
// Any thread; not real-time safe (the first call may load the unwinder).
int CaptureReturnAddresses(void** out, int capacity);

} // namespace Platform::Os
