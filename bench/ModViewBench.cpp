// The modulation view in its wide state (996 x 189: both editors, the selector columns and the
// controller column) repainted whole, beside a bare AGG fill of the same area. Goal: under 3 ms.

#include "vesk/modulation/ModView.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include "support/AggFillPeer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kWidth = 996, kHeight = 189;

struct Editor {
    Editor()
    {
        Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
        UI::PrepareCanvas(canvas);
        // The widget types and the three keys below are in place before the view is created, so
        // that its construction can find them.
        RegisterWidgetTypes(canvas);
        DSP::DSPSet& set = *transform.GetDSPSet();
        // An unchecked cast: it holds as long as the set made by VeskTransform carries
        // VeskDSPSetContents.
        auto& contents = static_cast<DSP::Vesk::VeskDSPSetContents&>(set.GetContents());
        // One and the same set is published under two keys. The canvas is given bare pointers; the
        // transform that supplies the set is declared before the canvas and so is destroyed after
        // it.
        canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(&set));
        canvas.SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(&set));
        canvas.SetValueForKey("routing", static_cast<Controller::KeyValueCoding*>(contents.GetModRouting().get()));
        frame.SetPaintEnabled(true);
        frame.AddTopLevelWindow(root);
        root->SetBounds(0, 0, kWidth, kHeight);
        view = new UI::ModView(&frame, root, String("Modulation View"));
        view->SetBounds(0, 0, kWidth, kHeight);
        // Takes the first paint out of the measurement, as the loop is meant to time repaints.
        frame.Paint();
    }
    ~Editor()
    {
        // The view was created with the root as its parent and is not deleted separately; the view
        // member is just a pointer for the benchmark to use.
        delete root;
        UI::Native::PlatformSupportFactory::Instance().DestroyNativeWindow(window);
    }
    // Declared first because the transform takes its address, and destroyed last for the same
    // reason.
    DSP::ReferenceElementHost host;
    DSP::VeskTransform transform {nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects};
    UI::Canvas canvas {"ModViewBench", 0, 0, String(), "UI/Layout"};
    UI::MemoryDrawContext context {"ModViewBench"};
    UI::Native::NativeWindow window = UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false);
    UI::Frame frame {&canvas, window, &context, {}, {0, kWidth - 1, 0, kHeight - 1}};
    UI::Window* root = new UI::Window(&frame, nullptr, "Root");
    // Null until the constructor's body creates the view, after the canvas has been prepared.
    UI::ModView* view = nullptr;
};

void BM_WideModViewRepaint(benchmark::State& state)
{
    Editor editor;
    // In another state the view would show less, and its time could not be held against the goal.
    // The error also keeps the loop below from running.
    if (!editor.view->IsWide())
        state.SkipWithError("the view is not wide");
    for (auto _ : state) {
        editor.view->InvalidateAll();
        editor.frame.Paint();
    }
    benchmark::DoNotOptimize(UI::Native::PlatformSupportFactory::Instance().GetFrontBuffer(editor.window));
}
BENCHMARK(BM_WideModViewRepaint);

void BM_AggModViewFill(benchmark::State& state)
{
    // Uses the same width and height as the view, so both benchmarks cover an equal area.
    Bench::RunAggFill(state, kWidth, kHeight);
}
BENCHMARK(BM_AggModViewFill);

} // namespace

// A main of its own is needed because the environment variable must be set before a benchmark
// builds an Editor and with it the synthesizer. The last argument of setenv replaces a value
// already set by the caller. The file name is fixed and the file is not removed here, so
// successive runs share it.
int main(int argc, char** argv)
{
    // The synthesizer reads and writes its settings store: a private one, never the user's.
    const std::string hive = (std::filesystem::temp_directory_path() / "vesk-modview-bench.sqlite3").string();
    ::setenv("VESK_REGISTRY", hive.c_str(), 1);
    // Takes the library's own flags out of argv before the benchmarks are run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
