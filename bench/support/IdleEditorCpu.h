#pragma once
// The product's editor opened through the entry point and left alone for ten seconds on a real
// clock, its window system's message loop run as a host's UI thread runs it, while another thread
// feeds the instance blocks of silence at the audio rate, as a host's audio thread does. The
// figure is the process's CPU time less the feeder's own, over the ten seconds: what an idle open
// editor costs. Goal: under 1 % of a core.

#include "plugincore/Plugin.h"
#include "plugincore/PluginDispatcher.h"
#include "plugincore/PluginRecords.h"

#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Bench {

inline double CpuSeconds(clockid_t clock)
{
    timespec now {};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline int32_t SilentHost(int32_t, uint32_t, uint32_t, void*, void*)
{
    return 0;
}

// What a row sets up in the open editor (the instance's slot and a scratch folder), and its check,
// after the opening's paints, that the editor shows it; a false answer of either skips the row.
struct EditorScene {
    std::function<bool(void* slot, const std::filesystem::path& folder)> prepare;
    std::function<bool()> shown;
};

// An instance with its editor open (1080 x 630) on the window system it installs, over a scratch
// home with an empty content library, and the scene prepared; closed and removed with it.
class OpenEditor {
public:
    OpenEditor(std::unique_ptr<Platform::Window::WindowSystem> system, const EditorScene& scene)
    {
        namespace fs = std::filesystem;
        fs::create_directories(folder_);
        ::setenv("VESK_REGISTRY", (folder_ / "hive.sqlite3").c_str(), 1);
        // A home with an empty content library where the editor looks for one: on a real window
        // system the first start's question about a missing library would wait for a click.
        fs::create_directories(folder_ / "Documents/Tolvane/Vesk 2/Vesk 2 Library");
        ::setenv("HOME", folder_.c_str(), 1);
        transport_.tempo = 120.0;
        transport_.numerator = transport_.denominator = 4;
        windows_ = system.get();
        Platform::Window::WindowSystem::Install(std::move(system));
        Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
        KvCreationRecord record {};
        record.hostCallback = &SilentHost;
        std::strcpy(record.hostText, "bench host");
        record.host.formatCode = 2;
        record.instanceSlot = &slot_;
        record.sampleRate = 44100.0f;
        record.channelFormat = 1;
        KvEditorRecord editor {};
        editor.frameWidth = 1080;
        editor.frameHeight = 630;
        open_ = DispatchPluginCoreCall(kPluginMagic, 1, 0, nullptr, &record) == kPluginOk && slot_ != nullptr &&
                DispatchPluginCoreCall(kPluginMagic, 5, 0, slot_, nullptr) == kPluginOk &&
                DispatchPluginCoreCall(kPluginMagic, 28, 1, slot_, &editor) == kPluginOk;
        prepared_ = open_ && (!scene.prepare || scene.prepare(slot_, folder_));
    }
    ~OpenEditor()
    {
        if (open_) {
            KvEditorRecord close {};
            close.subOperation = 1;
            DispatchPluginCoreCall(kPluginMagic, 28, 1, slot_, &close);
        }
        if (slot_ != nullptr)
            DispatchPluginCoreCall(kPluginMagic, 7, 0, slot_, nullptr);
        Platform::Window::WindowSystem::Install(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;

    bool IsOpen() const { return open_; }
    bool IsPrepared() const { return prepared_; }
    Platform::Window::WindowSystem& Windows() const { return *windows_; }

    // One block of silence through the entry point, as a host's audio thread gives it.
    void Block(uint32_t frames)
    {
        left_.assign(frames, 0.0f);
        right_.assign(frames, 0.0f);
        float* channels[2] = {left_.data(), right_.data()};
        KvBlockRecord block {};
        block.frames = frames;
        block.channels = channels;
        block.transport = &transport_;
        DispatchPluginCoreCall(kPluginMagic, 22, 0, slot_, &block);
    }

    // The message loop for a span of the real clock.
    void Pump(double span)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(span);
        Platform::Window::Message message;
        while (std::chrono::steady_clock::now() < end && windows_->Get(message))
            windows_->Dispatch(message);
    }

private:
    std::filesystem::path folder_ = std::filesystem::temp_directory_path() /
                                    ("editor-idle-bench-" + std::to_string(::getpid()));
    Platform::Window::WindowSystem* windows_ = nullptr;
    void* slot_ = nullptr;
    bool open_ = false;
    bool prepared_ = false;
    std::vector<float> left_, right_;
    KvTransport transport_ {};
};

inline void RunIdleEditorCpu(benchmark::State& state, std::unique_ptr<Platform::Window::WindowSystem> system,
                             double seconds = 10.0, const EditorScene& scene = {})
{
    OpenEditor editor(std::move(system), scene);
    if (!editor.IsOpen()) {
        state.SkipWithError("no instance or no editor");
        return;
    }
    std::atomic<bool> stop {false};
    // The feeder's own CPU time so far, after each block.
    std::atomic<double> feederCpu {0.0};
    std::thread feeder([&] {
        constexpr uint32_t kFrames = 512;
        auto next = std::chrono::steady_clock::now();
        while (!stop.load()) {
            editor.Block(kFrames);
            feederCpu.store(CpuSeconds(CLOCK_THREAD_CPUTIME_ID));
            next += std::chrono::microseconds(kFrames * 1000000 / 44100);
            std::this_thread::sleep_until(next);
        }
    });
    // Opening's first paints and animations, the instance's build on its own threads.
    editor.Pump(3.0);
    if (!editor.IsPrepared() || (scene.shown && !scene.shown()))
        state.SkipWithError("the editor does not show the scene");
    for (auto _ : state) {
        const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double ui = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double fedBefore = feederCpu.load();
        editor.Pump(seconds);
        const double fed = feederCpu.load() - fedBefore;
        const auto percent = [seconds](double cpu) { return cpu / seconds * 100.0; };
        state.counters["ui_thread_percent"] = percent(CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - ui);
        state.counters["editor_percent"] = percent(CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process - fed);
        state.counters["feeder_percent"] = percent(fed);
    }
    stop.store(true);
    feeder.join();
}

} // namespace Bench
