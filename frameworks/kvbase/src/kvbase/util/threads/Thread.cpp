#include "kvbase/util/threads/Thread.h"

#include "platform/os/ThreadPriority.h"
#include "platform/os/WordWait.h"

#include <chrono>
#include <mutex>
#include <system_error>

namespace Util {

struct Thread::RunRecord {
    std::atomic<uint32_t> state {StateIdle};
    std::thread::id id;
    // Held by the body's end (OnExit and the final state) and by LetGo, so a
    // run that is let go cannot be inside OnExit of a vanishing object.
    std::mutex exitLock;
    bool letGo = false;
};

namespace {

bool InProgress(uint32_t state)
{
    return state == Thread::StateStarting || state == Thread::StateRunning;
}

} // namespace

Thread::Thread(const String& name, uint32_t priority, bool com)
    : name_(name), priority_(priority), stateLock_(String("%1 critical section").Arg(name)),
      run_(std::make_shared<RunRecord>()), com_(com)
{
}

Thread::~Thread()
{
    Atomic::ScopedLock guard(stateLock_);
    ReapFinished();
    if (InProgress(run_->state.load())) {
        // The subclass is gone already: its OnExit must not run.
        {
            std::lock_guard<std::mutex> exitGuard(run_->exitLock);
            run_->letGo = true;
        }
        if (!WaitForRun(kStopGraceMs))
            LetGo();
    }
    if (handle_.joinable()) {
        if (handle_.get_id() == std::this_thread::get_id())
            handle_.detach();
        else
            handle_.join();
    }
}

void Thread::ReapFinished()
{
    if (run_->state.load() != StateFinished)
        return;
    if (handle_.joinable())
        handle_.join();
    run_->state.store(StateIdle);
}

// With the state lock held: waits for the run in progress; on success the
// system thread is joined and the state is idle.
bool Thread::WaitForRun(int64_t timeoutMs)
{
    RunRecord& record = *run_;
    if (!handle_.joinable()) {
        // Creation failed: nothing will ever run.
        record.state.store(StateIdle);
        return true;
    }
    if (handle_.get_id() == std::this_thread::get_id())
        return false;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (uint32_t state = record.state.load(); InProgress(state); state = record.state.load()) {
        int64_t remaining = -1;
        if (timeoutMs >= 0) {
            remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (remaining <= 0)
                return false;
        }
        Platform::Os::WaitWhileWordEquals(record.state, state, remaining);
    }
    handle_.join();
    record.state.store(StateIdle);
    return true;
}

// With the state lock held: the run in progress goes on without us.
void Thread::LetGo()
{
    {
        std::lock_guard<std::mutex> exitGuard(run_->exitLock);
        run_->letGo = true;
    }
    if (handle_.joinable())
        handle_.detach();
    run_ = std::make_shared<RunRecord>();
}

void Thread::Start()
{
    Atomic::ScopedLock guard(stateLock_);
    // One wait that joins whatever the last run left: a run that ends between a look at its
    // state and a join would leave its system thread joinable, and replacing that ends the
    // process.
    if (!Wait())
        return; // asked from the run's own body: it cannot wait for itself

    run_ = std::make_shared<RunRecord>();
    run_->state.store(StateStarting);
    try {
        handle_ = std::thread(&Thread::EntryPoint, this, run_);
    } catch (const std::system_error&) {
        // Silent, as a failed creation leaves the state starting with no
        // thread until the next wait, terminate or destruction clears it.
    }
}

bool Thread::Wait(checked_value<unsigned> timeoutMs)
{
    Atomic::ScopedLock guard(stateLock_);
    ReapFinished();
    if (run_->state.load() == StateIdle)
        return true;
    return WaitForRun(timeoutMs ? static_cast<int64_t>(*timeoutMs) : -1);
}

bool Thread::IsRunning()
{
    Atomic::ScopedLock guard(stateLock_);
    ReapFinished();
    return InProgress(run_->state.load());
}

void Thread::Terminate()
{
    Atomic::ScopedLock guard(stateLock_);
    ReapFinished();
    if (run_->state.load() == StateIdle)
        return;
    if (!WaitForRun(kStopGraceMs))
        LetGo();
}

void Thread::Sleep(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Thread::SetDebuggerName(const String& name, uint32_t threadId, bool useGivenId)
{
    if (useGivenId)
        Platform::Os::SetThreadName(threadId, name.CStr());
    else
        Platform::Os::SetCurrentThreadName(name.CStr());
}

void Thread::EntryPoint(Thread* self, std::shared_ptr<RunRecord> record)
{
    Platform::Os::SetCurrentThreadPriority(self->priority_);
    if (!self->name_.IsEmpty())
        SetDebuggerName(self->name_, 0, false);

    record->state.store(StateRunning);
    self->Run();

    {
        std::lock_guard<std::mutex> exitGuard(record->exitLock);
        if (!record->letGo)
            self->OnExit();
        record->state.store(StateFinished);
    }
    Platform::Os::WakeAllOnWord(record->state);
}

} // namespace Util
