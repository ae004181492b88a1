#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "kvbase/util/threads/FIFO.h"

#include <boost/noncopyable.hpp>

#include <atomic>
#include <cstdint>

namespace Util {
class WaitCondition;
}

namespace Atomic {

// Work sent through a CommandPipe. Created with new by the side that posts it;
// from the post on the pipe owns it, and only the low side deletes it. A step
// that throws counts as one that returned false: the command dies.
class Command : private boost::noncopyable {
public:
    static constexpr uint32_t kLiveGuard = 0x61FDCD88u;
    static constexpr uint32_t kFreedGuard = 0x1BADF00Du;

    Command() = default;
    virtual ~Command();

    // Low side, as the low side posts it.
    virtual void OnPostedByLow() {}
    // High side (or the low side under the pipe's lock while the high side is
    // not cycling); real-time code. Returns whether the command stays alive.
    virtual bool ExecuteHigh() { return false; }
    // High side, as the high side posts it; real-time code.
    virtual void OnPostedByHigh() {}
    // Low side. Returns whether the command stays alive (and goes back up).
    virtual bool ExecuteLow() { return false; }

    // The pipe's owner, stamped on every post; null until posted.
    void* Owner() const { return owner_; }
    bool IsAlive() const { return alive_; }
    // The guard word: kLiveGuard while the command exists.
    uint32_t Guard() const { return guard_; }

private:
    friend class CommandPipe;

    void* owner_ = nullptr;
    bool alive_ = true;
    // Written through volatile so the destructor's overwrite is not dropped:
    // a freed command stays recognisable in memory.
    volatile uint32_t guard_ = kLiveGuard;
};

// What the high side (audio or engine thread) sees of a pipe.
class CommandPipeHigh {
public:
    virtual ~CommandPipeHigh() = default;
    // High side, holding the pipe's lock, once per processing cycle; runs the
    // waiting high steps. Real-time safe (no allocation, no lock wait) unless
    // the low side has fallen a whole queue behind and the queue must grow.
    virtual void Suspend() = 0;
    // High side, holding the pipe's lock; the command must come ready-made
    // (allocated off the audio thread). Real-time safe as Suspend.
    virtual void PostToLow(Command* command) = 0;
    // High side, when it stops processing; enters the pipe's lock (the
    // processing lock), so not for the middle of a cycle.
    virtual void Resume() = 0;
    // High side, before use: the condition signalled when work arrives for it.
    void SetWakeSignal(Util::WaitCondition* signal) { SetHighWakeSignal(signal); }

protected:
    virtual void SetHighWakeSignal(Util::WaitCondition* signal) = 0;
};

// What the low side (UI thread or a worker) sees of a pipe.
class CommandPipeLow {
public:
    virtual ~CommandPipeLow() = default;
    // Low side, periodically: low steps of returning commands, deletes the
    // dead ones, and runs the high steps itself once the hold has lapsed and
    // the pipe's lock is free. Never waits for the high side; not real-time.
    virtual void ProcessLow() = 0;
    // Low side; the pipe owns the command from here on. Not real-time.
    virtual void PostToHigh(Command* command) = 0;
    // Low side, before use: the condition signalled when work arrives for it.
    void SetWakeSignal(Util::WaitCondition* signal) { SetLowWakeSignal(signal); }

protected:
    virtual void SetLowWakeSignal(Util::WaitCondition* signal) = 0;
};

// A two-way channel of commands between a high-priority side and a
// low-priority side. Commands go up on the high-priority queue, run their high
// step, come back on the low-priority queue, run their low step and go up
// again while alive; the low side deletes them once dead. While the high side
// has not cycled for the hold limit, the low side runs the high steps itself
// whenever it can try-lock the pipe's lock.
class CommandPipe : public CommandPipeHigh, public CommandPipeLow {
public:
    // Tells code run by a command which thread is acting as a side.
    struct ThreadMark {
        std::atomic<uint32_t> threadId {0};
        std::atomic<bool> active {false};
    };

    static constexpr uint32_t kDefaultCapacity = 1024;

    // lock is owned outside (the processing lock, or the engine's major lock);
    // the high side holds it while it cycles. Without a hold limit the pipe
    // starts held, and only Resume lets the low side run high steps.
    CommandPipe(const String& name, void* owner, uint32_t capacity, checked_value<uint32_t> holdLimitMs,
                CriticalSection* lock, ThreadMark* lowThreadMark, ThreadMark* highThreadMark);
    // Low side, after both sides stopped: deletes every queued command unrun.
    ~CommandPipe() override;

    void Suspend() KV_REALTIME override;
    // The same for a caller that knows its own thread id: the lookup is a system call.
    void Suspend(uint32_t threadId) KV_REALTIME;
    void PostToLow(Command* command) KV_REALTIME override;
    void Resume() override;
    void ProcessLow() override;
    void PostToHigh(Command* command) override;

    const String& Name() const { return name_; }

    // Whether a hold stamped at stampMs has run out at nowMs; by unsigned
    // difference, so a tick count that wrapped in between still counts right.
    static bool HoldExpired(uint32_t nowMs, uint32_t stampMs, uint32_t limitMs)
    {
        return static_cast<uint32_t>(nowMs - stampMs) >= limitMs;
    }

protected:
    void SetHighWakeSignal(Util::WaitCondition* signal) override { highWake_.store(signal); }
    void SetLowWakeSignal(Util::WaitCondition* signal) override { lowWake_.store(signal); }

private:
    void Drain(uint32_t threadId);
    void ProcessReturns();
    static void Signal(const std::atomic<Util::WaitCondition*>& signal);

    String name_;
    void* owner_;
    std::atomic<Util::WaitCondition*> highWake_ {nullptr};
    std::atomic<Util::WaitCondition*> lowWake_ {nullptr};
    Util::FIFO<Command*> highQueue_;
    Util::FIFO<Command*> lowQueue_;
    checked_value<uint32_t> holdLimitMs_;
    CriticalSection* lock_;
    std::atomic<bool> held_;
    std::atomic<uint32_t> holdStamp_ {0};
    ThreadMark* lowThreadMark_;
    ThreadMark* highThreadMark_;
};

} // namespace Atomic
