#include "ui/composite/FileExplorer.h"

#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/Path.h"
#include "ui/composite/FileExplorerView.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace UI {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// '0' to '9' and the Latin-1 number signs: superscripts two, three and one, and the fractions.
constexpr std::array<bool, 256> kDigitBytes = [] {
    std::array<bool, 256> table {};
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<size_t>(c)] = true;
    for (const int c : {0xB2, 0xB3, 0xB9, 0xBC, 0xBD, 0xBE})
        table[static_cast<size_t>(c)] = true;
    return table;
}();

bool IsDigitByte(char c)
{
    return kDigitBytes[static_cast<unsigned char>(c)];
}

size_t RunEnd(const char* text, size_t start, size_t length, bool digits)
{
    while (start < length && IsDigitByte(text[start]) == digits)
        ++start;
    return start;
}

// Runs of "/" collapse to one: the folder joins below concatenate, and a root of "/" gives "//".
String CollapseSeparators(const String& path)
{
    const char* data = path.CStr();
    const unsigned length = path.Length();
    std::string out;
    out.reserve(length);
    for (unsigned i = 0; i < length; ++i)
        if (!(data[i] == '/' && !out.empty() && out.back() == '/'))
            out.push_back(data[i]);
    if (out.size() == length)
        return path;
    return String(out.c_str(), static_cast<unsigned>(out.size()));
}

bool IsHiddenName(const String& name)
{
    return name.Length() > 0 && name.CStr()[0] == '.';
}

// The name without the text from its last "."; a name without "." stays whole.
String WithoutExtension(const String& name)
{
    const size_t dot = std::string_view(name.CStr(), name.Length()).rfind('.');
    return dot == std::string_view::npos ? name : name.Left(static_cast<unsigned>(dot));
}

} // namespace

// Nodes.

FileExplorerNode::FileExplorerNode(bool isRoot, FileExplorer* explorer, unsigned depth, std::vector<String> filters)
    : isRoot_(isRoot), explorer_(explorer), depth_(depth), filters_(std::move(filters)), expanded_(isRoot)
{
}

void FileExplorerNode::SetPathAndRefresh(const std::optional<String>& path, const String& name, bool hideHidden,
                                         bool foldersOnly, bool noSubFolders)
{
    path_ = path;
    if (path_)
        path_ = CollapseSeparators(*path_);
    name_ = name;
    Refresh(hideHidden, foldersOnly, noSubFolders);
}

void FileExplorerNode::Refresh(bool hideHidden, bool foldersOnly, bool noSubFolders)
{
    hideHidden_ = hideHidden;
    foldersOnly_ = foldersOnly;
    noSubFolders_ = noSubFolders;
    if (!path_)
        return;
    hasSubFolders_.reset();
    read_ = false;
    // A closed folder is read when it is opened: a tree costs only what the user looks into.
    if (expanded_) {
        Read();
        return;
    }
    children_.clear();
    files_.clear();
}

void FileExplorerNode::Read()
{
    if (!path_)
        return;
    read_ = true;
    if (depth_ > explorer_->maximumDepth || noSubFolders_) {
        children_.clear();
        if (!foldersOnly_)
            ListFiles(hideHidden_);
        return;
    }
    // The last reading's sizes are the best guess of this one's.
    std::vector<String> folders;
    std::vector<String> files;
    folders.reserve(children_.size());
    files.reserve(files_.size());
    children_.clear();
    files_.clear();
    Util::Dir::ListEntries(*path_, &folders, foldersOnly_ ? nullptr : &files);
    hasSubFolders_ = !folders.empty();
    std::sort(folders.begin(), folders.end(),
              [](const String& a, const String& b) { return FileExplorer::NaturalLess(a, b); });
    children_.reserve(folders.size());
    for (const String& name : folders) {
        // Huge folders end here; link loops end at the depth limit or where the user stops opening.
        if (++explorer_->listingCount >= FileExplorer::kListingCap)
            return;
        children_.emplace_back(false, explorer_, depth_ + 1, filters_);
        children_.back().SetPathAndRefresh(*path_ + "/" + name, name, hideHidden_, foldersOnly_, false);
    }
    if (!foldersOnly_)
        TakeFiles(std::move(files), hideHidden_);
}

void FileExplorerNode::Open()
{
    expanded_ = true;
    if (!read_)
        Read();
}

void FileExplorerNode::ListFiles(bool hideHidden)
{
    std::vector<String> names;
    names.reserve(files_.size());
    if (path_)
        Util::Dir::ListEntries(*path_, nullptr, &names);
    TakeFiles(std::move(names), hideHidden);
}

void FileExplorerNode::TakeFiles(std::vector<String> names, bool hideHidden)
{
    files_.clear();
    if (!path_)
        return;
    if (hideHidden)
        names.erase(std::remove_if(names.begin(), names.end(), IsHiddenName), names.end());
    // Which names a cut keeps does not depend on the order the file system gives them in: the
    // first ones in String order, as a sorted listing would give them.
    const size_t room = explorer_->listingCount >= FileExplorer::kListingCap
                            ? 0
                            : FileExplorer::kListingCap - explorer_->listingCount - 1;
    if (names.size() > room) {
        std::nth_element(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(room), names.end());
        names.resize(room + 1); // the one past the room stops the loop below
    }
    files_.reserve(names.size());
    const String folder = *path_ + "/";
    for (const String& name : names) {
        if (++explorer_->listingCount >= FileExplorer::kListingCap)
            break;
        if (!filters_.empty() && !MatchesFilter(name))
            continue;
        files_.push_back({folder + name, name});
    }
    if (FileExplorerView* view = explorer_->GetView())
        view->SortFiles(files_);
    else
        std::sort(files_.begin(), files_.end(), FileExplorer::FileNameLess);
}

bool FileExplorerNode::MatchesFilter(const String& name) const
{
    // "." and the text after the last ".", byte for byte: "LOOP.WAV" is not listed under ".wav".
    const size_t dot = std::string_view(name.CStr(), name.Length()).rfind('.');
    const char* extension = dot != std::string_view::npos ? name.CStr() + dot : ".";
    const size_t length = dot != std::string_view::npos ? name.Length() - dot : 1;
    for (const String& filter : filters_)
        if (filter.Length() == length && std::memcmp(filter.CStr(), extension, length) == 0)
            return true;
    return false;
}

void FileExplorerNode::RefreshFiles(bool hideHidden, const std::optional<String>& path)
{
    // A folder not read yet lists its files when it is opened.
    if (!path_ || !read_)
        return;
    if (!path || FileExplorer::StripTrailingBackslash(*path) == *path_)
        ListFiles(hideHidden);
    for (FileExplorerNode& child : children_)
        child.RefreshFiles(hideHidden, path);
}

bool FileExplorerNode::HasSubFolders() const
{
    if (!hasSubFolders_)
        hasSubFolders_ = path_ && Util::Dir::ListEntries(*path_, nullptr, nullptr);
    return *hasSubFolders_;
}

void FileExplorerNode::AppendRows(std::vector<FileExplorerRow>& rows, int depth) const
{
    if (rows.size() > FileExplorer::kRowCap)
        return;
    if (!isRoot_)
        rows.push_back({false, depth, true, expanded_, name_, path_.value_or(String()), HasSubFolders()});
    if (!expanded_)
        return;
    for (const FileExplorerNode& child : children_)
        child.AppendRows(rows, depth + 1);
    rows.reserve(rows.size() + files_.size());
    for (const FileEntry& file : files_) {
        FileExplorerRow& row = rows.emplace_back();
        row.depth = depth + 1;
        row.displayName = filters_.empty() ? file.name : WithoutExtension(file.name);
        row.path = file.path;
        row.hasContent = true;
    }
}

bool FileExplorerNode::SetExpanded(const String& path, bool expand, std::vector<String>& out)
{
    if (path_ && Util::Path::IsSame(Util::Path::Normalize(*path_), Util::Path::Normalize(path))) {
        if (expand || isRoot_)
            Open();
        else
            expanded_ = false;
        out.push_back(path);
        for (FileExplorerNode& child : children_)
            if (child.path_)
                child.SetExpanded(*child.path_, expand, out);
        return true;
    }
    for (FileExplorerNode& child : children_)
        if (child.SetExpanded(path, expand, out))
            return true;
    return false;
}

void FileExplorerNode::ApplyExpandedList(const std::vector<String>& paths)
{
    if (isRoot_ || (path_ && std::find(paths.begin(), paths.end(), *path_) != paths.end()))
        Open();
    else
        expanded_ = false;
    for (FileExplorerNode& child : children_)
        child.ApplyExpandedList(paths);
}

bool FileExplorerNode::ToggleExpanded(const String& path)
{
    if (path_ && *path_ == path) {
        // The root's own row is never shown: it stays open.
        if (!expanded_ || isRoot_)
            Open();
        else
            expanded_ = false;
        return true;
    }
    for (FileExplorerNode& child : children_)
        if (child.ToggleExpanded(path))
            return true;
    return false;
}

bool FileExplorerNode::RevealFiles(const std::vector<String>& paths)
{
    if (!read_)
        Read();
    bool found = false;
    for (FileExplorerNode& child : children_)
        found = child.RevealFiles(paths) || found;
    for (const FileEntry& file : files_)
        if (std::find(paths.begin(), paths.end(), file.path) != paths.end())
            found = true;
    expanded_ = found || !children_.empty() || isRoot_;
    return found;
}

bool FileExplorerNode::OpenTo(const String& folder, std::vector<String>& opened)
{
    for (FileExplorerNode& child : children_) {
        if (!child.path_)
            continue;
        const String& path = *child.path_;
        const bool same = folder == path;
        const bool below = folder.Length() > path.Length() && folder.StartsWith(path) &&
                           (path.CStr()[path.Length() - 1] == '/' || folder.CStr()[path.Length()] == '/');
        if (!same && !below)
            continue;
        if (!child.expanded_)
            opened.push_back(path);
        child.Open();
        return same || child.OpenTo(folder, opened);
    }
    return false;
}

// The model.

FileExplorer::FileExplorer() : filters_ {String(".xml")}
{
    root_ = std::make_unique<FileExplorerNode>(true, this, 0, filters_);
}

FileExplorer::~FileExplorer() = default;

void FileExplorer::SetRootFolder(const String& path)
{
    const String p = StripTrailingBackslash(path);
    const String folder = Util::Path::AsFolder(p);
    if (rootFolder_ && folder == *rootFolder_)
        return;
    listingCount = 0;
    root_->SetPathAndRefresh(p, Util::Path::GetFileName(folder), options.hideHiddenFiles, options.foldersOnly,
                             options.noSubFolders);
    rootFolder_ = folder;
}

String FileExplorer::GetRootFolder() const
{
    // No root names no folder, not the file system's root.
    if (!rootFolder_ || rootFolder_->IsEmpty())
        return String("");
    return Util::Path::ToNativeFolder(*rootFolder_);
}

void FileExplorer::SetFilters(const std::vector<String>& filters)
{
    filters_ = filters;
    root_->SetFilters(filters);
}

void FileExplorer::SetExpanded(const String& folderPath, bool expand, std::vector<String>& out)
{
    listingCount = 0;
    root_->SetExpanded(folderPath, expand, out);
}

bool FileExplorer::ToggleExpanded(const String& path)
{
    listingCount = 0;
    return root_->ToggleExpanded(path);
}

void FileExplorer::RevealFiles(const std::vector<String>& paths)
{
    listingCount = 0;
    root_->RevealFiles(paths);
}

bool FileExplorer::OpenTo(const String& folderPath, std::vector<String>& opened)
{
    const std::optional<String>& root = root_->GetPath();
    if (!root)
        return false;
    const String folder = StripTrailingBackslash(CollapseSeparators(folderPath));
    if (folder == *root)
        return true;
    listingCount = 0;
    return root_->OpenTo(folder, opened);
}

void FileExplorer::BuildRows(std::vector<FileExplorerRow>& rows) const
{
    rows.clear();
    for (const PinnedEntry& entry : pinned_)
        rows.push_back({true, 1, false, false, entry.name, entry.name, true});
    root_->AppendRows(rows, 0);
}

std::pair<std::shared_ptr<DIBits>, std::shared_ptr<DIBits>> FileExplorer::GetEntryIcons(const String& name) const
{
    if (pinned_.empty())
        return {};
    for (const PinnedEntry& entry : pinned_)
        if (entry.name == name)
            return {entry.selectedIcon, entry.icon};
    return {pinned_.front().selectedIcon, pinned_.front().icon};
}

// Names.

bool FileExplorer::NaturalLess(const char* a, size_t an, const char* b, size_t bn)
{
    // A common prefix compares equal: start at the first difference, or at the start of the
    // digit run it falls in (a number compares whole). Inside another run, going on from the
    // difference decides as the whole run would.
    size_t common = 0;
    const size_t shorter = std::min(an, bn);
    while (common < shorter && a[common] == b[common])
        ++common;
    while (common > 0 && IsDigitByte(a[common - 1]))
        --common;
    size_t i = common, j = common;
    while (i < an && j < bn) {
        const bool da = IsDigitByte(a[i]);
        const bool db = IsDigitByte(b[j]);
        if (da != db)
            return da;
        const size_t ie = RunEnd(a, i, an, da);
        const size_t je = RunEnd(b, j, bn, db);
        if (da) {
            size_t iz = i, jz = j;
            while (iz < ie && a[iz] == '0')
                ++iz;
            while (jz < je && b[jz] == '0')
                ++jz;
            if (ie - iz != je - jz)
                return ie - iz < je - jz;
            for (size_t k = 0; k < ie - iz; ++k)
                if (a[iz + k] != b[jz + k])
                    return static_cast<signed char>(a[iz + k]) < static_cast<signed char>(b[jz + k]);
            // Equal values: fewer leading zeros first ("7" before "007").
            if (iz - i != jz - j)
                return iz - i < jz - j;
        } else {
            const size_t n = std::min(ie - i, je - j);
            for (size_t k = 0; k < n; ++k)
                if (a[i + k] != b[j + k])
                    return static_cast<signed char>(a[i + k]) < static_cast<signed char>(b[j + k]);
            if (ie - i != je - j)
                return ie - i < je - j;
        }
        i = ie;
        j = je;
    }
    return i >= an && j < bn;
}

bool FileExplorer::NaturalLess(const String& a, const String& b)
{
    return NaturalLess(a.CStr(), a.Length(), b.CStr(), b.Length());
}

void FileExplorer::AppendFileNameKey(std::string& out, const FileExplorerNode::FileEntry& entry)
{
    // The name after the last "/": a backslash is part of a name here.
    const std::string_view path(entry.path.CStr(), entry.path.Length());
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t start = out.size();
    out.append(name);
    for (size_t i = start; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
}

String FileExplorer::FileNameKey(const FileExplorerNode::FileEntry& entry)
{
    std::string key;
    AppendFileNameKey(key, entry);
    return String(key.c_str(), static_cast<unsigned>(key.size()));
}

bool FileExplorer::FileNameLess(const FileExplorerNode::FileEntry& a, const FileExplorerNode::FileEntry& b)
{
    return NaturalLess(FileNameKey(a), FileNameKey(b));
}

String FileExplorer::StripTrailingBackslash(const String& path)
{
    const unsigned length = path.Length();
    if (length > 1 && IsSeparator(path.CStr()[length - 1]))
        return path.Left(length - 1);
    return path;
}

std::vector<String> FileExplorer::Split(char separator, const String& text)
{
    std::vector<String> fields;
    if (text.IsEmpty())
        return fields;
    const char* data = text.CStr();
    const unsigned length = text.Length();
    unsigned start = 0;
    for (unsigned i = 0; i <= length; ++i) {
        if (i == length || data[i] == separator) {
            fields.push_back(text.Mid(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

} // namespace UI
