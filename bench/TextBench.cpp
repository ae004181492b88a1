// Text through the toolkit's FreeType renderer beside FreeType alone doing the same glyph work:
// measuring a 20-character label (goal: at most 1.5x plain FreeType's time) and drawing it
// uncached (goal: at most 3x); a cached width (goal: at most 1/20 of our measure); then a draw
// served by a text-caching window, and eliding 200 characters with and without the canvas's
// string-width cache (reported).
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Both sides load this same file: Description() hands it to UI::Font through filePath and
// PlainFreeType opens it with FT_New_Face, so the two renderers work on the same outlines.
// Changing it for one side only would make the ratios meaningless.
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLabel = "Filter Cutoff 12.5kH"; // 20 characters
constexpr float kSize = 11.0f;

UI::FontDescription Description()
{
    UI::FontDescription d("", kSize, 1);
    d.filePath = kFace;
    return d;
}

// Owns one library handle and one face. Each plain FreeType benchmark makes its own before its
// timed loop, so opening the font file is not part of the figures.
struct PlainFreeType {
    PlainFreeType()
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kFace, 0, &face);
        // FreeType takes the size in 26.6 fixed point: 11 * 64 + 0.5 is cut to 704, which is 11
        // points. A width of 0 means the same as the height, and at 72 dpi a point is one pixel.
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(kSize * 64 + 0.5f), 72, 72);
    }
    ~PlainFreeType()
    {
        // The face belongs to the library, so it is released first; FT_Done_FreeType would
        // otherwise destroy it and leave this handle dangling.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

void BM_MeasureOurs(benchmark::State& state)
{
    UI::Canvas canvas("TextBench");
    UI::Font font(&canvas, Description());
    for (auto _ : state)
        benchmark::DoNotOptimize(font.MeasureString(kLabel));
}
BENCHMARK(BM_MeasureOurs);

// A label's width from the canvas's string width cache, among 2,000 cached labels
// (goal: at most 1/20 of BM_MeasureOurs).
void BM_MeasureCached(benchmark::State& state)
{
    // The last argument switches the string width cache on; BM_Elide200 passes its cached flag in
    // the same place.
    UI::Canvas canvas("TextBench", 0, 0, String(), "UI/Layout", true);
    UI::Font font(&canvas, Description());
    for (int i = 0; i < 2000; ++i)
        font.GetStringWidth(String(("Label " + std::to_string(i)).c_str()));
    // Measured once before timing, so that the loop looks up a width already asked for instead of
    // timing its first measurement.
    font.GetStringWidth(kLabel);
    for (auto _ : state)
        benchmark::DoNotOptimize(font.GetStringWidth(kLabel));
}
BENCHMARK(BM_MeasureCached);

void BM_MeasurePlainFreeType(benchmark::State& state)
{
    PlainFreeType ft;
    for (auto _ : state) {
        // The sum stays in 26.6 units, 64 to the pixel, and is not rounded, since only the work of
        // computing it matters.
        long width = 0;
        FT_UInt previous = 0;
        for (const char* c = kLabel; *c != 0; ++c) {
            const FT_UInt glyph = FT_Get_Char_Index(ft.face, static_cast<unsigned char>(*c));
            FT_Load_Glyph(ft.face, glyph, FT_LOAD_DEFAULT);
            // Kerning needs a pair, so the first glyph has none; 0 marks that no glyph came
            // before.
            if (previous != 0) {
                FT_Vector kern;
                FT_Get_Kerning(ft.face, previous, glyph, FT_KERNING_DEFAULT, &kern);
                width += kern.x;
            }
            width += ft.face->glyph->advance.x;
            previous = glyph;
        }
        benchmark::DoNotOptimize(width);
    }
}
BENCHMARK(BM_MeasurePlainFreeType);

void BM_DrawOurs(benchmark::State& state)
{
    UI::Canvas canvas("TextBench");
    UI::Font font(&canvas, Description());
    UI::Native::DIBSection surface(160, 24);
    std::fill_n(surface.Pixels(), 160 * 24, 0xFF203040u);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            font.DrawText({2, 2}, kLabel, 0xFFFFFFFFu, 255, {0, 159, 0, 23}, surface, 0, 0, UI::Rect()));
}
BENCHMARK(BM_DrawOurs);

// Load, render and blend every glyph into the same surface, as an uncached draw must.
void BM_DrawPlainFreeType(benchmark::State& state)
{
    PlainFreeType ft;
    std::vector<uint32_t> surface(160 * 24, 0xFF203040u);
    for (auto _ : state) {
        int penX = 2;
        for (const char* c = kLabel; *c != 0; ++c) {
            FT_Load_Char(ft.face, static_cast<unsigned char>(*c), FT_LOAD_RENDER);
            const FT_GlyphSlot slot = ft.face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // The label's top is at row 2 and its baseline 11 rows lower, at 13. bitmap_top
                // counts upwards from the baseline, so a glyph with bitmap_top 8 starts at row 13
                // - 8 = 5.
                const int y = 2 + 11 - slot->bitmap_top + static_cast<int>(row);
                if (y < 0 || y >= 24)
                    continue;
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    const int x = penX + slot->bitmap_left + static_cast<int>(col);
                    if (x < 0 || x >= 160)
                        continue;
                    // Rows are pitch bytes apart, which may be more than the bitmap's width; each
                    // byte is the coverage of one pixel from 0 to 255.
                    const unsigned a = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
                    uint32_t& pixel = surface[size_t(y) * 160 + size_t(x)];
                    uint32_t out = 0xFF000000u;
                    // White text over the pixel, one 8-bit channel at a time: d = 64 under
                    // coverage 128 gives (64 * 127 + 255 * 128) / 255 = 159. The surface is not
                    // reset between iterations, so edge pixels drift towards white, but the
                    // arithmetic done per pixel stays the same.
                    for (int shift = 0; shift < 24; shift += 8) {
                        const unsigned d = (pixel >> shift) & 0xFFu;
                        out |= ((d * (255 - a) + 255 * a) / 255) << shift;
                    }
                    pixel = out;
                }
            }
            // The advance is in 26.6 units, so the shift by 6 gives whole pixels. No kerning is
            // looked up here, unlike in BM_MeasurePlainFreeType.
            penX += static_cast<int>(slot->advance.x >> 6);
        }
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(BM_DrawPlainFreeType);

void BM_DrawCachedWindow(benchmark::State& state)
{
    UI::Canvas canvas("TextBench");
    UI::Font font(&canvas, Description());
    UI::Frame frame(&canvas);
    auto root = std::make_unique<UI::Window>(&frame, nullptr, "Root");
    canvas.AddTextCachingWindow(root.get());
    // DrawText takes no window argument, so the window it draws for has to be pushed on the canvas
    // beforehand. The push stays in force for the whole loop and is matched by the pop after it.
    canvas.PushDrawingWindow(root.get());
    UI::Native::DIBSection surface(160, 24);
    std::fill_n(surface.Pixels(), 160 * 24, 0xFF203040u);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            font.DrawText({2, 2}, kLabel, 0xFFFFFFFFu, 255, {0, 159, 0, 23}, surface, 0, 0, UI::Rect()));
    canvas.PopDrawingWindow(root.get());
}
BENCHMARK(BM_DrawCachedWindow);

void BM_Elide200(benchmark::State& state)
{
    const bool cached = state.range(0) != 0;
    UI::Canvas canvas("TextBench", 0, 0, String(), "UI/Layout", cached);
    UI::Font font(&canvas, Description());
    std::string text;
    // Five characters a turn reach exactly 200 after 40 turns; the resize below keeps the length
    // right should the word change.
    while (text.size() < 200)
        text += "word ";
    text.resize(200);
    const String label(text.c_str());
    // A third of the full width, so that about two thirds of the text must be cut and ElideText
    // cannot return early with a label that fits.
    const int width = font.GetStringWidth(label) / 3;
    for (auto _ : state)
        benchmark::DoNotOptimize(font.ElideText(label, width, 1));
    state.SetLabel(cached ? "width cache" : "no cache");
}
BENCHMARK(BM_Elide200)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
