// The master panel's spectrum display: an 8192-point result delivered to the 172 x 64 view and
// the view painted (goal: under 0.2 ms), /0 the curve alone, /1 with peak lines, beside AGG
// stroking a bare polyline of 172 points into a buffer of that size.

#include "vesk/display/SpectrumUI.h"
#include "vesk/meter/SpectrumMeter.h"
#include "vesk/meter/SpectrumMeterResult.h"

#include "dsp/element/ReferenceElementHost.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"

#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Measures a full result-to-pixels pass of the view and, as a yardstick, one stroked line of the
// same width. Both draw on Spectrum for repeatable data and alternate between two shapes, so that
// successive passes do not draw the same curve. The view gets its result through OnResults before
// Draw, and both steps are timed together.
constexpr int kWidth = 172;
constexpr int kHeight = 64;
constexpr unsigned kFftSize = 8192;

// Noise that falls off with the index. The top 24 bits of x fit a float exactly and give 0 up to
// just under 1, so the first value lies between 0.02 and 0.52. Values stay above zero, which the
// logarithm in the polyline benchmark needs.
std::vector<float> Spectrum(unsigned n, float tilt)
{
    std::vector<float> v(n);
    uint32_t x = 7;
    for (unsigned i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        const float noise = float(x >> 8) / float(1u << 24);
        v[i] = (0.02f + 0.5f * noise) / (1.0f + tilt * float(i));
    }
    return v;
}

void BM_SpectrumResultToPaint(benchmark::State& state)
{
    DSP::ReferenceElementHost host;
    DSP::Meter::SpectrumMeter::Spectrum meter(&host, 48000.0f, 1);
    UI::Canvas canvas {"Bench"};
    UI::Frame frame {&canvas};
    UI::SpectrumUI view(&frame, nullptr, "Spectrum UI", 48000.0f, &meter, nullptr, nullptr);
    view.SetBounds(16, 130, kWidth, kHeight);
    // Peak lines on: a second polyline the peer does not draw.
    meter.SetBoolParamValue(1, DSP::Meter::SpectrumMeter::Spectrum::kShowPeakHold, state.range(0) != 0);
    UI::MemoryDrawContext picture("Spectrum");
    picture.SetSize({kWidth, kHeight});
    picture.SetClipRect({0, kWidth - 1, 0, kHeight - 1});
    DSP::Meter::SpectrumMeter::SpectrumMeterResult results[2];
    for (int k = 0; k < 2; ++k) {
        results[k].fftSize = kFftSize;
        // The bins from zero to half the sample rate, both included: 8192 / 2 + 1 = 4097. The two
        // results share their noise and differ in tilt; at the last bin the divisors are 5.096 and
        // 9.192.
        results[k].valueCount = kFftSize / 2 + 1;
        results[k].mid = Spectrum(kFftSize / 2 + 1, k == 0 ? 0.001f : 0.002f);
    }
    int which = 0;
    for (auto _ : state) {
        view.OnResults({&results[which]}, {});
        which ^= 1;
        view.Draw(picture);
        benchmark::DoNotOptimize(picture.GetSurface().get());
    }
}
BENCHMARK(BM_SpectrumResultToPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AggPolyline172(benchmark::State& state)
{
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    // A view onto pixels, not a copy, with a row stride of 172 x 4 = 688 bytes; pixels has to
    // outlive it.
    agg::rendering_buffer buffer(reinterpret_cast<agg::int8u*>(pixels.data()), kWidth, kHeight, kWidth * 4);
    agg::pixfmt_bgra32 format(buffer);
    agg::renderer_base<agg::pixfmt_bgra32> base(format);
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_p8 scanline;
    const std::vector<float> values = Spectrum(kWidth, 0.01f);
    int which = 0;
    for (auto _ : state) {
        agg::path_storage path;
        for (int x = 0; x < kWidth; ++x) {
            // The level in decibels becomes a height, moved by one pixel on alternate passes. The
            // modulus bounds it to the 64 rows, and the added 0.5 puts the vertices at pixel
            // centres.
            const double y = std::fmod(-20.0 * std::log10(values[size_t(x)]) + which, double(kHeight));
            if (x == 0)
                path.move_to(x + 0.5, y + 0.5);
            else
                path.line_to(x + 0.5, y + 0.5);
        }
        which ^= 1;
        agg::conv_stroke<agg::path_storage> stroke(path);
        stroke.width(1.05);
        // Drops the cells of the previous pass; without it the old outline would be filled again
        // along with the new one.
        rasterizer.reset();
        rasterizer.gamma(agg::gamma_power(0.75));
        rasterizer.add_path(stroke);
        agg::render_scanlines_aa_solid(rasterizer, scanline, base, agg::rgba8(0xD2, 0xBC, 0x53, 200));
        benchmark::DoNotOptimize(pixels[size_t(kHeight / 2) * kWidth + kWidth / 2]);
    }
}
BENCHMARK(BM_AggPolyline172)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
