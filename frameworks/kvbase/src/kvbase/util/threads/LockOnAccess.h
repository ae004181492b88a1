#pragma once

#include "kvbase/util/threads/CriticalSection.h"

#include <utility>

namespace Atomic {

// A value reachable only through a handle that holds the value's lock while it lives.
// Several instances may share one lock. Any thread; making a handle blocks.
template <typename T> class LockOnAccessInstance {
public:
    template <typename... Args>
    explicit LockOnAccessInstance(CriticalSection& lock, Args&&... args)
        : lock_(&lock), value_(std::forward<Args>(args)...)
    {
    }
    LockOnAccessInstance(const LockOnAccessInstance&) = delete;
    LockOnAccessInstance& operator=(const LockOnAccessInstance&) = delete;

    CriticalSection& Lock() const { return *lock_; }

private:
    template <typename> friend class LockOnAccessHandle;
    CriticalSection* lock_;
    T value_;
};

template <typename T> class LockOnAccessHandle {
public:
    explicit LockOnAccessHandle(LockOnAccessInstance<T>& instance) : lock_(instance.Lock()), value_(instance.value_) {}
    LockOnAccessHandle(const LockOnAccessHandle&) = delete;
    LockOnAccessHandle& operator=(const LockOnAccessHandle&) = delete;

    T& operator*() const { return value_; }
    T* operator->() const { return &value_; }

private:
    ScopedLock lock_;
    T& value_;
};

} // namespace Atomic
