#pragma once

#include <utility>

// The result of every parse and search, and the type of optional arguments:
// a value of T and a flag telling whether it holds one. Without a value the
// value is T's zero (or null).
template <typename T> class checked_value {
public:
    checked_value() : value_(), valid_(false) {}
    checked_value(const T& value) : value_(value), valid_(true) {}
    checked_value(T&& value) : value_(std::move(value)), valid_(true) {}

    bool IsValid() const { return valid_; }
    explicit operator bool() const { return valid_; }

    const T& Value() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    T ValueOr(const T& fallback) const { return valid_ ? value_ : fallback; }

    bool operator==(const checked_value& other) const
    {
        return valid_ == other.valid_ && (!valid_ || value_ == other.value_);
    }

private:
    T value_;
    bool valid_;
};
