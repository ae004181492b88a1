#pragma once

#include <cstddef>

// Keeps a function a frame of its own that its callers really call: never inlined, cloned or
// folded. g++ spells this noipa; clang has no such attribute, and noinline is enough there.
#if defined(__clang__)
#define PLATFORM_OWN_FRAME __attribute__((noinline))
#else
#define PLATFORM_OWN_FRAME __attribute__((noipa))
#endif

namespace Platform::Os {

// Return addresses of the calling thread's stack, innermost first, starting with the one in the
// caller of this function; at most capacity of them. Returns how many were written.
// Any thread; not real-time safe (the first call may load the unwinder).
int CaptureReturnAddresses(void** out, int capacity);

} // namespace Platform::Os
