#pragma once
// The peer the drawing benchmarks stand beside: AGG clearing a BGRA buffer of the drawn area,
// about the least any repaint of that area costs.
#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace Bench {

inline void RunAggFill(benchmark::State& state, int width, int height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    agg::rendering_buffer buffer(reinterpret_cast<agg::int8u*>(pixels.data()), width, height, width * 4);
    agg::pixfmt_bgra32 format(buffer);
    agg::renderer_base<agg::pixfmt_bgra32> base(format);
    uint8_t shade = 0;
    for (auto _ : state) {
        base.clear(agg::rgba8(shade, 0x30, 0x30, 255));
        ++shade;
        benchmark::DoNotOptimize(pixels[static_cast<size_t>(height / 2) * width + width / 2]);
    }
}

} // namespace Bench
