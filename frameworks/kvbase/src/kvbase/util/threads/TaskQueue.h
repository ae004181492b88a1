#pragma once

#include "platform/tasks/TaskScheduler.h"

#include <functional>

namespace Util {

// Runs batches of work items either in parallel on a work-stealing pool of its own
// or in order on the calling thread; the mode is fixed at construction. Held by
// shared pointer. Work items must not touch the UI.
class TaskQueue {
public:
    // runInline: items run in order on the calling thread (the plug-in, which must
    // stay on its host's threads); otherwise in parallel.
    explicit TaskQueue(bool runInline);
    // Waits for posted items that are still running; owners normally Wait first.
    ~TaskQueue();

    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Code that posts work runs the item itself, at once, when this is false.
    bool IsParallel() const { return parallel_; }

    // Calls function(i) for i = 0 .. count - 1 and returns when all ended; a single
    // item runs on the calling thread in either mode. An item's exception reaches
    // the caller (inline: the remaining items do not run); an empty function raises
    // std::bad_function_call before any runs. Any thread; not real-time safe.
    void RunAll(int count, const std::function<void(int)>& function);
    // Covers 0 .. total - 1 in consecutive pieces of pieceSize (the last one shorter),
    // calling function(first, count) for each, and returns when all ended. A piece
    // size below 1 gives one piece; an empty function raises as in RunAll. Any
    // thread; not real-time safe.
    void RunChunked(int total, int pieceSize, const std::function<void(int, int)>& function);
    // Schedules one item on the pool and returns at once (in either mode).
    // Any thread; not real-time safe.
    void Post(std::function<void()> function);
    // Parallel: returns when every posted item has ended, rethrowing the first
    // exception one threw. Inline: returns at once. Any thread; not real-time safe.
    void Wait();

private:
    bool parallel_;
    Platform::Tasks::Scheduler scheduler_;
};

} // namespace Util
