// The crash window's explanation laid out at its size (297 by 90), as the crash reporter does it.
// The window keeps at most 256 bytes of a product name, so a 60 KB one lays out those 256 bytes:
// of 'i', the narrowest letter, the most characters a line holds, beside the usual short name
// (goal: at most twice its time; the layout costs what shows, not the configuration's length).
// The counter "laid out" is the explanation's length in bytes, to show what was measured.
#include "crashreporter/CrashWindow.h"

#include "ui/controls/MultiText.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// range(0): the configured name's length in bytes, range(1): its letter (0 for "Vesk 2").
void BM_ExplanationLayout(benchmark::State& state)
{
    UI::Canvas canvas("CrashExplanationBench");
    UI::FontDescription face("", 13.0f, 1);
    face.filePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    canvas.SetFont(0, std::make_shared<UI::Font>(&canvas, face));
    UI::Frame frame(&canvas);
    const std::string name = state.range(1) != 0 ? std::string(size_t(state.range(0)), char(state.range(1)))
                                                 : std::string("Vesk 2");
    UI::MultiText explanation(&frame, nullptr, String("Program Crashed Explanation"), String(""), 0u, false,
                              UI::Justification::kLeft, 1, 0xFF000000u, false);
    explanation.SetShownLinesOnly(true);
    explanation.SetBounds(126, 100, 297, 90);
    const String text = UI::CrashWindow::Explanation(String(name.c_str()), String());
    explanation.SetText(text);
    for (auto _ : state) {
        explanation.Relayout();
        benchmark::DoNotOptimize(explanation.GetLines().size());
    }
    state.counters["laid out"] = double(text.Length());
}
BENCHMARK(BM_ExplanationLayout)
    ->Args({6, 0})
    ->Args({60 * 1024, 'i'})
    ->Args({60 * 1024, 'W'})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
