// The property editor's row refresh over 10 selected windows sharing 64 properties (the four
// every window has and 60 more), beside serialising the same properties alone. Goal: the refresh
// under 5 ms, as it runs at every commit.

#include "support/DesignScene.h"
#include "ui/design/PropertyEditor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Both benchmarks build this same scene, so the refresh and the bare serialising work on identical
// windows and properties.
struct Scene : DesignScene {
    Scene() : DesignScene("property-bench")
    {
        for (int w = 0; w < 10; ++w) {
            auto* window = new UI::Window(designed.get(), root, String("Window %1").ArgInt(w));
            // Names depend only on p, so all ten windows share them. Values double in odd windows:
            // property 3 holds 3 in even ones and 6 in odd ones, while property 0 holds 0 in all.
            // The selection thus mixes agreeing and differing values.
            for (int p = 0; p < 60; ++p)
                window->AddProperty<int>(String("Value %1").ArgInt(p, 10, 2u), "Int", p * (w % 2 + 1));
            windows.push_back(window);
        }
        AttachAid();
        editorFrame = std::make_unique<UI::Frame>(canvas.get(), 0, nullptr, UI::Point {}, UI::Rect {0, 399, 0, 599});
        editor = new UI::PropertyEditor(editorFrame.get(), aid.get());
        editor->SetBounds(0, 0, 400, 600);
        aid->SetSelection(windows);
    }
    std::vector<UI::Window*> windows;
    std::unique_ptr<UI::Frame> editorFrame;
    UI::PropertyEditor* editor = nullptr;
};

void BM_PropertyEditorRefreshRows(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.editor->RefreshRows();
    // The row count goes beside the time, to show how much the refresh covered.
    state.counters["rows"] = static_cast<double>(scene.editor->GetRowNames().size());
}

void BM_SerialiseProperties(benchmark::State& state)
{
    Scene scene;
    std::vector<Util::PropertySerializer::SerializedProperty> out;
    for (auto _ : state) {
        for (UI::Window* window : scene.windows) {
            // Clearing keeps the vector's capacity, so later windows and passes reuse the storage
            // and the loop measures serialising more than allocation.
            out.clear();
            scene.canvas->GetPropertySerializer().SerializeProperties(*window, out);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

} // namespace

BENCHMARK(BM_PropertyEditorRefreshRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerialiseProperties)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
