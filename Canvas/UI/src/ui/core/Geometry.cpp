/*
 * Rectangle arithmetic on whole pixels, in which all four edges belong to the rectangle, so a
 * width is right - left + 1 and an empty one has right equal to left - 1. Brace lists go left,
 * right, top, bottom, while the native form goes left, top, right, bottom. Sizes are computed in
 * 64 bits because the span of two ints can exceed an int. ToString writes the text form that Parse
 * reads through TextReader, a cursor that moves forward over the characters.
 */
#include "ui/core/Geometry.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace UI {

long long Rect::Area() const
{
    const long long width = static_cast<long long>(right) - left + 1;
    const long long height = static_cast<long long>(bottom) - top + 1;
    // Each side is tested by itself, since two negative sides would multiply to a positive area.
    return width < 0 || height < 0 ? 0 : width * height;
}

Rect Rect::Intersect(const Rect& other) const
{
    // Disjoint inputs leave the edges crossed: 0..4 with 10..14 gives left 10, right 4, and right
    // then becomes 9, a width of exactly 0.
    Rect result {std::max(left, other.left), std::min(right, other.right), std::max(top, other.top),
                 std::min(bottom, other.bottom)};
    // Compared in 64 bits: left - 1 must not wrap at INT_MIN.
    if (static_cast<long long>(result.right) < static_cast<long long>(result.left) - 1)
        result.right = result.left - 1;
    if (static_cast<long long>(result.bottom) < static_cast<long long>(result.top) - 1)
        result.bottom = result.top - 1;
    return result;
}

Rect Rect::Union(const Rect& other) const
{
    // An empty side is skipped so that its position does not stretch the result.
    if (IsEmpty())
        return other;
    if (other.IsEmpty())
        return *this;
    return {std::min(left, other.left), std::max(right, other.right), std::min(top, other.top),
            std::max(bottom, other.bottom)};
}

bool Rect::Contains(const Point& point) const
{
    return left <= point.x && point.x <= right && top <= point.y && point.y <= bottom;
}

Point Rect::GetCenter() const
{
    // With an even size this is the later of the two middle pixels: 0..9 gives 0 + 10 / 2 = 5.
    return {static_cast<int>(left + (static_cast<long long>(right) - left + 1) / 2),
            static_cast<int>(top + (static_cast<long long>(bottom) - top + 1) / 2)};
}

Rect Rect::FromNative(const NativeRect& rect)
{
    // Native right and bottom lie one past the last pixel: native 0 to 10 becomes 0..9.
    return {rect.left, rect.right - 1, rect.top, rect.bottom - 1};
}

NativeRect Rect::ToNative() const
{
    return {left, top, right + 1, bottom + 1};
}

String Rect::ToString() const
{
    char text[128];
    std::snprintf(text, sizeof text, "[(%d,%d)-(%d,%d) %lldx%lld]", left, top, right, bottom,
                  static_cast<long long>(right) - left + 1, static_cast<long long>(bottom) - top + 1);
    return String(text);
}

namespace {

// Reads the rectangle's text form as the C library's scanf would with "%d" fields, but refuses
// numbers beyond 32 bits instead of leaving them undefined.
class TextReader {
public:
    explicit TextReader(const char* text) : at_(text) {}

    bool Literal(char expected)
    {
        // A space matches any run of whitespace, even none.
        if (expected == ' ') {
            SkipSpace();
            return true;
        }
        if (*at_ != expected)
            return false;
        ++at_;
        return true;
    }

    bool Number(long long& value)
    {
        SkipSpace();
        bool negative = false;
        if (*at_ == '+' || *at_ == '-')
            negative = *at_++ == '-';
        if (!std::isdigit(static_cast<unsigned char>(*at_)))
            return false;
        long long magnitude = 0;
        while (std::isdigit(static_cast<unsigned char>(*at_))) {
            magnitude = magnitude * 10 + (*at_++ - '0');
            // Stopping here keeps a long run of digits from overflowing the 64-bit sum; the exact
            // int range is checked after the sign is applied.
            if (magnitude > 1LL << 32)
                return false;
        }
        value = negative ? -magnitude : magnitude;
        return value >= INT_MIN && value <= INT_MAX;
    }

private:
    void SkipSpace()
    {
        // The cast matters because isspace is undefined for negative char values. The terminating
        // zero ends the loop.
        while (std::isspace(static_cast<unsigned char>(*at_)))
            ++at_;
    }

    const char* at_;
};

} // namespace

Rect Rect::Parse(const String& text, bool* ok)
{
    // Cleared first, so every early return reports failure.
    if (ok != nullptr)
        *ok = false;
    const Rect empty;
    if (text.IsEmpty())
        return empty;
    long long x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0, h = 0;
    TextReader reader(text.CStr());
    // Evaluation runs left to right and stops at the first mismatch, which the moving cursor
    // depends on. "[(0,0)-(9,4) 10x5]" passes the size check below as 9 - 0 + 1 = 10 and 4 - 0 + 1
    // = 5.
    const bool read = reader.Literal('[') && reader.Literal('(') && reader.Number(x1) && reader.Literal(',') &&
                      reader.Number(y1) && reader.Literal(')') && reader.Literal('-') && reader.Literal('(') &&
                      reader.Number(x2) && reader.Literal(',') && reader.Number(y2) && reader.Literal(')') &&
                      reader.Literal(' ') && reader.Number(w) && reader.Literal('x') && reader.Number(h);
    if (!read)
        return empty;
    // In 64 bits, so a sum that would wrap cannot agree.
    if (w != x2 - x1 + 1 || h != y2 - y1 + 1)
        return empty;
    // A negative size is no rectangle; the empty one is 0 wide.
    if (w < 0 || h < 0)
        return empty;
    if (ok != nullptr)
        *ok = true;
    return {static_cast<int>(x1), static_cast<int>(x2), static_cast<int>(y1), static_cast<int>(y2)};
}

} // namespace UI
