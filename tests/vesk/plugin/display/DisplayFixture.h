#pragma once

#include "vesk/display/AmpScale.h"
#include "vesk/display/AudioCanvas.h"
#include "vesk/display/AudioDisplayFrame.h"
#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/MagScale.h"
#include "vesk/display/TimeScale.h"

#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace DisplayTest {

inline UI::Native::PlatformSupportFactory& Platform()
{
    return UI::Native::PlatformSupportFactory::Instance();
}

// A mono or stereo sine source of the given length, its buffers held by the source.
inline std::shared_ptr<UI::AudioDisplayMemorySource> SineSource(uint32_t frames, unsigned channels, double period,
                                                                float amplitude = 0.8f)
{
    auto buffers = std::make_shared<std::vector<std::vector<float>>>(channels, std::vector<float>(frames));
    std::vector<const float*> pointers;
    for (unsigned c = 0; c < channels; ++c) {
        for (uint32_t i = 0; i < frames; ++i)
            (*buffers)[c][i] = amplitude * static_cast<float>(std::sin(6.283185307179586 * i / period + c));
        pointers.push_back((*buffers)[c].data());
    }
    return std::make_shared<UI::AudioDisplayMemorySource>("sine", 44100.0f, channels, frames, pointers.data(), 0, 0,
                                                          buffers);
}

// Waits for work another thread announces nowhere, with a bound no loaded machine reaches.
template <typename Predicate> bool Eventually(Predicate predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A headless frame on its own native window and memory surface, on the manual clock, with
// the scales of one pool view and the editor's updater.
struct DisplayFixture : ::testing::Test, TestHive::Private {
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    DisplayFixture()
    {
        frame.SetPaintEnabled(true);
        frame.SetNativeWindow(native, &surface);
        surface.SetSize({kWidth, kHeight});
        Platform().SetTickCount(now);
        amp.laneCount = 2;
        amp.SetLimits({-1.0f, 1.0f});
        amp.SetRange({-1.0f, 1.0f});
        freq.laneCount = 2;
        freq.SetLimits(0.0f, 22050.0f);
        freq.SetRange({0.0f, 22050.0f});
    }
    ~DisplayFixture() override { Platform().DestroyNativeWindow(native); }

    void ShowSamples(uint64_t length, value_range<unsigned long long> visible)
    {
        time.SetLength(length);
        time.SetVisibleRange(visible, true);
    }
    // One tick of the display timers, 100 ms later.
    void Tick()
    {
        now += 100;
        Platform().SetTickCount(now);
        frame.Tick();
    }
    // Ticks until the condition holds, for work on the updater's worker.
    template <typename Predicate> bool TickUntil(Predicate predicate)
    {
        return Eventually([&] {
            Tick();
            return predicate();
        });
    }
    // The window drawn alone on opaque black, row by row.
    std::vector<uint32_t> Paint(UI::Window& window)
    {
        UI::MemoryDrawContext context("Surface");
        const int w = window.Width(), h = window.Height();
        context.SetSize({w, h});
        context.SetClipRect({0, w - 1, 0, h - 1});
        context.DrawRect({0, w - 1, 0, h - 1}, 1, 0xFF000000u, 255);
        context.SetOrigin({0, 0});
        window.Draw(context);
        const auto& s = context.GetSurface();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(s->Pixels()[y * s->Stride() + x]);
        return pixels;
    }

    uint32_t now = 1000;
    UI::Canvas canvas {"DisplayTest"};
    UI::Native::NativeWindow native = Platform().CreateNativeWindow(0, false);
    UI::MemoryDrawContext surface {"Frame Memory DrawContext"};
    UI::Frame frame {&canvas, 0, nullptr, {}, {0, kWidth - 1, 0, kHeight - 1}};
    UI::AudioCanvas audioCanvas {44100.0f};
    UI::AudioUpdater updater;
    UI::TimeScale time {"Time Scale", -1, -1};
    UI::AmpScale amp {"Amp Scale"};
    UI::FreqScale freq {"Freq Scale", true};
    UI::MagScale mag {"Mag Scale"};
};

} // namespace DisplayTest
