// The product's editor opened through the entry point with a scene in pool 0 (a three-second
// tone, its selection the demo's), on headless windows: a full repaint of its 1080 x 630 frame
// and one idle frame (a frame-timer tick 33 ms on, nothing changed), beside AGG clearing a buffer
// of that size; and the sample drawer slid shut and open again, a frame tick and the pending
// messages at each step of 33 ms. Goals: the repaint under 8 ms, the idle frame under 0.2 ms; the
// slides are a figure.

#include "support/AggFillPeer.h"

#include "SampleFile.h"
#include "Session.h"

#include "plugincore/Plugin.h"
#include "plugincore/PluginDispatcher.h"
#include "plugincore/PluginRecords.h"
#include "plugincore/editor/CanvasEditorHost.h"
#include "plugincore/editor/MainPluginWindow.h"
#include "ui/core/Frame.h"
#include "ui/core/WindowAnimator.h"
#include "vesk/plugin/MainWindow.h"
#include "vesk/views/VeskView.h"
#include "vesk/widgets/VeskDrawerButton.h"

#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/HeadlessWindowSystem.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 630;

int32_t Host(int32_t, uint32_t, uint32_t, void*, void*)
{
    return 0;
}

// An instance with the scene in, its editor open on a headless system with a manual clock.
class OpenEditor {
public:
    explicit OpenEditor(benchmark::State& state)
    {
        namespace fs = std::filesystem;
        folder_ = fs::temp_directory_path() / ("editor-repaint-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        ::setenv("VESK_REGISTRY", (folder_ / "hive.sqlite3").c_str(), 1);
        auto system = std::make_unique<Platform::Window::HeadlessWindowSystem>();
        system_ = system.get();
        Platform::Window::WindowSystem::Install(std::move(system));
        Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));

        PluginHost::Scene scene;
        scene.samplePath = (folder_ / "tone.wav").string();
        std::vector<float> tone(3 * 44100);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(0.4 * std::sin(2.0 * std::numbers::pi * 220.0 * double(i) / 44100.0));
        std::string error;
        if (!PluginHost::WriteWav(scene.samplePath, tone, 1, 44100, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        scene.selection = PluginHost::Selection {0.0, 2.5, 80.0, 4000.0};
        KvCreationRecord record = PluginHost::MakeCreationRecord(&Host, nullptr, "bench host", 2, &slot_, 44100.0f);
        if (DispatchPluginCoreCall(kPluginMagic, 1, 0, nullptr, &record) != kPluginOk || slot_ == nullptr) {
            state.SkipWithError("no instance");
            return;
        }
        std::vector<uint8_t> chunk;
        bool confirmed = false;
        if (!PluginHost::BringInScene(&DispatchPluginCoreCall, slot_, scene, chunk, confirmed, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        DispatchPluginCoreCall(kPluginMagic, 5, 0, slot_, nullptr);
        KvEditorRecord editor {};
        editor.frameWidth = kWidth;
        editor.frameHeight = kHeight;
        if (DispatchPluginCoreCall(kPluginMagic, 28, 1, slot_, &editor) != kPluginOk) {
            state.SkipWithError("no editor");
            return;
        }
        auto* instance = dynamic_cast<Plugin*>(static_cast<PluginCore*>(slot_));
        editor_ = EditorOf(*instance);
        frame_ = editor_->GetFrame();
        // What opening left to do (layout animations, first paints) is not the steady state.
        for (int i = 0; i < 100; ++i)
            Step();
        now_ = system_->TickCount();
    }
    ~OpenEditor()
    {
        if (slot_ != nullptr)
            DispatchPluginCoreCall(kPluginMagic, 7, 0, slot_, nullptr);
        Platform::Window::WindowSystem::Install(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;

    UI::Frame* GetFrame() const { return frame_; }
    // One frame-timer tick 33 ms on (the idle step due), then whatever it left to paint.
    void IdleFrame()
    {
        now_ += UI::MainPluginWindow::kRefreshIntervalMs;
        system_->SetTickCount(now_);
        UI::MainPluginWindow::HostWindowTick(editor_);
        frame_->Paint();
    }
    // A click on the sample drawer's tab, then frame-timer ticks until the slide has ended.
    bool SlideSampleDrawer()
    {
        auto* window = dynamic_cast<UI::MainWindow*>(editor_);
        UI::VeskDrawerButton* button = window ? window->GetRootView()->GetPanels().sampleButton : nullptr;
        if (button == nullptr)
            return false;
        button->Clicked();
        // The frame's own tick at each step, as the host's timer gives it in real time.
        for (int step = 0; step < 100 && frame_->GetAnimator().Count() != 0; ++step) {
            frame_->Tick();
            Step();
        }
        return frame_->GetAnimator().Count() == 0;
    }
    void Step()
    {
        system_->Sleep(UI::MainPluginWindow::kRefreshIntervalMs);
        system_->PumpPending();
    }

private:
    std::filesystem::path folder_;
    Platform::Window::HeadlessWindowSystem* system_ = nullptr;
    void* slot_ = nullptr;
    UI::MainPluginWindow* editor_ = nullptr;
    UI::Frame* frame_ = nullptr;
    uint32_t now_ = 0;
};

void BM_EditorFullRepaint(benchmark::State& state)
{
    OpenEditor editor(state);
    UI::Frame* frame = editor.GetFrame();
    if (frame == nullptr)
        return;
    for (auto _ : state) {
        frame->Invalidate(frame->GetFrameRect(), false);
        frame->Paint();
    }
}
BENCHMARK(BM_EditorFullRepaint)->Unit(benchmark::kMillisecond);

void BM_EditorIdleFrame(benchmark::State& state)
{
    OpenEditor editor(state);
    if (editor.GetFrame() == nullptr)
        return;
    for (auto _ : state)
        editor.IdleFrame();
}
BENCHMARK(BM_EditorIdleFrame)->Unit(benchmark::kMicrosecond);

// The UI thread's share of two slides: the paints of the moving panels, and the pool's displays'
// one run each at the end.
void BM_EditorDrawerSlide(benchmark::State& state)
{
    OpenEditor editor(state);
    if (editor.GetFrame() == nullptr)
        return;
    for (auto _ : state) {
        if (!editor.SlideSampleDrawer() || !editor.SlideSampleDrawer()) {
            state.SkipWithError("the sample drawer does not slide");
            return;
        }
    }
}
BENCHMARK(BM_EditorDrawerSlide)->Unit(benchmark::kMillisecond);

void BM_AggFillEditorSize(benchmark::State& state)
{
    Bench::RunAggFill(state, kWidth, kHeight);
}
BENCHMARK(BM_AggFillEditorSize)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
