// One wheel notch over a list box of 10,000 rows, from the wheel event to the presented pixels
// (the scroll view scrolled, the rows shown and hidden, the dirty region painted), beside drawing
// the visible rows' backgrounds and texts directly with the same font. Goal: at most 3x the peer.
// The time to fill the list is printed once.

#include "ui/composite/ListBox.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 250;
constexpr int kRows = 10000;
constexpr int kCell = 18;
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::shared_ptr<UI::Font> MakeFont(UI::Canvas& canvas)
{
    UI::FontDescription d("", 11.0f, 1);
    d.filePath = kFace;
    return std::make_shared<UI::Font>(&canvas, d);
}

void BM_ListBoxWheelNotch(benchmark::State& state)
{
    UI::Canvas canvas("ListBoxBench");
    canvas.SetFont(0, MakeFont(canvas));
    UI::MemoryDrawContext context("ListBoxBench");
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    const UI::Native::NativeWindow window = platform.CreateNativeWindow(0, false);
    UI::Frame frame(&canvas, window, &context, {}, {0, kWidth - 1, 0, kHeight - 1});
    frame.SetPaintEnabled(true);
    auto* list = new UI::ListBox(&frame, nullptr, "List");
    frame.AddTopLevelWindow(list);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRows; ++i)
        list->InsertItem(String("Row %1").ArgInt(i));
    static bool printed = false;
    if (!printed) {
        printed = true;
        const std::chrono::duration<double, std::milli> fill = std::chrono::steady_clock::now() - start;
        std::printf("List box fill of %d rows: %.1f ms\n", kRows, fill.count());
    }
    // From the middle, so that notches both ways move.
    list->ScrollToItem(kRows / 2u);
    frame.Paint();
    const UI::Point at {kWidth / 2, kHeight / 2};
    int delta = -120;
    for (auto _ : state) {
        frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Wheel, at, {}, delta));
        delta = -delta;
        frame.Paint();
    }
    benchmark::DoNotOptimize(platform.GetFrontBuffer(window));
    delete list;
    platform.DestroyNativeWindow(window);
}
BENCHMARK(BM_ListBoxWheelNotch);

void BM_DrawVisibleRowTexts(benchmark::State& state)
{
    UI::Canvas canvas("ListBoxBench");
    const std::shared_ptr<UI::Font> font = MakeFont(canvas);
    UI::Native::DIBSection surface(kWidth, kHeight);
    const UI::Rect clip {0, kWidth - 1, 0, kHeight - 1};
    const int y0 = (kCell - font->GetLineHeight()) / 2;
    int first = kRows / 2;
    for (auto _ : state) {
        first ^= 1; // a different row at the top each time, as a notch gives
        std::fill_n(surface.Pixels(), static_cast<size_t>(surface.Stride()) * kHeight, 0xFF000000u);
        for (int row = 0; row * kCell < kHeight; ++row) {
            const String text = String("Row %1").ArgInt(first + row);
            font->DrawText({4, row * kCell + y0}, text, 0xFFBCBCBCu, 255, clip, surface, 0, 0, UI::Rect());
        }
        benchmark::DoNotOptimize(surface.Pixels()[kWidth * kHeight / 2]);
    }
}
BENCHMARK(BM_DrawVisibleRowTexts);

} // namespace

BENCHMARK_MAIN();
