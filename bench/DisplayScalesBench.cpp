// The spectrogram's colours: ColourForDb over a 1024 x 512 picture of decibels
// beside a nearest-entry lookup into a 256-colour ARGB table (the cheapest way
// to colour a pixel; ColourForDb adds one interpolation), and the cost of
// building a map's table, paid on a map change only.

#include "vesk/display/MagScale.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kPixels = 1024 * 512;

std::vector<double> Decibels()
{
    std::vector<double> v(kPixels);
    uint32_t x = 1;
    for (double& d : v) {
        x = x * 1664525u + 1013904223u;
        d = -130.0 + 140.0 * (x >> 8) / double(1 << 24);
    }
    return v;
}

void BM_ColourForDb(benchmark::State& state)
{
    UI::MagScale scale(String("Mag Scale"));
    scale.SetColourMap(7);
    const std::vector<double> dB = Decibels();
    std::vector<uint32_t> picture(kPixels);
    for (auto _ : state) {
        for (int i = 0; i < kPixels; ++i)
            picture[i] = scale.ColourForDb(dB[i]);
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_ColourForDb)->Unit(benchmark::kMillisecond);

void BM_NearestTableEntry(benchmark::State& state)
{
    const UI::ColourTable table = UI::BuildColourTable(7);
    uint32_t argb[256];
    for (int i = 0; i < 256; ++i)
        argb[i] = 0xFF000000u | uint32_t(table.red[i]) << 16 | uint32_t(table.green[i]) << 8 | uint32_t(table.blue[i]);
    const std::vector<double> dB = Decibels();
    std::vector<uint32_t> picture(kPixels);
    for (auto _ : state) {
        for (int i = 0; i < kPixels; ++i)
            picture[i] = argb[int(std::clamp((dB[i] + 120.0) / 120.0 * 255.0, 0.0, 255.0))];
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_NearestTableEntry)->Unit(benchmark::kMillisecond);

void BM_BuildColourTable(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(UI::BuildColourTable(1));
}
BENCHMARK(BM_BuildColourTable)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
