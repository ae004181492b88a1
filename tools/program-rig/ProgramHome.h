#pragma once

// tolvane-vesk2 started as a user starts it, over a scratch home of its own: its settings hive,
// runtime, state and data folders, and a content library the editor finds, so that it asks nothing
// at start.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace ProgramRig {

class ProgramHome {
public:
    // The content library the editor finds: an empty one where it looks first, in the home's
    // documents, or (with nothing there) the factory library the build writes beside the program.
    enum class Library { kEmptyInHome, kFactory };

    // Makes the folder and what the program finds in it; the caller removes it.
    explicit ProgramHome(std::filesystem::path folder, Library library = Library::kEmptyInHome);

    const std::filesystem::path& Path() const { return folder_; }
    // The program's own settings in this home, as it keeps them (through this process's
    // VESK_REGISTRY, which names the home's hive afterwards).
    void SetSetting(const char* name, bool value) const;
    std::string Setting(const char* name) const;
    // The program started on the display, on the named JACK server (the default one when empty),
    // its standard error appended to errorLog when one is given; 0 when it could not be started.
    pid_t Start(const std::string& program, const std::string& display, const std::string& jackServer,
                const std::filesystem::path& errorLog = {}) const;

private:
    std::filesystem::path folder_;
};

// The child's exit code once it has ended by itself within the bound (-1 when a signal ended it);
// nothing when it still runs. An ended child is reaped.
std::optional<int> EndedWithin(pid_t child, std::chrono::milliseconds bound);

} // namespace ProgramRig
