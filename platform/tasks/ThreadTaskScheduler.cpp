// Scheduler over plain threads, for ThreadSanitizer builds only. The sanitizer cannot see the
// hand-offs inside an uninstrumented oneTBB, so every item it passes between threads would look
// like a race; here each hand-off is a mutex or an atomic the sanitizer follows. The behaviour is
// the oneTBB scheduler's: the caller of ParallelFor helps, the first exception is rethrown and
// the calls not yet started are skipped, Wait rethrows a posted item's first exception.
#include "platform/tasks/TaskScheduler.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Platform::Tasks {

namespace {

// One ParallelFor: its indices are claimed one at a time by the caller and the helpers.
struct Loop {
    const std::function<void(int)>* body = nullptr;
    int count = 0;
    std::atomic<int> next {0};
    std::atomic<bool> failed {false};
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;
    std::exception_ptr error;

    // Claims indices until none is left; a helper that starts late claims none and never
    // touches the body, which may be gone by then.
    void Work()
    {
        for (int i = next++; i < count; i = next++) {
            std::exception_ptr thrown;
            if (!failed.load()) {
                try {
                    (*body)(i);
                } catch (...) {
                    thrown = std::current_exception();
                }
            }
            const std::lock_guard lock(mutex);
            if (thrown && !error) {
                error = thrown;
                failed = true;
            }
            if (++done == count)
                finished.notify_all();
        }
    }
};

} // namespace

struct Scheduler::Impl {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    int posted = 0; // posted items queued or running
    std::exception_ptr postedError;
    bool quit = false;
    std::vector<std::thread> workers;

    // The item the calling thread runs for this scheduler, if any: Wait then does not wait for it.
    static thread_local const Impl* runningFor;

    Impl()
    {
        const unsigned count = std::max(1u, std::thread::hardware_concurrency()) - 1;
        for (unsigned i = 0; i < std::max(1u, count); ++i)
            workers.emplace_back([this] { Run(); });
    }

    ~Impl()
    {
        {
            const std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_all();
        for (std::thread& worker : workers)
            worker.join();
    }

    void Run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quit || !queue.empty(); });
            if (queue.empty())
                return;
            std::function<void()> item = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            item();
            lock.lock();
        }
    }

    void Push(std::function<void()> item)
    {
        {
            const std::lock_guard lock(mutex);
            queue.push_back(std::move(item));
        }
        wake.notify_one();
    }
};

thread_local const Scheduler::Impl* Scheduler::Impl::runningFor = nullptr;

Scheduler::Scheduler() : impl_(std::make_unique<Impl>())
{
}

Scheduler::~Scheduler()
{
    try {
        Wait();
    } catch (...) {
    }
}

void Scheduler::ParallelFor(int count, const std::function<void(int)>& body)
{
    if (count <= 0)
        return;
    auto loop = std::make_shared<Loop>();
    loop->body = &body;
    loop->count = count;
    const int helpers = std::min<int>(count - 1, int(impl_->workers.size()));
    for (int i = 0; i < helpers; ++i)
        impl_->Push([loop] { loop->Work(); });
    loop->Work();
    std::unique_lock lock(loop->mutex);
    loop->finished.wait(lock, [&] { return loop->done == count; });
    if (loop->error)
        std::rethrow_exception(loop->error);
}

void Scheduler::Post(std::function<void()> item)
{
    {
        const std::lock_guard lock(impl_->mutex);
        ++impl_->posted;
    }
    impl_->Push([impl = impl_.get(), item = std::move(item)] {
        Impl::runningFor = impl;
        std::exception_ptr thrown;
        try {
            item();
        } catch (...) {
            thrown = std::current_exception();
        }
        Impl::runningFor = nullptr;
        const std::lock_guard lock(impl->mutex);
        if (thrown && !impl->postedError)
            impl->postedError = thrown;
        --impl->posted;
        impl->idle.notify_all();
    });
}

void Scheduler::Wait()
{
    const int own = Impl::runningFor == impl_.get() ? 1 : 0;
    std::unique_lock lock(impl_->mutex);
    impl_->idle.wait(lock, [&] { return impl_->posted <= own; });
    if (std::exception_ptr error = std::exchange(impl_->postedError, nullptr))
        std::rethrow_exception(error);
}

} // namespace Platform::Tasks
