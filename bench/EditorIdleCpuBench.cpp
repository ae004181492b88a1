// An open editor left alone on headless windows (bench/support/IdleEditorCpu.h): the process's
// CPU over ten seconds, the audio feeder's own left out. Goal: under 1 % of a core.

#include "support/IdleEditorCpu.h"

#include "platform/window/HeadlessWindowSystem.h"

namespace {

void BM_EditorIdleCpu(benchmark::State& state)
{
    auto system = std::make_unique<Platform::Window::HeadlessWindowSystem>();
    system->FollowRealClock();
    Bench::RunIdleEditorCpu(state, std::move(system));
}
BENCHMARK(BM_EditorIdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
