// One paint of the design aid's pixel zoom at its default 250 x 550 and factor 8 over a
// 400 x 300 frame, beside AGG filling the same 250 x 550 area. The zoom repaints every 50 ms;
// goal: one paint under 2 ms.

#include "kvbase/util/io/ConfigFile.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/design/PixelZoom.h"

#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Both benchmarks use these extents, so the plain fill covers exactly as many pixels as the zoom's
// tool window.
constexpr int kWidth = 250;
constexpr int kHeight = 550;

void BM_PixelZoomPaint(benchmark::State& state)
{
    // The process id in the name keeps two runs at once apart. The variable is set before the
    // canvas and the settings object are built, so nothing constructed below can read it unset.
    const std::string hive =
        (std::filesystem::temp_directory_path() / ("zoom-bench-" + std::to_string(::getpid()) + ".sqlite3")).string();
    ::setenv("VESK_REGISTRY", hive.c_str(), 1);
    {
        // These objects live in an inner block so that their destructors have run before the
        // database files are removed below.
        UI::Canvas canvas("PixelZoomBench");
        Util::ConfigFile settings("SOFTWARE/Tolvane");
        UI::MemoryDrawContext targetContext("Zoom target");
        targetContext.SetSize({400, 300});
        // Thirty bands of ten rows each. At y = 10 the colour is 0xff0a141e; from y = 260 the
        // product runs past 24 bits, and the OR keeps the alpha at ff.
        for (int y = 0; y < 300; y += 10)
            targetContext.DrawRect({0, 399, y, y + 9}, 1, 0xff000000u | static_cast<uint32_t>(y * 0x010203), 255);
        // A rectangle is given as left, right, top, bottom with inclusive ends, so 400 x 300
        // becomes 0..399 and 0..299.
        UI::Frame target(&canvas, 0, &targetContext, {}, {0, 399, 0, 299});
        UI::MemoryDrawContext toolContext("Zoom tool");
        toolContext.SetSize({kWidth, kHeight});
        UI::Frame toolFrame(&canvas, 0, &toolContext, {}, {0, kWidth - 1, 0, kHeight - 1});
        auto* zoom = new UI::PixelZoom(&toolFrame, nullptr, &settings);
        zoom->SetBounds(0, 0, kWidth, kHeight);
        zoom->SetZoom(8);
        zoom->SetTargetFrame(&target);
        for (auto _ : state) {
            // Each paint starts from the same origin, whatever the one before left in the context.
            toolContext.SetOrigin({0, 0});
            zoom->Draw(toolContext);
            benchmark::ClobberMemory();
        }
    }
    std::error_code ignored;
    // The empty suffix is the database itself, the others are the side files SQLite may leave; the
    // error code keeps a failed removal from throwing.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(hive + suffix, ignored);
}

void BM_AggFill(benchmark::State& state)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    // The stride is in bytes, hence four per pixel.
    agg::rendering_buffer buffer(reinterpret_cast<agg::int8u*>(pixels.data()), kWidth, kHeight, kWidth * 4);
    agg::pixfmt_bgra32 format(buffer);
    agg::renderer_base<agg::pixfmt_bgra32> renderer(format);
    for (auto _ : state) {
        renderer.clear(agg::rgba8(0xee, 0xee, 0xee, 0xff));
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_PixelZoomPaint);
BENCHMARK(BM_AggFill);
BENCHMARK_MAIN();
