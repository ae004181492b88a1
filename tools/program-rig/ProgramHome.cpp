/*
 * Prepares a scratch home folder, reads and writes the settings hive inside it, and starts a
 * program whose environment points into that folder. The constructor creates the folders whose
 * paths Start later hands to the child. SetSetting and Setting reach the hive through this
 * process's own VESK_REGISTRY, while Start names the same hive file in the child's environment, so
 * both sides work on one file. The pid from Start goes to EndedWithin, which polls for the exit
 * and reaps the child.
 */
#include "program-rig/ProgramHome.h"

#include "program-rig/Patience.h"

#include "kvbase/util/io/ConfigFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>

namespace ProgramRig {

namespace {

const char* const kSettingsRoot = "SOFTWARE\\Tolvane\\Vesk2";

} // namespace

ProgramHome::ProgramHome(std::filesystem::path folder, Library library) : folder_(std::move(folder))
{
    // Existing folders are no error to create_directories, so a home can be set up again over an
    // old one. The runtime folder is then narrowed to its owner, as the XDG rules ask of
    // XDG_RUNTIME_DIR.
    for (const char* sub : {"run", "state", "data"})
        std::filesystem::create_directories(folder_ / sub);
    ::chmod((folder_ / "run").c_str(), 0700);
    if (library == Library::kEmptyInHome)
        std::filesystem::create_directories(folder_ / "Documents/Tolvane/Vesk 2/Vesk 2 Library");
    // Under the leak checker: the system MIDI library keeps its device names for the process's
    // life, and fontconfig a little of what it allocated building its cache for this new HOME.
    std::ofstream(folder_ / "lsan.supp") << "leak:libportmidi\nleak:libfontconfig.so\n";
}

void ProgramHome::SetSetting(const char* name, bool value) const
{
    ::setenv("VESK_REGISTRY", (folder_ / "hive.sqlite3").c_str(), 1);
    // The variable is set before the settings object is built and stays set for the whole process,
    // so with several homes the last call decides which hive it names.
    Util::ConfigFile settings((String(kSettingsRoot)));
    settings.SetBool(String(name), value);
}

std::string ProgramHome::Setting(const char* name) const
{
    ::setenv("VESK_REGISTRY", (folder_ / "hive.sqlite3").c_str(), 1);
    const Util::ConfigFile settings((String(kSettingsRoot)));
    return settings.GetString(String(name), String()).CStr();
}

pid_t ProgramHome::Start(const std::string& program, const std::string& display, const std::string& jackServer,
                         const std::filesystem::path& errorLog) const
{
    // The child gets exactly this list and inherits nothing else; a further variable it needs has
    // to be added here.
    std::vector<std::string> environment {"DISPLAY=" + display,
                                          "VESK_REGISTRY=" + (folder_ / "hive.sqlite3").string(),
                                          "XDG_RUNTIME_DIR=" + (folder_ / "run").string(),
                                          "XDG_STATE_HOME=" + (folder_ / "state").string(),
                                          "XDG_DATA_HOME=" + (folder_ / "data").string(),
                                          "HOME=" + folder_.string(),
                                          "JACK_NO_AUDIO_RESERVATION=1",
                                          "LSAN_OPTIONS=suppressions=" + (folder_ / "lsan.supp").string(),
                                          "PATH=/usr/bin:/bin"};
    if (!jackServer.empty())
        environment.push_back("JACK_DEFAULT_SERVER=" + jackServer);
    // The FFT planner's wisdom the caller keeps, where it names one (a test run's own file): a fresh
    // home would otherwise measure it again at every start, for many seconds in a sanitizer build.
    if (const char* wisdom = std::getenv("VESK_FFT_WISDOM"); wisdom != nullptr && wisdom[0] == '/')
        environment.push_back(std::string("VESK_FFT_WISDOM=") + wisdom);
    // argv and envp hold bare pointers into path and environment, so both must outlive the spawn,
    // and environment must be complete before its pointers are taken: a later push_back could move
    // the strings.
    std::string path = program;
    std::vector<char*> argv {path.data(), nullptr}, envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened in the child as descriptor 2; appending lets several starts share one log.
    if (!errorLog.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t child = 0;
    // posix_spawn returns an error number and leaves the pid unspecified on failure, hence the
    // reset to 0. It does not search PATH, so program must be a path.
    if (posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        child = 0;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

std::optional<int> EndedWithin(pid_t child, std::chrono::milliseconds bound)
{
    int status = 0;
    // WNOHANG keeps each poll from blocking. Once the child is reaped waitpid no longer returns
    // its pid, so a second call for it waits out the bound and gives nothing.
    if (!Within([&] { return ::waitpid(child, &status, WNOHANG) == child; }, bound))
        return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace ProgramRig
