#pragma once

#include "kvbase/util/text/String.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace UI {

class DIBits;
class FileExplorer;
class FileExplorerView;

// One line of the file explorer's list, as the model flattens its tree for the view.
struct FileExplorerRow {
    bool pinned = false;
    int depth = 1; // 1 for top-level rows
    bool folder = false;
    bool expanded = false;
    String displayName;
    String path;
    bool hasContent = false;
};

// A folder read from disk: its sub-folders (nodes held by value, in display order) and its files.
// A node without a path reads nothing. A folder is read when it is first opened (the root when its
// path is set), so a tree of any size costs only the folders the user looks into; a closed folder
// holds no nodes until then. File names are bytes as the file system gives them. UI thread only.
class FileExplorerNode {
public:
    struct FileEntry {
        String path; // the folder's path + "/" + name
        String name;
    };

    FileExplorerNode(bool isRoot, FileExplorer* explorer, unsigned depth, std::vector<String> filters);
    FileExplorerNode(const FileExplorerNode&) = default;
    FileExplorerNode(FileExplorerNode&&) = default;
    FileExplorerNode& operator=(const FileExplorerNode&) = default;
    FileExplorerNode& operator=(FileExplorerNode&&) = default;
    virtual ~FileExplorerNode() = default;

    // Stores the path with every run of separators collapsed to one, then refreshes.
    void SetPathAndRefresh(const std::optional<String>& path, const String& name, bool hideHidden, bool foldersOnly,
                           bool noSubFolders);
    // Forgets what was read and keeps the flags for the next reading; an open folder is read again
    // at once (its sub-folders within the depth limit, and its files), a closed one when opened.
    void Refresh(bool hideHidden, bool foldersOnly, bool noSubFolders);
    void ListFiles(bool hideHidden);
    // Re-lists the files of every node, or only of the node whose path is given.
    void RefreshFiles(bool hideHidden, const std::optional<String>& path);
    void AppendRows(std::vector<FileExplorerRow>& rows, int depth) const;
    // The node naming the folder and its whole subtree get the flag; their paths are collected.
    // True when something was collected. Opening the subtree reads it.
    bool SetExpanded(const String& path, bool expand, std::vector<String>& out);
    void ApplyExpandedList(const std::vector<String>& paths);
    bool ToggleExpanded(const String& path);
    // Expands the folders holding the listed files and every folder that has sub-folders: reads
    // the whole tree below (within the depth limit and the listing cap).
    bool RevealFiles(const std::vector<String>& paths);
    // Opens, reading as it goes, every folder from this one's children down to the folder named
    // (the named one included); the paths of folders that were closed are collected. True when
    // the folder lies in this tree.
    bool OpenTo(const String& folder, std::vector<String>& opened);
    // Whether the folder has been read since its last refresh.
    bool IsRead() const { return read_; }

    const std::vector<FileExplorerNode>& GetChildren() const { return children_; }
    const std::vector<FileEntry>& GetFiles() const { return files_; }
    bool IsRoot() const { return isRoot_; }
    unsigned GetDepth() const { return depth_; }
    const std::vector<String>& GetFilters() const { return filters_; }
    void SetFilters(std::vector<String> filters) { filters_ = std::move(filters); }
    const std::optional<String>& GetPath() const { return path_; }
    const String& GetName() const { return name_; }
    bool IsExpanded() const { return expanded_; }

private:
    void Read();
    void Open();
    bool HasSubFolders() const;
    bool MatchesFilter(const String& name) const;
    void TakeFiles(std::vector<String> names, bool hideHidden);

    std::vector<FileExplorerNode> children_;
    std::vector<FileEntry> files_;
    bool isRoot_;
    FileExplorer* explorer_;
    unsigned depth_;
    std::vector<String> filters_;
    std::optional<String> path_;
    String name_;
    bool expanded_;
    bool read_ = false;
    // The flags of the last refresh, for a reading on opening.
    bool hideHidden_ = false;
    bool foldersOnly_ = false;
    bool noSubFolders_ = false;
    // Whether the folder has sub-folders, as its last reading found; read on demand otherwise.
    mutable std::optional<bool> hasSubFolders_;
};

// The model behind the file explorer view: one root folder, the folder tree below it read into
// nodes as folders are opened, per-folder expanded flags, the name order and the listing limits;
// it flattens the visible tree into rows. Owned by value by its view. UI thread only; all reading
// happens synchronously. Every call that opens folders starts a new listing count.
class FileExplorer {
public:
    static constexpr unsigned kListingCap = 10000;
    static constexpr size_t kRowCap = 3000;
    static constexpr unsigned kDefaultMaximumDepth = 8;
    static constexpr const char* kNewFolderName = "New Folder";

    struct PinnedEntry {
        String name;
        std::shared_ptr<DIBits> selectedIcon;
        std::shared_ptr<DIBits> icon;
    };
    struct Options {
        bool editingAllowed = false;
        bool hideHiddenFiles = false;
        bool noSubFolders = false; // the root lists only its own files
        bool foldersOnly = false;
    };

    FileExplorer();
    FileExplorer(const FileExplorer&) = delete;
    FileExplorer& operator=(const FileExplorer&) = delete;
    virtual ~FileExplorer();

    void SetView(FileExplorerView* view) { view_ = view; }
    FileExplorerView* GetView() const { return view_; }

    // Re-reads the tree unless the folder form equals the current root's byte for byte.
    void SetRootFolder(const String& path);
    // The root in native folder form (ending with "/").
    String GetRootFolder() const;
    // Existing nodes below the root keep their own copies until they are rebuilt.
    void SetFilters(const std::vector<String>& filters);
    const std::vector<String>& GetFilters() const { return filters_; }
    void SetExpanded(const String& folderPath, bool expand, std::vector<String>& out);
    bool ToggleExpanded(const String& path);
    void RevealFiles(const std::vector<String>& paths);
    // Opens the folders down to the one named (a path below the root), reading them; the paths of
    // those that were closed are collected. True when the folder lies below the root.
    bool OpenTo(const String& folderPath, std::vector<String>& opened);
    void BuildRows(std::vector<FileExplorerRow>& rows) const;
    // The icons of the first entry of that name, else of the first entry; none without entries.
    std::pair<std::shared_ptr<DIBits>, std::shared_ptr<DIBits>> GetEntryIcons(const String& name) const;

    FileExplorerNode& GetRootNode() { return *root_; }
    const FileExplorerNode& GetRootNode() const { return *root_; }
    std::vector<PinnedEntry>& GetPinnedEntries() { return pinned_; }
    const std::vector<PinnedEntry>& GetPinnedEntries() const { return pinned_; }

    // A folder path below parent that does not exist yet: name, then name + " 2" ... " 999".
    static String UniqueFolderPath(const String& parent, const String& name);
    // Creates the folder; its native path without the trailing separator, none on failure.
    static std::optional<String> CreateFolder(const String& parent, const std::optional<String>& name);

    // Numeric-aware order of names as bytes: digit runs by value, other runs by signed bytes.
    static bool NaturalLess(const String& a, const String& b);
    static bool NaturalLess(const char* a, size_t aLength, const char* b, size_t bLength);
    // NaturalLess of the ASCII-lower-cased file names of the entries' paths.
    static bool FileNameLess(const FileExplorerNode::FileEntry& a, const FileExplorerNode::FileEntry& b);
    // The sort key FileNameLess compares: the path's last component, ASCII lower-cased.
    static String FileNameKey(const FileExplorerNode::FileEntry& entry);
    static void AppendFileNameKey(std::string& out, const FileExplorerNode::FileEntry& entry);
    // The path without one trailing separator; a path that is only a separator stays.
    static String StripTrailingBackslash(const String& path);
    // The fields between the separators, empty ones included; an empty text gives none.
    static std::vector<String> Split(char separator, const String& text);

    // Set directly by owners.
    Options options;
    unsigned listingCount = 0; // folders and files read since the last reset
    unsigned maximumDepth = kDefaultMaximumDepth;

private:
    FileExplorerView* view_ = nullptr;
    std::optional<String> rootFolder_;
    std::unique_ptr<FileExplorerNode> root_;
    std::vector<PinnedEntry> pinned_;
    std::vector<String> filters_;
};

} // namespace UI
