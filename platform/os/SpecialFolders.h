#pragma once

#include <optional>
#include <string>
#include <vector>

// Where the desktop's well-known folders are (XDG base directories and user
// directories), the process's current folder and the file behind the running
// code. Every answer is an absolute path without a trailing separator, or
// nothing when the source cannot say. Any thread; not real-time safe.
namespace Platform::Os {

// The value of an environment variable; nothing when it is unset.
std::optional<std::string> GetEnvironment(const char* name);

// The process's current folder.
std::optional<std::string> CurrentFolder();

// $XDG_DOCUMENTS_DIR: the user's user-dirs.dirs file ($XDG_CONFIG_HOME,
// default ~/.config), else the environment, as xdg-user-dir reads it. An entry
// that names the home folder itself means the user has no documents folder.
std::optional<std::string> DocumentsFolder();

// $XDG_DATA_HOME, default ~/.local/share: per-user application data.
std::optional<std::string> UserDataFolder();

// $XDG_CACHE_HOME, default ~/.cache: per-user files that may be deleted and rebuilt.
std::optional<std::string> UserCacheFolder();

// $XDG_STATE_HOME, default ~/.local/state: per-user state that outlives a run (logs, reports).
std::optional<std::string> UserStateFolder();

// The font folders of the XDG data directories that exist, user first:
// $XDG_DATA_HOME/fonts, ~/.fonts, then <dir>/fonts of every $XDG_DATA_DIRS
// entry (default /usr/local/share:/usr/share).
std::vector<std::string> FontFolders();

// $TMPDIR when it names an absolute path, else "/tmp".
std::optional<std::string> TempFolder();

// Where add-on programs are installed ("/opt").
std::string ProgramFilesFolder();

// The running executable (/proc/self/exe). maxLength bounds the answer in
// bytes; a longer name counts as no answer.
std::optional<std::string> ExecutablePath(std::size_t maxLength);

// The file of the loaded module (executable or shared library) that holds the
// given code or data address, by its absolute name even when it was opened by a
// relative one. Nothing for an address outside every module.
std::optional<std::string> ModulePath(const void* addressInModule, std::size_t maxLength);

} // namespace Platform::Os
