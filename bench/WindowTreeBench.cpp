// The window tree's rebuild over a frame of 2000 windows (40 panels of 49 children each, under
// one root), beside a bare depth-first walk that collects their names. Goal: the rebuild under
// 16 ms, one frame.

#include "ui/composite/TreeList.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/design/DesignAid.h"
#include "ui/design/WindowTree.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Scene {
    Scene()
        : hive((std::filesystem::temp_directory_path() / ("tree-bench-" + std::to_string(::getpid()) + ".sqlite3")).string())
    {
        ::setenv("VESK_REGISTRY", hive.c_str(), 1);
        canvas = std::make_unique<UI::Canvas>("WindowTreeBench");
        designed = std::make_unique<UI::Frame>(canvas.get(), 0, nullptr, UI::Point {}, UI::Rect {0, 999, 0, 999});
        auto* root = new UI::Window(designed.get(), nullptr, "Root");
        for (int p = 0; p < 40; ++p) {
            auto* panel = new UI::Window(designed.get(), root, String("Panel %1").ArgInt(p));
            for (int c = 0; c < 49; ++c)
                new UI::Window(designed.get(), panel, String("Child %1").ArgInt(c));
        }
        aidFrame = std::make_unique<UI::Frame>(canvas.get());
        aid = std::make_unique<UI::DesignAid>(aidFrame.get());
        aid->SetDesignFrame(designed.get());
        treeFrame = std::make_unique<UI::Frame>(canvas.get(), 0, nullptr, UI::Point {}, UI::Rect {0, 649, 0, 399});
        tree = new UI::WindowTree(treeFrame.get(), aid.get());
    }
    ~Scene()
    {
        treeFrame.reset();
        aid.reset();
        aidFrame.reset();
        designed.reset();
        canvas.reset();
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(hive + suffix, ignored);
    }
    std::string hive;
    std::unique_ptr<UI::Canvas> canvas;
    std::unique_ptr<UI::Frame> designed;
    std::unique_ptr<UI::Frame> aidFrame;
    std::unique_ptr<UI::DesignAid> aid;
    std::unique_ptr<UI::Frame> treeFrame;
    UI::WindowTree* tree = nullptr;
};

void BM_WindowTreeRebuild(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.tree->Rebuild();
    state.counters["rows"] = static_cast<double>(scene.tree->GetList().CollectAllNodes().size());
}

void BM_DepthFirstWalk(benchmark::State& state)
{
    Scene scene;
    std::vector<String> names;
    for (auto _ : state) {
        names.clear();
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
