#pragma once

#include <functional>
#include <memory>

namespace Platform::Tasks {

// A work-stealing thread pool of our own (its own arena of worker threads) with a
// group of fire-and-forget items that can be waited for. A thread that is not yet
// working for this scheduler joins it for the length of each call.
class Scheduler {
public:
    Scheduler();
    // Waits for items still posted (their exceptions are dropped) before it goes.
    ~Scheduler();

    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls body(i) for every i in 0 .. count - 1 on the pool (the calling thread
    // helps) and returns when all calls ended. The first exception a call throws is
    // rethrown here; calls not yet started are skipped. Any thread; not real-time safe.
    void ParallelFor(int count, const std::function<void(int)>& body);

    // Schedules item on a pool thread and returns at once. Any thread; not real-time safe.
    void Post(std::function<void()> item);

    // Returns when every posted item has ended; rethrows the first exception one threw.
    // Any thread (also a posted item); not real-time safe.
    void Wait();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform::Tasks
