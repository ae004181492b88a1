#pragma once

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "kvbase/util/threads/RealTime.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Util {

// A named ring of elements copied by value (command pointers, MIDI events)
// with one lock for pushers and one for poppers, so a pusher and a popper do
// not wait for each other. A ring of capacity N holds N - 1 elements; when it
// is full and may grow, the pusher doubles it instead of refusing. The FIFO
// owns nothing its elements point to.
//
// Growing is the pusher's work: it allocates and, for the copy only, holds the
// read lock. A popper never waits for it: Pop only try-locks and reports
// nothing this time, so a real-time reader neither blocks nor allocates. A
// real-time writer grows only when its reader has fallen N - 1 elements behind.
template <typename T> class FIFO {
public:
    FIFO(const String& name, uint32_t capacity, bool growWhenFull)
        : name_(name), growWhenFull_(growWhenFull), capacity_(std::max<uint32_t>(capacity, 1)),
          slots_(std::make_unique<T[]>(capacity_.load())), readLock_(String("%1 Read Lock").Arg(name)),
          writeLock_(String("%1 Write Lock").Arg(name))
    {
    }

    FIFO(const FIFO&) = delete;
    FIFO& operator=(const FIFO&) = delete;

    // Any thread; pushers are serialised. Real-time safe while the ring has
    // room and no other pusher is inside Push; growing allocates. False only
    // when the ring is full and may not grow (the caller keeps the element).
    bool Push(const T& element)
    {
        // Where the audio side pushes, every other pusher of that ring is
        // shut out by the processing lock, so the try is all it ever takes.
        Atomic::ScopedLock tryGuard(writeLock_, Atomic::ScopedLock::Try);
        Atomic::ScopedLock waitGuard(tryGuard.IsHeld() ? nullptr : &writeLock_);

        for (;;) {
            const uint32_t capacity = capacity_.load(std::memory_order_relaxed);
            const uint32_t write = writeIndex_.load(std::memory_order_relaxed);
            const uint32_t next = write + 1 == capacity ? 0 : write + 1;
            if (next == readIndex_.load(std::memory_order_acquire)) {
                if (!growWhenFull_)
                    return false;
                Grow();
                continue;
            }
            slots_[write] = element;
            writeIndex_.store(next, std::memory_order_release); // the element first, then the index
            return true;
        }
    }

    // Any thread; poppers are serialised. Real-time safe: never blocks and
    // never allocates. Takes the oldest element into out; false (out
    // untouched) when the ring is empty or, for this moment only, while
    // another popper or a growing pusher holds the read side.
    bool Pop(T& out) KV_REALTIME
    {
        // An empty ring costs no lock. A growth may show a passing pair of
        // equal indices; that only means nothing this time.
        if (readIndex_.load(std::memory_order_acquire) == writeIndex_.load(std::memory_order_acquire))
            return false;
        Atomic::ScopedLock guard(readLock_, Atomic::ScopedLock::Try);
        if (!guard.IsHeld())
            return false;
        // Poppers and growth are shut out by the read lock, so only this
        // thread moves the read index now; a release store publishes it.
        const uint32_t capacity = capacity_.load(std::memory_order_relaxed);
        const uint32_t read = readIndex_.load(std::memory_order_relaxed);
        if (read == writeIndex_.load(std::memory_order_acquire))
            return false;
        out = slots_[read];
        readIndex_.store(read + 1 == capacity ? 0 : read + 1, std::memory_order_release);
        return true;
    }

    // Whether a Push now finds room without growing. Exact for a ring's only pusher (pops
    // only make room); a real-time pusher asks first and keeps the rest for later.
    bool HasRoom() const KV_REALTIME
    {
        const uint32_t capacity = capacity_.load(std::memory_order_relaxed);
        const uint32_t write = writeIndex_.load(std::memory_order_relaxed);
        const uint32_t next = write + 1 == capacity ? 0 : write + 1;
        return next != readIndex_.load(std::memory_order_acquire);
    }

    // Any thread; a moment's answer unless the caller is the only pusher and popper.
    bool IsEmpty() const KV_REALTIME
    {
        return readIndex_.load(std::memory_order_acquire) == writeIndex_.load(std::memory_order_acquire);
    }

    const String& Name() const { return name_; }
    // Any thread; the slot count, which is one more than the elements it holds
    // before growing.
    uint32_t Capacity() const { return capacity_.load(std::memory_order_relaxed); }

    // Grows the ring until it holds at least elements without growing again, so
    // a real-time pusher never has to. Any thread but the real-time one.
    void Reserve(uint32_t elements)
    {
        Atomic::ScopedLock guard(writeLock_);
        while (capacity_.load(std::memory_order_relaxed) - 1 < elements)
            Grow();
    }

private:
    // The pusher, with the write lock held: doubles the ring, oldest element
    // first. The new ring is allocated and the old one freed outside the read
    // lock, so poppers are shut out only for the copy.
    void Grow()
    {
        const uint32_t capacity = capacity_.load(std::memory_order_relaxed);
        auto bigger = std::make_unique<T[]>(static_cast<size_t>(capacity) * 2);
        {
            Atomic::ScopedLock readGuard(readLock_);
            const uint32_t read = readIndex_.load(std::memory_order_relaxed);
            const uint32_t write = writeIndex_.load(std::memory_order_relaxed);
            T* to = bigger.get();
            if (read <= write) {
                to = std::copy(slots_.get() + read, slots_.get() + write, to);
            } else {
                to = std::copy(slots_.get() + read, slots_.get() + capacity, to);
                to = std::copy(slots_.get(), slots_.get() + write, to);
            }
            const uint32_t count = static_cast<uint32_t>(to - bigger.get());
            slots_.swap(bigger);
            capacity_.store(capacity * 2, std::memory_order_relaxed);
            readIndex_.store(0, std::memory_order_relaxed);
            writeIndex_.store(count, std::memory_order_release);
        }
    }

    String name_;
    bool growWhenFull_;
    // Each index on a cache line of its own: the popper writes one, the pusher the other.
    alignas(64) std::atomic<uint32_t> readIndex_ {0};
    alignas(64) std::atomic<uint32_t> writeIndex_ {0};
    alignas(64) std::atomic<uint32_t> capacity_;
    std::unique_ptr<T[]> slots_;
    Atomic::CriticalSection readLock_;
    Atomic::CriticalSection writeLock_;
};

} // namespace Util
