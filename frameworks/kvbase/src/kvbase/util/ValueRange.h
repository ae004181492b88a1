#pragma once

#include <type_traits>

// An inclusive range of values; empty when first > last. The empty ranges
// used as neutral answers are (1, 0), (1.0, 0.0) and (true, false).
// == compares the members as they stand; SameRange is the rule the displays
// and scales use, under which every empty range at one place is the same.
template <typename T> struct value_range {
    T first {};
    T last {};

    bool IsEmpty() const { return first > last; }
    bool IsValid() const { return first <= last; }
    // Positions inside, both ends counted; 0 when empty. Whole numbers only.
    T Size() const requires std::is_integral_v<T> { return IsEmpty() ? T {} : static_cast<T>(last - first + 1); }
    // One past the last position, 0 when empty, so that a loop from first (0 when empty) up to
    // it steps over exactly the positions inside. Whole numbers only.
    T End() const requires std::is_integral_v<T> { return IsEmpty() ? T {} : static_cast<T>(last + 1); }
    // [start, start + length - 1]; (start + 1, start) for a length of 0.
    static value_range FromStartLength(T start, T length)
    {
        if (length == T {})
            return {static_cast<T>(start + 1), start};
        return {start, static_cast<T>(start + length - 1)};
    }
    bool operator==(const value_range&) const = default;
};

// The length values from start on; (start + 1, start) for a length of 0.
template <typename T> value_range<T> RangeFromStart(T start, T length)
{
    return value_range<T>::FromStartLength(start, length);
}

// The smallest range covering both; an empty side adds nothing.
template <typename T> value_range<T> RangeUnion(const value_range<T>& a, const value_range<T>& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {a.first < b.first ? a.first : b.first, a.last > b.last ? a.last : b.last};
}

// The part of range inside limit, possibly empty; an empty limit is the answer itself.
template <typename T> value_range<T> RangeIntersection(const value_range<T>& range, const value_range<T>& limit)
{
    if (limit.IsEmpty())
        return limit;
    if (range.IsEmpty())
        return range;
    return {range.first > limit.first ? range.first : limit.first, range.last < limit.last ? range.last : limit.last};
}

// Equal sizes (positions counted for whole numbers, the span for real ones, 0
// when empty), then equal smaller ends: first, or last for an empty range.
template <typename T> bool SameRange(const value_range<T>& a, const value_range<T>& b)
{
    constexpr T one = std::is_floating_point_v<T> ? T {} : static_cast<T>(1);
    const T sizeA = a.IsEmpty() ? T {} : static_cast<T>(a.last - a.first + one);
    const T sizeB = b.IsEmpty() ? T {} : static_cast<T>(b.last - b.first + one);
    if (sizeA != sizeB)
        return false;
    return (a.IsEmpty() ? a.last : a.first) == (b.IsEmpty() ? b.last : b.first);
}
