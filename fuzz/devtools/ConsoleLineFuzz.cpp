// Lines typed into the developer console: any line runs without harm. The lines that end the
// process on purpose are left out.
#include "devtools/console/ConsoleCommands.h"

#include "plugincore/editor/ConsoleCommand.h"

#include "dsp/element/BufferProfiler.h"
#include "kvbase/util/io/ConfigFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Runs each input as one console command against a manager built anew for it and filled by
// InstallConsoleCommands. Output and Delegate stand in for the user interface: they discard what
// they are handed and, the version text aside, answer with null or false. The registry and its two
// profilers sit in a static World instead, so whatever a command changes there is still in place
// for the next input.
class Output : public DevTools::ConsoleOutput {
public:
    void ShowBox(const String&, const String&, DevTools::BoxIcon) override {}
    bool AskYesNo(const String&, const String&, DevTools::BoxIcon) override { return false; }
    void CopyText(const String&) override {}
    void OpenPage(const String&) override {}
    void PostMessage(const String&, const String&) override {}
};

class Delegate : public ConsoleCommand::Delegate {
public:
    UI::Frame* GetFrame() override { return nullptr; }
    Util::ConfigFile* GetSettings() override { return nullptr; }
    void OnUnmatchedCommand(const String&) override {}
    void ShowPaletteEditor() override {}
    void SetResourceDirectory(const std::optional<String>&) override {}
    String GetVersionDescription() override { return String("1.0\r\nhost"); }
    DSP::DSPSetBase* GetDSPSet() override { return nullptr; }
    DSP::ParamSetImpl* GetParamSet() override { return nullptr; }
    void RefreshEditor() override {}
    void EmitConsoleValue(const std::pair<String, String>&) override {}
    void ShowScriptConsole() override {}
    void GetBuildInfo(std::map<String, String>&) override {}
};

struct World {
    World()
    {
        // The process id keeps fuzzers running side by side from sharing one path.
        const auto hive = std::filesystem::temp_directory_path() / ("console-fuzz-" + std::to_string(::getpid()));
        ::setenv("VESK_REGISTRY", hive.c_str(), 1);
        auto store = std::make_unique<Util::ConfigFile>(String("SOFTWARE/Tolvane/ConsoleFuzz"));
        // Set while store still owns the file: the move on the next line leaves it null.
        store->SetInt(String("EnablePerfLogging"), 1);
        registry = std::make_unique<DSP::BufferProfilerRegistry>(std::move(store));
        profiler = std::make_unique<DSP::BufferProfiler>(String("Plugin"), std::nullopt, 48000.0f, std::nullopt,
                                                         registry.get());
        // The first profiler leaves both optional arguments empty and this one fills them, so
        // commands meet both kinds.
        grouped = std::make_unique<DSP::BufferProfiler>(String("Voice"), 1u, 48000.0f, String("plugin"),
                                                        registry.get());
        for (int i = 0; i < 3; ++i) {
            profiler->StartBuffer(64);
            profiler->EndBuffer();
            grouped->StartBuffer(64);
            grouped->EndBuffer();
        }
    }
    // Declared first so that it is destroyed last: both profilers were given its raw pointer.
    std::unique_ptr<DSP::BufferProfilerRegistry> registry;
    std::unique_ptr<DSP::BufferProfiler> profiler;
    std::unique_ptr<DSP::BufferProfiler> grouped;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    Delegate delegate;
    ConsoleCommand::Manager manager(&delegate);
    DevTools::InstallConsoleCommands(manager, std::make_shared<Output>(), *world.registry);
    std::string line(reinterpret_cast<const char*>(data), size);
    // Keeps the text before the first zero byte, so "help\0x" becomes "help"; without one, find
    // gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('\0'));
    const String text(line.c_str());
    // Crashing, opening pages and writing settings reach outside the process.
    for (const char* word : {"crash", "bug", "enabledesign", "disabledesign", "preventdesign"})
        if (text.Trimmed().StartsWith(word))
            return 0;
    // Prefixes are compared, so "bugs" or "  crash now" has already returned above.
    manager.Execute(text);
    return 0;
}
