/*
 * Reads the stored settings to tell whether an update check is due, finds the updater program and
 * launches it as a separate process. IsUpdateDue only answers the question and leaves the launch
 * to its caller. StartUpdater looks the program up through UpdaterProgram on each call, after
 * recording the product version if none is stored.
 */
#include "updater/UpdaterStart.h"

#include "platform/os/Process.h"

#include <filesystem>
#include <vector>

#include <unistd.h>

namespace Updater {

namespace {

bool IsRegularExecutable(const std::filesystem::path& path)
{
    std::error_code error;
    return path.is_absolute() && std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

bool IsUpdateDue(const Util::ConfigFile& settings, uint32_t now)
{
    // Slot 0 is a filler so that the interval can index the table directly; 2678400 seconds are 31
    // days.
    static constexpr float kSeconds[] = {0.0f, 86400.0f, 604800.0f, 2678400.0f};
    const int32_t interval = settings.GetInt(String("UpdateInterval"), 0);
    if (interval < 1 || interval > 3)
        return false;
    const uint32_t last = settings.GetUInt(String("LastUpdateCheckTime"), 0);
    // Signed 64-bit arithmetic keeps a last check later than now negative, hence not due; unsigned
    // subtraction would wrap to a huge age.
    const auto elapsed = static_cast<float>(static_cast<int64_t>(now) - static_cast<int64_t>(last));
    return elapsed > kSeconds[interval];
}

std::string UpdaterProgram(const Util::ConfigFile& settings)
{
    const String configured = settings.GetString(String("UpdaterPath"), String(""));
    if (!configured.IsEmpty()) {
        const std::filesystem::path path(std::string(configured.CStr(), configured.Length()));
        // A configured path that fails the test ends the search: there is no fall-back to the
        // companion program.
        return IsRegularExecutable(path) ? path.string() : std::string();
    }
    return Platform::Os::FindCompanionProgram("tolvane-updater", "updater", "standalone");
}

bool StartUpdater(Util::ConfigFile& settings, bool silent, const String& product, const String& version)
{
    // For product "X" the key becomes "InstalledProducts/X/CurrentVersion". It is written before
    // the program lookup, so it stays even when the start fails.
    const String versionName = String("%1/%2/CurrentVersion").ArgCString("InstalledProducts").Arg(product);
    if (!product.IsEmpty() && settings.GetString(versionName, String("")).IsEmpty())
        settings.SetString(versionName, version);
    const std::string program = UpdaterProgram(settings);
    if (program.empty())
        return false;
    std::vector<std::string> arguments {program};
    if (silent)
        arguments.emplace_back("-silent");
    return Platform::Os::SpawnProcess(program, arguments, false);
}

} // namespace Updater
