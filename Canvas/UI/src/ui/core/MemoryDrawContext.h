#pragma once

#include "ui/core/DrawContext.h"

#include <memory>

namespace UI {

class DIBits;

// The software drawing context: every drawing operation in pixels on a 32-bit surface, with
// the toolkit's blend rules. Host windows present through one; widgets make private ones to
// render off screen and keep the result with GrabBitmap. UI thread only.
class MemoryDrawContext : public DrawContext {
public:
    explicit MemoryDrawContext(const String& name) : DrawContext(name) {}

    void SetSize(const Size& size) override;
    void Present(const std::vector<Rect>& rects, Native::NativeWindow window,
                 Native::NativeDeviceContext deviceContext = 0) override;
    void PresentRect(const Rect& rect, Native::NativeWindow window, Native::NativeDeviceContext deviceContext) override;
    void Clear() override;
    Point GetDeviceOffset() const override { return deviceOffset_; }
    void SetDeviceOffset(const Point& offset) override { deviceOffset_ = offset; }
    Rect GetClipRect() const override { return clip_; }
    void SetClipRect(const Rect& clip) override;
    Rect GetBlitRect() const override { return blitRect_; }
    void SetBlitRect(const Rect& rect) override { blitRect_ = rect; }
    Point GetOrigin() const override { return origin_; }
    void SetOrigin(const Point& origin) override { origin_ = origin; }
    void DrawRect(const Rect& rect, int style, uint32_t color, unsigned alpha) override;
    // Corner sizes are cut to half the smaller side; below 0 they count as 0.
    void DrawRoundRect(const Rect& rect, int cornerSize, int style, uint32_t color, unsigned alpha) override;
    void DrawRoundRectFrame(const Rect& rect, int cornerSize, int thickness, uint32_t color, unsigned alpha) override;
    void DrawLine(const Point& from, const Point& to, uint32_t color, bool antialiased, unsigned alpha) override;
    // Clipped runs keep the dots where the whole line would have them.
    void DrawDottedLine(bool vertical, int position, int first, int last, uint32_t color, unsigned alpha) override;
    void BlendPixel(const Point& point, uint32_t color, unsigned alpha) override;
    void DrawTextInRect(Font* font, const Rect& rect, const Point& point, const String& text, uint32_t color,
                        unsigned alpha, int horizontalAlign, int verticalAlign) override;
    void DrawText(Font* font, const Point& point, const String& text, uint32_t color, unsigned alpha) override;
    void DrawContextImage(const MemoryDrawContext& source, const Rect& sourceRect, const Point& point, bool useAlpha,
                          unsigned alpha) override;
    void DrawSurface(const std::shared_ptr<Native::DIBSection>& surface, const Rect& sourceRect, const Point& point,
                     bool useAlpha, unsigned alpha) override;
    void DrawImage(const DIBits& image, const Rect& sourceRect, const Point& point, unsigned alpha) override;
    void ComposeContextImage(const MemoryDrawContext& source, const Rect& sourceRect, const Point& point, bool useAlpha,
                             unsigned alpha) override;
    void DrawImageDithered(const DIBits& image, const Rect& sourceRect, const Point& point, unsigned alpha) override;

    // A new surface of that size, filled with opaque black (sizes of 2^30 words or more give
    // a surface without pixels, on which drawing does nothing).
    virtual void CreateSurface(const Size& size);
    // A copy of the surface's pixels; the empty image without a surface.
    std::shared_ptr<DIBits> GrabBitmap() const;

    Size GetSize() const { return size_; }
    const std::shared_ptr<Native::DIBSection>& GetSurface() const { return surface_; }

protected:
    // The pixels a new surface lives in.
    virtual std::shared_ptr<Native::DIBSection> MakeSurface(const Size& size);

private:
    uint32_t* PixelsOrNull() const;
    Rect Shift(const Rect& rect) const;
    Point Shift(const Point& point) const;
    // Span blend (or set at alpha 255) over a rectangle already in surface coordinates.
    void FillSpan(const Rect& rect, uint32_t color, unsigned alpha);
    // The straight sides between the corners, each thickness pixels deep.
    void FillBorderBands(const Rect& rect, int cornerSize, int thickness, uint32_t color, unsigned alpha);
    // The surface pixel at (x, y), or null outside the clip or the surface.
    uint32_t* ClippedPixel(int x, int y) const;
    void PlainPixel(int x, int y, uint32_t color, unsigned alpha);
    void CoveragePixel(int x, int y, uint32_t color, float coverage);
    void FlashText(const Rect& covered, unsigned length);

    std::shared_ptr<Native::DIBSection> surface_;
    Size size_ {-1, -1};
    Rect clip_ {0, -1, 0, -1};
    Rect blitRect_ {0, -1, 0, -1};
    Point origin_;
    Point deviceOffset_;
};

} // namespace UI
