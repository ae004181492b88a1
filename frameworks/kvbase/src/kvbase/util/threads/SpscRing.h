#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace DSP::Vesk {

// A fixed ring between exactly one producer thread and one consumer thread, without
// a lock. Slots are made at construction; Push moves an element in, Pop moves it out
// and leaves the slot empty, so neither side allocates or frees (what a moved-from
// element still owns stays with whoever popped it). A ring of capacity n holds n - 1
// elements.
template <typename T> class SpscRing {
public:
    explicit SpscRing(std::size_t capacity) : slots_(capacity < 2 ? 2 : capacity) {}
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    // Producer thread, real-time safe. False (the element stays with the caller)
    // when the ring is full.
    bool Push(T& element) KV_REALTIME
    {
        const std::size_t write = write_.load(std::memory_order_relaxed);
        const std::size_t next = Next(write);
        if (next == read_.load(std::memory_order_acquire))
            return false;
        slots_[write] = std::move(element);
        write_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer thread, real-time safe. False when the ring is empty.
    bool Pop(T& element) KV_REALTIME
    {
        const std::size_t read = read_.load(std::memory_order_relaxed);
        if (read == write_.load(std::memory_order_acquire))
            return false;
        element = std::move(slots_[read]);
        read_.store(Next(read), std::memory_order_release);
        return true;
    }

    // Consumer thread: the oldest element, or null when empty.
    T* Front() KV_REALTIME
    {
        const std::size_t read = read_.load(std::memory_order_relaxed);
        return read == write_.load(std::memory_order_acquire) ? nullptr : &slots_[read];
    }

    // Producer thread: room for count more elements.
    bool HasRoom(std::size_t count) const
    {
        const std::size_t write = write_.load(std::memory_order_relaxed);
        const std::size_t read = read_.load(std::memory_order_acquire);
        const std::size_t used = write >= read ? write - read : write + slots_.size() - read;
        return used + count < slots_.size();
    }

    std::size_t GetCapacity() const { return slots_.size() - 1; }

private:
    std::size_t Next(std::size_t index) const { return index + 1 == slots_.size() ? 0 : index + 1; }

    std::vector<T> slots_;
    std::atomic<std::size_t> read_ {0};
    std::atomic<std::size_t> write_ {0};
};

} // namespace DSP::Vesk
