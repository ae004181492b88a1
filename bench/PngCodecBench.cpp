// Skin PNG decoding beside libpng's own simplified reader of the same file (goal: at most 1.1x its
// time), and the writer's settings search beside one plain write (reported).
#include "ui/controls/PngDecoder.h"
#include "ui/core/DIBits.h"
#include "ui/core/PngWriter.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSide = 256;

// A skin-like image: soft gradients with a translucent edge, as RGBA.
std::vector<uint8_t> SkinPng()
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Rows lie one after another without padding, four bytes to a pixel, which matches the
            // row stride of 0 passed to libpng below.
            uint8_t* p = &pixels[(size_t(y) * kSide + x) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t((x + y) / 2);
            // Alpha climbs 0, 64, 128, 192 over the first four columns. In the top four rows the
            // cast wraps at 256, so x = 5 gives 320, stored as 64, and the same four steps repeat
            // along the row.
            p[3] = x < 4 || y < 4 ? uint8_t(64 * x) : 255;
        }
    png_alloc_size_t size = 0;
    // With no buffer the call only reports the size needed; the second call writes the data and
    // sets the size really used, to which the vector is then cut.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

void DecodeOurs(benchmark::State& state)
{
    // The file is encoded once outside the loop, so only decoding is timed.
    const std::vector<uint8_t> file = SkinPng();
    for (auto _ : state)
        benchmark::DoNotOptimize(UI::DecodePng(file.data(), file.size()));
}
BENCHMARK(DecodeOurs);

void DecodeLibpngSimplified(benchmark::State& state)
{
    const std::vector<uint8_t> file = SkinPng();
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        // Finishing a read releases what libpng hung on the structure, so each pass needs a fresh
        // one.
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // Beginning the read fills in the file's own format. Setting another between the two calls
        // is what asks libpng to convert, here to blue first in memory.
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(DecodeLibpngSimplified);

void Write(benchmark::State& state, bool optimise)
{
    const std::vector<uint8_t> file = SkinPng();
    const auto decoded = UI::DecodePng(file.data(), file.size());
    std::vector<float> r, g, b;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Red sits in bits 16 to 23, green in 8 to 15 and blue in the lowest eight: 0x123456
            // splits into 0x12, 0x34 and 0x56. The planes keep the 0 to 255 scale, and alpha is
            // left out.
            const uint32_t p = decoded->At(x, y);
            r.push_back(float((p >> 16) & 0xFF));
            g.push_back(float((p >> 8) & 0xFF));
            b.push_back(float(p & 0xFF));
        }
    UI::PNG::Bitmap image;
    image.width = image.height = kSide;
    // Row pointers are taken only once the planes are full, since a growing vector would move its
    // storage. The planes must outlive the writes.
    for (int y = 0; y < kSide; ++y) {
        image.red.push_back(&r[size_t(y) * kSide]);
        image.green.push_back(&g[size_t(y) * kSide]);
        image.blue.push_back(&b[size_t(y) * kSide]);
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pngbench-" + std::to_string(::getpid()) + ".png")).string();
    for (auto _ : state)
        benchmark::DoNotOptimize(UI::PNG::WriteFile(path.c_str(), image, false, optimise, {}, nullptr, nullptr));
    // The size is that of the last file written, so it has to be read before the removal.
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
void WriteOnce(benchmark::State& state)
{
    Write(state, false);
}
void WriteSearched(benchmark::State& state)
{
    Write(state, true);
}
BENCHMARK(WriteOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteSearched)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
