// Scheduler over oneTBB: a task_arena of its own and a task_group for posted items.
#include "platform/tasks/TaskScheduler.h"

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

namespace Platform::Tasks {

struct Scheduler::Impl {
    // Declared first so it is destroyed last: the group's tasks run in the arena.
    tbb::task_arena arena;
    tbb::task_group group;
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>())
{
}

Scheduler::~Scheduler()
{
    // A task_group destroyed with items outstanding cancels them and throws; wait
    // for them instead, so a queue dropped early neither crashes nor loses work
    // that has begun.
    try {
        Wait();
    } catch (...) {
    }
}

void Scheduler::ParallelFor(int count, const std::function<void(int)>& body)
{
    if (count <= 0)
        return;
    // execute() attaches the calling thread unless it already works in this arena.
    impl_->arena.execute([&] { tbb::parallel_for(0, count, [&](int i) { body(i); }); });
}

void Scheduler::Post(std::function<void()> item)
{
    // enqueue() guarantees a worker even where the arena has no free slot for
    // the caller; the handle keeps the item counted by the group until it ends.
    impl_->arena.enqueue(impl_->group.defer(std::move(item)));
}

void Scheduler::Wait()
{
    impl_->arena.execute([&] { impl_->group.wait(); });
}

} // namespace Platform::Tasks
