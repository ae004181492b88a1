#pragma once

#include <atomic>
#include <cstdint>

// Full-barrier 32-bit interlocked operations on a plain aligned value.
// Any thread; real-time safe (lock-free on every target we build for).
namespace Atomic {

static_assert(std::atomic_ref<std::int32_t>::is_always_lock_free);

// Stores newValue only when *value equals expected; true when it stored.
inline bool CompareExchange(std::int32_t* value, std::int32_t newValue, std::int32_t expected)
{
    return std::atomic_ref<std::int32_t>(*value).compare_exchange_strong(expected, newValue, std::memory_order_seq_cst);
}

// The new value.
inline std::int32_t Increment(std::int32_t* value)
{
    // Wraps like the processor does, without signed overflow.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(std::atomic_ref<std::int32_t>(*value).fetch_add(1, std::memory_order_seq_cst)) + 1u);
}

// The new value.
inline std::int32_t Decrement(std::int32_t* value)
{
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(std::atomic_ref<std::int32_t>(*value).fetch_sub(1, std::memory_order_seq_cst)) - 1u);
}

// The old value.
inline std::int32_t Exchange(std::int32_t* value, std::int32_t newValue)
{
    return std::atomic_ref<std::int32_t>(*value).exchange(newValue, std::memory_order_seq_cst);
}

// The current value.
inline std::int32_t Load(const std::int32_t* value)
{
    return std::atomic_ref<std::int32_t>(*const_cast<std::int32_t*>(value)).load(std::memory_order_seq_cst);
}

} // namespace Atomic
