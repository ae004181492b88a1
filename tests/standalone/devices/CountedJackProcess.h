#pragma once

// The JACK server's process callback of this program, counted from its entry to its return (not
// the library's wait between cycles) while counting is on: cycles, allocations, blocking locks
// and tried locks. The callback is set through the program's own jack_set_process_callback, and
// the probe replaces the allocator: include this header in exactly one file of a test program,
// after the standard headers that file uses.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "standalone/devices/JackServer.h"

#include "support/RealTimeProbe.h"

namespace CountedJackProcess {

using ProcessCallback = int (*)(uint32_t frames, void* arg);

inline ProcessCallback gProcess = nullptr;
inline void* gProcessArg = nullptr;
inline std::atomic<bool> gCounting {false};
inline std::atomic<int> gCycles {0};
inline std::atomic<int> gAllocations {0};
inline std::atomic<int> gBlockingLocks {0};
inline std::atomic<int> gTries {0};
// The mutexes the design lets the callback wait for (the processing lock, the host pools'); not
// counted as blocking locks. Set before counting starts.
inline std::vector<const void*> gAllowed;

// A cycle adds its counts before it counts itself.
inline int Process(uint32_t frames, void*)
{
    if (!gCounting.load())
        return gProcess(frames, gProcessArg);
    int result = 0;
    const RealTimeProbe::Counts counts = RealTimeProbe::CountDuring([&] { result = gProcess(frames, gProcessArg); });
    gAllocations += counts.allocations;
    for (const void* mutex : counts.locked)
        gBlockingLocks += std::find(gAllowed.begin(), gAllowed.end(), mutex) == gAllowed.end() ? 1 : 0;
    gTries += static_cast<int>(RealTimeProbe::TriedMutexes().size());
    ++gCycles;
    return result;
}

// Counts the next `cycles` cycles, running `step` over and over meanwhile (when given, and at most
// 200000 times), and returns how many were counted (fewer only if the server stalled).
inline int CountCycles(int cycles, const std::function<void()>& step = {})
{
    gCounting = true;
    const int from = gCycles.load();
    for (unsigned turn = 0; step && gCycles.load() - from < cycles && turn < 200000; ++turn)
        step();
    EXPECT_TRUE(TestSupport::WaitFor([&] { return gCycles.load() - from >= cycles; }));
    gCounting = false;
    return gCycles.load() - from;
}

} // namespace CountedJackProcess

// Every process callback of this program is set through here and runs inside the count.
extern "C" int jack_set_process_callback(void* client, CountedJackProcess::ProcessCallback callback, void* arg)
{
    using Real = int (*)(void*, CountedJackProcess::ProcessCallback, void*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "jack_set_process_callback"));
    CountedJackProcess::gProcess = callback;
    CountedJackProcess::gProcessArg = arg;
    return real(client, &CountedJackProcess::Process, nullptr);
}
