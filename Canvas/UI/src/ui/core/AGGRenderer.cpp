/*
 * Draws anti-aliased shapes by feeding AGG paths to one rasterizer and blending the resulting
 * coverage into a bound pixel buffer. The drawing calls share the helper behind engine_ and follow
 * one order: set the clip, set the gamma where the call takes one, reset the rasterizer, add the
 * path, render. Solid colours pass through the renderer that knows the composition mode, gradients
 * through the plain one. Coordinates get the engine's offset while the path is built, so the
 * buffer's first pixel may lie away from the caller's origin. Binding through Attach or the image
 * constructor decides the buffer, clip and offset that later calls use.
 */
#include "ui/core/AGGRenderer.h"

#include "ui/core/AGGRenderHelper.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/MemoryDrawContext.h"

#include <agg_arc.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace UI {

namespace {

// Splits 0xAARRGGBB into AGG's red, green, blue, alpha order: 0x80FF0000 becomes red 255, green 0,
// blue 0, alpha 128.
agg::rgba8 ToAgg(uint32_t color)
{
    return agg::rgba8((color >> 16) & 0xFFu, (color >> 8) & 0xFFu, color & 0xFFu, color >> 24);
}

// The rasterizer's coverage table: entry i = floor((i / 255)^g x 255 + 0.5).
struct GammaTable {
    double g;
    // AGG calls this with i / 255 and scales the result by 255 again, so the value is rounded to a
    // whole step here and divided back. With g = 2 and i = 128, 64.25 + 0.5 floors to 64, and 64 /
    // 255 is returned.
    double operator()(double x) const
    {
        const double i = std::round(x * 255.0);
        return std::floor(std::pow(i / 255.0, g) * 255.0 + 0.5) / 255.0;
    }
};

// The 256 colours of a two-colour gradient, as AGG's span generator reads them.
struct GradientColors {
    GradientColors(uint32_t color1, uint32_t color2)
    {
        for (unsigned i = 0; i < 256; ++i)
            table[i] = ToAgg(AGGRenderer::GradientEntry(color1, color2, i));
    }
    // AGG's gradient span generator asks for size() and operator[] and clamps its index to this
    // range, so the size has to match the table.
    static unsigned size() { return 256; }
    const agg::rgba8& operator[](unsigned i) const { return table[i]; }
    std::array<agg::rgba8, 256> table;
};

// Rect edges are inclusive while the rasterizer's box ends at a coordinate, hence the + 1: left 0
// and right 9 cover ten pixels and give the box 0 to 10. Setting the box also resets the
// rasterizer, so this has to come before any path is added.
void ClipTo(AGGRenderHelperRGBA& e, const Rect& clip)
{
    e.rasterizer_.clip_box(clip.left, clip.top, clip.right + 1.0, clip.bottom + 1.0);
}

// Rebuilding the coverage table costs 256 pow calls, so it happens only when the value changes.
// The table stays in the rasterizer, and calls without a gamma argument draw with the last one
// set.
void UseGamma(AGGRenderHelperRGBA& e, float gamma)
{
    if (gamma == e.gamma_)
        return;
    e.rasterizer_.gamma(GammaTable {gamma});
    e.gamma_ = gamma;
}

void RenderSolid(AGGRenderHelperRGBA& e, uint32_t color)
{
    // compositeBase_ is what applies the mode from SetCompositionMode. The scan line is the
    // engine's own, so its storage is reused between drawings.
    agg::render_scanlines_aa_solid(e.rasterizer_, e.scanline_, e.compositeBase_, ToAgg(color));
}

// A gradient along x (or y when vertical) from the smallest to the largest coordinate given,
// blended plainly whatever the composition mode.
void RenderGradient(AGGRenderHelperRGBA& e, const float* xs, const float* ys, int count, uint32_t color1,
                    uint32_t color2, bool vertical)
{
    const float* along = vertical ? ys : xs;
    // The rasterized path already contains the offset, so the gradient's ends need the same shift
    // or the colours would slide against the shape.
    const double shift = vertical ? e.offset_.y : e.offset_.x;
    // Both iterators are dereferenced below, so count must be at least 1; the public callers
    // return early otherwise.
    const auto [low, high] = std::minmax_element(along, along + count);
    GradientColors colors(color1, color2);
    agg::trans_affine identity;
    // The interpolator keeps a pointer to the matrix, so identity has to outlive the rendering.
    // With low 10 and high 110, a sample at x = 60 takes table entry (60 - 10) * 256 / 100 = 128.
    agg::span_interpolator_linear<> interpolator(identity);
    agg::span_allocator<agg::rgba8> allocator;
    agg::scanline_u8 scanline;
    if (vertical) {
        agg::gradient_y shape;
        agg::span_gradient<agg::rgba8, agg::span_interpolator_linear<>, agg::gradient_y, GradientColors> spans(
            interpolator, shape, colors, *low + shift, *high + shift);
        agg::render_scanlines_aa(e.rasterizer_, scanline, e.base_, allocator, spans);
    } else {
        agg::gradient_x shape;
        agg::span_gradient<agg::rgba8, agg::span_interpolator_linear<>, agg::gradient_x, GradientColors> spans(
            interpolator, shape, colors, *low + shift, *high + shift);
        agg::render_scanlines_aa(e.rasterizer_, scanline, e.base_, allocator, spans);
    }
}

// The path is left open, so a stroke gets two ends instead of a joining segment. Values widen to
// double before the offset is added, and a single point yields a lone move_to.
agg::path_storage OpenPath(const float* xs, const float* ys, int count, const Point& offset)
{
    agg::path_storage path;
    for (int i = 0; i < count; ++i) {
        const double x = double(xs[i]) + offset.x, y = double(ys[i]) + offset.y;
        if (i == 0)
            path.move_to(x, y);
        else
            path.line_to(x, y);
    }
    return path;
}

// Sums the segment lengths without the offset, which cannot change them. The points (0,0), (3,4),
// (3,10) give 5 + 6 = 11; a single point gives 0.
double PathLength(const float* xs, const float* ys, int count)
{
    double total = 0;
    for (int i = 1; i < count; ++i)
        total += std::hypot(double(xs[i]) - xs[i - 1], double(ys[i]) - ys[i - 1]);
    return total;
}

// Polygon points in 24.8 subpixels, truncated toward zero; the rasterizer closes each contour.
void AddContour(AGGRenderHelperRGBA& e, const float* xs, const float* ys, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // The integer move_to and line_to take subpixel units, 256 to a pixel, so 10.7 becomes
        // 2739. The offset is added before the truncation, so the shifted position is what gets
        // rounded.
        const int x = static_cast<int>((double(xs[i]) + e.offset_.x) * 256.0);
        const int y = static_cast<int>((double(ys[i]) + e.offset_.y) * 256.0);
        if (i == 0)
            e.rasterizer_.move_to(x, y);
        else
            e.rasterizer_.line_to(x, y);
    }
}

// Leaves the polygon's coverage in the rasterizer for RenderSolid or RenderGradient. Under the
// non-zero rule the middle of a self-crossing star is filled too.
void RasterizePolygon(AGGRenderHelperRGBA& e, const float* xs, const float* ys, int count)
{
    ClipTo(e, e.clip_);
    e.rasterizer_.reset();
    e.rasterizer_.filling_rule(agg::fill_non_zero);
    AddContour(e, xs, ys, size_t(count));
}

// Source is any AGG vertex source, here an arc, ellipse, path or dash stage. It is held by
// reference and read during add_path, so it only has to live through this call. The caller sets
// clip and gamma first.
template <typename Source>
void Stroke(AGGRenderHelperRGBA& e, Source& source, float width, bool roundMiter, uint32_t color)
{
    agg::conv_stroke<Source> stroke(source);
    stroke.width(width);
    // Otherwise AGG's default miter join stays. The round variant replaces a miter that would
    // exceed the limit with a round join, so sharp corners do not grow spikes.
    if (roundMiter)
        stroke.line_join(agg::miter_join_round);
    e.rasterizer_.reset();
    e.rasterizer_.add_path(stroke);
    RenderSolid(e, color);
}

// One dash and one gap (fitted to whole periods over length when asked), stroked with join 4.
void StrokeDashed(AGGRenderHelperRGBA& e, agg::path_storage& path, double length, float width, float dash, float gap,
                  float dashStart, bool fit, uint32_t color)
{
    double on = dash, off = gap;
    if (fit)
        std::tie(on, off) = AGGRenderer::FitDash(length, dash, gap);
    agg::conv_dash<agg::path_storage> dashed(path);
    dashed.add_dash(on, off);
    // The start shifts the pattern along the path. It is passed on unscaled even when the dash and
    // gap were fitted.
    dashed.dash_start(dashStart);
    Stroke(e, dashed, width, true, color);
}

} // namespace

AGGRenderer::AGGRenderer(const String& name, DrawContext& context) : name_(name)
{
    Attach(context);
}

AGGRenderer::AGGRenderer(DIBits& image, const Rect& rect, bool useRect)
{
    // Without useRect the whole image is the target and rect is ignored.
    const Rect area = useRect ? rect : image.Bounds();
    engine_ = std::make_unique<AGGRenderHelperRGBA>();
    // A corner outside the image leaves nothing to draw on.
    if (image.IsEmpty() || area.left < 0 || area.top < 0 || area.left >= image.Width() || area.top >= image.Height()) {
        // An empty binding instead of a missing engine: HasEngine stays true, the size is (0, 0)
        // and the clip is empty.
        engine_->Bind(nullptr, 0, 0, 0, Rect {0, -1, 0, -1});
        return;
    }
    // The offset is counted in four-byte pixels, not bytes: top 2, left 5 and a stride of 100
    // start at pixel 205. Bind takes its stride in bytes, hence the * 4 below.
    auto* start = reinterpret_cast<uint8_t*>(image.Pixels() + static_cast<size_t>(area.top) * image.Stride() +
                                             area.left);
    // The buffer runs to the image's edges and the rectangle becomes a clip relative to its own
    // corner. Bind cuts off whatever part reaches past the image.
    engine_->Bind(start, image.Width() - area.left, image.Height() - area.top, image.Stride() * 4,
                  {0, area.right - area.left, 0, area.bottom - area.top});
}

// Defined here because the header only declares the helper class, and unique_ptr needs the
// complete type to delete it.
AGGRenderer::~AGGRenderer() = default;

// A context of another kind changes nothing: a new renderer stays without an engine, and an
// attached one keeps its earlier target.
void AGGRenderer::Attach(DrawContext& context)
{
    auto* memory = dynamic_cast<MemoryDrawContext*>(&context);
    if (memory == nullptr)
        return;
    if (!engine_)
        engine_ = std::make_unique<AGGRenderHelperRGBA>();
    const std::shared_ptr<Native::DIBSection>& surface = memory->GetSurface();
    if (!surface || surface->Pixels() == nullptr) {
        engine_->Bind(nullptr, 0, 0, 0, Rect {0, -1, 0, -1});
        return;
    }
    const Point origin = memory->GetOrigin();
    // The buffer has to start inside the surface, so a negative origin is clamped and the rest
    // becomes the offset. Origin x = -20 starts at pixel 0 with offset -20, so coordinate 30 lands
    // on pixel 10; origin x = 15 starts at pixel 15 with offset 0.
    const int startX = std::clamp(origin.x, 0, surface->Width());
    const int startY = std::clamp(origin.y, 0, surface->Height());
    auto* start = reinterpret_cast<uint8_t*>(surface->Pixels() + static_cast<size_t>(startY) * surface->Stride() +
                                             startX);
    const Rect clip = memory->GetClipRect();
    // The clip is shifted by the clamped start, not by the origin, because it is compared with
    // buffer pixels and not with the caller's coordinates.
    engine_->Bind(start, surface->Width() - startX, surface->Height() - startY, surface->Stride() * 4,
                  {clip.left - startX, clip.right - startX, clip.top - startY, clip.bottom - startY},
                  {origin.x - startX, origin.y - startY});
}

// The size reaches from the bound corner to the surface's far edges; the clip does not reduce it.
Size AGGRenderer::GetSize() const
{
    return engine_ ? Size {engine_->width_, engine_->height_} : Size {0, 0};
}

void AGGRenderer::SetCompositionMode(int mode)
{
    if (engine_)
        engine_->composite_.SetMode(mode);
}

unsigned AGGRenderer::CircleSteps(float r)
{
    // The max keeps a negative radius out of sqrt. A radius of 100 gives 10 + 32 = 42 steps.
    return static_cast<unsigned>(std::lround(std::sqrt(std::max(r, 0.0f)))) + 32;
}

std::pair<double, double> AGGRenderer::FitDash(double length, double dash, double gap)
{
    // n is the number of periods in the length and k the nearest whole number. Length 103 with
    // dash 6 and gap 4 gives n = 10.3 and k = 10, so 6.18 and 4.12, and ten periods of 10.3 fill
    // 103. The lower bound of 1 leaves short paths unscaled and keeps k from becoming 0.
    const double n = std::max(length / (dash + gap), 1.0);
    const double k = std::trunc(n + 0.5);
    return {dash * n / k, gap * n / k};
}

uint32_t AGGRenderer::GradientEntry(uint32_t color1, uint32_t color2, unsigned i)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((color1 >> shift) & 0xFFu), b = int((color2 >> shift) & 0xFFu);
        // Each byte moves from a towards b by i / 256, rounded down, and stays between the two, so
        // it cannot spill into its neighbour. From 0 to 200, entry 128 is 100 and entry 255 is
        // 199: a rising channel stops just short of the second colour.
        out |= static_cast<uint32_t>(a + (((b - a) * int(i)) >> 8)) << shift;
    }
    return out;
}

void AGGRenderer::DrawArc(float x, float y, float width, float r, float angle1, float angle2, uint32_t color,
                          float gamma)
{
    if (!engine_)
        return;
    AGGRenderHelperRGBA& e = *engine_;
    ClipTo(e, e.clip_);
    UseGamma(e, gamma);
    // Negated angles count counter-clockwise where y grows downward, and the false flag makes AGG
    // sweep the same way. From 0 to pi / 2 the arc runs from the rightmost point to the top.
    agg::arc arc(double(x) + e.offset_.x, double(y) + e.offset_.y, r, r, -angle1, -angle2, false);
    arc.approximation_scale(1.0);
    Stroke(e, arc, width, false, color);
}

void AGGRenderer::FillCircle(float x, float y, float r, uint32_t color)
{
    if (!engine_)
        return;
    AGGRenderHelperRGBA& e = *engine_;
    ClipTo(e, e.clip_);
    agg::ellipse circle(double(x) + e.offset_.x, double(y) + e.offset_.y, r, r, CircleSteps(r));
    e.rasterizer_.reset();
    e.rasterizer_.add_path(circle);
    RenderSolid(e, color);
}

void AGGRenderer::StrokeCircle(float x, float y, float width, float r, uint32_t color, float gamma)
{
    if (!engine_)
        return;
    AGGRenderHelperRGBA& e = *engine_;
    ClipTo(e, e.clip_);
    UseGamma(e, gamma);
    agg::ellipse circle(double(x) + e.offset_.x, double(y) + e.offset_.y, r, r, CircleSteps(r));
    // The stroke is centred on the radius: r = 10 and width 4 cover the ring from 8 to 12.
    Stroke(e, circle, width, false, color);
}

void AGGRenderer::DrawLine(float x0, float y0, float x1, float y1, float width, uint32_t color)
{
    if (!engine_)
        return;
    AGGRenderHelperRGBA& e = *engine_;
    ClipTo(e, e.clip_);
    const float xs[] = {x0, x1}, ys[] = {y0, y1};
    agg::path_storage path = OpenPath(xs, ys, 2, e.offset_);
    Stroke(e, path, width, false, color);
}

void AGGRenderer::StrokePolyline(const float* xs, const float* ys, int count, float width, uint32_t color, float gamma)
{
    if (!engine_ || count < 1)
        return;
    AGGRenderHelperRGBA& e = *engine_;
    ClipTo(e, e.clip_);
    UseGamma(e, gamma);
    agg::path_storage path = OpenPath(xs, ys, count, e.offset_);
    Stroke(e, path, width, true, color);
}

void AGGRenderer::StrokePolylineGradient(const float* xs, const float* ys, int count, float width, uint32_t color1,
                                         uint32_t color2, bool vertical, float gamma)
{
    if (!engine_ || count < 1)
        return;
    AGGRenderHelperRGBA& e = *engine_;
    ClipTo(e, e.clip_);
    UseGamma(e, gamma);
    agg::path_storage path = OpenPath(xs, ys, count, e.offset_);
    agg::conv_stroke<agg::path_storage> stroke(path);
    stroke.width(width);
    stroke.line_join(agg::miter_join_round);
    e.rasterizer_.reset();
    e.rasterizer_.add_path(stroke);
    // The colours span the points, not the stroke's outline, so the half width beyond the
    // outermost points shows the end colours.
    RenderGradient(e, xs, ys, count, color1, color2, vertical);
}

void AGGRenderer::StrokeDashedPolyline(const float* xs, const float* ys, int count, uint32_t color, float width,
                                       float dash, float gap, float dashStart, float gamma, bool fit)
{
    if (!engine_ || count < 1)
        return;
    AGGRenderHelperRGBA& e = *engine_;
    ClipTo(e, e.clip_);
    UseGamma(e, gamma);
    agg::path_storage path = OpenPath(xs, ys, count, e.offset_);
    StrokeDashed(e, path, PathLength(xs, ys, count), width, dash, gap, dashStart, fit, color);
}

void AGGRenderer::StrokeDashedPaths(const std::vector<float>& xs, const std::vector<float>& ys,
                                    const std::vector<Contour>& more, float width, const Rect& rect, uint32_t color,
                                    float dash, float gap, float dashStart, float gamma, bool fit)
{
    // A colour up to 0x00FFFFFF has alpha 0, so the path work is skipped.
    if (!engine_ || xs.size() != ys.size() || xs.empty() || color <= 0x00FFFFFFu)
        return;
    AGGRenderHelperRGBA& e = *engine_;
    ClipTo(e, rect.Intersect(e.clip_));
    UseGamma(e, gamma);
    agg::path_storage path = OpenPath(xs.data(), ys.data(), int(xs.size()), e.offset_);
    for (const Contour& contour : more) {
        if (contour.first.size() != contour.second.size() || contour.first.empty())
            continue;
        agg::path_storage next = OpenPath(contour.first.data(), contour.second.data(), int(contour.first.size()),
                                          e.offset_);
        // Each contour begins with its own move_to, so the paths stay separate and the dash
        // pattern starts afresh on each.
        path.concat_path(next);
    }
    // The fit comes from the first path alone.
    StrokeDashed(e, path, PathLength(xs.data(), ys.data(), int(xs.size())), width, dash, gap, dashStart, fit, color);
}

void AGGRenderer::StrokeDashedRuns(const std::vector<DashedRun>& runs, float width, const Rect& rect, uint32_t color,
                                   float dash, float gap, float gamma)
{
    if (!engine_ || runs.empty() || color <= 0x00FFFFFFu)
        return;
    AGGRenderHelperRGBA& e = *engine_;
    ClipTo(e, rect.Intersect(e.clip_));
    UseGamma(e, gamma);
    e.rasterizer_.reset();
    auto& dashed = e.dashedPolyline_;
    auto& stroke = e.dashedStroke_;
    // The stage outlives the call and add_dash appends, so the previous drawing's pattern has to
    // go first.
    dashed.remove_all_dashes();
    dashed.add_dash(dash, gap);
    stroke.width(width);
    stroke.line_join(agg::miter_join_round);
    for (const DashedRun& run : runs) {
        if (run.count < 1)
            continue;
        // The polyline only keeps the pointers. add_path below rewinds the stages and reads the
        // points at once, so start and points must be set before it, for each run.
        e.polyline_.Set(run.xs, run.ys, run.count, e.offset_.x, e.offset_.y);
        dashed.dash_start(run.dashStart);
        e.rasterizer_.add_path(stroke);
    }
    // The runs share one coverage pass, so overlapping pieces are blended once and a translucent
    // colour does not darken there.
    RenderSolid(e, color);
}

void AGGRenderer::FillPolygon(const float* xs, const float* ys, int count, uint32_t color)
{
    if (!engine_ || count < 1)
        return;
    RasterizePolygon(*engine_, xs, ys, count);
    RenderSolid(*engine_, color);
}

void AGGRenderer::FillPolygonGradient(const float* xs, const float* ys, int count, uint32_t color1, uint32_t color2,
                                      bool vertical)
{
    if (!engine_ || count < 1)
        return;
    RasterizePolygon(*engine_, xs, ys, count);
    RenderGradient(*engine_, xs, ys, count, color1, color2, vertical);
}

// The contours are filled as one shape under the non-zero rule: one inside another cuts a hole if
// it winds the opposite way and merges if it winds the same way. Contours with unequal coordinate
// lists are left out.
void AGGRenderer::FillPaths(const std::vector<float>& xs, const std::vector<float>& ys,
                            const std::vector<Contour>& more, const Rect& rect, uint32_t color)
{
    if (!engine_ || xs.size() != ys.size() || xs.empty())
        return;
    AGGRenderHelperRGBA& e = *engine_;
    ClipTo(e, rect.Intersect(e.clip_));
    e.rasterizer_.reset();
    e.rasterizer_.filling_rule(agg::fill_non_zero);
    AddContour(e, xs.data(), ys.data(), xs.size());
    for (const Contour& contour : more)
        if (contour.first.size() == contour.second.size())
            AddContour(e, contour.first.data(), contour.second.data(), contour.first.size());
    RenderSolid(e, color);
}

} // namespace UI
