// A wheel notch on a pool's 1080 x 512 display (a spectrogram whose columns are cached, the
// sample's waveform over it) to the repainted frame: the notch through the frame's routing,
// both pictures redrawn for the new range, the frame painted. Goal: under 4 ms. /0 draws the
// spectrogram on the UI thread, so that the notch returns with everything drawn; /1 leaves it
// to the updater's worker as the pool view does, and measures the UI thread's part (the
// worker's runs compete for the machine meanwhile). Beside them AGG filling a buffer of that
// size.

#include "support/AggFillPeer.h"
#include "vesk/display/AudioCanvas.h"
#include "vesk/display/AudioDisplayFrame.h"
#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/VeskSpectrogram.h"
#include "vesk/display/Waveform.h"

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 512;
constexpr float kRate = 44100.0f;

std::shared_ptr<UI::AudioDisplayMemorySource> Stereo(uint32_t frames)
{
    auto buffers = std::make_shared<std::vector<std::vector<float>>>(2, std::vector<float>(frames));
    for (int c = 0; c < 2; ++c) {
        double phase = c;
        for (uint32_t i = 0; i < frames; ++i) {
            phase += 2 * 3.141592653589793 * (200.0 + 8000.0 * i / frames) / kRate;
            (*buffers)[c][i] = 0.5f * static_cast<float>(std::sin(phase));
        }
    }
    const float* channels[] = {(*buffers)[0].data(), (*buffers)[1].data()};
    return std::make_shared<UI::AudioDisplayMemorySource>("bench", kRate, 2, frames, channels, 0, 0, buffers);
}

void BM_WheelNotchRepaint(benchmark::State& state)
{
    auto& platform = UI::Native::PlatformSupportFactory::Instance();
    UI::Canvas canvas("AudioDisplayBench");
    const UI::Native::NativeWindow native = platform.CreateNativeWindow(0, false);
    {
        UI::MemoryDrawContext surface("Frame Memory DrawContext");
        UI::Frame frame(&canvas, 0, nullptr, {}, {0, kWidth - 1, 0, kHeight - 1});
        frame.SetPaintEnabled(true);
        frame.SetNativeWindow(native, &surface);
        surface.SetSize({kWidth, kHeight});
        UI::AudioCanvas audioCanvas(kRate);
        UI::AudioUpdater updater;
        UI::TimeScale time("Time Scale", -1, -1);
        UI::AmpScale amp("Amp Scale");
        UI::FreqScale freq("Freq Scale", true);
        UI::MagScale mag("Mag Scale");
        amp.laneCount = 2;
        amp.SetLimits({-1.0f, 1.0f});
        amp.SetRange({-1.0f, 1.0f});
        freq.laneCount = 2;
        freq.SetLimits(0.0f, kRate / 2);
        freq.SetRange({0.0f, kRate / 2});
        const uint32_t frames = static_cast<uint32_t>(10 * kRate);
        time.SetLength(frames);
        time.SetVisibleRange({frames / 4, frames / 4 + 4 * 44100 - 1});

        UI::VeskAudioDisplayFrame holder(&audioCanvas, &frame, nullptr, "EditorView Audio Display Frame", &time, &amp,
                                         &freq, &mag);
        holder.SetBounds(0, 0, kWidth, kHeight);
        auto* spectrogram = new UI::VeskSpectrogram(&audioCanvas, &frame, &holder, "EditorView Spectrogram 1", &updater,
                                                    &time, &freq, &mag);
        auto* waveform = new UI::Waveform(&audioCanvas, &frame, &holder, "EditorView Waveform", 0, &updater, &time,
                                          &amp);
        holder.AddDisplay(spectrogram);
        holder.AddDisplay(waveform);
        waveform->SetSingleLane(true);
        spectrogram->SetAutoResolution(false);
        spectrogram->SetColourMap(7);
        const auto source = Stereo(frames);
        const bool background = state.range(0) != 0;
        spectrogram->SetKeepWhenHidden(true);
        spectrogram->SetBackground(background);
        spectrogram->SetSource(source);
        waveform->SetSource(source);
        if (background) {
            // The first picture is finished before the notches start.
            while (spectrogram->GetCalculator()->GetRenderColumns() < kWidth)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        frame.Paint();
        const UI::Point pointer {kWidth / 2, kHeight / 2};
        int delta = 120;
        for (auto _ : state) {
            frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Wheel, pointer, {}, delta));
            frame.Paint();
            delta = -delta;
        }
        benchmark::DoNotOptimize(surface.GetSurface()->Pixels()[kWidth * (kHeight / 2) + kWidth / 2]);
    }
    platform.DestroyNativeWindow(native);
}
BENCHMARK(BM_WheelNotchRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AggFillDisplaySize(benchmark::State& state)
{
    Bench::RunAggFill(state, kWidth, kHeight);
}
BENCHMARK(BM_AggFillDisplaySize)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
