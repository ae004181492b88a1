// An open editor left alone on headless windows (bench/support/IdleEditorCpu.h): the process's
// CPU over ten seconds, the audio feeder's own left out. Goal: under 1 % of a core, also with a
// loaded sample whose selection's marching ants run over the spectrogram; and the UI thread's cost
// of one tick of those ants on a manual clock, the figure to count with callgrind.

#include "support/IdleEditorCpu.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"
#include "vesk/synth/VeskDSPSet.h"

#include "dsp/element/DSPSet.h"
#include "dsp/selection/Region.h"
#include "kvbase/util/OperationStatus.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "plugincore/TransformBase.h"
#include "ui/core/Frame.h"
#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/FileType.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

void BM_EditorIdleCpu(benchmark::State& state)
{
    auto system = std::make_unique<Platform::Window::HeadlessWindowSystem>();
    system->FollowRealClock();
    Bench::RunIdleEditorCpu(state, std::move(system));
}
BENCHMARK(BM_EditorIdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

void Put(std::string& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 4 * kRate;

// Four seconds of a 16-bit mono tone with a few overtones.
std::string WriteWav(const std::filesystem::path& path)
{
    std::string b = "RIFF";
    Put(b, 36 + kFrames * 2, 4);
    b += "WAVEfmt ";
    Put(b, 16, 4);
    Put(b, 1, 2);
    Put(b, 1, 2);
    Put(b, kRate, 4);
    Put(b, kRate * 2, 4);
    Put(b, 2, 2);
    Put(b, 16, 2);
    b += "data";
    Put(b, kFrames * 2, 4);
    for (uint32_t i = 0; i < kFrames; ++i) {
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(2.0 * M_PI * 220.0 * h * i / kRate) / h;
        Put(b, uint32_t(int16_t(6000.0 * v)) & 0xFFFF, 2);
    }
    std::ofstream(path, std::ios::binary) << b;
    return path.string();
}

// Row 0: a time and frequency rectangle; row 1: a brushed shape, a closed 2000-point loop.
std::shared_ptr<const DSP::Region> MakeSelection(int64_t kind)
{
    if (kind == 0)
        return std::make_shared<DSP::Region>(0.5 * kRate, 3.0 * kRate, 1500.0, 9000.0, 20.0f);
    Math::PolygonBag::Loop loop;
    constexpr int kVertices = 2000;
    for (int i = 0; i < kVertices; ++i) {
        const double a = 2.0 * M_PI * i / kVertices;
        const double r = 0.35 + 0.05 * std::sin(a * 23.0);
        loop.push_back({2.0 * kRate + r * 2.0 * kRate * std::cos(a), 6000.0 + r * 10000.0 * std::sin(a)});
    }
    loop.push_back(loop.front());
    return std::make_shared<DSP::Region>(Math::PolygonBag({{0, {}}}, {loop}), 20.0f);
}

// Pool 0's overlay anywhere under the window.
UI::EditorSelectionOverlay* FindOverlay(UI::Window* window)
{
    if (auto* overlay = dynamic_cast<UI::EditorSelectionOverlay*>(window); overlay && overlay->GetPoolIndex() == 0)
        return overlay;
    for (UI::Window* child : window ? window->GetChildren() : std::vector<UI::Window*> {})
        if (auto* found = FindOverlay(child))
            return found;
    return nullptr;
}

// What the check of a selection scene found.
struct SceneSeen {
    UI::EditorSelectionOverlay* overlay = nullptr;
    size_t outlines = 0;
};

// Pool 0 holding the tone and the row's selection, checked to show ants.
Bench::EditorScene SelectionScene(int64_t kind, SceneSeen& seen)
{
    auto root = std::make_shared<UI::VeskController*>(nullptr);
    Bench::EditorScene scene;
    scene.prepare = [root, kind](void* slot, const std::filesystem::path& folder) {
        auto* plugin = dynamic_cast<Plugin*>(static_cast<PluginCore*>(slot));
        auto* set = plugin ? dynamic_cast<DSP::DSPSet*>(plugin->GetTransform()->GetDSPSet()) : nullptr;
        if (!set)
            return false;
        *root = static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetRootController().get();
        const String path(WriteWav(folder / "tone.wav").c_str());
        Util::OperationStatus status(String("Creating Velmar clip"));
        Velmar::Clip::Options options;
        options.status = &status;
        options.path = path;
        options.fileType = Velmar::Decode::Wav;
        options.makeTempFile = false;
        (*root)->ApplyClipToPool(std::make_shared<Velmar::Clip>(options), path, 0);
        (*root)->ApplySelectionToPool(MakeSelection(kind), 0);
        return true;
    };
    scene.shown = [root, &seen] {
        const auto pool = *root ? (*root)->GetPoolController(0) : nullptr;
        UI::Window* spectrogram = pool ? pool->GetSpectrogram() : nullptr;
        UI::Window* top = spectrogram;
        while (top && top->GetParent())
            top = top->GetParent();
        UI::EditorSelectionOverlay* overlay = FindOverlay(top);
        const size_t outlines = overlay ? overlay->GetMouseHandler().GetOutlines().size() : 0;
        seen = {overlay, outlines};
        std::printf("spectrogram %s, overlay %s, %zu outline records\n",
                    spectrogram == nullptr                ? "missing"
                    : spectrogram->IsVisibleUpTo(nullptr) ? "shown"
                                                          : "hidden",
                    overlay ? "found" : "missing", outlines);
        return spectrogram != nullptr && spectrogram->IsVisibleUpTo(nullptr) && outlines > 0;
    };
    return scene;
}

// The editor with pool 0 holding the tone and the row's selection, checked to show ants.
void BM_EditorIdleCpuWithSelection(benchmark::State& state)
{
    auto system = std::make_unique<Platform::Window::HeadlessWindowSystem>();
    system->FollowRealClock();
    SceneSeen seen;
    Bench::RunIdleEditorCpu(state, std::move(system), 10.0, SelectionScene(state.range(0), seen));
    state.counters["outlines"] = double(seen.outlines);
}
BENCHMARK(BM_EditorIdleCpuWithSelection)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// One tick of the frame's host timer on a manual clock, after the block of silence of its span and
// a real wait for the timer's worker to post the tick (both left out): what each step of the ants
// costs the UI thread. Under callgrind, MeasuredPump's instructions over the 300 ticks count the same
// on every run.
constexpr uint32_t kTickMs = UI::Frame::kHostTimerInterval;

void Advance(Bench::OpenEditor& editor, Platform::Window::HeadlessWindowSystem& windows)
{
    editor.Block(44100 * kTickMs / 1000);
    windows.Sleep(kTickMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs + 1));
}

[[gnu::noinline]] void MeasuredPump(Platform::Window::HeadlessWindowSystem& windows)
{
    windows.PumpPending();
}

void BM_EditorAntsTick(benchmark::State& state)
{
    auto owned = std::make_unique<Platform::Window::HeadlessWindowSystem>();
    Platform::Window::HeadlessWindowSystem& windows = *owned;
    SceneSeen seen;
    const Bench::EditorScene scene = SelectionScene(state.range(0), seen);
    Bench::OpenEditor editor(std::move(owned), scene);
    if (!editor.IsOpen()) {
        state.SkipWithError("no instance or no editor");
        return;
    }
    // Opening's paints and animations in three seconds of both clocks, while the spectrogram
    // is computed on its own threads.
    for (int i = 0; i < 3000 / int(kTickMs); ++i) {
        Advance(editor, windows);
        windows.PumpPending();
    }
    if (!editor.IsPrepared() || !scene.shown())
        state.SkipWithError("the editor does not show the scene");
    // Drawing timed as free, so that the ants step on every tick under callgrind too, as they do
    // at full speed.
    if (seen.overlay != nullptr)
        seen.overlay->GetMouseHandler().SetClock([] { return 0.0; });
    for (auto _ : state) {
        state.PauseTiming();
        Advance(editor, windows);
        state.ResumeTiming();
        MeasuredPump(windows);
    }
    state.counters["outlines"] = double(seen.outlines);
}
BENCHMARK(BM_EditorAntsTick)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
