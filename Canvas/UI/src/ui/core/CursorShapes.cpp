/*
 * Builds two-plane cursor bitmaps from character art, a computed magnifier or a text file. Every
 * route starts in DrawCursorPlanes, which begins with a transparent picture and sets pixels
 * through SetPixel. CursorShapeForKind picks a built-in shape by number, while ReadCursorFile
 * checks the whole text before it draws, because the drawing step rejects nothing.
 */
#include "ui/core/CursorShapes.h"

#include <cstring>
#include <string>
#include <vector>

namespace UI {

namespace {

using Native::CursorPlanes;

// Each pixel is one bit in either plane, the leftmost in a byte's highest bit: with a side of 32,
// pixel (10, 3) is bit 0x20 of byte 13. The AND and XOR bits are 1,0 for '.', 0,0 for '#', 0,1 for
// 'o' and 1,1 for 'x'. Another character would come out black, and x and y are not checked, so
// callers keep them inside the square.
void SetPixel(CursorPlanes& planes, int x, int y, char c)
{
    const int byte = y * CursorPlanes::kSide / 8 + x / 8;
    const auto bit = static_cast<uint8_t>(0x80u >> (x % 8));
    const bool andBit = c == '.' || c == 'x';
    const bool xorBit = c == 'o' || c == 'x';
    planes.andPlane[byte] = static_cast<uint8_t>(andBit ? planes.andPlane[byte] | bit : planes.andPlane[byte] & ~bit);
    planes.xorPlane[byte] = static_cast<uint8_t>(xorBit ? planes.xorPlane[byte] | bit : planes.xorPlane[byte] & ~bit);
}

bool IsPixelChar(char c)
{
    return c == '.' || c == '#' || c == 'o' || c == 'x';
}

// "hotspot X Y" with single spaces and one or two digits each: the one form the files are written in.
bool ReadHotspotLine(const std::string& line, int& x, int& y)
{
    static const std::string kPrefix = "hotspot ";
    if (line.compare(0, kPrefix.size(), kPrefix) != 0)
        return false;
    size_t at = kPrefix.size();
    // Takes at most two digits and moves past them, so "100" stops before its last 0 and fails the
    // test for a space or the line's end that follows.
    auto number = [&](int& out) {
        const size_t first = at;
        out = 0;
        while (at < line.size() && at - first < 2 && line[at] >= '0' && line[at] <= '9')
            out = out * 10 + (line[at++] - '0');
        return at > first;
    };
    if (!number(x) || at >= line.size() || line[at++] != ' ' || !number(y))
        return false;
    return at == line.size();
}

const char* const kSpan[] = {
    "x..............x", "x..............x", "x..............x", "xxxxxxxxxxxxxxxx",
    "x..............x", "x..............x", "x..............x",
};

// The stem runs down column 4 and the middle mark is on row 7, the hotspot CursorShapeForKind
// gives; if the art moves, that point must move with it.
const char* const kVerticalRange[] = {
    "..xxxxx", "....x", "....x", "....x", "....x", "....x", "....x",   "...xxx",
    "....x",   "....x", "....x", "....x", "....x", "....x", "..xxxxx",
};

const char* const kHorizontalRange[] = {
    "x.............x", "xx...........xx", "xx.....x.....xx", "xxxxxxxxxxxxxxx",
    "xx.....x.....xx", "xx...........xx", "x.............x",
};

const char* const kCrosshair[] = {
    "......x", "......x", "......x", "......x", "......x", "......x", "xxxxxxxxxxxxx",
    "......x", "......x", "......x", "......x", "......x", "......x",
};

const char* const kGrab[] = {
    "......##.##.....", ".....#oo#oo##...", ".....#oo#oo#o#..", "...#.#oo#oo#o#..", "..#o##oo#oo#o#..",
    "..#oo#oooooooo#.", "...#ooooooooooo#", "....#oooooooooo#", "....#ooooooooo#.", ".....#oooooooo#.",
    "......#ooooooo#.", "......#oooooo#..", ".......######...",
};

// A black-ringed white lens 12 pixels wide with a 3-pixel handle to the lower right.
CursorPlanes Magnifier(bool plus)
{
    CursorPlanes planes = DrawCursorPlanes(nullptr, 0, {5, 5});
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The centre lies between pixels 5 and 6, which makes the circle symmetrical over 12
            // pixels. On row 5, x = 2 gives 12.25 + 0.25 = 12.5, within 20.25 and so white; x = 1
            // gives 20.5 and is black.
            const double dx = x - 5.5;
            const double dy = y - 5.5;
            const double d2 = dx * dx + dy * dy;
            if (d2 <= 4.5 * 4.5)
                SetPixel(planes, x, y, 'o');
            else if (d2 <= 6.0 * 6.0)
                SetPixel(planes, x, y, '#');
        }
    }
    for (int i = 2; i <= 8; ++i)
        SetPixel(planes, i, 5, '#');
    if (plus) {
        for (int i = 2; i <= 8; ++i)
            SetPixel(planes, 5, i, '#');
    }
    // Starting at row 10 makes the handle overlap the ring, so that no gap shows between them.
    for (int i = 10; i < 17; ++i) {
        for (int w = -1; w <= 1; ++w)
            SetPixel(planes, i + w, i, '#');
    }
    return planes;
}

template <size_t N> CursorPlanes Draw(const char* const (&rows)[N], Point hotspot)
{
    return DrawCursorPlanes(rows, N, hotspot);
}

} // namespace

CursorPlanes DrawCursorPlanes(const char* const* rows, size_t rowCount, Point hotspot)
{
    CursorPlanes planes;
    // A set AND bit with a clear XOR bit is transparent, so whatever the rows leave out stays
    // transparent as long as the XOR plane starts at zero.
    planes.andPlane.fill(0xFF);
    planes.hotspot = hotspot;
    for (size_t y = 0; y < rowCount && y < size_t(CursorPlanes::kSide); ++y) {
        // The terminating zero ends a short row, so each row must be a C string; a longer one is
        // cut at the side.
        for (size_t x = 0; rows[y][x] != 0 && x < size_t(CursorPlanes::kSide); ++x)
            SetPixel(planes, static_cast<int>(x), static_cast<int>(y), rows[y][x]);
    }
    return planes;
}

std::optional<CursorPlanes> CursorShapeForKind(unsigned kind)
{
    switch (kind) {
    case 8:
        return Draw(kSpan, {8, 3});
    case 10:
        return DrawCursorPlanes(nullptr, 0, {0, 0});
    case 12:
        return Magnifier(true);
    case 13:
        return Magnifier(false);
    case 14:
        return Draw(kVerticalRange, {4, 7});
    case 15:
        return Draw(kHorizontalRange, {7, 3});
    case 16:
        return Draw(kCrosshair, {6, 6});
    case 17:
    case 18:
        return Draw(kGrab, {8, 3});
    default:
        return std::nullopt;
    }
}

std::optional<CursorPlanes> ReadCursorFile(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return std::nullopt; // every line ends with a line feed
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() != 1 + size_t(CursorPlanes::kSide))
        return std::nullopt;
    int x = -1;
    int y = -1;
    if (!ReadHotspotLine(lines[0], x, y) || x >= CursorPlanes::kSide || y >= CursorPlanes::kSide)
        return std::nullopt;
    // These pointers lead into the strings of lines, which must stay unchanged until the planes
    // are drawn.
    std::vector<const char*> rows;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& row = lines[i];
        if (row.size() != size_t(CursorPlanes::kSide))
            return std::nullopt;
        for (char c : row) {
            if (!IsPixelChar(c))
                return std::nullopt;
        }
        rows.push_back(row.c_str());
    }
    return DrawCursorPlanes(rows.data(), rows.size(), {x, y});
}

} // namespace UI
