#include "ToolGlyphs.h"

#include "ui/core/AGGRenderer.h"
#include "ui/core/Geometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace SkinGen {

namespace {

constexpr float kGrid = 15;
constexpr float kPi = 3.14159265358979f;
// A selected region is shown as a lighter share of the glyph's colour, its edges at full strength.
constexpr float kRegionShare = 0.4f;

using Points = std::initializer_list<std::pair<float, float>>;

// Draws in grid units: (0, 0) to (15, 15) maps onto the centred square of the box.
class Pen {
public:
    Pen(UI::AGGRenderer& renderer, float x, float y, float w, float h, uint32_t color)
        : renderer_(renderer), scale_(std::min(w, h) / kGrid), left_(x + (w - kGrid * scale_) / 2),
          top_(y + (h - kGrid * scale_) / 2), color_(color)
    {
    }

    uint32_t Region() const
    {
        const auto alpha = uint32_t(std::lround(float(color_ >> 24) * kRegionShare));
        return (color_ & 0x00FFFFFFu) | alpha << 24;
    }

    void Fill(Points points, uint32_t color) const
    {
        std::vector<float> xs, ys;
        Map(points, xs, ys);
        renderer_.FillPolygon(xs.data(), ys.data(), int(xs.size()), color);
    }
    void Fill(Points points) const { Fill(points, color_); }

    // An axis-aligned block from (x0, y0) to (x1, y1).
    void Block(float x0, float y0, float x1, float y1, uint32_t color) const
    {
        Fill({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, color);
    }
    void Block(float x0, float y0, float x1, float y1) const { Block(x0, y0, x1, y1, color_); }

    // A one-unit frame whose outer edge runs from (x0, y0) to (x1, y1).
    void Frame(float x0, float y0, float x1, float y1) const
    {
        Block(x0, y0, x1, y0 + 1);
        Block(x0, y1 - 1, x1, y1);
        Block(x0, y0 + 1, x0 + 1, y1 - 1);
        Block(x1 - 1, y0 + 1, x1, y1 - 1);
    }

    void Line(float x0, float y0, float x1, float y1, float width) const
    {
        renderer_.DrawLine(X(x0), Y(y0), X(x1), Y(y1), width * scale_, color_);
    }

    void Polyline(const std::vector<std::pair<float, float>>& points, float width) const
    {
        std::vector<float> xs, ys;
        for (const auto& [x, y] : points) {
            xs.push_back(X(x));
            ys.push_back(Y(y));
        }
        renderer_.StrokePolyline(xs.data(), ys.data(), int(xs.size()), width * scale_, color_, 1.0f);
    }

    void Disc(float x, float y, float r) const { renderer_.FillCircle(X(x), Y(y), r * scale_, color_); }
    void Ring(float x, float y, float r, float width) const
    {
        renderer_.StrokeCircle(X(x), Y(y), width * scale_, r * scale_, color_, 1.0f);
    }

    // Filled outlines under the non-zero rule: a contour wound the other way cuts a hole.
    void FillContours(const std::vector<std::vector<std::pair<float, float>>>& contours) const
    {
        if (contours.empty())
            return;
        std::vector<float> xs, ys;
        std::vector<UI::AGGRenderer::Contour> more;
        for (size_t i = 0; i < contours.size(); ++i) {
            std::vector<float> cx, cy;
            for (const auto& [x, y] : contours[i]) {
                cx.push_back(X(x));
                cy.push_back(Y(y));
            }
            if (i == 0) {
                xs = std::move(cx);
                ys = std::move(cy);
            } else {
                more.emplace_back(std::move(cx), std::move(cy));
            }
        }
        // No clip of our own: a shape that strays out of its box must show as such.
        renderer_.FillPaths(xs, ys, more, UI::Rect {0, 1 << 20, 0, 1 << 20}, color_);
    }

private:
    float X(float x) const { return left_ + x * scale_; }
    float Y(float y) const { return top_ + y * scale_; }
    void Map(Points points, std::vector<float>& xs, std::vector<float>& ys) const
    {
        for (const auto& [x, y] : points) {
            xs.push_back(X(x));
            ys.push_back(Y(y));
        }
    }

    UI::AGGRenderer& renderer_;
    float scale_, left_, top_;
    uint32_t color_;
};

// Selection regions on the display's plane, time across and frequency up: a band between two
// times over every frequency, a box, and a band between two frequencies over all time.
void SelectTime(const Pen& pen)
{
    pen.Block(5, 2, 10, 13, pen.Region());
    pen.Block(4, 1, 5, 14);
    pen.Block(10, 1, 11, 14);
}

void SelectFreq(const Pen& pen)
{
    pen.Block(2, 5, 13, 10, pen.Region());
    pen.Block(1, 4, 14, 5);
    pen.Block(1, 10, 14, 11);
}

void SelectBox(const Pen& pen)
{
    pen.Block(4, 4, 11, 11, pen.Region());
    pen.Frame(3, 3, 12, 12);
}

// The inversions: the whole plane framed, the region's complement shaded, the region left clear.
void InvertTime(const Pen& pen)
{
    pen.Frame(1, 1, 14, 14);
    pen.Block(2, 2, 5, 13, pen.Region());
    pen.Block(10, 2, 13, 13, pen.Region());
    pen.Block(5, 2, 6, 13);
    pen.Block(9, 2, 10, 13);
}

void InvertFreq(const Pen& pen)
{
    pen.Frame(1, 1, 14, 14);
    pen.Block(2, 2, 13, 5, pen.Region());
    pen.Block(2, 10, 13, 13, pen.Region());
    pen.Block(2, 5, 13, 6);
    pen.Block(2, 9, 13, 10);
}

void InvertBox(const Pen& pen)
{
    pen.Frame(1, 1, 14, 14);
    pen.Block(2, 2, 13, 5, pen.Region());
    pen.Block(2, 10, 13, 13, pen.Region());
    pen.Block(2, 5, 5, 10, pen.Region());
    pen.Block(10, 5, 13, 10, pen.Region());
    pen.Frame(5, 5, 10, 10);
}

void ClearSelection(const Pen& pen)
{
    pen.Frame(2, 2, 13, 13);
    pen.Line(5, 5, 10, 10, 1.5f);
    pen.Line(10, 5, 5, 10, 1.5f);
}

// A loop of rope with its end hanging down to the left.
void Lasso(const Pen& pen)
{
    std::vector<std::pair<float, float>> loop;
    constexpr int kSteps = 28;
    const float tilt = -0.3f;
    for (int i = 0; i <= kSteps; ++i) {
        const float a = 2 * kPi * float(i) / kSteps;
        const float ex = 5.0f * std::cos(a), ey = 3.3f * std::sin(a);
        loop.emplace_back(8.2f + ex * std::cos(tilt) - ey * std::sin(tilt),
                          5.6f + ex * std::sin(tilt) + ey * std::cos(tilt));
    }
    pen.Polyline(loop, 1.5f);
    pen.Polyline({{5.0f, 8.6f}, {4.1f, 10.2f}, {4.6f, 11.6f}, {3.6f, 13.0f}, {2.2f, 13.8f}}, 1.4f);
    pen.Disc(5.1f, 8.6f, 1.1f);
}

// A brush lying from the upper right: handle, ferrule and a full tuft of bristles ending in a point.
void Brush(const Pen& pen)
{
    // Along the brush from the handle's end toward the tip, and across it.
    const auto at = [](float along, float across) {
        constexpr float kHalf = 0.7071f;
        return std::pair<float, float> {13.6f - kHalf * along + kHalf * across, 1.4f + kHalf * along + kHalf * across};
    };
    pen.Fill({at(0.0f, -0.9f), at(0.0f, 0.9f), at(5.6f, 0.9f), at(5.6f, -0.9f)});
    pen.Fill({at(6.0f, -1.6f), at(6.0f, 1.6f), at(7.4f, 1.6f), at(7.4f, -1.6f)});
    pen.Fill({at(7.8f, -1.8f), at(7.8f, 1.8f), at(9.8f, 2.5f), at(12.0f, 2.0f), at(14.6f, 0.4f), at(15.2f, -0.6f),
              at(12.0f, -1.6f), at(9.8f, -2.2f)});
}

// A rubber block standing on its corner, the working end solid, on the line it wipes.
void Eraser(const Pen& pen)
{
    const float ux = 0.7071f, uy = -0.7071f, vx = 0.7071f, vy = 0.7071f;
    const auto at = [&](float along, float across) {
        return std::pair<float, float> {7.6f + ux * along + vx * across, 7.0f + uy * along + vy * across};
    };
    pen.Fill({at(-5.4f, -2.6f), at(-1.4f, -2.6f), at(-1.4f, 2.6f), at(-5.4f, 2.6f)});
    pen.Polyline({at(-1.4f, -2.6f), at(5.4f, -2.6f), at(5.4f, 2.6f), at(-1.4f, 2.6f)}, 1.2f);
    pen.Line(6.5f, 13.5f, 13.5f, 13.5f, 1.0f);
}

// A four-pointed star at the point of a wand, with a spark beside it.
void Wand(const Pen& pen)
{
    pen.Line(1.6f, 13.4f, 8.4f, 6.6f, 1.9f);
    const float cx = 10.5f, cy = 4.5f, outer = 4.0f, inner = 1.0f;
    pen.Fill({{cx, cy - outer},
              {cx + inner, cy - inner},
              {cx + outer, cy},
              {cx + inner, cy + inner},
              {cx, cy + outer},
              {cx - inner, cy + inner},
              {cx - outer, cy},
              {cx - inner, cy - inner}});
    pen.Block(3.0f, 4.0f, 6.0f, 5.0f);
    pen.Block(4.0f, 3.0f, 5.0f, 6.0f);
    pen.Block(12.0f, 10.0f, 13.0f, 11.0f);
}

// A magnifier: lens ring and handle; the mark inside says what it does.
void Magnifier(const Pen& pen)
{
    pen.Ring(6.5f, 6.5f, 4.4f, 1.5f);
    pen.Line(9.7f, 9.7f, 13.8f, 13.8f, 2.4f);
}

void ZoomIn(const Pen& pen)
{
    Magnifier(pen);
    pen.Block(4.5f, 6.0f, 8.5f, 7.0f);
    pen.Block(6.0f, 4.5f, 7.0f, 8.5f);
}

void ZoomOut(const Pen& pen)
{
    Magnifier(pen);
    pen.Block(4.5f, 6.0f, 8.5f, 7.0f);
}

void ZoomSelection(const Pen& pen)
{
    Magnifier(pen);
    pen.Block(5.0f, 5.0f, 8.0f, 8.0f);
}

// Play: a triangle pointing along time, set a little left so that it looks centred.
void Play(const Pen& pen)
{
    pen.Fill({{4.5f, 2.5f}, {12.5f, 7.5f}, {4.5f, 12.5f}});
}

// A screen with a play mark in it on a small stand, for videos.
void Video(const Pen& pen)
{
    pen.Frame(1.0f, 2.5f, 14.0f, 11.5f);
    pen.Fill({{6.0f, 4.6f}, {10.4f, 7.0f}, {6.0f, 9.4f}});
    pen.Block(7.0f, 11.5f, 8.0f, 12.6f);
    pen.Block(4.5f, 12.6f, 10.5f, 13.5f);
}

// A page with its corner folded over and lines of text, for the documentation.
void Document(const Pen& pen)
{
    pen.Polyline({{3.5f, 1.5f}, {9.0f, 1.5f}, {11.5f, 4.0f}, {11.5f, 13.5f}, {3.5f, 13.5f}, {3.5f, 1.5f}}, 1.0f);
    pen.Polyline({{9.0f, 1.5f}, {9.0f, 4.0f}, {11.5f, 4.0f}}, 1.0f);
    for (const float y : {6.5f, 8.5f, 10.5f})
        pen.Line(5.5f, y, 9.5f, y, 0.8f);
}

// An open hand raised, four fingers and the thumb, for dragging the view.
void Hand(const Pen& pen)
{
    const float tops[] = {3.0f, 1.8f, 2.4f, 4.0f};
    for (int i = 0; i < 4; ++i) {
        const float left = 4.0f + 2.0f * float(i);
        pen.Block(left, tops[i] + 0.6f, left + 1.4f, 9.0f);
        pen.Disc(left + 0.7f, tops[i] + 0.7f, 0.7f);
    }
    pen.Fill({{4.0f, 8.0f}, {11.4f, 8.0f}, {11.4f, 10.6f}, {10.0f, 13.6f}, {5.6f, 13.6f}, {4.0f, 11.4f}});
    pen.Line(2.0f, 7.4f, 4.9f, 10.9f, 1.4f);
}

// A gear of eight teeth round a hole.
void Options(const Pen& pen)
{
    constexpr int kTeeth = 8;
    constexpr float kOuter = 6.7f, kRoot = 4.9f, kHole = 2.0f;
    constexpr float kTopHalf = 0.2f, kBaseHalf = 0.3f;
    const float cx = 7.5f, cy = 7.5f;
    std::vector<std::pair<float, float>> gear, hole;
    const auto polar = [&](float r, float a) {
        return std::pair<float, float> {cx + r * std::cos(a), cy + r * std::sin(a)};
    };
    for (int t = 0; t < kTeeth; ++t) {
        const float a = 2 * kPi * float(t) / kTeeth;
        gear.push_back(polar(kRoot, a - kBaseHalf));
        gear.push_back(polar(kOuter, a - kTopHalf));
        gear.push_back(polar(kOuter, a + kTopHalf));
        gear.push_back(polar(kRoot, a + kBaseHalf));
        // The root between this tooth and the next.
        gear.push_back(polar(kRoot, a + kPi / kTeeth));
    }
    constexpr int kHoleSteps = 24;
    for (int i = kHoleSteps; i > 0; --i)
        hole.push_back(polar(kHole, 2 * kPi * float(i) / kHoleSteps));
    pen.FillContours({gear, hole});
}

// A question mark: a hook over a short stem, and the dot.
void Help(const Pen& pen)
{
    const float cx = 7.5f, cy = 5.0f, r = 3.0f;
    std::vector<std::pair<float, float>> hook;
    constexpr int kSteps = 16;
    // From the left side over the top to the lower right, then in to the stem.
    const float from = 200.0f / 180.0f * kPi, to = -35.0f / 180.0f * kPi;
    for (int i = 0; i <= kSteps; ++i) {
        const float a = from + (to - from) * float(i) / kSteps;
        hook.emplace_back(cx + r * std::cos(a), cy - r * std::sin(a));
    }
    hook.emplace_back(cx, 8.6f);
    hook.emplace_back(cx, 10.0f);
    pen.Polyline(hook, 1.9f);
    pen.Disc(cx, 12.6f, 1.25f);
}

struct Entry {
    const char* name;
    void (*draw)(const Pen&);
};

constexpr Entry kGlyphs[] = {
    {"select-time", SelectTime},
    {"select-box", SelectBox},
    {"select-freq", SelectFreq},
    {"invert-time", InvertTime},
    {"invert-box", InvertBox},
    {"invert-freq", InvertFreq},
    {"clear-selection", ClearSelection},
    {"lasso", Lasso},
    {"brush", Brush},
    {"eraser", Eraser},
    {"wand", Wand},
    {"zoom-in", ZoomIn},
    {"zoom-out", ZoomOut},
    {"zoom-selection", ZoomSelection},
    {"hand", Hand},
    {"play", Play},
    {"options", Options},
    {"help", Help},
    {"video", Video},
    {"document", Document},
};

const Entry* Find(const std::string& name)
{
    for (const Entry& entry : kGlyphs)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

} // namespace

bool IsToolGlyph(const std::string& name)
{
    return Find(name) != nullptr;
}

bool DrawToolGlyph(UI::AGGRenderer& renderer, const std::string& name, float x, float y, float w, float h,
                   uint32_t color)
{
    const Entry* entry = Find(name);
    if (entry == nullptr)
        return false;
    entry->draw(Pen(renderer, x, y, w, h, color));
    return true;
}

} // namespace SkinGen
