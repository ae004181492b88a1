// The toolkit's software drawing beside pixman doing the same work on the same pixels: a
// 1000 x 700 repaint of about 300 windows (fills, outlines, round rectangles, images) with its
// p50/p99 against the 8 ms frame goal; translucent fills and image blends against pixman's
// OVER (goal: at most twice its time); a storm of 10,000 invalidations with the list it leaves.

#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/Window.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 700;

// One item of the scene, drawn by Tile for the toolkit and by BM_PixmanRepaint for pixman. The
// rectangle's right and bottom are inclusive, so its width is right - left + 1.
struct Shape {
    int kind; // 0 fill, 1 outline, 2 round rectangle, 3 image
    UI::Rect rect;
    uint32_t color;
    unsigned alpha;
};

const std::vector<Shape>& Shapes()
{
    // Built once from a fixed seed, so both repaint benchmarks draw the same scene in the same
    // order, which matters because the shapes overlap.
    static const std::vector<Shape> shapes = [] {
        std::mt19937 random(3);
        std::vector<Shape> list;
        for (int i = 0; i < 300; ++i) {
            // Widths run from 8 to 127 and heights from 8 to 67, so the 128 x 68 sprite covers any
            // tile without scaling, and an outline has room for its sides.
            const int w = 8 + static_cast<int>(random() % 120), h = 8 + static_cast<int>(random() % 60);
            // The remainder is taken of the space the shape leaves free, so each one lies wholly
            // inside the surface.
            const int x = static_cast<int>(random() % (kWidth - w)), y = static_cast<int>(random() % (kHeight - h));
            // The kind repeats every 4 shapes and full opacity every 3, so each block of 12 holds
            // every kind opaque once: 25 opaque and 50 translucent of each kind. Translucent
            // alphas run from 60 to 209.
            list.push_back({i % 4,
                            {x, x + w - 1, y, y + h - 1},
                            static_cast<uint32_t>(random()) & 0xFFFFFFu,
                            i % 3 == 0 ? 255u : 60u + static_cast<unsigned>(random() % 150)});
        }
        return list;
    }();
    return shapes;
}

std::shared_ptr<UI::DIBits> Sprite()
{
    // Made once and shared by the tiles and the pixman benchmark. Alpha rises from 0 at the left
    // edge to 254 at column 127, while the colour is the same everywhere and not multiplied by
    // alpha.
    static const auto image = [] {
        auto sprite = UI::DIBits::Create(128, 68, 0, false);
        for (int y = 0; y < 68; ++y)
            for (int x = 0; x < 128; ++x)
                sprite->At(x, y) = (static_cast<uint32_t>((x * 2) & 0xFF) << 24) | 0x3366CCu;
        sprite->SetHasAlpha(true);
        return sprite;
    }();
    return image;
}

class Tile : public UI::Window {
public:
    Tile(UI::Frame* frame, const Shape& shape) : Window(frame, nullptr, "Tile"), shape_(shape)
    {
        SetBounds(shape.rect.left, shape.rect.top, shape.rect.Width(), shape.rect.Height());
    }
    void Draw(UI::DrawContext& context) override
    {
        // Drawing is in the window's own coordinates, starting at 0, 0; the tile's place in the
        // frame comes from the SetBounds call in the constructor.
        const UI::Rect local = LocalBounds();
        switch (shape_.kind) {
        case 0:
            // The second argument chooses between a filled rectangle, 1, and an outline, 0, as in
            // the next case.
            context.DrawRect(local, 1, shape_.color, shape_.alpha);
            break;
        case 1:
            context.DrawRect(local, 0, shape_.color, shape_.alpha);
            break;
        case 2:
            context.DrawRoundRect(local, 6, 1, shape_.color, shape_.alpha);
            break;
        default:
            // The source rectangle is as large as the tile, so the sprite is cropped to it and not
            // scaled.
            context.DrawImage(*Sprite(), {0, local.right, 0, local.bottom}, {0, 0}, shape_.alpha);
        }
    }

private:
    Shape shape_;
};

void SetPercentiles(benchmark::State& state, std::vector<double>& ms)
{
    // Sorts the caller's vector in place, so the order in which the frames were timed is lost.
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return;
    // With 200 frames the median is entry 100 and the 99th percentile entry 198. With 100 frames
    // or fewer the latter is simply the slowest frame, so short runs make it sensitive to a single
    // disturbance.
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["goal_ms"] = 8;
}

void BM_ToolkitRepaint(benchmark::State& state)
{
    UI::MemoryDrawContext context("Bench");
    UI::Frame frame(nullptr, 0, &context, {}, {0, kWidth - 1, 0, kHeight - 1});
    frame.SetPaintEnabled(true);
    // Declared after the frame, so the tiles are destroyed before the frame they were given a
    // pointer to.
    std::vector<std::unique_ptr<Tile>> tiles;
    for (const Shape& shape : Shapes())
        tiles.push_back(std::make_unique<Tile>(&frame, shape));
    std::vector<double> ms;
    for (auto _ : state) {
        // The clock starts before Invalidate, so the cost of marking the whole frame dirty is part
        // of the frame time, as it is for a real repaint.
        const auto start = std::chrono::steady_clock::now();
        frame.Invalidate({0, kWidth - 1, 0, kHeight - 1}, false);
        frame.Paint();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(context.GetSurface()->Pixels()[5000]);
    }
    SetPercentiles(state, ms);
}
BENCHMARK(BM_ToolkitRepaint)->Unit(benchmark::kMillisecond);

pixman_color_t PixmanColor(uint32_t rgb, unsigned alpha)
{
    // Premultiplied 16-bit channels.
    auto channel = [&](int shift) { return static_cast<uint16_t>(((rgb >> shift) & 0xFF) * alpha * 257 / 255); };
    return {channel(16), channel(8), channel(0), static_cast<uint16_t>(alpha * 257)};
}

// The same rectangles composited by pixman: fills and images OVER, outlines as four fills,
// round rectangles as plain fills (pixman has no such shape, so this flatters the peer).
void BM_PixmanRepaint(benchmark::State& state)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u);
    // pixman draws straight into the vector's memory and does not own it, so the vector must
    // outlive the image and must not be resized. The last argument is the row length in bytes, not
    // pixels.
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
    auto sprite = Sprite();
    // A copy, because the sprite is shared with the toolkit's tiles, which need its colours as
    // they are.
    std::vector<uint32_t> premultiplied(sprite->Pixels(), sprite->Pixels() + 128 * 68);
    for (uint32_t& p : premultiplied) {
        const uint32_t a = p >> 24;
        // OVER expects colours already multiplied by alpha: 0xCC = 204 at alpha 128 becomes 204 *
        // 128 / 255 = 102. The lambda reads p by reference, which works because the whole right
        // side below is computed before p is overwritten.
        auto c = [&](int s) { return (((p >> s) & 0xFF) * a / 255) << s; };
        p = (a << 24) | c(16) | c(8) | c(0);
    }
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, 128, 68, premultiplied.data(), 128 * 4);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pixman_color_t black {0, 0, 0, 0xFFFF};
        pixman_rectangle16_t all {0, 0, kWidth, kHeight};
        // SRC replaces the pixels instead of blending, so each frame starts from the same black
        // and not from the previous frame's result.
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, target, &black, 1, &all);
        for (const Shape& s : Shapes()) {
            const auto x = static_cast<int16_t>(s.rect.left), y = static_cast<int16_t>(s.rect.top);
            const auto w = static_cast<uint16_t>(s.rect.Width()), h = static_cast<uint16_t>(s.rect.Height());
            pixman_color_t color = PixmanColor(s.color, s.alpha);
            if (s.kind == 0 || s.kind == 2) {
                pixman_rectangle16_t r {x, y, w, h};
                pixman_image_fill_rectangles(PIXMAN_OP_OVER, target, &color, 1, &r);
            } else if (s.kind == 1) {
                // The top and bottom edges take the full width and the sides leave out the first
                // and last row. Otherwise the corners would be blended twice and come out denser
                // when the colour is translucent. Heights are at least 8, so h - 2 cannot wrap
                // around.
                pixman_rectangle16_t edges[4] = {
                    {x, y, w, 1},
                    {x, static_cast<int16_t>(y + h - 1), w, 1},
                    {x, static_cast<int16_t>(y + 1), 1, static_cast<uint16_t>(h - 2)},
                    {static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + 1), 1, static_cast<uint16_t>(h - 2)}};
                pixman_image_fill_rectangles(PIXMAN_OP_OVER, target, &color, 4, edges);
            } else {
                pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, target, 0, 0, 0, 0, x, y,
                                         std::min<int>(w, 128), std::min<int>(h, 68));
            }
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(pixels[5000]);
    }
    SetPercentiles(state, ms);
    pixman_image_unref(image);
    pixman_image_unref(target);
}
BENCHMARK(BM_PixmanRepaint)->Unit(benchmark::kMillisecond);

// Translucent fills of the whole surface.
void BM_ToolkitTranslucentFill(benchmark::State& state)
{
    UI::MemoryDrawContext context("Bench");
    context.SetSize({kWidth, kHeight});
    for (auto _ : state) {
        // The surface is not cleared between iterations, so its colour settles towards the fill's;
        // at alpha 100 the fill remains translucent throughout.
        context.DrawRect({0, kWidth - 1, 0, kHeight - 1}, 1, 0x336699, 100);
        benchmark::DoNotOptimize(context.GetSurface()->Pixels()[77]);
    }
    // Counts pixels, 700,000 an iteration, so the report gives a rate that can be set directly
    // beside the pixman run.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ToolkitTranslucentFill);

void BM_PixmanTranslucentFill(benchmark::State& state)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
    // The same colour and alpha as in BM_ToolkitTranslucentFill, converted once before the loop so
    // that the conversion is not timed.
    pixman_color_t color = PixmanColor(0x336699, 100);
    pixman_rectangle16_t all {0, 0, kWidth, kHeight};
    for (auto _ : state) {
        pixman_image_fill_rectangles(PIXMAN_OP_OVER, target, &color, 1, &all);
        benchmark::DoNotOptimize(pixels[77]);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    pixman_image_unref(target);
}
BENCHMARK(BM_PixmanTranslucentFill);

// An image with per-pixel alpha blended over the whole surface.
void BM_ToolkitImageBlend(benchmark::State& state)
{
    UI::MemoryDrawContext context("Bench");
    context.SetSize({kWidth, kHeight});
    auto image = UI::DIBits::Create(kWidth, kHeight, 0, false);
    // Alpha steps by 7 and wraps at 256: 0, 7, 14 and on to 252, then 3. Neighbouring pixels thus
    // differ, leaving no long opaque or transparent runs for a blend to take a shortcut on.
    for (int i = 0; i < kWidth * kHeight; ++i)
        image->Pixels()[i] = (static_cast<uint32_t>(i * 7 & 0xFF) << 24) | 0x3366CCu;
    image->SetHasAlpha(true);
    for (auto _ : state) {
        context.DrawImage(*image, image->Bounds(), {0, 0}, 255);
        benchmark::DoNotOptimize(context.GetSurface()->Pixels()[77]);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ToolkitImageBlend);

void BM_PixmanImageBlend(benchmark::State& state)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u);
    std::vector<uint32_t> source(static_cast<size_t>(kWidth) * kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const uint32_t a = static_cast<uint32_t>(i * 7 & 0xFF);
        // The same alpha pattern and colour as the toolkit's image, but multiplied by alpha
        // beforehand as OVER expects. This is done before the loop, so the peer is not charged for
        // it.
        source[static_cast<size_t>(i)] = (a << 24) | ((0x33 * a / 255) << 16) | ((0x66 * a / 255) << 8) |
                                         (0xCC * a / 255);
    }
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.data(), kWidth * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, target, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(pixels[77]);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    pixman_image_unref(image);
    pixman_image_unref(target);
}
BENCHMARK(BM_PixmanImageBlend);

// 10,000 small rectangles invalidated between two paints.
void BM_InvalidateStorm(benchmark::State& state)
{
    std::mt19937 random(5);
    std::vector<UI::Rect> rects;
    for (int i = 0; i < 10000; ++i) {
        // Only the top left corner is kept inside the frame. A rectangle may reach past the right
        // or bottom edge: x = 999 with width 40 ends at 1,038.
        const int x = static_cast<int>(random() % kWidth), y = static_cast<int>(random() % kHeight);
        const int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 20);
        rects.push_back({x, x + w - 1, y, y + h - 1});
    }
    size_t length = 0;
    for (auto _ : state) {
        // A new frame in each iteration, so every storm starts from a list without the previous
        // one's rectangles. It gets no draw context, since nothing is painted here.
        UI::Frame frame(nullptr, 0, nullptr, {}, {0, kWidth - 1, 0, kHeight - 1});
        for (const UI::Rect& r : rects)
            frame.Invalidate(r, true);
        length = frame.GetDirtyRects().size();
        benchmark::DoNotOptimize(length);
    }
    // The length after the last iteration. Each iteration feeds the same rectangles in the same
    // order to a new frame, so one value stands for the run.
    state.counters["final_list_length"] = static_cast<double>(length);
}
BENCHMARK(BM_InvalidateStorm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
