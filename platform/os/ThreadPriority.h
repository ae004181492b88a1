#pragma once

#include <cstdint>

// Naming and scheduling of the calling thread.
namespace Platform::Os {

// The kernel's id of the calling thread (unique within the system while it lives).
// Any thread; real-time safe.
uint32_t CurrentThreadId();

// Names the calling thread for debuggers and process tools; only the first
// 15 bytes are kept. Any thread; not real-time safe.
void SetCurrentThreadName(const char* name);

// Names the thread of this process whose id is threadId; false when there is
// no such thread. Any thread; not real-time safe.
bool SetThreadName(uint32_t threadId, const char* name);

// Applies priority step 0-7 to the calling thread:
//   0 idle scheduling; 1-5 nice +10, +5, 0, -5, -10; 6 nice -20;
//   7 first-in-first-out real-time scheduling within the real-time limit,
//     falling back to step 6 when that is refused.
// Steps above 7 are step 3. A refused change is quiet and leaves the thread
// as it was. Returns the step now in force, or -1 when nothing could be set.
// Any thread, for itself; not real-time safe.
int SetCurrentThreadPriority(unsigned step);

} // namespace Platform::Os
