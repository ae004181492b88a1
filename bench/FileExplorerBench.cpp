// The file explorer reading a folder of 10,000 files and building its rows (a rescan: the tree
// read, the names filtered and put in natural order, the rows made), beside reading the same names
// with readdir and sorting them with std::sort. Goal: at most 3x the peer.

#include "ui/composite/FileExplorerView.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 10000;

// Made once per process and removed at its end: names with numbers in them, as sample folders
// have.
struct ScratchFiles {
    ScratchFiles()
        : path(std::filesystem::temp_directory_path() / ("vesk-explorer-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(path /
                          ("Take " + std::to_string((i * 7919) % kFiles) + " v" + std::to_string(i % 7) + ".wav"));
    }
    ~ScratchFiles()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;
};

const std::filesystem::path& Folder()
{
    static const ScratchFiles files;
    return files.path;
}

void BM_FileExplorerRescan(benchmark::State& state)
{
    UI::Canvas canvas("FileExplorerBench");
    UI::Frame frame(&canvas);
    UI::FileExplorerView view(&frame, nullptr, "Files", 0, "", 0, {}, false);
    view.SetBounds(0, 0, 200, 400);
    view.GetModel().SetFilters({String(".wav")});
    view.SetRootFolder(String(Folder().c_str()));
    for (auto _ : state) {
        view.Rescan();
        benchmark::DoNotOptimize(view.GetRows().data());
    }
    state.counters["rows"] = static_cast<double>(view.GetRows().size());
}
BENCHMARK(BM_FileExplorerRescan);

void BM_ReaddirAndSort(benchmark::State& state)
{
    const std::string folder = Folder().string();
    std::vector<std::string> names;
    for (auto _ : state) {
        names.clear();
        DIR* dir = ::opendir(folder.c_str());
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["rows"] = static_cast<double>(names.size());
}
BENCHMARK(BM_ReaddirAndSort);

} // namespace

BENCHMARK_MAIN();
