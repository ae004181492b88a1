// Anti-aliased shapes through the toolkit's vector renderer beside cairo drawing the same shapes
// on the same kind of 32-bit surface: filled circles, a stroked polyline and a dashed one
// (goal: at most 1.5x cairo's time for each).
#include "ui/core/AGGRenderer.h"
#include "ui/core/DIBSection.h"
#include "ui/core/MemoryDrawContext.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

namespace {

// Times three drawing jobs, each written once for the toolkit's renderer and once for cairo, on
// surfaces of 256 by 128 pixels. Every benchmark builds its surface, curve and renderer before the
// loop, so the loop holds just path building and drawing. Nothing is cleared between iterations,
// so the shapes pile up on the same pixels. Sizes, widths, dash lengths and colour are repeated on
// both sides and must be changed together for the comparison to hold.
constexpr int kWidth = 256;
constexpr int kHeight = 128;
constexpr int kPoints = 64;

struct Curve {
    Curve()
    {
        for (int i = 0; i < kPoints; ++i) {
            // The 64 points run from x = 4 to 249.7 and y stays between 14 and 114, so the curve
            // fits the surface.
            xs.push_back(4.0f + i * 3.9f);
            ys.push_back(64.0f + 50.0f * std::sin(i * 0.2f));
        }
    }
    std::vector<float> xs, ys;
};

struct OurSurface {
    OurSurface() { context.SetSize({kWidth, kHeight}); }
    UI::MemoryDrawContext context {"Bench"};
};

struct CairoSurface {
    CairoSurface()
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cr = cairo_create(surface);
        // The same colour as 0xCCFF8040 on our side, to within rounding: alpha 0.8 x 255 = 204 =
        // 0xCC.
        cairo_set_source_rgba(cr, 1.0, 0.5, 0.25, 0.8);
    }
    ~CairoSurface()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

void BM_CirclesOurs(benchmark::State& state)
{
    OurSurface s;
    UI::AGGRenderer renderer("Bench", s.context);
    for (auto _ : state)
        for (int i = 0; i < 16; ++i)
            renderer.FillCircle(8.0f + i * 15.0f, 64.0f, 7.0f, 0xCCFF8040u);
    benchmark::DoNotOptimize(s.context.GetSurface()->Pixels());
}
BENCHMARK(BM_CirclesOurs);

void BM_CirclesCairo(benchmark::State& state)
{
    CairoSurface s;
    for (auto _ : state)
        for (int i = 0; i < 16; ++i) {
            // Filling also clears the path; otherwise the next arc would be joined to this circle
            // by a line.
            cairo_arc(s.cr, 8.0 + i * 15.0, 64.0, 7.0, 0, 2 * M_PI);
            cairo_fill(s.cr);
        }
    cairo_surface_flush(s.surface);
}
BENCHMARK(BM_CirclesCairo);

void BM_PolylineOurs(benchmark::State& state)
{
    OurSurface s;
    Curve curve;
    UI::AGGRenderer renderer("Bench", s.context);
    for (auto _ : state)
        renderer.StrokePolyline(curve.xs.data(), curve.ys.data(), kPoints, 2.0f, 0xCCFF8040u, 1.0f);
}
BENCHMARK(BM_PolylineOurs);

void BM_PolylineCairo(benchmark::State& state)
{
    CairoSurface s;
    Curve curve;
    cairo_set_line_width(s.cr, 2.0);
    cairo_set_line_join(s.cr, CAIRO_LINE_JOIN_MITER);
    for (auto _ : state) {
        cairo_move_to(s.cr, curve.xs[0], curve.ys[0]);
        for (int i = 1; i < kPoints; ++i)
            cairo_line_to(s.cr, curve.xs[size_t(i)], curve.ys[size_t(i)]);
        // Stroking consumes the path, so it has to be rebuilt in each iteration.
        cairo_stroke(s.cr);
    }
}
BENCHMARK(BM_PolylineCairo);

void BM_DashesOurs(benchmark::State& state)
{
    OurSurface s;
    Curve curve;
    UI::AGGRenderer renderer("Bench", s.context);
    for (auto _ : state)
        renderer.StrokeDashedPolyline(curve.xs.data(), curve.ys.data(), kPoints, 0xCCFF8040u, 2.0f, 6.0f, 4.0f, 0, 1.0f,
                                      false);
}
BENCHMARK(BM_DashesOurs);

void BM_DashesCairo(benchmark::State& state)
{
    CairoSurface s;
    Curve curve;
    // Six units drawn and four skipped, the same lengths that StrokeDashedPolyline is given.
    const double dashes[] = {6.0, 4.0};
    cairo_set_line_width(s.cr, 2.0);
    cairo_set_dash(s.cr, dashes, 2, 0);
    for (auto _ : state) {
        cairo_move_to(s.cr, curve.xs[0], curve.ys[0]);
        for (int i = 1; i < kPoints; ++i)
            cairo_line_to(s.cr, curve.xs[size_t(i)], curve.ys[size_t(i)]);
        cairo_stroke(s.cr);
    }
}
BENCHMARK(BM_DashesCairo);

} // namespace

BENCHMARK_MAIN();
