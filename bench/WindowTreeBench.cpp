// The window tree's rebuild over a frame of 2000 windows (40 panels of 49 children each, under
// one root), beside a bare depth-first walk that collects their names. Goal: the rebuild under
// 16 ms, one frame.

#include "support/DesignScene.h"
#include "ui/composite/TreeList.h"
#include "ui/design/WindowTree.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The base constructor has already made the designed frame and root when this body runs. Root, 40
// panels and 40 × 49 children come to 2001 windows.
struct Scene : DesignScene {
    Scene() : DesignScene("tree-bench")
    {
        for (int p = 0; p < 40; ++p) {
            auto* panel = new UI::Window(designed.get(), root, String("Panel %1").ArgInt(p));
            for (int c = 0; c < 49; ++c)
                new UI::Window(designed.get(), panel, String("Child %1").ArgInt(c));
        }
        // Must come before the tree is built: aid is null until this call, and the tree is given
        // that pointer.
        AttachAid();
        treeFrame = std::make_unique<UI::Frame>(canvas.get(), 0, nullptr, UI::Point {}, UI::Rect {0, 649, 0, 399});
        tree = new UI::WindowTree(treeFrame.get(), aid.get());
    }
    // As a member of the derived scene this goes before the base destructor releases the aid and
    // the canvas it was built with.
    std::unique_ptr<UI::Frame> treeFrame;
    UI::WindowTree* tree = nullptr;
};

void BM_WindowTreeRebuild(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.tree->Rebuild();
    // Counted after the timed loop, so collecting the nodes adds nothing to the rebuild's time.
    state.counters["rows"] = static_cast<double>(scene.tree->GetList().CollectAllNodes().size());
}

void BM_DepthFirstWalk(benchmark::State& state)
{
    Scene scene;
    std::vector<String> names;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later passes do not pay for growing it again.
        names.clear();
        // A lambda cannot name itself, so it receives itself as self. A parent's name goes in
        // before those of its children.
        const auto walk = [&names](const auto& self, UI::Window* window) -> void {
            names.push_back(window->GetName());
            for (UI::Window* child : window->GetChildren())
                self(self, child);
        };
        for (UI::Window* top : scene.designed->GetTopLevelWindows())
            walk(walk, top);
        benchmark::DoNotOptimize(names.data());
    }
}

} // namespace

BENCHMARK(BM_WindowTreeRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepthFirstWalk)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
