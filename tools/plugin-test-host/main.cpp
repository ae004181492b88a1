// vesk-plugin-host: loads the plug-in library as an audio host does and prints its information
// record, renders a score to a WAV file or writes a screenshot of its editor.
#include "SampleFile.h"
#include "Score.h"
#include "Session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <stdlib.h>

namespace {

// The exit status when the request itself is at fault: a bad command line or selection, a score
// that does not parse, or a parameter setting the session refuses. Other failures, such as files
// that cannot be read or written, end with 1.
constexpr int kUsage = 2;

int Usage()
{
    std::cerr << "usage: vesk-plugin-host [--library FILE] [--log FILE] info\n"
                 "       vesk-plugin-host [--library FILE] [--log FILE] render --score FILE --out FILE.wav\n"
                 "                        [--rate HZ] [--block FRAMES] [--scene SAMPLE [--pool N] [--selection "
                 "T0,T1,F0,F1]]\n"
                 "                        [--preset PATCH] [--param NAME=VALUE]... [--save-chunk FILE]\n"
                 "       vesk-plugin-host [--library FILE] [--log FILE] editor --scene SAMPLE [--pool N]\n"
                 "                        [--selection T0,T1,F0,F1] --screenshot FILE.png\n"
                 "       vesk-plugin-host [--library FILE] [--log FILE] editor --scene SAMPLE [--pool N]\n"
                 "                        [--selection T0,T1,F0,F1] --gallery DIR\n";
    return kUsage;
}

// Binary mode keeps the line ends as they are in the file. When the file cannot be opened, the
// text is left as it was.
bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream buffers, so a full disk may show only when the bytes are pushed out. Flushing
    // before the test brings such an error into the result instead of losing it in the destructor.
    return static_cast<bool>(out.flush());
}

// Accepts only a whole decimal number within the range: "64x" stops at the x and fails, and a
// number too large for long comes back as the largest long and is measured against the maximum
// like any other. Empty text needs its own test, since strtol leaves it at the terminator with 0.
// The value is overwritten even on failure, so it counts only after true.
bool ParseNumber(const std::string& text, long minimum, long maximum, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= minimum && value <= maximum;
}

// One picture a state a user reaches, each from a fresh instance; with the scratch hive each state
// has settings of its own, since the editor remembers its drawers and pools.
int Gallery(PluginHost::Session& session, const PluginHost::Scene& scene, const std::string& folder,
            const std::filesystem::path& scratchHive)
{
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    const std::filesystem::path out = std::filesystem::absolute(folder).lexically_normal();
    if (failed || !std::filesystem::is_directory(out)) {
        std::cerr << "editor: cannot make the folder " << folder << "\n";
        return 1;
    }
    // With a scratch hive, one editor run in the first-start state comes before the gallery, and
    // the settings it leaves are the starting point copied for every state. Its picture stays in
    // the scratch folder. An empty scratch path means VESK_REGISTRY was already set by the user:
    // nothing is seeded, and all states share that one.
    const std::filesystem::path firstStart = scratchHive / "first-start.db";
    if (!scratchHive.empty()) {
        ::setenv("VESK_REGISTRY", firstStart.c_str(), 1);
        const std::string png = (scratchHive / "first-start.png").string();
        if (std::string error; !session.Screenshot(&scene, PluginHost::FirstStart(), png, error)) {
            std::cerr << "editor: first start: " << error << "\n";
            return 1;
        }
    }
    for (const PluginHost::EditorState& state : PluginHost::EditorStates()) {
        if (!scratchHive.empty()) {
            const std::filesystem::path hive = scratchHive / (std::string(state.name) + ".db");
            // The suffixes are those SQLite gives its write-ahead log and shared-memory files.
            // Recent commits may still sit in the log, so copying the main file alone could lose
            // settings. Each is looked for first because a closed database may leave neither
            // behind.
            for (const char* suffix : {"", "-wal", "-shm"})
                if (std::filesystem::exists(firstStart.string() + suffix))
                    std::filesystem::copy_file(firstStart.string() + suffix, hive.string() + suffix,
                                               std::filesystem::copy_options::overwrite_existing, failed);
            ::setenv("VESK_REGISTRY", hive.c_str(), 1);
        }
        const std::string png = (out / (std::string(state.name) + ".png")).string();
        // The first state that fails ends the gallery; pictures already written stay in the
        // folder.
        if (std::string error; !session.Screenshot(&scene, state, png, error)) {
            std::cerr << "editor: " << state.name << ": " << error << "\n";
            return 1;
        }
    }
    std::cout << out.string() << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string library = KV_DEFAULT_PLUGIN_LIBRARY;
    std::string logPath, scorePath, outPath, command, scenePath, selectionText, chunkPath, screenshotPath, presetPath,
        galleryPath;
    std::vector<std::string> parameters;
    // A pool of -1 means none was given, which keeps it apart from --pool 0 when the options are
    // checked against each other.
    long rate = 44100, block = 64, pool = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument as the option's value and moves i past it, so the loop does
        // not read it again. False when the option is the last word.
        auto value = [&](std::string& target) {
            if (i + 1 >= argc)
                return false;
            target = argv[++i];
            return true;
        };
        std::string number, parameter;
        // Each branch yields true when the argument is wrong, which leads to the usage text. The
        // comma expressions store something and then yield false: "--param A=1" fills parameter,
        // pushes it and carries on. "--rate 7999" is below the minimum and yields true. The last
        // branch takes the command word, and refuses an unknown word or a second command.
        if (arg == "--library"      ? !value(library)
            : arg == "--log"        ? !value(logPath)
            : arg == "--score"      ? !value(scorePath)
            : arg == "--out"        ? !value(outPath)
            : arg == "--scene"      ? !value(scenePath)
            : arg == "--selection"  ? !value(selectionText)
            : arg == "--save-chunk" ? !value(chunkPath)
            : arg == "--preset"     ? !value(presetPath)
            : arg == "--screenshot" ? !value(screenshotPath)
            : arg == "--gallery"    ? !value(galleryPath)
            : arg == "--param"      ? !value(parameter) || (parameters.push_back(parameter), false)
            : arg == "--pool"       ? !value(number) || !ParseNumber(number, 0, PluginHost::Scene::kPoolCount - 1, pool)
            : arg == "--rate"       ? !value(number) || !ParseNumber(number, 8000, 384000, rate)
            : arg == "--block"      ? !value(number) || !ParseNumber(number, 1, 1 << 20, block)
            : !command.empty() || (arg != "info" && arg != "render" && arg != "editor") ? true
                                                                                        : (command = arg, false))
            return Usage();
    }
    // Comparing the two empty() results is true when both or neither of --screenshot and --gallery
    // are given, so the editor needs exactly one of them. A pool or selection without a scene is
    // refused, as there is no sample for it to apply to.
    if (command.empty() || (command == "render" && (scorePath.empty() || outPath.empty())) ||
        (command == "editor" && (scenePath.empty() || screenshotPath.empty() == galleryPath.empty())) ||
        (command != "editor" && (!screenshotPath.empty() || !galleryPath.empty())) ||
        (command != "render" && !presetPath.empty()) || ((!selectionText.empty() || pool >= 0) && scenePath.empty()))
        return Usage();
    std::optional<PluginHost::Scene> scene;
    if (!scenePath.empty()) {
        scene.emplace();
        // Made absolute so that the path in the scene does not depend on the working directory.
        // The normalising works on the text alone and leaves symbolic links unresolved.
        scene->samplePath = std::filesystem::absolute(scenePath).lexically_normal().string();
        if (!PluginHost::ReadSampleRate(scene->samplePath, scene->sampleRate)) {
            std::cerr << "cannot read the sample " << scenePath << "\n";
            return 1;
        }
        PluginHost::Selection selection;
        if (!selectionText.empty() && !PluginHost::ParseSelection(selectionText, selection)) {
            std::cerr << "selection: give T0,T1,F0,F1 (seconds, then Hz)\n";
            return kUsage;
        }
        if (!selectionText.empty())
            scene->selection = selection;
        scene->pool = static_cast<uint32_t>(std::max(pool, 0L));
    }

    // Declared at this level because the render setup only points to it, so it has to outlive the
    // render.
    PluginHost::Patch patch;
    if (std::string error; !presetPath.empty() && !PluginHost::ReadPatchFile(presetPath, patch, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    std::FILE* log = nullptr;
    if (!logPath.empty() && (log = std::fopen(logPath.c_str(), "w")) == nullptr) {
        std::cerr << "cannot write " << logPath << "\n";
        return 1;
    }
    // The editor draws into memory, and its settings go to a hive of its own unless one is named.
    std::filesystem::path scratchHive;
    // The environment is set before the library is loaded, so even code that runs while it loads
    // finds these values.
    if (command == "editor") {
        ::setenv("VESK_HEADLESS", "1", 1);
        if (std::getenv("VESK_REGISTRY") == nullptr) {
            std::string folder = (std::filesystem::temp_directory_path() / "vesk-plugin-host-XXXXXX").string();
            // mkdtemp replaces the trailing X characters in the string itself, so afterwards
            // folder holds the name of the directory it made.
            if (::mkdtemp(folder.data()) == nullptr) {
                std::cerr << "editor: cannot make a scratch settings folder\n";
                return 1;
            }
            scratchHive = folder;
            ::setenv("VESK_REGISTRY", (scratchHive / "hive.db").c_str(), 1);
        }
    }
    // Removes the scratch folder on every later return. It is declared before the session, and
    // locals are destroyed in reverse order, so the session is gone before its settings files are.
    // The error_code form keeps remove_all from throwing filesystem errors out of a destructor. An
    // empty path means the hive belongs to the user and is left alone.
    struct RemoveHive {
        const std::filesystem::path& folder;
        ~RemoveHive()
        {
            std::error_code ignored;
            if (!folder.empty())
                std::filesystem::remove_all(folder, ignored);
        }
    } removeHive {scratchHive};
    PluginHost::Session session;
    session.SetLog(log);
    std::string error;
    if (!session.Load(library, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    // From here on failures are gathered in status instead of returned, so every command reaches
    // the closing of the log.
    int status = 0;
    if (command == "info") {
        std::string text;
        if (session.DescribeInfo(text))
            std::cout << text;
        else
            status = 1;
    } else if (command == "editor" && !galleryPath.empty()) {
        status = Gallery(session, *scene, galleryPath, !scratchHive.empty() ? scratchHive : std::filesystem::path());
    } else if (command == "editor") {
        const std::string png = std::filesystem::absolute(screenshotPath).lexically_normal().string();
        if (session.Screenshot(&*scene, png, error)) {
            std::cout << png << "\n";
        } else {
            std::cerr << "editor: " << error << "\n";
            status = 1;
        }
    } else {
        std::string scoreText;
        if (!ReadFile(scorePath, scoreText)) {
            std::cerr << "cannot read " << scorePath << "\n";
            status = 1;
        } else {
            const auto parsed = PluginHost::ParseScore(scoreText, static_cast<double>(rate));
            if (const auto* bad = std::get_if<PluginHost::ScoreError>(&parsed)) {
                std::cerr << bad->Message() << "\n";
                status = kUsage;
            } else {
                // The setup borrows the patch and the scene by pointer and copies the parameter
                // texts. Its state member stays null, as no option names a saved chunk to restore.
                PluginHost::RenderSetup setup;
                setup.patch = presetPath.empty() ? nullptr : &patch;
                setup.scene = scene ? &*scene : nullptr;
                setup.parameters = parameters;
                setup.keepState = !chunkPath.empty();
                std::vector<float> frames;
                // The WAV file is written only after the render succeeded, and both steps report
                // through the same error text. If only the writing failed, no parameter was
                // refused and the status is 1.
                if (!session.Render(std::get<PluginHost::Score>(parsed), static_cast<float>(rate),
                                    static_cast<uint32_t>(block), setup, frames, error) ||
                    !PluginHost::WriteWav(outPath, frames, 2, static_cast<int>(rate), error)) {
                    std::cerr << error << "\n";
                    status = session.IsParameterRefused() ? kUsage : 1;
                } else if (!chunkPath.empty() && !WriteFile(chunkPath, session.GetStateChunk())) {
                    std::cerr << "cannot write " << chunkPath << "\n";
                    status = 1;
                } else {
                    std::cout << outPath << "\n";
                }
            }
        }
    }
    if (log != nullptr)
        std::fclose(log);
    return status;
}
