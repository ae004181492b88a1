#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupportFactory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace UI {

class DIBits;
class Font;
class MemoryDrawContext;
namespace Native {
class DIBSection;
}

// The surface every widget draws on: whole pixels, every operation shifted by the origin and
// cut by the clip (surface coordinates), colours 0xAARRGGBB whose alpha byte is replaced by the
// separate 0-255 alpha argument unless said otherwise. Rectangle styles: 0 outline, 1 filled,
// others draw nothing. The size reads (-1, -1) until SetSize and again after every Present.
// UI thread only.
class DrawContext {
public:
    explicit DrawContext(const String& name) : name_(name) {}
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;
    virtual ~DrawContext() = default;

    const String& GetName() const { return name_; }

    virtual void SetSize(const Size& size) = 0;
    virtual void Present(const std::vector<Rect>& rects, Native::NativeWindow window,
                         Native::NativeDeviceContext deviceContext = 0) = 0;
    virtual void PresentRect(const Rect& rect, Native::NativeWindow window,
                             Native::NativeDeviceContext deviceContext) = 0;
    virtual void Clear() = 0;
    virtual Point GetDeviceOffset() const = 0;
    virtual void SetDeviceOffset(const Point& offset) = 0;
    virtual Rect GetClipRect() const = 0;
    virtual void SetClipRect(const Rect& clip) = 0;
    virtual Rect GetBlitRect() const = 0;
    virtual void SetBlitRect(const Rect& rect) = 0;
    virtual Point GetOrigin() const = 0;
    virtual void SetOrigin(const Point& origin) = 0;
    virtual void DrawRect(const Rect& rect, int style, uint32_t color, unsigned alpha) = 0;
    virtual void DrawRoundRect(const Rect& rect, int cornerSize, int style, uint32_t color, unsigned alpha) = 0;
    virtual void DrawRoundRectFrame(const Rect& rect, int cornerSize, int thickness, uint32_t color,
                                    unsigned alpha) = 0;
    virtual void DrawLine(const Point& from, const Point& to, uint32_t color, bool antialiased, unsigned alpha) = 0;
    // The same with the end points as four coordinates.
    void DrawLine(int x0, int y0, int x1, int y1, uint32_t color, bool antialiased, unsigned alpha)
    {
        DrawLine(Point {x0, y0}, Point {x1, y1}, color, antialiased, alpha);
    }
    // Every second pixel from first to last, at x = position when vertical, else y = position.
    virtual void DrawDottedLine(bool vertical, int position, int first, int last, uint32_t color, unsigned alpha);
    virtual void BlendPixel(const Point& point, uint32_t color, unsigned alpha) = 0;
    virtual void DrawTextInRect(Font* font, const Rect& rect, const Point& point, const String& text, uint32_t color,
                                unsigned alpha, int horizontalAlign, int verticalAlign) = 0;
    virtual void DrawText(Font* font, const Point& point, const String& text, uint32_t color, unsigned alpha) = 0;
    // Image sources are addressed in their own coordinates; the origin moves only the point.
    virtual void DrawContextImage(const MemoryDrawContext& source, const Rect& sourceRect, const Point& point,
                                  bool useAlpha, unsigned alpha) = 0;
    virtual void DrawSurface(const std::shared_ptr<Native::DIBSection>& surface, const Rect& sourceRect,
                             const Point& point, bool useAlpha, unsigned alpha) = 0;
    virtual void DrawImage(const DIBits& image, const Rect& sourceRect, const Point& point, unsigned alpha) = 0;
    // Full-alpha drawing of a translucent source keeps the larger alpha.
    virtual void ComposeContextImage(const MemoryDrawContext& source, const Rect& sourceRect, const Point& point,
                                     bool useAlpha, unsigned alpha) = 0;
    // Alpha 0 asks for the image's own alpha with dithered rounding.
    virtual void DrawImageDithered(const DIBits& image, const Rect& sourceRect, const Point& point, unsigned alpha) = 0;

private:
    String name_;
};

} // namespace UI
