// A 1080 x 630 editor frame of product widgets (60 knobs, 40 combo boxes, 40 push buttons,
// 20 double scrub texts) repainted whole, and an idle frame (the frame's tick with its timers, a
// level meter moving, its strip repainted), beside a bare AGG fill of the same surface. Goals: a
// whole repaint under 8 ms, an idle frame under 0.2 ms.

#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/ui/VeskPalette.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskDoubleScrubText.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include "support/IdleFrameMeter.h"

#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 630;
constexpr const char* kWaves[] = {"Sine", "Saw", "Square", "Triangle", "Noise"};

// The scene behind both widget benchmarks. The constructor builds the widgets and paints once, so
// the cost of the first paint stays out of the timed loops.
struct Editor {
    Editor()
    {
        // Resources, canvas and widget types are set up before the first widget is built.
        Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
        UI::PrepareCanvas(canvas);
        RegisterWidgetTypes(canvas.GetWindowFactory());
        frame.SetPaintEnabled(true);
        root = new UI::Window(&frame, nullptr, "Root");
        frame.AddTopLevelWindow(root);
        root->SetBounds(0, 0, kWidth, kHeight);
        for (int i = 0; i < 60; ++i) {
            // The knob gets a raw pointer to its parameter. Holding each parameter through a
            // unique_ptr keeps that address fixed while the vector grows.
            params.push_back(std::make_unique<Controller::FloatParamMemory>(0.5f, 0.0f, 1.0f, ""));
            auto* knob = new UI::VeskKnob(&frame, root, "Knob", "Rate", params.back().get(), UI::VeskKnob::Normal,
                                          UI::VeskKnob::Below, false, UI::VeskKnob::Numeric, 2, 0);
            // Fifteen to a row on a 70 pixel grid: knob 17 is column 2 of row 1, at (150, 80).
            knob->SetBounds(10 + (i % 15) * 70, 10 + (i / 15) * 70, 62, 60);
        }
        for (int i = 0; i < 40; ++i) {
            // The cast gives the null pointer a parameter type for the constructor call; with no
            // parameter behind it, the combo gets its selection by hand below. Even and odd ones
            // alternate between the two styles, so both are painted.
            auto* combo = new UI::VeskProperComboBox(
                &frame, root, "Combo", "Wave", static_cast<Controller::EnumParam*>(nullptr),
                i % 2 == 0 ? UI::VeskProperComboBox::Normal : UI::VeskProperComboBox::Freestanding, 5, kWaves);
            // The widget's own height is passed back, so only position and width are chosen here.
            // Eight to a row makes five rows, from y = 300 to y = 420.
            combo->SetBounds(60 + (i % 8) * 125, 300 + (i / 8) * 30, 100, combo->Height());
            combo->SetSelection(unsigned(i % 5));
        }
        for (int i = 0; i < 40; ++i) {
            // Every third button, from the first on, takes the Aux style. Fourteen fit in a row,
            // so the last, number 39, lands in column 11 of row 2, at (846, 520).
            auto* button = new UI::VeskProperPushButton(&frame, root, "Button", "Apply",
                                                        i % 3 == 0 ? UI::VeskProperPushButton::Aux
                                                                   : UI::VeskProperPushButton::Normal);
            button->SetPosition(10 + (i % 14) * 76, 460 + (i / 14) * 30);
        }
        for (int i = 0; i < 20; ++i) {
            auto* scrub = new UI::VeskDoubleScrubText(&frame, root, "Scrub", "Start");
            scrub->SetRange(0.0, 20000.0, true);
            scrub->SetValue(i * 100.0);
            // Two rows of ten, at y = 560 and y = 592; the second ends at 622, still inside the
            // 630 high frame.
            scrub->SetBounds(10 + (i % 10) * 100, 560 + (i / 10) * 32, 60, 30);
        }
        frame.Paint();
    }
    ~Editor()
    {
        // The widgets go first, while the frame and the parameters the knobs point to still exist;
        // members are destroyed only after this body.
        delete root;
        UI::Native::PlatformSupportFactory::Instance().DestroyNativeWindow(window);
    }

    // Members are initialised in the order declared. The frame takes the canvas, the context and
    // the native window, so all three must stay above it.
    UI::Canvas canvas {"ProductWidgetsBench"};
    UI::MemoryDrawContext context {"ProductWidgetsBench"};
    UI::Native::NativeWindow window = UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false);
    UI::Frame frame {&canvas, window, &context, {}, {0, kWidth - 1, 0, kHeight - 1}};
    std::vector<std::unique_ptr<Controller::FloatParamMemory>> params;
    UI::Window* root = nullptr;
};

void BM_WidgetFrameRepaint(benchmark::State& state)
{
    Editor editor;
    for (auto _ : state) {
        // Marking the whole tree dirty before each paint makes every pass a full repaint.
        editor.root->InvalidateAll();
        editor.frame.Paint();
    }
    benchmark::DoNotOptimize(UI::Native::PlatformSupportFactory::Instance().GetFrontBuffer(editor.window));
}
BENCHMARK(BM_WidgetFrameRepaint)->Unit(benchmark::kMillisecond);

void BM_WidgetFrameIdle(benchmark::State& state)
{
    Editor editor;
    // The last knob column ends at x = 1052, so the meter at 1066 stands clear of the knobs. The
    // paint that follows draws it once before timing starts.
    auto* meter = new Bench::MovingMeter(&editor.frame, editor.root, 1066, 10);
    editor.frame.Paint();
    for (auto _ : state)
        Bench::IdleFrame(editor.frame);
    // Fewer moves than frames would mean that some idle frames had no strip to repaint, so the
    // time is rejected as too low to count.
    if (meter->moves < int(state.iterations()))
        state.SkipWithError("the meter did not move at every frame");
    benchmark::DoNotOptimize(UI::Native::PlatformSupportFactory::Instance().GetFrontBuffer(editor.window));
}
BENCHMARK(BM_WidgetFrameIdle)->Unit(benchmark::kMicrosecond);

void BM_AggFill(benchmark::State& state)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    agg::rendering_buffer buffer(reinterpret_cast<agg::int8u*>(pixels.data()), kWidth, kHeight, kWidth * 4);
    agg::pixfmt_bgra32 format(buffer);
    agg::renderer_base<agg::pixfmt_bgra32> base(format);
    uint8_t shade = 0;
    for (auto _ : state) {
        // The shade steps at each pass and wraps from 255 to 0, so no fill writes the colour
        // already there.
        base.clear(agg::rgba8(0x21, 0x21, ++shade, 255));
        benchmark::DoNotOptimize(pixels[kWidth * kHeight / 2]);
    }
}
BENCHMARK(BM_AggFill)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
