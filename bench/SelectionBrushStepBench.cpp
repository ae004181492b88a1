// One brush step of the sample editor (a capsule stamp united into a selection of 10,000
// vertices, the outlines rebuilt and the 1000 x 500 stencil rendered) beside Clipper's union of
// the same shapes; and the marching ants around a polygon of 1,000 vertices beside one bare
// dashed stroke of the same ring.
#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"

#include "PoolDelegateFake.h"

#include "platform/window/HeadlessWindowSystem.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "vesk/ui/VeskPalette.h"

#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>
#include <memory>

namespace {

using Bag = Math::PolygonBag;
using Tool = UI::EditorSelectionMouseHandlerDelegate::Tool;

// Times two interactive operations on a polygon selection, a brush step and the drawing of its
// outline, each beside a bare library call on comparable shapes. The Pool fixture maps 1000 frames
// and 22,050 Hz onto a 1000 x 500 view and puts a real mouse handler on top of a fake delegate;
// the benchmarks give it a selection, then drive the handler. The Clipper peer needs no fixture
// and works on the same outline directly in frames and Hz.
constexpr int kWidth = 1000;
constexpr int kHeight = 500;

// A wavy closed outline of n vertices over the middle of the view (time in frames, Hz).
Bag::Loop Outline(int n)
{
    // The radius swings between 0.96 and 1.04, so the shape stays inside the view: frames 292 to
    // 708 and about 2,705 to 19,345 Hz. The 37 ripples are a whole number, so the ends meet
    // smoothly. The first point is repeated at the end, giving n + 1 entries.
    Bag::Loop loop;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        const double r = 1.0 + 0.04 * std::sin(a * 37.0);
        loop.push_back({500.0 + 200.0 * r * std::cos(a), 11025.0 + 8000.0 * r * std::sin(a)});
    }
    loop.push_back(loop.front());
    return loop;
}

// A pool seen whole: 1000 frames over 1000 columns, 0 to 22050 Hz over 500 rows.
struct Pool {
    Pool()
    {
        Platform::Window::WindowSystem::Install(std::make_unique<Platform::Window::HeadlessWindowSystem>());
        canvas.SetPalette(std::make_unique<UI::VeskPalette>());
        // One column is one frame and one row is 22050 / 500 = 44.1 Hz; the capsule in
        // BM_ClipperUnion relies on that figure.
        pool.time.SetLength(1000);
        pool.time.SetPixelWidth(kWidth);
        pool.time.SetVisibleRange({0, 999});
        pool.freq.laneCount = 1;
        pool.freq.SetHeight(kHeight);
        pool.freq.SetScaleType(UI::FreqScale::kLinear);
        pool.freq.SetLimits(0.0f, 22050.0f);
        pool.freq.SetRange({0.0f, 22050.0f});
        overlay.SetBounds(0, 0, kWidth, kHeight);
        // Created after the scales are set up, because it reads the view through the delegate;
        // OnViewChanged() then follows once its own bounds are known.
        handler = std::make_unique<UI::EditorSelectionMouseHandler>(&frame, &overlay, "Mouse Handler", &pool);
        handler->SetBounds(0, 0, kWidth, kHeight);
        handler->OnViewChanged();
    }
    ~Pool()
    {
        // The handler must go before the window system is uninstalled. Left to the member
        // destructors, it would outlive that call.
        handler.reset();
        Platform::Window::WindowSystem::Install(nullptr);
    }
    void Select(int vertices)
    {
        Bag bag;
        bag.AddPolygon(Outline(vertices));
        pool.ApplySelection(std::make_shared<DSP::Region>(bag, 20.0f));
    }

    UI::Canvas canvas {"Bench", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    UI::Window overlay {&frame, nullptr, "Overlay"};
    PoolDelegateFake pool;
    std::unique_ptr<UI::EditorSelectionMouseHandler> handler;
};

void BM_BrushStep(benchmark::State& state)
{
    Pool p;
    p.Select(10000);
    p.pool.tool = Tool::Brush;
    // On the outline, so that every stamp changes its vertices.
    p.handler->HandleMouseDown({700, 250}, 1);
    // The pointer alternates between (700, 250) on even steps and (706, 253) on odd ones, all
    // within one held stroke that is released after the loop.
    int step = 0;
    for (auto _ : state) {
        p.handler->OnMouseMove(UI::MouseEvent(UI::MouseEventKind::Move, {700 + (step & 1) * 6, 250 + (step & 1) * 3},
                                              UI::MouseModifiers::FromBits(1)));
        ++step;
        // Fetching the stencil in each pass keeps its cost in the step even if it is rendered on
        // demand.
        benchmark::DoNotOptimize(p.handler->GetStencil().get());
    }
    p.handler->OnMouseUp(UI::MouseEvent(UI::MouseEventKind::LeftUp, {700, 250}));
    state.counters["vertices"] = double(p.pool.selection->GetEdgeLoops().front().size());
}
BENCHMARK(BM_BrushStep)->Unit(benchmark::kMillisecond);

// Clipper closes the path itself, so the repeated last point is dropped. It works on integers; the
// factor 1024 keeps fractions down to 1/1024, so (700, 11025) becomes (716800, 11289600). Writing
// i + 1 < size() also copes with an empty loop, where size() - 1 would wrap around.
ClipperLib::Path ToPath(const Bag::Loop& loop)
{
    ClipperLib::Path path;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        path.push_back({std::llround(loop[i].x * 1024.0), std::llround(loop[i].y * 1024.0)});
    return path;
}

void BM_ClipperUnion(benchmark::State& state)
{
    const ClipperLib::Path subject = ToPath(Outline(10000));
    Bag::Loop capsule;
    // The radius is 12.12 pixels, which is 12.12 frames across but 12.12 x 44.1 = 534.5 Hz up,
    // hence the factor on the second coordinate.
    const double r = 24.0 * 0.505, b = std::atan2(-6.0, 3.0);
    // Nine points in steps of an eighth of pi make a half circle. The second loop starts half a
    // turn later around the other centre, and the straight sides come from joining the two arcs.
    for (int k = 0; k <= 8; ++k)
        capsule.push_back({706 + r * std::cos(b + k * M_PI / 8), 11025 + 44.1 * r * std::sin(b + k * M_PI / 8)});
    for (int k = 0; k <= 8; ++k)
        capsule.push_back(
            {700 + r * std::cos(b + M_PI + k * M_PI / 8), 11025 + 44.1 * r * std::sin(b + M_PI + k * M_PI / 8)});
    capsule.push_back(capsule.front());
    const ClipperLib::Path clip = ToPath(capsule);
    ClipperLib::Paths out;
    for (auto _ : state) {
        // A Clipper object accumulates the paths added to it, so each pass needs a new one; adding
        // the paths is therefore part of the time.
        ClipperLib::Clipper clipper;
        clipper.AddPath(subject, ClipperLib::ptSubject, true);
        clipper.AddPath(clip, ClipperLib::ptClip, true);
        // Even-odd filling ignores the direction in which the outlines run, so neither path has to
        // be oriented first.
        clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ClipperUnion)->Unit(benchmark::kMillisecond);

// One context shared by both stroke benchmarks, so they draw on a surface of the same size and
// clip. The clip edges are inclusive.
UI::MemoryDrawContext& Surface()
{
    static UI::MemoryDrawContext context("Surface");
    context.SetSize({kWidth, kHeight});
    context.SetClipRect({0, kWidth - 1, 0, kHeight - 1});
    return context;
}

void BM_MarchingAnts(benchmark::State& state)
{
    Pool p;
    p.Select(1000);
    UI::MemoryDrawContext& context = Surface();
    for (auto _ : state)
        p.handler->Draw(context);
    state.counters["outline"] = double(p.handler->GetOutlines().front().xs.size());
}
BENCHMARK(BM_MarchingAnts)->Unit(benchmark::kMicrosecond);

void BM_DashedStroke(benchmark::State& state)
{
    Pool p;
    p.Select(1000);
    // A reference into the handler's outlines: it holds as long as the selection stays unchanged,
    // which is the case throughout the loop.
    const UI::SelectionOutline& ring = p.handler->GetOutlines().front();
    UI::MemoryDrawContext& context = Surface();
    for (auto _ : state) {
        UI::AGGRenderer renderer("Bare", context);
        renderer.StrokeDashedPaths(ring.xs, ring.ys, {}, 1.0f, ring.bounds, 0xFFF1F1F1u, 5.0f, 5.0f, 0.0f, 0.7f, false);
    }
}
BENCHMARK(BM_DashedStroke)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
