// One idle tick of an open plug-in editor (the UI side serviced, the idle hook due, nothing to
// repaint) beside AGG clearing a buffer of the editor's 1080 x 630. Goal: the tick under 0.2 ms.

#include "support/AggFillPeer.h"
#include "plugincore/Plugin.h"
#include "plugincore/PluginDispatcher.h"
#include "plugincore/PluginRecords.h"
#include "plugincore/editor/MainPluginWindow.h"
#include "ui/core/Canvas.h"
#include "ui/platform/PlatformSupportFactory.h"

#include "kvbase/util/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 630;

int32_t Host(int32_t, uint32_t, uint32_t, void*, void*) { return 0; }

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
BENCHMARK(BM_EditorIdleTick)->Unit(benchmark::kMicrosecond);

void BM_AggFillEditorSize(benchmark::State& state)
{
    Bench::RunAggFill(state, kWidth, kHeight);
}
BENCHMARK(BM_AggFillEditorSize)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
