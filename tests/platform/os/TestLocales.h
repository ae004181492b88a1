#pragma once

// Builds a locale with localedef into the test scratch folder, so tests can run
// under a ',' decimal separator or a non-UTF-8 charset on machines that have none
// installed. Answers the folder to use as LOCPATH, or nothing when localedef is
// missing or fails.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// glibc's newlocale() leaks its copy of LOCPATH; only tests set LOCPATH.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:argz_add_sep\n";
}

namespace TestLocales {

inline std::optional<std::string> Build(const std::string& input, const std::string& charmap)
{
    namespace fs = std::filesystem;
    const char* scratch = std::getenv("VESK_TEST_TMP");
    const fs::path root = fs::path(scratch != nullptr ? scratch : "/tmp") / "locales";
    const std::string name = input + "." + charmap;
    const fs::path target = root / name;
    std::error_code ignored;
    if (fs::exists(target / "LC_NUMERIC", ignored))
        return root.string();

    // Built aside and renamed, so parallel test processes never see half a locale.
    const fs::path work = root / ("build-" + std::to_string(getpid()));
    fs::create_directories(work, ignored);
    const std::string out = (work / name).string();
    const char* argv[] = {"localedef", "-i", input.c_str(), "-f", charmap.c_str(), out.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char**>(argv), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    if (status == 0 || fs::exists(fs::path(out) / "LC_NUMERIC", ignored))
        fs::rename(out, target, ignored);
    fs::remove_all(work, ignored);
    if (!fs::exists(target / "LC_NUMERIC", ignored))
        return std::nullopt;
    return root.string();
}

} // namespace TestLocales
