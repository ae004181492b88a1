// One undo push of a scene with four loaded pools, each selecting through one 10,000-vertex
// region, beside the host's state save of the same instance (what a project save costs).
// Goals: the push within 1.2 times the save and under 2 ms. Also printed: the memory that a full
// history of 100 such snapshots holds.

#include "vesk/controllers/StateController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"

#include "plugincore/Plugin.h"
#include "plugincore/PluginDispatcher.h"
#include "plugincore/PluginRecords.h"
#include "plugincore/TransformBase.h"

#include "dsp/element/DSPSet.h"
#include "dsp/selection/Region.h"

#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/FileType.h"

#include "kvbase/util/OperationStatus.h"
#include "kvbase/util/io/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Creates one plug-in instance through its dispatch entry point, fills its four pools and times
// two operations on it: pushing an undo state and fetching the full state into a buffer. Both
// benchmarks reach it through TheScene, which builds the Scene on first use, so setup stays
// outside the timed loops and the undo history carries over between runs. Scene reports failure by
// leaving its public pointers null, and each benchmark checks the one it needs before its loop.
// The host callback answers 0 to every request.
int32_t Host(int32_t, uint32_t, uint32_t, void*, void*)
{
    return 0;
}

// Appends the low `bytes` bytes of v, lowest first, as RIFF fields need: Put(b, 44100, 4) appends
// 44 AC 00 00.
void Put(std::string& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}

// One second of a quiet 16-bit mono WAV.
std::string WriteWav(const std::filesystem::path& path)
{
    const uint32_t frames = 44100;
    std::string b = "RIFF";
    // The RIFF size counts what follows it: 36 header bytes plus 88,200 of samples, 88,236 in all.
    Put(b, 36 + frames * 2, 4);
    b += "WAVEfmt ";
    Put(b, 16, 4);
    Put(b, 1, 2);
    Put(b, 1, 2);
    Put(b, 44100, 4);
    Put(b, 88200, 4);
    Put(b, 2, 2);
    Put(b, 16, 2);
    b += "data";
    Put(b, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i)
        Put(b, uint32_t(int16_t(1000.0 * std::sin(i * 0.06))) & 0xFFFF, 2);
    std::ofstream(path, std::ios::binary) << b;
    return path.string();
}

// A closed star-shaped loop of `vertices` points over the clip's time and band.
std::shared_ptr<const DSP::Region> MakeRegion(int vertices)
{
    Math::PolygonBag::Loop loop;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2.0 * M_PI * i / vertices;
        // The radius ripples 37 times between 0.25 and 0.45, which keeps the loop inside the clip:
        // 2205 to 41,895 in time and about 1102 to 20,948 in frequency.
        const double r = 0.35 + 0.1 * std::sin(a * 37.0);
        loop.push_back({22050.0 + r * 44100.0 * std::cos(a), 11025.0 + r * 22050.0 * std::sin(a)});
    }
    // Repeating the first point closes the loop, so 10,000 vertices become 10,001 points.
    loop.push_back(loop.front());
    return std::make_shared<DSP::Region>(Math::PolygonBag({{0, {}}}, {loop}), 20.0f);
}

// A plug-in instance whose four pools hold a clip and the region.
class Scene {
public:
    Scene()
    {
        Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
        folder_ = std::filesystem::temp_directory_path() / ("undo-bench-" + std::to_string(::getpid()));
        // The folder must exist and the variable below must be set before the instance is created,
        // so that its settings store lands here.
        std::filesystem::create_directories(folder_);
        ::setenv("VESK_REGISTRY", (folder_ / "hive.sqlite3").c_str(), 1);
        KvCreationRecord record {};
        record.hostCallback = &Host;
        std::strcpy(record.hostText, "bench host");
        record.host.formatCode = 2;
        record.instanceSlot = &slot_;
        record.sampleRate = 44100.0f;
        record.channelFormat = 1;
        if (DispatchPluginCoreCall(kPluginMagic, 1, 0, nullptr, &record) != 0 || slot_ == nullptr)
            return;
        // A void pointer cannot be dynamic_cast, so it goes back to PluginCore first; an object of
        // another kind then yields null.
        plugin = dynamic_cast<Plugin*>(static_cast<PluginCore*>(slot_));
        auto* set = plugin ? dynamic_cast<DSP::DSPSet*>(plugin->GetTransform()->GetDSPSet()) : nullptr;
        if (!set)
            return;
        // root is borrowed and must not be used once the Scene is destroyed.
        root = static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetRootController().get();
        DSP::Vesk::VeskElement& element = *root->GetVeskElement();
        const auto region = MakeRegion(10000);
        for (uint32_t pool = 0; pool < 4; ++pool) {
            const String path(WriteWav(folder_ / ("pool" + std::to_string(pool) + ".wav")).c_str());
            // The options keep a bare pointer to this status, so it has to outlive the Clip's
            // construction below.
            Util::OperationStatus status(String("Creating Velmar clip"));
            Velmar::Clip::Options options;
            options.status = &status;
            options.path = path;
            options.fileType = Velmar::Decode::Wav;
            options.makeTempFile = false;
            element.SetPoolFilePath(pool, std::make_shared<const String>(path));
            element.SetPoolClip(pool, std::make_shared<Velmar::Clip>(options));
            element.SetPoolSelection(pool, region);
        }
    }
    // The instance is dealt with before its folder goes, since its settings store and WAV files
    // lie there. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    ~Scene()
    {
        if (slot_)
            DispatchPluginCoreCall(kPluginMagic, 7, 0, slot_, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    Plugin* plugin = nullptr;
    UI::VeskController* root = nullptr;

private:
    std::filesystem::path folder_;
    void* slot_ = nullptr;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_UndoPush(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.root) {
        state.SkipWithError("no instance");
        return;
    }
    UI::UndoRedoController& undo = *scene.root->GetUndoRedoController();
    for (auto _ : state)
        undo.PushState(true);
    state.counters["snapshot_bytes"] = double(undo.GetHistory().back()->size());

    // A full history holds this much.
    size_t bytes = 0;
    // Capacity counts the allocated memory, slack included, where the counter above reports the
    // used size.
    for (const auto& snapshot : undo.GetHistory())
        bytes += snapshot->capacity();
    static bool printed = false;
    // The library may call this function several times with growing iteration counts, so the
    // figure waits for a full history and is printed once.
    if (!printed && undo.GetHistory().size() == UI::UndoRedoController::kLimit) {
        std::printf("memory of 100 undo snapshots: %.3f MB\n", double(bytes) / 1e6);
        printed = true;
    }
}
BENCHMARK(BM_UndoPush)->Name("UndoPush")->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_HostStateSave(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.plugin) {
        state.SkipWithError("no instance");
        return;
    }
    for (auto _ : state) {
        // The size query and the buffer's allocation are inside the timed loop on purpose of the
        // count: they are part of each save measured here.
        std::vector<uint8_t> chunk(scene.plugin->GetStateSize());
        benchmark::DoNotOptimize(scene.plugin->GetFullState(uint32_t(chunk.size()), chunk.data()));
    }
}
BENCHMARK(BM_HostStateSave)->Name("HostStateSave")->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

BENCHMARK_MAIN();
