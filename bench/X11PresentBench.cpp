// Presenting a full-HD surface to an X server: a surface living in a shared segment (as host
// windows draw when the server takes one) against XPutImage of a heap surface, for the whole
// surface and for a tenth of it in dirty rectangles. Needs $DISPLAY (an Xvfb will do);
// the goal is shared memory at most half the time of XPutImage on the whole surface.
#include "platform/window/X11WindowSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Platform::Window;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Forty 216 × 24 strips: 10 % of the surface.
std::vector<Rect> DirtyTenth()
{
    std::vector<Rect> rects;
    for (int i = 0; i < 40; ++i) {
        const int left = (i % 8) * 240;
        const int top = (i / 8) * 216;
        rects.push_back({left, left + 215, top, top + 23});
    }
    return rects;
}

void Present(benchmark::State& state, bool shared, bool whole)
{
    const char* display = std::getenv("DISPLAY");
    auto system = display ? CreateX11WindowSystem(display, shared) : nullptr;
    if (!system) {
        state.SkipWithError("no X display");
        return;
    }
    WindowDescription description;
    description.style.popup = true;
    description.rect = {0, kWidth - 1, 0, kHeight - 1};
    const Handle window = system->CreateWindow(description,
                                               [](Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });
    system->ShowWindow(window, true, false);
    std::vector<uint32_t> heap;
    std::unique_ptr<SurfaceMemory> segment = shared ? system->AllocateSurface(kWidth, kHeight) : nullptr;
    if (shared && !segment) {
        state.SkipWithError("the server refused shared memory");
        return;
    }
    if (!shared)
        heap.resize(static_cast<size_t>(kWidth) * kHeight);
    uint32_t* pixels = shared ? segment->Pixels() : heap.data();
    const int stride = shared ? segment->Stride() : kWidth;
    std::fill_n(pixels, static_cast<size_t>(stride) * kHeight, 0xFF336699u);
    const Surface surface {pixels, kWidth, kHeight, stride};
    const std::vector<Rect> rects = whole ? std::vector<Rect> {{0, kWidth - 1, 0, kHeight - 1}} : DirtyTenth();
    for (auto _ : state) {
        pixels[0] ^= 1; // the surface changes between presents
        benchmark::DoNotOptimize(system->Present(window, surface, rects, {}));
    }
}

void BM_SharedWhole(benchmark::State& state)
{
    Present(state, true, true);
}
void BM_PutImageWhole(benchmark::State& state)
{
    Present(state, false, true);
}
void BM_SharedTenth(benchmark::State& state)
{
    Present(state, true, false);
}
void BM_PutImageTenth(benchmark::State& state)
{
    Present(state, false, false);
}

} // namespace

BENCHMARK(BM_SharedWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutImageWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedTenth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutImageTenth)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
