/*
 * Works out folder and file locations afresh on each call from the environment, the user-dirs.dirs
 * file and /proc, caching no answer. Environment paths pass through AbsoluteEnvironment, which
 * drops relative ones, and then lose their trailing slashes; the per-user folders fall back to a
 * fixed path below Home(). DocumentsFolder goes through UserDirsEntry and ParseUserDirsValue
 * before it asks the environment. FontFolders checks that its folders exist, while the data,
 * cache, state, documents and temp answers may name a folder that is not there yet.
 */
#include "platform/os/SpecialFolders.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace Platform::Os {

namespace {

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// The file mapped at the address, from /proc/self/maps ("start-end perms offset device inode
// path"); nothing for an anonymous mapping or an address outside every mapping.
std::optional<std::string> MappedFile(std::uintptr_t address)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long start = 0, end = 0;
        int pathAt = 0;
        // %n stores how many characters were consumed and does not count as a conversion, so 2
        // stands for the two addresses; pathAt still at 0 tells a line that ended before the path
        // column.
        if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %*s %*s %n", &start, &end, &pathAt) < 2 || pathAt <= 0)
            continue;
        // The end is exclusive: a mapping 1000-2000 holds 1fff but not 2000.
        if (address < start || address >= end)
            continue;
        std::string path = line.substr(std::size_t(pathAt));
        // Ranges do not overlap, so no later line can match; an empty name or one like "[heap]" is
        // not a file.
        if (!IsAbsolute(path))
            return std::nullopt;
        return path;
    }
    return std::nullopt;
}

// XDG variables must hold absolute paths; anything else is ignored.
std::optional<std::string> AbsoluteEnvironment(const char* name)
{
    auto value = GetEnvironment(name);
    if (!value || !IsAbsolute(*value))
        return std::nullopt;
    return value;
}

std::string WithoutTrailingSeparators(std::string path)
{
    // The size test keeps the root: "/home/a//" becomes "/home/a", but "//" stops at "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::optional<std::string> Home()
{
    auto home = AbsoluteEnvironment("HOME");
    if (!home)
        return std::nullopt;
    return WithoutTrailingSeparators(*home);
}

bool IsDirectory(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as one.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<std::string> ConfigHome()
{
    if (auto config = AbsoluteEnvironment("XDG_CONFIG_HOME"))
        return WithoutTrailingSeparators(*config);
    if (auto home = Home())
        return *home + "/.config";
    return std::nullopt;
}

// One line of user-dirs.dirs: NAME="$HOME/rel" or NAME="/abs", backslash escapes allowed.
std::optional<std::string> ParseUserDirsValue(const std::string& value, const std::optional<std::string>& home)
{
    if (value.size() < 2 || value.front() != '"')
        return std::nullopt;
    std::string text;
    bool closed = false;
    for (std::size_t i = 1; i < value.size(); ++i) {
        char c = value[i];
        // An escaped quote does not end the value. A backslash as the last character is kept as
        // text, and the value then fails as unclosed.
        if (c == '\\' && i + 1 < value.size()) {
            text += value[++i];
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            text += c;
        }
    }
    // Whatever follows the closing quote is ignored, but a value without one is rejected.
    if (!closed)
        return std::nullopt;
    static const std::string kHome = "$HOME";
    // $HOME counts only as a whole first level: with home /home/u, "$HOME/Docs" gives
    // /home/u/Docs, while "$HOMES/Docs" is left alone and fails the absolute test below.
    if (text.compare(0, kHome.size(), kHome) == 0 && (text.size() == kHome.size() || text[kHome.size()] == '/')) {
        if (!home)
            return std::nullopt;
        text = *home + text.substr(kHome.size());
    }
    if (!IsAbsolute(text))
        return std::nullopt;
    return WithoutTrailingSeparators(text);
}

std::optional<std::string> UserDirsEntry(const char* name)
{
    auto config = ConfigHome();
    if (!config)
        return std::nullopt;
    std::ifstream file(*config + "/user-dirs.dirs");
    if (!file)
        return std::nullopt;
    // The "=" belongs to the key, so a longer name with the same beginning does not match.
    const std::string key = std::string(name) + "=";
    std::optional<std::string> found;
    std::string line;
    while (std::getline(file, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // A later entry that does not parse also replaces an earlier good one, leaving nothing.
        if (line.compare(start, key.size(), key) == 0)
            found = ParseUserDirsValue(line.substr(start + key.size()), Home()); // the last one wins, as in a shell
    }
    return found;
}

std::optional<std::string> LimitedLink(const char* link, std::size_t maxLength)
{
    // readlink cuts a long target silently and adds no terminator. The spare byte exposes the cut:
    // with maxLength 10, a target of 11 bytes or more returns 11 and is refused.
    std::string buffer(maxLength + 1, '\0');
    ssize_t length = ::readlink(link, buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) > maxLength)
        return std::nullopt;
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

} // namespace

std::optional<std::string> GetEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    // Copied at once, because a later change to the environment may invalidate getenv's pointer.
    return std::string(value);
}

std::optional<std::string> CurrentFolder()
{
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            // Cuts off the unused filler after the terminator getcwd wrote.
            buffer.resize(buffer.find('\0'));
            return buffer;
        }
        // Only ERANGE means the buffer was too small. Doubling from 256 bytes stops once 1 MiB has
        // failed too.
        if (errno != ERANGE || buffer.size() >= (std::size_t(1) << 20))
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::string> DocumentsFolder()
{
    auto documents = UserDirsEntry("XDG_DOCUMENTS_DIR");
    // An entry naming the home folder is still an entry: it keeps the environment from being asked
    // and ends in no answer below.
    if (!documents)
        documents = AbsoluteEnvironment("XDG_DOCUMENTS_DIR");
    if (!documents)
        return std::nullopt;
    auto home = Home();
    if (home && WithoutTrailingSeparators(*documents) == *home)
        return std::nullopt;
    return WithoutTrailingSeparators(*documents);
}

std::optional<std::string> UserDataFolder()
{
    // An unset, empty or relative variable falls through to the default; without a usable HOME
    // there is no answer.
    if (auto data = AbsoluteEnvironment("XDG_DATA_HOME"))
        return WithoutTrailingSeparators(*data);
    if (auto home = Home())
        return *home + "/.local/share";
    return std::nullopt;
}

std::optional<std::string> UserCacheFolder()
{
    if (auto cache = AbsoluteEnvironment("XDG_CACHE_HOME"))
        return WithoutTrailingSeparators(*cache);
    if (auto home = Home())
        return *home + "/.cache";
    return std::nullopt;
}

std::optional<std::string> UserStateFolder()
{
    if (auto state = AbsoluteEnvironment("XDG_STATE_HOME"))
        return WithoutTrailingSeparators(*state);
    if (auto home = Home())
        return *home + "/.local/state";
    return std::nullopt;
}

std::vector<std::string> FontFolders()
{
    std::vector<std::string> candidates;
    if (auto data = UserDataFolder())
        candidates.push_back(*data + "/fonts");
    if (auto home = Home())
        candidates.push_back(*home + "/.fonts");
    std::string dataDirs = GetEnvironment("XDG_DATA_DIRS").value_or("");
    if (dataDirs.empty())
        dataDirs = "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // For "/a:/b" (size 5) the entries start at 0 and 3; the last one sets start to 6, which ends
    // the loop.
    while (start <= dataDirs.size()) {
        std::size_t end = dataDirs.find(':', start);
        if (end == std::string::npos)
            end = dataDirs.size();
        std::string dir = dataDirs.substr(start, end - start);
        // The root already ends in a slash, so "/" gives "/fonts" rather than "//fonts".
        if (IsAbsolute(dir))
            candidates.push_back(WithoutTrailingSeparators(dir) + (dir == "/" ? "fonts" : "/fonts"));
        start = end + 1;
    }

    std::vector<std::string> folders;
    for (auto& candidate : candidates) {
        bool seen = false;
        for (const auto& folder : folders)
            seen = seen || folder == candidate;
        // The first of equal paths is kept, which preserves the user-first order; paths are
        // compared as text, so two spellings of one folder both stay.
        if (!seen && IsDirectory(candidate))
            folders.push_back(std::move(candidate));
    }
    return folders;
}

std::optional<std::string> TempFolder()
{
    if (auto temp = AbsoluteEnvironment("TMPDIR"))
        return WithoutTrailingSeparators(*temp);
    return std::string("/tmp");
}

std::string ProgramFilesFolder()
{
    return "/opt";
}

std::optional<std::string> ExecutablePath(std::size_t maxLength)
{
    return LimitedLink("/proc/self/exe", maxLength);
}

std::optional<std::string> ModulePath(const void* addressInModule, std::size_t maxLength)
{
    Dl_info info {};
    // dladdr answers 0 when no loaded module holds the address.
    if (!addressInModule || ::dladdr(addressInModule, &info) == 0 || !info.dli_fname)
        return std::nullopt;
    std::string name(info.dli_fname);
    // The loader keeps a module by the name it was opened with, relative to a working folder
    // that may have changed since (and the main program as it was started): the kernel's map
    // of the module's first page names its file absolutely.
    if (!IsAbsolute(name)) {
        auto mapped = MappedFile(reinterpret_cast<std::uintptr_t>(info.dli_fbase));
        // ExecutablePath applies the length limit itself, so this return needs no check of its
        // own.
        if (!mapped)
            return ExecutablePath(maxLength);
        name = std::move(*mapped);
    }
    if (name.size() > maxLength)
        return std::nullopt;
    return name;
}

} // namespace Platform::Os
