#pragma once

// The editor through the entry point with a sample in pool 0, brought in as a host reopening a
// project: on a headless window system with a manual clock, pumped by this thread.

#include "vesk/plugin/plugin/PluginHostFixture.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "Canvas/UI/support/HeadlessWindows.h"

#include "vesk/display/VeskSpectrogram.h"
#include "vesk/plugin/MainWindow.h"
#include "vesk/views/PoolView.h"
#include "vesk/views/VeskView.h"

#include "Scene.h"

#include "kvbase/util/io/ConfigFile.h"
#include "plugincore/editor/CanvasEditorHost.h"
#include "ui/controls/PngDecoder.h"
#include "ui/core/DIBits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class EditorSceneFixture : public ::testing::Test, public PluginHostFixture {
protected:
    static constexpr uint32_t kRate = 44100;
    static constexpr double kSeconds = 3.0;
    static constexpr uint32_t kTickMs = 33; // the editor's refresh interval

    void SetUp() override
    {
        // Partials an octave apart from 50 Hz to 12.8 kHz, steady for three seconds: every band
        // and every column of the picture has something to dim.
        std::vector<float> tone(size_t(kSeconds * kRate));
        for (size_t i = 0; i < tone.size(); ++i) {
            double x = 0.0;
            for (double hz = 50.0; hz < 13000.0; hz *= 2.0)
                x += 0.08 * std::sin(2.0 * std::numbers::pi * hz * double(i) / kRate);
            tone[i] = float(x);
        }
        sample = SampleTest::WriteWav(folder, "partials.wav", {tone, tone}, kRate);
        ASSERT_EQ(Create(), kPluginOk);
    }
    void TearDown() override
    {
        if (Window() != nullptr)
            Editor(1);
        Destroy();
    }

    // Pool 0 holds the sample, with the selection when there is one.
    void BringInScene(std::optional<PluginHost::Selection> selection)
    {
        std::vector<std::vector<uint8_t>> parts;
        ASSERT_TRUE(PluginHost::SplitChunk(Save(), parts));
        PluginHost::Scene scene;
        scene.samplePath = sample.CStr();
        scene.selection = selection;
        std::string error;
        ASSERT_TRUE(PluginHost::ReplacePoolZero(parts, PluginHost::WritePoolState(scene), error)) << error;
        std::vector<uint8_t> chunk = PluginHost::JoinChunk(parts);
        ASSERT_EQ(State(kStateRestore, &chunk).failed, 0);
    }

    int32_t Editor(uint32_t subOperation)
    {
        KvEditorRecord record {};
        record.subOperation = subOperation;
        record.frameWidth = 1080;
        record.frameHeight = 630;
        return Call(28, 1, slot, &record);
    }
    // Opens the editor and waits (by the wall clock) until pool 0 shows its sample.
    void OpenEditor()
    {
        ASSERT_EQ(Editor(0), kPluginOk);
        ASSERT_NE(Window(), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return Spectrogram() != nullptr && Spectrogram()->GetSource() != nullptr; }))
            << "pool 0 shows no sample";
    }

    UI::MainWindow* Window() { return dynamic_cast<UI::MainWindow*>(EditorOf(Instance())); }
    UI::PoolView* Pool() { return Window() ? Window()->GetRootView()->GetPanels().pools[0] : nullptr; }
    UI::VeskSpectrogram* Spectrogram() { return Pool() ? Pool()->GetSpectrogramDisplay() : nullptr; }

    // One UI tick of the editor (the host window's timer, the idle step) after a real
    // millisecond, so that the platform's tick count moves too.
    void Tick()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        windows->Sleep(kTickMs);
        windows->PumpPending();
    }
    // Ticks until the condition holds, at most 20 s of wall time.
    bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& between = {})
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (between)
                between();
            Tick();
        }
        return true;
    }

    // The editor's screenshot through the host message, decoded.
    std::shared_ptr<UI::DIBits> Screenshot(const std::string& name)
    {
        const std::string path = folder.Std(name);
        KvHostMessageRecord message {KV_EDITOR_SCREENSHOT_MESSAGE, 0, reinterpret_cast<uintptr_t>(path.data()),
                                     path.size()};
        EXPECT_EQ(Call(38, 1, slot, &message), kPluginOk);
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        if (const char* keep = std::getenv("VESK_KEEP_SCREENSHOTS"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return bytes.empty() ? nullptr : UI::DecodePng(bytes.data(), bytes.size());
    }

    HeadlessWindows windows;
    FileTestSupport::ScratchFolder folder;
    String sample;
};
