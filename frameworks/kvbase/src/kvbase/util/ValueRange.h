#pragma once

// An inclusive range of values; empty when first > last. The empty ranges
// used as neutral answers are (1, 0), (1.0, 0.0) and (true, false).
template <typename T>
struct value_range {
    T first{};
    T last{};

    bool IsEmpty() const { return first > last; }
    bool operator==(const value_range&) const = default;
};
