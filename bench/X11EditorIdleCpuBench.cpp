// An open editor left alone in a window of the X server (scripts/bench starts Xvfb for it), as
// bench/support/IdleEditorCpu.h measures it headless: the process's CPU over ten seconds, the
// audio feeder's own left out. Goal: under 1 % of a core.

#include "support/IdleEditorCpu.h"

#include "platform/window/X11WindowSystem.h"

#include <cstdlib>

namespace {

void BM_X11EditorIdleCpu(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    auto system = display != nullptr ? Platform::Window::CreateX11WindowSystem(display) : nullptr;
    if (!system) {
        state.SkipWithError("no X display");
        return;
    }
    Bench::RunIdleEditorCpu(state, std::move(system));
}
BENCHMARK(BM_X11EditorIdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
