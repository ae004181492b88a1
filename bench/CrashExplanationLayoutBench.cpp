// The crash window's explanation laid out at its size (297 by 90), as the crash reporter does it:
// with a 60 KB product name beside the usual short one (goal: at most twice its time; the
// layout costs what shows, not the configuration's length).
#include "crashreporter/CrashWindow.h"

#include "ui/controls/MultiText.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void BM_ExplanationLayout(benchmark::State& state)
{
    UI::Canvas canvas("CrashExplanationBench");
    UI::FontDescription face("", 13.0f, 1);
    face.filePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    canvas.SetFont(0, std::make_shared<UI::Font>(&canvas, face));
    UI::Frame frame(&canvas);
    const std::string name = state.range(0) > 6 ? std::string(size_t(state.range(0)), 'W') : std::string("Vesk 2");
    UI::MultiText explanation(&frame, nullptr, String("Program Crashed Explanation"), String(""), 0u, false,
                              UI::Justification::kLeft, 1, 0xFF000000u, false);
    explanation.SetShownLinesOnly(true);
    explanation.SetBounds(126, 100, 297, 90);
    explanation.SetText(UI::CrashWindow::Explanation(String(name.c_str()), String()));
    for (auto _ : state) {
        explanation.Relayout();
        benchmark::DoNotOptimize(explanation.GetLines().size());
    }
}
BENCHMARK(BM_ExplanationLayout)->Arg(6)->Arg(60 * 1024)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
