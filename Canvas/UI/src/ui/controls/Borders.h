#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"

#include <cstdint>
#include <optional>

namespace UI {

class DrawContext;
class Window;

// A thin frame or soft shadow around a rectangle, drawn at the end of its owner's drawing.
// Every alpha it draws with is scaled by the owner's effective alpha. Not a window; the owner
// keeps the rectangle up to date. UI thread only.
class Borders {
public:
    enum BorderStyle : uint32_t {
        kNone = 0,
        kOutline = 1,
        kShadowFromTop = 2,
        kShadowFromTopLeft = 3,
        kRoundedRect = 4,
        kRoundedRectShadowBottomRight = 5,
    };
    static constexpr const char* kStyleTypeName = "Border Style";
    static constexpr const char* kStyleNames[] = {"None",
                                                  "Outline",
                                                  "Shadow From Top",
                                                  "Shadow From Top Left",
                                                  "Rounded Rect",
                                                  "Rounded Rect Shadow Bottom Right"};

    // Without a rectangle (0, 99, 0, 99). A palette name takes its colour at once when the palette
    // has it. The first renderer of a canvas registers the "Border Style" names there.
    Borders(Window* owner, BorderStyle style, std::optional<uint32_t> color, std::optional<Rect> rect = std::nullopt,
            std::optional<String> paletteName = std::nullopt);
    Borders(const Borders&) = delete;
    Borders& operator=(const Borders&) = delete;
    virtual ~Borders() = default;

    // A style outside 0-5 (from a layout) draws nothing.
    virtual void Draw(DrawContext& context);
    virtual void RefreshColor();

    void SetRect(const Rect& rect) { rect_ = rect; }
    Rect GetRect() const { return rect_; }
    void SetColor(std::optional<uint32_t> color) { color_ = color; }
    std::optional<uint32_t> GetColor() const { return color_; }
    void SetStyle(BorderStyle style) { style_ = style; }
    BorderStyle GetStyle() const { return style_; }

private:
    Window* owner_;
    Rect rect_;
    std::optional<uint32_t> color_;
    BorderStyle style_;
    std::optional<String> paletteName_;
};

} // namespace UI
