// One knob drag step from the mouse event to the presented pixels (the parameter set, the
// position worked out, the dirty region painted and presented) beside drawing the same disc,
// outline and dot with AGG directly into a buffer of the same size. Goal: at most 3x the peer.

#include "kvbase/util/params/FloatParamMemory.h"
#include "ui/controls/Knob.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

// AGG's ellipse leaves x and y unset on its stop command, which the rasterizer never reads;
// inlined here, g++ cannot see that.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 50;

void BM_KnobDragStep(benchmark::State& state)
{
    UI::Canvas canvas("KnobBench");
    UI::MemoryDrawContext context("KnobBench");
    const UI::Native::NativeWindow window = UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false);
    UI::Frame frame(&canvas, window, &context, {}, {0, kWidth - 1, 0, kHeight - 1});
    frame.SetPaintEnabled(true);
    Controller::FloatParamMemory param(0.5f, 0.0f, 1.0f, "");
    auto* knob = new UI::Knob(&frame, nullptr, "Knob", "", &param, 1);
    frame.AddTopLevelWindow(knob);
    knob->SetBounds(0, 0, kWidth, kHeight);
    // Only the disc, the outline and the dot, as the peer draws them.
    knob->ShowLabel(false);
    knob->ShowReadout(false);
    knob->GetUnit()->Hide();
    frame.Paint();
    UI::Point at {25, 25};
    frame.DispatchMouseEvent(
        UI::MouseEvent(UI::MouseEventKind::LeftDown, at, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
    int direction = -1;
    for (auto _ : state) {
        at.y += direction;
        direction = -direction;
        frame.DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::Move, at, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
        frame.Paint();
    }
    frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftUp, at));
    benchmark::DoNotOptimize(UI::Native::PlatformSupportFactory::Instance().GetFrontBuffer(window));
    delete knob;
    UI::Native::PlatformSupportFactory::Instance().DestroyNativeWindow(window);
}
BENCHMARK(BM_KnobDragStep);

void BM_AggDiscOutlineDot(benchmark::State& state)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    agg::rendering_buffer buffer(reinterpret_cast<agg::int8u*>(pixels.data()), kWidth, kHeight, kWidth * 4);
    agg::pixfmt_bgra32 format(buffer);
    agg::renderer_base<agg::pixfmt_bgra32> base(format);
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    const double r = 20, cx = 25, cy = 25;
    float angle = 1.5f;
    for (auto _ : state) {
        angle = 3.0f - angle;
        base.clear(agg::rgba8(0, 0, 0, 255));
        agg::ellipse disc(cx, cy, r, r, static_cast<unsigned>(std::lround(std::sqrt(r))) + 32);
        rasterizer.reset();
        rasterizer.add_path(disc);
        agg::render_scanlines_aa_solid(rasterizer, scanline, base, agg::rgba8(0x21, 0x21, 0x21, 255));
        agg::conv_stroke<agg::ellipse> outline(disc);
        outline.width(1.5);
        rasterizer.reset();
        rasterizer.add_path(outline);
        agg::render_scanlines_aa_solid(rasterizer, scanline, base, agg::rgba8(255, 255, 255, 255));
        agg::ellipse dot(std::cos(angle) * 0.65 * r + cx, cy - std::sin(angle) * 0.65 * r, 4, 4, 34);
        rasterizer.reset();
        rasterizer.add_path(dot);
        agg::render_scanlines_aa_solid(rasterizer, scanline, base, agg::rgba8(255, 255, 255, 255));
        benchmark::DoNotOptimize(pixels[25 * kWidth + 25]);
    }
}
BENCHMARK(BM_AggDiscOutlineDot);

} // namespace

BENCHMARK_MAIN();
