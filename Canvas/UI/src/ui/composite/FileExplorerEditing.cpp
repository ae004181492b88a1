// The file explorer's changes to the disk: unique new folders, inline rename and moving the
// selection by dragging. Nothing existing is replaced without the user's answer.

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "ui/composite/FileExplorerView.h"
#include "ui/controls/ScrollBar.h"
#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"
#include "ui/core/PlatformSupportFactory.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace UI {

namespace {

namespace fs = std::filesystem;

constexpr int kQuestionIcon = 3;

// Copies by length, so a NUL byte inside a name survives for IsPlainName to find; an empty text
// never has its data pointer read.
std::string Bytes(const String& text)
{
    return text.IsEmpty() ? std::string() : std::string(text.Data(), text.Length());
}

// Anything of that name, a dangling link included.
bool EntryExists(const String& path)
{
    // symlink_status looks at the link itself instead of following it, which is why a dangling
    // link counts. The answer is true only when the status was read without an error.
    std::error_code error;
    return fs::symlink_status(Bytes(Util::Path::ToNative(path)), error).type() != fs::file_type::not_found && !error;
}

// A folder moved to another file system: copied beside its target, put in place by a rename on
// the target's side, then the source removed. An existing target is replaced only when empty,
// as a rename would.
bool MoveFolderAcross(const String& from, const String& to)
{
    const fs::path source = Bytes(Util::Path::ToNative(from));
    const fs::path target = Bytes(Util::Path::ToNative(to));
    std::error_code error;
    fs::path staging;
    // For a target "/b/Kick" this tries "/b/Kick.moving-0", then "-1", up to "-999". The name sits
    // beside the target so that the last rename stays within one file system.
    for (int k = 0; k < 1000; ++k) {
        staging = target;
        staging += ".moving-" + std::to_string(k);
        if (fs::symlink_status(staging, error).type() == fs::file_type::not_found)
            break;
        // Clearing marks the name as taken; after the last round an empty path means that no free
        // name was found, and nothing has been touched yet.
        staging.clear();
    }
    if (staging.empty())
        return false;
    // Links are copied as links, so the copy neither pulls in what they point to nor follows a
    // link that leads back up the tree.
    fs::copy(source, staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (!error)
        fs::rename(staging, target, error);
    // A failed copy, or a rename refused because the target has content, ends here: the staging
    // copy goes and the source is still whole.
    if (error) {
        fs::remove_all(staging, error);
        return false;
    }
    // The copy is in place; a source that cannot be removed leaves two copies, not none.
    fs::remove_all(source, error);
    return true;
}

// Util::File::Move, and across file systems for folders as well; false on failure.
bool MoveEntry(const String& from, const String& to, bool folder)
{
    try {
        return Util::File::Move(from, to);
    } catch (const Util::Exception::FileIO& failure) {
        // EXDEV is the error of a rename whose two ends lie on different file systems. Only then,
        // and only for a folder, is copying tried; other file errors give false.
        if (folder && failure.CError() == EXDEV)
            return MoveFolderAcross(from, to);
        return false;
    }
}

} // namespace

bool FileExplorerView::IsPlainName(const String& name)
{
    // A backslash is a separator on input to the path functions.
    const std::string bytes = Bytes(name);
    // The explicit length 3 keeps the NUL in the set, since a plain literal would end before it.
    // "a/b" and ".." are refused, while ".hidden" passes.
    return !bytes.empty() && bytes != "." && bytes != ".." &&
           bytes.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Folders.

String FileExplorer::UniqueFolderPath(const String& parent, const String& name)
{
    const String base = Util::Path::ToNativeFolder(parent) + name;
    const auto taken = [](const String& folder) { return Util::Dir::Exists(folder) || EntryExists(folder); };
    if (!taken(Util::Path::AsFolder(base)))
        return Util::Path::AsFolder(base);
    // The plain name counts as the first, so numbering starts at 2: "New Folder", "New Folder 2",
    // "New Folder 3".
    for (int k = 2; k <= 999; ++k) {
        const String candidate = Util::Path::AsFolder(base + " " + String::Number(k));
        if (!taken(candidate))
            return candidate;
    }
    // With all the names up to 999 taken, the plain one comes back although it exists, so the
    // result is no proof that the name is free.
    return Util::Path::AsFolder(base);
}

std::optional<String> FileExplorer::CreateFolder(const String& parent, const std::optional<String>& name)
{
    // No parent names no folder: never the file system's root.
    if (parent.IsEmpty())
        return std::nullopt;
    const String path = UniqueFolderPath(Util::Path::AsFolder(parent), name.value_or(String(kNewFolderName)));
    try {
        Util::Dir::Create(path, false);
    } catch (const Util::Exception::FileIO&) {
        return std::nullopt;
    }
    const String native = Util::Path::ToNativeFolder(path);
    // Dropping the final separator gives the form that rows carry; NewFolder hands the result to
    // FindRow, which compares paths exactly.
    return native.Left(native.Length() - 1);
}

String FileExplorerView::GetNewFolderTarget() const
{
    // The folder chosen last wins over a selected file. Without a folder, a file stands for the
    // folder it lies in, and without either the root is used.
    if (const std::optional<String> folder = GetSelectedFolder())
        return Util::Path::AsFolder(*folder);
    if (const std::optional<String> file = GetSelectedNode()) {
        // A pinned entry is known by its name and not by a place in the tree, so its parent folder
        // means nothing here.
        if (IsSelectedFilePinned())
            return Util::Path::AsFolder(model_.GetRootFolder());
        return Util::Path::GetParentFolder(Util::Path::Normalize(*file));
    }
    return Util::Path::AsFolder(model_.GetRootFolder());
}

void FileExplorerView::NewFolder()
{
    const String target = GetNewFolderTarget();
    const String native = target.IsEmpty() ? String() : Util::Path::ToNativeFolder(target);
    const std::optional<String> created = FileExplorer::CreateFolder(native, std::nullopt);
    // The parent must be in the expanded list before Rescan, which reopens what that list names;
    // in a closed parent the new folder would have no row to scroll to or rename.
    if (!native.IsEmpty())
        AddExpandedPath(FileExplorer::StripTrailingBackslash(native));
    Rescan();
    EnsureRowVisible(created.value_or(String()));
    if (created)
        RenamePath(*created, false);
}

// Rename.

bool FileExplorerView::AskYesNo(const char* caption, const char* text, const String& path) const
{
    return Native::AskYesNo(GetFrame()->GetNativeWindow(), String(caption), String(text).Arg(path), false, false,
                            kQuestionIcon);
}

bool FileExplorerView::AskOkCancel(const char* caption, const char* text, const String& path) const
{
    return Native::AskOkCancel(GetFrame()->GetNativeWindow(), String(caption), String(text).Arg(path), false, false,
                               kQuestionIcon);
}

String FileExplorerView::RenamePath(const String& path, bool checkOverwrite)
{
    // A path without a row, such as one inside a closed folder, comes back unchanged and nothing
    // is renamed.
    const std::optional<unsigned> row = FindRow(path);
    return row ? RenameRow(*row, checkOverwrite) : path;
}

String FileExplorerView::RenameRow(unsigned index, bool checkOverwrite)
{
    if (index >= rows_.size())
        return String("");
    // A copy, because the refresh at the end rebuilds rows_ while the old path is still needed.
    const Row row = rows_[index];
    const Rect at = GetFrameRect();
    const int barWidth = OwnsVisibleBar() ? scrollBar_->Width() : 0;
    // The middle of the row in frame coordinates, leaving out the scroll bar. With rows 20 high,
    // row 7 and first visible row 5, it lies 2 * 20 + 10 = 50 below the view's top.
    const Point centre {at.left + Width() / 2 - barWidth / 2,
                        at.top + (static_cast<int>(index) - static_cast<int>(firstVisibleRow_)) * rowHeight +
                            rowHeight / 2};
    String text = row.displayName;
    const bool accepted = Native::PlatformSupportFactory::Instance().RunInlineTextEdit(*GetFrame(), centre, text,
                                                                                       Width() - barWidth, {}, 0, 1);
    // A name that would leave the folder is no rename.
    if (!accepted || text == row.displayName || text.IsEmpty() || !IsPlainName(text))
        return row.path;
    const String parentFolder = Util::Path::ToNativeFolder(
        Util::Path::GetParentFolder(Util::Path::Normalize(row.path)));
    // The first filter is appended as it stands to a file's new name; a folder's new name goes
    // without it.
    const String extension = model_.GetFilters().empty() ? String("") : model_.GetFilters().front();
    bool replaceConfirmed = false;
    if (checkOverwrite) {
        const String target = parentFolder + text + extension;
        if (FindRow(target)) {
            if (!AskOkCancel(kOverwriteCaption, kOverwriteText, target))
                return row.path;
            replaceConfirmed = true;
        }
    }
    const String renamed = row.folder ? parentFolder + text : parentFolder + text + extension;
    // Looks at the disk and not at the rows, so it also catches entries the list does not show.
    // Only the answer given above lets the rename go on over an existing entry.
    if (EntryExists(renamed) && !replaceConfirmed)
        return row.path;
    // The new name stays in the same parent folder, so the copy across file systems is not asked
    // for.
    if (!MoveEntry(Util::Path::Normalize(row.path), Util::Path::Normalize(renamed), false))
        return row.path;
    if (row.folder) {
        // Whole components, byte for byte: renaming "Kick" leaves "Kicks" alone.
        const String prefix = row.path + "/";
        // Keeps renamed folders open after Rescan. With "/s/Kick" renamed to "/s/Snare",
        // "/s/Kick/Old" keeps its tail "/Old" and becomes "/s/Snare/Old".
        for (String& expanded : expandedPaths_) {
            if (expanded == row.path)
                expanded = renamed;
            else if (expanded.StartsWith(prefix))
                expanded = renamed + expanded.Mid(row.path.Length());
        }
        FolderRenamed(row.path, renamed);
        Rescan();
        return renamed;
    }
    // A newly added path goes last, and the last one is what EnsureSelectionVisible scrolls to.
    AddFileToSelection(renamed);
    // Every node's files are listed again, so the count towards the listing limit has to start
    // from zero.
    model_.listingCount = 0;
    model_.GetRootNode().RefreshFiles(model_.options.hideHiddenFiles, std::nullopt);
    Refresh();
    EnsureSelectionVisible();
    FileMoved(row.path, renamed);
    return renamed;
}

// Moving the selection.

void FileExplorerView::UpdateDropTarget(const Point& point)
{
    if (!dragging_)
        return;
    dropRow_ = HitTestRow(point);
    InvalidateAll();
}

bool FileExplorerView::IsSelectedFilePinned() const
{
    const std::optional<String> file = GetSelectedNode();
    if (!file)
        return false;
    for (const FileExplorer::PinnedEntry& entry : model_.GetPinnedEntries())
        if (entry.name == *file)
            return true;
    return false;
}

void FileExplorerView::MoveSelectionTo(const String& destination)
{
    const String folder = Util::Path::AsFolder(destination);
    std::vector<String> fileResults;
    std::vector<String> folderResults;
    int filesMoved = 0;
    int foldersMoved = 0;
    // The loop runs over a copy, since slots of FileMoved may change the selection while it is
    // under way.
    const std::vector<String> files = selectedFiles_;
    for (const String& f : files) {
        const String source = Util::Path::Normalize(f);
        const String target = Util::Path::Combine(folder, Util::Path::GetFileName(source));
        if (Util::Path::IsSame(source, target))
            continue;
        // When the user declines, the entry already at the target goes into the new selection and
        // the source stays where it is.
        if (EntryExists(target) && !AskYesNo(kReplaceFileCaption, kReplaceFileText, Util::Path::ToNative(target))) {
            fileResults.push_back(Util::Path::ToNative(target));
            continue;
        }
        if (!MoveEntry(source, target, false))
            continue;
        fileResults.push_back(Util::Path::ToNative(target));
        FileMoved(Util::Path::ToNative(source), Util::Path::ToNative(target));
        ++filesMoved;
    }
    const std::vector<String> folders = selectedFolders_;
    for (const String& s : folders) {
        const String target = Util::Path::ToNativeFolder(folder) + Util::Path::GetFileName(Util::Path::AsFolder(s));
        // A folder dropped where it already lies needs no move and stays selected.
        if (target == s) {
            folderResults.push_back(s);
            continue;
        }
        if (!allowFolderMoves)
            continue;
        if (Util::Dir::Exists(Util::Path::AsFolder(target)) &&
            !AskYesNo(kReplaceFolderCaption, kReplaceFolderText, target)) {
            folderResults.push_back(target);
            continue;
        }
        // The last argument allows the copy to another file system, which the file loop above does
        // not ask for.
        if (!MoveEntry(Util::Path::Normalize(s), Util::Path::Normalize(target), true))
            continue;
        folderResults.push_back(target);
        ++foldersMoved;
    }
    // The selection is replaced by the new paths only when something moved; otherwise the old
    // selection and rows stand and the disk is not read again.
    if (filesMoved > 0 || foldersMoved > 0) {
        selectedFiles_ = std::move(fileResults);
        selectedFolders_ = std::move(folderResults);
        Rescan();
    }
}

} // namespace UI
