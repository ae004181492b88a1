// One idle tick of an open plug-in editor (the UI side serviced, the idle hook due, nothing to
// repaint) and of the standalone program's main window (the editor's idle step, the engine
// bridge's UI service), beside AGG clearing a buffer of the editor's 1080 x 630. Goal: each tick
// under 0.2 ms.

#include "plugincore/Plugin.h"
#include "plugincore/PluginDispatcher.h"
#include "plugincore/PluginRecords.h"
#include "plugincore/editor/MainPluginWindow.h"
#include "support/AggFillPeer.h"
#include "ui/core/Canvas.h"
#include "ui/core/PlatformSupportFactory.h"

#include "kvbase/util/io/ResourceManager.h"
#include "platform/midi/ScriptedMidi.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "standalone/app/MainAppWindow.h"
#include "standalone/app/Startup.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 630;

int32_t Host(int32_t, uint32_t, uint32_t, void*, void*)
{
    return 0;
}

struct Editor : UI::MainPluginWindow {
    using MainPluginWindow::MainPluginWindow;
    void CreateContent() override {}
    void OnIdle() override { ++idles; }
    int idles = 0;
};

void BM_EditorIdleTick(benchmark::State& state)
{
    Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
    void* slot = nullptr;
    KvCreationRecord record {};
    record.hostCallback = &Host;
    std::strcpy(record.hostText, "bench host");
    record.host.formatCode = 2;
    record.instanceSlot = &slot;
    record.sampleRate = 44100.0f;
    record.channelFormat = 1;
    if (DispatchPluginCoreCall(kPluginMagic, 1, 0, nullptr, &record) != 0 || slot == nullptr) {
        state.SkipWithError("no instance");
        return;
    }
    auto* instance = dynamic_cast<Plugin*>(static_cast<PluginCore*>(slot));
    {
        UI::Canvas canvas("EditorTickBench");
        const UI::Point topLeft {0, 0};
        Editor editor(&canvas, 0, &topLeft, instance, nullptr);
        editor.Open();
        auto& platform = UI::Native::PlatformSupportFactory::Instance();
        uint32_t now = 1000;
        platform.SetTickCount(now);
        UI::MainPluginWindow::HostWindowTick(&editor); // the first tick's redraw is not the steady state
        for (auto _ : state) {
            now += UI::MainPluginWindow::kRefreshIntervalMs;
            platform.SetTickCount(now);
            UI::MainPluginWindow::HostWindowTick(&editor);
        }
        benchmark::DoNotOptimize(editor.idles);
    }
    DispatchPluginCoreCall(kPluginMagic, 7, 0, slot, nullptr);
}
// The program's own start-up on headless windows over a settings hive and per-user folders of the
// benchmark's, with no audio device to open (no JACK server, ALSA's default a card that is not
// there), so that no audio thread competes with the ticks.
void BM_StandaloneIdleTick(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path scratch = fs::temp_directory_path() / ("standalone-tick-bench-" + std::to_string(::getpid()));
    fs::create_directories(scratch / "run");
    fs::permissions(scratch / "run", fs::perms::owner_all);
    std::ofstream(scratch / "asoundrc") << "pcm.!default { type hw card 99 }\n";
    ::setenv("ALSA_CONFIG_PATH", (scratch / "asoundrc").c_str(), 1);
    ::setenv("JACK_DEFAULT_SERVER", "vesk-bench-none", 1);
    ::setenv("VESK_REGISTRY", (scratch / "hive.sqlite3").c_str(), 1);
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_STATE_HOME", "XDG_DATA_HOME"})
        ::setenv(name, (scratch / "run").c_str(), 1);
    // The program's own archive, loaded as its start loads it before running (RunApplication
    // begins after that step): its resources beside the plug-in's and the skins.
    if (!Util::ResourceManager::Instance().LoadEmbedded(String(Standalone::Identity::kResourceArchive))) {
        state.SkipWithError("the program's resource archive is not linked in");
        return;
    }
    auto system = std::make_unique<Platform::Window::HeadlessWindowSystem>();
    system->FollowRealClock();
    Platform::Window::WindowSystem::Install(std::move(system));

    Standalone::StartOptions options;
    options.midi = [] { return std::make_unique<Platform::Midi::ScriptedBackend>(); };
    options.boxes = [](const UI::Native::MessageBoxRequest&) { return true; };
    options.started = [&state](UI::MainAppWindow& window) {
        window.OnTick(); // the first tick's work is not the steady state
        for (auto _ : state)
            window.OnTick();
        window.OnExitCommand();
    };
    if (Standalone::RunApplication(options) != 0)
        state.SkipWithError("the program did not run");
    Platform::Window::WindowSystem::Install(nullptr);
    fs::remove_all(scratch);
}
// A process holds the first archive it loads: the program's case runs first, so that it reads its
// own; the plug-in's case then finds its resources in it, as the editor does inside the program.
BENCHMARK(BM_StandaloneIdleTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorIdleTick)->Unit(benchmark::kMicrosecond);

void BM_AggFillEditorSize(benchmark::State& state)
{
    Bench::RunAggFill(state, kWidth, kHeight);
}
BENCHMARK(BM_AggFillEditorSize)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
