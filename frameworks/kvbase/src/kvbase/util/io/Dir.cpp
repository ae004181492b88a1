/*
 * Checks, creates, lists and removes folders through POSIX calls. Most entry points first convert
 * their path with the Path helpers, while the two Filtered listings and ListEntries expect a
 * native path and go straight to the directory walk. The pattern listings share one function that
 * walks, filters and sorts. Create and Remove report system errors by throwing FileIO, whereas a
 * listing of a folder that cannot be opened throws nothing.
 */
#include "kvbase/util/io/Dir.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/Path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace Util::Dir {

namespace {

using Exception::FileIO;

std::string ToStd(const String& text)
{
    return text.IsEmpty() ? std::string() : std::string(text.Data(), text.Length());
}

String LowerAscii(const std::string& text)
{
    return String(text.c_str(), static_cast<unsigned>(text.size())).ToLower();
}

// Tests the shape only, as in "C:"; the first character may be anything.
bool IsDrive(const std::string& text)
{
    return text.size() == 2 && text[1] == ':';
}

// Files means everything that is not a folder, so devices and links with no target are listed as
// files too.
enum class Kind { Files, FilesAndFolders, Folders };

// The system walk's match: the whole name against the pattern, "*" for any run of characters and
// "?" for one, ASCII letters in either case.
bool MatchesWholeName(const std::string& name, const std::string& pattern)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    std::size_t n = 0, p = 0;
    // starAt remembers the last star and resumeAt where its run ends in the name. On a mismatch
    // the run grows by one character and matching restarts behind the star. For "*.txt" and
    // "a.b.txt" the run grows until it is "a.b", and then ".txt" fits the rest.
    std::size_t starAt = std::string::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left at the end match an empty run, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Links count as what they name.
bool IsFolderEntry(DIR* dir, const dirent* entry)
{
    // A definite type in the entry saves a system call. Unknown types and links need fstatat,
    // which follows links with flags 0; a link whose target is gone fails there and is not a
    // folder.
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
        return entry->d_type == DT_DIR;
    struct stat status {};
    return ::fstatat(::dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

void List(const std::string& nativeFolder, std::vector<String>& out, const String& pattern, bool append, Kind kind)
{
    if (!append)
        out.clear();
    std::string text = pattern.IsEmpty() ? std::string("*") : ToStd(pattern);
    std::size_t star = text.find('*');
    // The pattern "img*.png" gives the prefix "img" and the suffix ".png". Without a star the
    // whole pattern is the prefix and the suffix is empty.
    String prefix = LowerAscii(star == std::string::npos ? text : text.substr(0, star));
    String suffix = LowerAscii(star == std::string::npos ? std::string() : text.substr(star + 1));

    DIR* dir = ::opendir(nativeFolder.c_str());
    // A folder that cannot be walked leaves the list as it was, unsorted too.
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name == "." || name == "..")
            continue;
        String lower = LowerAscii(name);
        if (!MatchesWholeName(name, text) || !lower.StartsWith(prefix) || !lower.EndsWith(suffix))
            continue;
        bool isFolder = IsFolderEntry(dir, entry);
        bool take = kind == Kind::Folders ? isFolder : (kind == Kind::FilesAndFolders || !isFolder);
        if (take)
            out.push_back(String(name.c_str(), static_cast<unsigned>(name.size())));
    }
    ::closedir(dir);
    // The whole vector is sorted, so names kept by append are mixed in with the new ones.
    std::sort(out.begin(), out.end());
}

} // namespace

bool Exists(const String& path)
{
    if (path.IsEmpty())
        return false;
    std::string text = ToStd(Path::ToNativeFolder(path));
    // Trailing separators are dropped, so "/tmp//" is checked as "/tmp". The root "/" loses its
    // only character this way and is put back below.
    while (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    if (text.empty())
        text.push_back('/');
    struct stat status {};
    // stat follows links, so a link to a folder exists as a folder, while a regular file answers
    // false.
    return ::access(text.c_str(), F_OK) == 0 && ::stat(text.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Create(const String& path, bool recursive)
{
    if (!recursive) {
        if (::mkdir(ToStd(Path::ToNativeFolder(path)).c_str(), 0777) == 0)
            return true;
        // Saved at once, since building the strings and the exception may change errno.
        int error = errno;
        // Anything already at the path, even a plain file, gives EEXIST and so false instead of an
        // exception.
        if (error == EEXIST)
            return false;
        KV_THROW(FileIO(FileIO::DetailTag {}, String("_wmkdir() failed"), path, FileIO::WriteError, error));
    }

    const std::string text = ToStd(Path::ToForwardSlashes(path));
    // Levels end at separators after this position.
    std::size_t start;
    // Server and share cannot be made with mkdir, so levels start behind them: in
    // "//server/share/a" the share ends at 14 and start is 15. Without a separator after the share
    // the path is refused.
    if (text.size() >= 2 && text[0] == '/' && text[1] == '/') {
        std::size_t serverEnd = text.find('/', 2);
        std::size_t shareEnd = serverEnd == std::string::npos ? std::string::npos : text.find('/', serverEnd + 1);
        if (shareEnd == std::string::npos)
            KV_THROW(FileIO(FileIO::DetailTag {}, String("Create(true) failed.  Input looks like a malformed UNC path"),
                            path, FileIO::WriteError, 0));
        start = shareEnd + 1;
    } else {
        std::size_t first = text.find('/');
        if (first == std::string::npos)
            KV_THROW(FileIO(FileIO::DetailTag {}, String("path parsing failed"), path, FileIO::WriteError, 0));
        // The root and a drive are not created; a relative path's first folder is.
        const std::string head = text.substr(0, first);
        // "/a/b" starts at 1 and "C:/a" at 3, but "a/b" at 0, so that "a" becomes a level of its
        // own.
        start = (head.empty() || IsDrive(head)) ? first + 1 : 0;
    }

    std::vector<std::string> levels;
    // Runs one past the last character so that a final level without a trailing slash is taken.
    // Each level is the whole path up to its separator, and doubled slashes add none: "/a//b/"
    // gives "/a" and "/a//b".
    for (std::size_t i = start; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '/')
            continue;
        if (i > 0 && text[i - 1] != '/')
            levels.push_back(text.substr(0, i));
    }

    // The answer describes the last level only: true when it was made now, false when it was there
    // before. Parents that already exist are no error. With no level to make, as for "/", it stays
    // true.
    bool created = true;
    for (const auto& level : levels) {
        if (::mkdir(level.c_str(), 0777) == 0) {
            created = true;
        } else if (errno == EEXIST) {
            created = false;
        } else {
            KV_THROW(FileIO(FileIO::DetailTag {}, String("_wmkdir() failed"), path, FileIO::WriteError, 0));
        }
    }
    return created;
}

void ListFiles(const String& folder, std::vector<String>& out, const String& pattern, bool append, bool includeFolders)
{
    // Cleared here because a missing folder returns before List runs; List is then told to append,
    // as the clearing is done.
    if (!append)
        out.clear();
    if (!Exists(folder))
        return;
    List(ToStd(Path::ToNativeFolder(folder)), out, pattern, true, includeFolders ? Kind::FilesAndFolders : Kind::Files);
}

void ListFolders(const String& folder, std::vector<String>& out, const String& pattern, bool append)
{
    if (!append)
        out.clear();
    if (!Exists(folder))
        return;
    List(ToStd(Path::ToNativeFolder(folder)), out, pattern, true, Kind::Folders);
}

// Leaves out the conversion and the Exists check of ListFiles. If the folder does not open, only
// names kept by append remain.
void ListFilesFiltered(const String& nativeFolder, std::vector<String>& out, const String& pattern, bool append,
                       bool includeFolders)
{
    List(ToStd(nativeFolder), out, pattern, append, includeFolders ? Kind::FilesAndFolders : Kind::Files);
}

void ListFoldersFiltered(const String& nativeFolder, std::vector<String>& out, const String& pattern, bool append)
{
    List(ToStd(nativeFolder), out, pattern, append, Kind::Folders);
}

// The result tells whether a sub-folder was found, so a folder holding only files answers false,
// as does one that cannot be opened. Names are added to the vectors unsorted and without clearing
// them.
bool ListEntries(const String& nativeFolder, std::vector<String>* folders, std::vector<String>* files)
{
    DIR* dir = ::opendir(ToStd(nativeFolder).c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '\0' || (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
            continue;
        if (IsFolderEntry(dir, entry)) {
            found = true;
            // With no list to fill, one sub-folder settles the answer and the walk can stop.
            if (folders == nullptr && files == nullptr)
                break;
            if (folders != nullptr)
                folders->push_back(String(name));
        } else if (files != nullptr) {
            files->push_back(String(name));
        }
    }
    ::closedir(dir);
    return found;
}

// A missing folder is passed over silently. rmdir takes only empty folders, so one with contents
// throws.
void Remove(const String& path)
{
    if (!Exists(path))
        return;
    if (::rmdir(ToStd(Path::ToNativeFolder(path)).c_str()) != 0) {
        int error = errno;
        KV_THROW(FileIO(FileIO::DetailTag {}, String("_wrmdir() failed"), path, FileIO::RemoveError, error));
    }
}

} // namespace Util::Dir
