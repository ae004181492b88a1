#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/PlatformSupportFactory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Modal file and folder dialogs. The toolkit draws them itself; what the user is shown and what
// comes back travel through a presenter, which tests and headless scripts replace. UI thread only.
namespace UI::Native {

// Folders a dialog offers to jump to. A folder found missing when chosen is removed, so the
// caller sees the change.
struct RecentFolders {
    std::vector<String> folders;
};

// An open or save dialog as the caller asks for it. The save dialog ignores `results`; the open
// dialog ignores `chosenFilterIndex` and `stripExtension`.
struct FileDialogRequest {
    String startFolder;        // any path form; empty: the presenter's choice
    String defaultFileName;    // at most kMaxNameLength UTF-16 units are shown
    String filterDescriptions; // lines separated by "\n"
    String filterPatterns;     // one line per description: "*.wav;*.aif"
    int32_t filterIndex = 0;   // zero-based, selected at start
    String title;
    NativeWindow owner = 0;
    // Open: given, several files may be chosen; they come back here and the result stays empty.
    std::vector<String>* results = nullptr;
    // Save: receives the zero-based filter in use before the dialog and after a confirmed one.
    int32_t* chosenFilterIndex = nullptr;
    // Save: the default name is shown without its extension (from the last ".").
    bool stripExtension = false;
    RecentFolders* recentFolders = nullptr;
};

inline constexpr std::size_t kMaxNameLength = 1023;
inline constexpr std::size_t kMaxResultPaths = 100000;

struct FileDialogFilter {
    String description;
    std::vector<String> patterns; // "*.wav", matched ignoring ASCII case
};

// What a presenter shows.
struct FileDialogSetup {
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    String title;
    String folder;   // the start folder as a folder path ending in "/", or empty
    String fileName; // the name the name edit starts with
    std::vector<FileDialogFilter> filters;
    int32_t filterIndex = 0; // valid when filters is not empty
    bool multiSelect = false;
    NativeWindow owner = 0;
    RecentFolders* recentFolders = nullptr;
};

// What the user chose. paths: full paths of the chosen files (the chosen folder for the folder
// chooser); empty when cancelled.
struct FileDialogAnswer {
    bool accepted = false;
    std::vector<String> paths;
    int32_t filterIndex = 0; // the filter in use when the dialog closed
};

// Shows one dialog and answers when it closes. The drawn dialog is one presenter; tests and the
// editor's controllers may inject their own.
class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    virtual FileDialogAnswer Present(const FileDialogSetup& setup) = 0;
};

// The chosen file, normalised; empty when cancelled, when the name cannot be converted, or with
// `results` (the paths are there then).
String RunFileDialog(const FileDialogRequest& request, FileDialogPresenter& presenter);
// The chosen save path, normalised; empty when cancelled.
String ShowFileDialog(const FileDialogRequest& request, FileDialogPresenter& presenter);
// The chosen folder as a folder path ending in "/", written to result too; empty when cancelled.
String BrowseForFolder(String& result, const String& startFolder, const String& title, NativeWindow owner,
                       FileDialogPresenter& presenter);

// Description and pattern lines paired in order; an empty description text gives no filters.
std::vector<FileDialogFilter> ParseFilters(const String& descriptions, const String& patterns);
// "*" and "?" wildcards over the whole name, letters compared ignoring ASCII case.
bool MatchesPattern(const String& name, const String& pattern);
bool MatchesFilter(const String& name, const FileDialogFilter& filter);

// What a name typed into a dialog's name edit names: itself from "/" or "~", else the folder it
// is typed in joined with it; quotes around it dropped, "\\" read as "/", "." and empty
// components skipped, ".." going up (never above "/"). An absolute path without a trailing
// separator ("/" for the root); empty for blank text.
String ResolveTypedPath(const String& folder, const String& typed);

// A listed recent folder chosen in a dialog showing `currentFolder`. Missing: the "Error" box
// over owner, the first entry naming it removed, and empty answered. Otherwise the folder to go
// to as a folder path; empty when it is already shown.
String ChooseRecentFolder(RecentFolders& recent, std::size_t index, const String& currentFolder, NativeWindow owner);
// The recent entry naming folder, compared as folder paths; -1 when none does.
int FindRecentFolder(const RecentFolders& recent, const String& folder);

} // namespace UI::Native
