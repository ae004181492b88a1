#pragma once

// The AGG side of vector drawing: only AGGRenderer.cpp and its tests include this.

#include "ui/core/AGGCompositing.h"
#include "ui/core/Geometry.h"

#include <agg_basics.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include <cstdint>

namespace UI {

// A pixel format that blends solid spans through the toolkit's composition modes; the base
// renderer and the solid scan-line renderer need no more of it than this.
class AGGCompositePixelFormat {
public:
    using color_type = agg::rgba8;
    using order_type = agg::order_bgra;
    using value_type = color_type::value_type;
    using row_data = agg::rendering_buffer::row_data;

    explicit AGGCompositePixelFormat(agg::rendering_buffer& buffer) : buffer_(&buffer) {}

    void SetMode(int mode) { mode_ = mode; }
    int GetMode() const { return mode_; }

    unsigned width() const { return buffer_->width(); }
    unsigned height() const { return buffer_->height(); }

    void blend_pixel(int x, int y, const color_type& c, agg::int8u cover)
    {
        AGGComposition::BlendPixel(mode_, buffer_->row_ptr(y) + x * 4, c.r, c.g, c.b, c.a, cover);
    }
    void blend_hline(int x, int y, unsigned length, const color_type& c, agg::int8u cover)
    {
        AGGComposition::BlendSpan(mode_, buffer_->row_ptr(y) + x * 4, length, c.r, c.g, c.b, c.a, nullptr, cover);
    }
    void blend_solid_hspan(int x, int y, unsigned length, const color_type& c, const agg::int8u* covers)
    {
        AGGComposition::BlendSpan(mode_, buffer_->row_ptr(y) + x * 4, length, c.r, c.g, c.b, c.a, covers, 0);
    }

private:
    agg::rendering_buffer* buffer_;
    int mode_ = AGGComposition::kSourceOver;
};

// A polyline read straight from float coordinate lists, shifted by an offset: the vertices and
// commands an open path built from the same points gives, without copying them first.
class AGGFloatPolyline {
public:
    void Set(const float* xs, const float* ys, int count, double dx, double dy)
    {
        xs_ = xs;
        ys_ = ys;
        count_ = count;
        dx_ = dx;
        dy_ = dy;
        next_ = 0;
    }
    void rewind(unsigned) { next_ = 0; }
    unsigned vertex(double* x, double* y)
    {
        if (next_ >= count_)
            return agg::path_cmd_stop;
        *x = double(xs_[next_]) + dx_;
        *y = double(ys_[next_]) + dy_;
        return next_++ == 0 ? agg::path_cmd_move_to : agg::path_cmd_line_to;
    }

private:
    const float* xs_ = nullptr;
    const float* ys_ = nullptr;
    int count_ = 0;
    int next_ = 0;
    double dx_ = 0.0;
    double dy_ = 0.0;
};

// What every vector engine holds: the target, its renderers, the clip, the rasterizer and its
// gamma, and the composition mode.
template <typename PixelFormat> class AGGRenderHelper {
public:
    AGGRenderHelper() : pixels_(buffer_), base_(pixels_), solid_(base_), composite_(buffer_), compositeBase_(composite_)
    {
    }
    virtual ~AGGRenderHelper() = default;
    AGGRenderHelper(const AGGRenderHelper&) = delete;
    AGGRenderHelper& operator=(const AGGRenderHelper&) = delete;

    // Re-points the engine; the gamma and the composition mode stay.
    void Bind(uint8_t* start, int width, int height, int strideBytes, const Rect& clip, const Point& offset = {})
    {
        offset_ = offset;
        width_ = width > 0 ? width : 0;
        height_ = height > 0 ? height : 0;
        buffer_.attach(start, static_cast<unsigned>(width_), static_cast<unsigned>(height_), strideBytes);
        base_.attach(pixels_);
        compositeBase_.attach(composite_);
        base_.clip_box(0, 0, width_ - 1, height_ - 1);
        compositeBase_.clip_box(0, 0, width_ - 1, height_ - 1);
        clip_ = clip.Intersect({0, width_ - 1, 0, height_ - 1});
    }

    int width_ = 0;
    int height_ = 0;
    agg::rendering_buffer buffer_;
    PixelFormat pixels_;
    agg::renderer_base<PixelFormat> base_;
    agg::renderer_scanline_aa_solid<agg::renderer_base<PixelFormat>> solid_;
    Rect clip_ {0, -1, 0, -1};
    // Added to every coordinate: non-zero only where the origin lies left of or above the
    // surface, whose first pixel then starts the target.
    Point offset_;
    agg::rasterizer_scanline_aa<> rasterizer_;
    float gamma_ = 1.0f;
    AGGCompositePixelFormat composite_;
    agg::renderer_base<AGGCompositePixelFormat> compositeBase_;
};

// The toolkit's pixel words (blue, green, red, alpha bytes) with AGG's plain alpha blender.
// Its scan line and its dashed-polyline stages are kept from one drawing to the next, so that
// a drawing of many short pieces (the marching ants) does not allocate their storage each time;
// every stage starts again from its settings at each path.
class AGGRenderHelperRGBA : public AGGRenderHelper<agg::pixfmt_bgra32> {
public:
    ~AGGRenderHelperRGBA() override = default;

    agg::scanline_u8 scanline_;
    AGGFloatPolyline polyline_;
    agg::conv_dash<AGGFloatPolyline> dashedPolyline_ {polyline_};
    agg::conv_stroke<agg::conv_dash<AGGFloatPolyline>> dashedStroke_ {dashedPolyline_};
};

} // namespace UI
