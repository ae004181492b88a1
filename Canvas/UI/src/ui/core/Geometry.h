#pragma once

#include "kvbase/util/text/String.h"

namespace UI {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// A window-layer rectangle: right and bottom lie one past the last pixel.
struct NativeRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const NativeRect&) const = default;
};

// Inclusive on all four sides: width = right - left + 1, and a rectangle whose right lies left
// of its left (or bottom above its top) is empty. The canonical empty one is (0, -1, 0, -1).
struct Rect {
    int left = 0;
    int right = -1;
    int top = 0;
    int bottom = -1;

    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool IsEmpty() const { return right < left || bottom < top; }
    // 0 when either side is negative; 64 bits, since a side may span the whole int range.
    long long Area() const;

    // An empty result keeps its left and top, with right = left - 1 or bottom = top - 1.
    Rect Intersect(const Rect& other) const;
    // The bounding rectangle; an empty side gives the other one unchanged.
    Rect Union(const Rect& other) const;
    bool Contains(const Point& point) const;
    // (left + width / 2, top + height / 2), halves toward zero.
    Point GetCenter() const;

    // The window layer's rectangles exclude their right and bottom edges.
    static Rect FromNative(const NativeRect& rect);
    NativeRect ToNative() const;

    // "[(left,top)-(right,bottom) WxH]"; Parse reads it back. A text that is not in that form,
    // whose sizes disagree with its corners or whose numbers leave 32 bits gives the canonical
    // empty rectangle and ok = false.
    String ToString() const;
    static Rect Parse(const String& text, bool* ok = nullptr);

    bool operator==(const Rect&) const = default;
};

} // namespace UI
