#pragma once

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

    bool operator==(const Rect&) const = default;
};

} // namespace UI
