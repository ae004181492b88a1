#include "kvbase/util/threads/CommandPipe.h"

#include "kvbase/util/threads/WaitCondition.h"
#include "platform/os/Clock.h"
#include "platform/os/ThreadPriority.h"

#include <cassert>

namespace Atomic {

Command::~Command()
{
    guard_ = kFreedGuard;
}

namespace {

// Marks the calling thread as acting for a side, and restores the mark on
// every way out.
class MarkScope {
public:
    MarkScope(CommandPipe::ThreadMark* mark, uint32_t threadId) : mark_(mark)
    {
        if (!mark_)
            return;
        savedId_ = mark_->threadId.load();
        savedActive_ = mark_->active.load();
        mark_->threadId.store(threadId);
        mark_->active.store(true);
    }
    ~MarkScope()
    {
        if (!mark_)
            return;
        mark_->threadId.store(savedId_);
        mark_->active.store(savedActive_);
    }
    MarkScope(const MarkScope&) = delete;
    MarkScope& operator=(const MarkScope&) = delete;

private:
    CommandPipe::ThreadMark* mark_;
    uint32_t savedId_ = 0;
    bool savedActive_ = false;
};

} // namespace

CommandPipe::CommandPipe(const String& name, void* owner, uint32_t capacity, checked_value<uint32_t> holdLimitMs,
                         CriticalSection* lock, ThreadMark* lowThreadMark, ThreadMark* highThreadMark)
    : name_(name), owner_(owner), highQueue_(String("%1 High-Priority Queue").Arg(name), capacity, true),
      lowQueue_(String("%1 Low-Priority Queue").Arg(name), capacity, true), holdLimitMs_(holdLimitMs), lock_(lock),
      held_(!holdLimitMs.IsValid()), lowThreadMark_(lowThreadMark), highThreadMark_(highThreadMark)
{
}

CommandPipe::~CommandPipe()
{
    Command* command = nullptr;
    while (lowQueue_.Pop(command))
        delete command;
    while (highQueue_.Pop(command))
        delete command;
}

void CommandPipe::Signal(const std::atomic<Util::WaitCondition*>& signal)
{
    // Waking the other side is part of the high side's service and never waits for it.
    Util::RealTimeExempt exempt;
    if (Util::WaitCondition* condition = signal.load())
        condition->Signal();
}

void CommandPipe::PostToHigh(Command* command)
{
    command->owner_ = owner_;
    command->OnPostedByLow();
    highQueue_.Push(command);
    Signal(highWake_);
}

void CommandPipe::PostToLow(Command* command)
{
    command->owner_ = owner_;
    command->OnPostedByHigh();
    lowQueue_.Push(command);
    Signal(lowWake_);
}

// Whoever holds the pipe's lock: runs the high steps waiting. A command that
// throws is taken as dead; nothing escapes onto the high side.
void CommandPipe::Drain(uint32_t threadId)
{
    MarkScope mark(highThreadMark_, threadId);
    Command* command = nullptr;
    while (highQueue_.Pop(command)) {
        assert(command->Guard() == Command::kLiveGuard);
        if (command->alive_) {
            try {
                command->alive_ = command->ExecuteHigh();
            } catch (...) {
                command->alive_ = false;
            }
        }
        lowQueue_.Push(command);
        Signal(lowWake_);
    }
}

// Low side: runs the low steps of returning commands, sends the live ones up
// again and deletes the dead ones.
void CommandPipe::ProcessReturns()
{
    MarkScope mark(lowThreadMark_, Platform::Os::CurrentThreadId());
    Command* command = nullptr;
    while (lowQueue_.Pop(command)) {
        assert(command->Guard() == Command::kLiveGuard);
        if (command->alive_) {
            try {
                command->alive_ = command->ExecuteLow();
            } catch (...) {
                command->alive_ = false;
            }
        }
        if (command->alive_) {
            highQueue_.Push(command);
            Signal(highWake_);
        } else {
            delete command;
        }
    }
}

void CommandPipe::Suspend()
{
    // The id only marks the draining thread: a pipe without a mark spares the audio
    // thread the system call every cycle.
    Suspend(highThreadMark_ ? Platform::Os::CurrentThreadId() : 0);
}

void CommandPipe::Suspend(uint32_t threadId)
{
    // The high side already holds the pipe's lock for its whole cycle.
    held_.store(true);
    holdStamp_.exchange(Platform::Os::TickCountMs());
    Drain(threadId);
}

void CommandPipe::Resume()
{
    ScopedLock guard(lock_);
    held_.store(false);
    Drain(Platform::Os::CurrentThreadId());
}

void CommandPipe::ProcessLow()
{
    ProcessReturns();

    bool holdInForce = held_.load();
    if (holdInForce && holdLimitMs_ && HoldExpired(Platform::Os::TickCountMs(), holdStamp_.load(), *holdLimitMs_)) {
        held_.store(false);
        holdInForce = false;
    }
    if (holdInForce)
        return;

    ScopedLock guard(lock_, ScopedLock::Try);
    if (guard.IsHeld())
        Drain(Platform::Os::CurrentThreadId());
}

} // namespace Atomic
