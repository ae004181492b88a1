/*
 * Turns a caller's request into the setup a presenter shows, runs the presenter modally, and turns
 * its answer into paths in a fixed form. The open and save entry points build their setup through
 * FileSetup, the folder chooser fills in its own, and all three go through Show. The remaining
 * functions need no presenter: they parse and match filters, resolve typed names, and look up or
 * prune the recent folders. That list belongs to the caller and is passed by pointer or reference,
 * so a removal shows up there at once.
 */
#include "ui/core/FileDialogs.h"

#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/Path.h"
#include "ui/core/MessageBox.h"
#include "ui/core/MessageBoxScope.h"
#include "ui/core/ModalWindowGuard.h"

#include <optional>
#include <string>

namespace UI::Native {

namespace {

// The name as the dialog's name edit holds it: at most kMaxNameLength UTF-16 units, a
// surrogate pair never cut. Null when the name is not valid text.
std::optional<String> ShownName(const String& name)
{
    // An empty name is valid and has to leave here, because below an empty conversion counts as
    // failure.
    if (name.IsEmpty())
        return String();
    // Text that does not convert comes back empty.
    std::u16string units(name.ToWide().get());
    if (units.empty())
        return std::nullopt;
    if (units.size() > kMaxNameLength) {
        std::size_t keep = kMaxNameLength;
        // A high surrogate in the last kept place would lose its low half, so it goes too and 1022
        // units remain.
        if (units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF)
            --keep;
        units.resize(keep);
    }
    return String::FromWide(units.c_str());
}

String StartFolder(const String& folder)
{
    // Empty stays empty, so the presenter can still tell that no folder was asked for.
    return folder.IsEmpty() ? String() : Util::Path::AsFolder(folder);
}

String StripExtension(const String& name)
{
    // Only the last dot counts: "mix.v2.wav" gives "mix.v2", and ".wav" gives an empty name.
    const auto dot = name.LastIndexOf('.');
    return dot.IsValid() ? name.Left(dot.Value()) : name;
}

// Reported to the automation bridge and modal over the thread's other windows while it shows.
FileDialogAnswer Show(const FileDialogSetup& setup, FileDialogPresenter& presenter)
{
    // Both objects must live until Present returns; they then end in reverse order, the guard
    // before the report.
    const MessageBoxScope report(setup.title, String());
    const ModalWindowGuard guard(setup.owner);
    return presenter.Present(setup);
}

std::optional<FileDialogSetup> FileSetup(const FileDialogRequest& request, FileDialogSetup::Kind kind)
{
    FileDialogSetup setup;
    setup.kind = kind;
    setup.title = request.title;
    setup.folder = StartFolder(request.startFolder);
    const String name = kind == FileDialogSetup::Kind::Save && request.stripExtension
                            ? StripExtension(request.defaultFileName)
                            : request.defaultFileName;
    // Checked before anything is shown: with no usable name the callers return empty and no dialog
    // appears.
    const auto shown = ShownName(name);
    if (!shown)
        return std::nullopt;
    setup.fileName = *shown;
    setup.filters = ParseFilters(request.filterDescriptions, request.filterPatterns);
    // With three filters 0 to 2 pass, while -1 or 3 falls back to 0. The sign is tested first
    // because a negative index cast to size_t would become huge.
    const bool indexValid = request.filterIndex >= 0 &&
                            static_cast<std::size_t>(request.filterIndex) < setup.filters.size();
    setup.filterIndex = indexValid ? request.filterIndex : 0;
    setup.multiSelect = kind == FileDialogSetup::Kind::Open && request.results != nullptr;
    setup.owner = request.owner;
    setup.recentFolders = request.recentFolders;
    return setup;
}

bool AsciiEqualIgnoringCase(char a, char b)
{
    // Bytes outside A to Z pass unchanged, so the result does not depend on the locale and UTF-8
    // bytes compare exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

} // namespace

String RunFileDialog(const FileDialogRequest& request, FileDialogPresenter& presenter)
{
    const auto setup = FileSetup(request, FileDialogSetup::Kind::Open);
    if (!setup)
        return String();
    const FileDialogAnswer answer = Show(*setup, presenter);
    if (!answer.accepted || answer.paths.empty())
        return String();
    // Without a results list the setup had multiSelect off, so the first path is the answer.
    if (request.results == nullptr)
        return Util::Path::Normalize(answer.paths.front());
    // Cleared only once the user has confirmed: a cancelled dialog leaves the caller's earlier
    // list as it was.
    request.results->clear();
    for (const String& path : answer.paths) {
        // Paths beyond the limit are dropped, and the ones already stored are kept.
        if (request.results->size() == kMaxResultPaths)
            break;
        request.results->push_back(Util::Path::Normalize(path));
    }
    return String();
}

String ShowFileDialog(const FileDialogRequest& request, FileDialogPresenter& presenter)
{
    const auto setup = FileSetup(request, FileDialogSetup::Kind::Save);
    if (!setup)
        return String();
    // Written before the dialog shows, so after a cancel the caller holds the checked start index
    // and not a stale value.
    if (request.chosenFilterIndex != nullptr)
        *request.chosenFilterIndex = setup->filterIndex;
    const FileDialogAnswer answer = Show(*setup, presenter);
    if (!answer.accepted || answer.paths.empty())
        return String();
    if (request.chosenFilterIndex != nullptr)
        *request.chosenFilterIndex = answer.filterIndex;
    return Util::Path::Normalize(answer.paths.front());
}

String BrowseForFolder(String& result, const String& startFolder, const String& title, NativeWindow owner,
                       FileDialogPresenter& presenter)
{
    FileDialogSetup setup;
    setup.kind = FileDialogSetup::Kind::Folder;
    setup.title = title;
    setup.folder = StartFolder(startFolder);
    setup.owner = owner;
    const FileDialogAnswer answer = Show(setup, presenter);
    // Unlike the open dialog's list, result is overwritten on cancel too, with an empty string.
    result = answer.accepted && !answer.paths.empty() && !answer.paths.front().IsEmpty()
                 ? Util::Path::AsFolder(answer.paths.front())
                 : String();
    return result;
}

std::vector<FileDialogFilter> ParseFilters(const String& descriptions, const String& patterns)
{
    std::vector<String> descriptionLines;
    std::vector<String> patternLines;
    descriptions.Split('\n', descriptionLines);
    patterns.Split('\n', patternLines);
    std::vector<FileDialogFilter> filters;
    if (descriptions.IsEmpty())
        return filters;
    for (std::size_t i = 0; i < descriptionLines.size(); ++i) {
        FileDialogFilter filter;
        filter.description = descriptionLines[i];
        // A description without a pattern line keeps an empty pattern list, which MatchesFilter
        // answers with false for every name. Surplus pattern lines are ignored.
        if (i < patternLines.size())
            patternLines[i].Split(';', filter.patterns);
        filters.push_back(std::move(filter));
    }
    return filters;
}

bool MatchesPattern(const String& name, const String& pattern)
{
    // Iterative wildcard match: the last "*" is retried one character further on a mismatch.
    const char* n = name.CStr();
    const char* p = pattern.CStr();
    const char* const nEnd = n + name.Length();
    const char* const pEnd = p + pattern.Length();
    const char* star = nullptr;
    const char* resume = nullptr;
    while (n != nEnd) {
        // The star is tested before the plain comparison, or a "*" in the name itself would use it
        // up as an ordinary character. It first stands for nothing, and resume remembers where its
        // run began.
        if (p != pEnd && *p == '*') {
            star = ++p;
            resume = n;
        } else if (p != pEnd && (*p == '?' || AsciiEqualIgnoringCase(*p, *n))) {
            ++p;
            ++n;
        } else if (star != nullptr) {
            // The star takes in one more character and the rest of the pattern starts over. For
            // "a.wav.wav" against "*.wav", the first ".wav" matches but leaves text over, so
            // resume moves on until the second one ends the name.
            p = star;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "abc" fits "abc*"; anything else left over means the name
    // was too short.
    while (p != pEnd && *p == '*')
        ++p;
    return p == pEnd;
}

bool MatchesFilter(const String& name, const FileDialogFilter& filter)
{
    // Trimming lets a list such as "*.wav; *.aif" carry spaces after its separators.
    for (const String& pattern : filter.patterns)
        if (MatchesPattern(name, pattern.Trimmed()))
            return true;
    return false;
}

String ResolveTypedPath(const String& folder, const String& typed)
{
    String text = typed.Trimmed();
    // The length test keeps a lone quote from counting as both the opening and the closing one,
    // which would ask Mid for a length of -1.
    if (text.Length() >= 2 && text.StartsWith("\"") && text.EndsWith("\""))
        text = text.Mid(1, text.Length() - 2);
    if (text.IsEmpty())
        return String();
    text = text.ReplaceChar('\\', '/');
    // Only "~" alone or before a slash means home; a name like "~draft" is relative to the folder.
    const bool fromHome = text == "~" || text.StartsWith("~/");
    const String whole = text.StartsWith("/") || fromHome ? Util::Path::ExpandHome(text)
                                                          : Util::Path::ExpandHome(folder) + "/" + text;
    std::vector<String> parts;
    // Converted again because the folder and the expanded home have not had their backslashes
    // replaced yet.
    whole.ReplaceChar('\\', '/').Split('/', parts);
    std::vector<String> kept;
    // For folder "/a/b" and typed "../c/./d", kept grows to a, b, drops b at "..", skips ".", and
    // ends as a, c, d: "/a/c/d".
    for (const String& part : parts) {
        if (part.IsEmpty() || part == ".")
            continue;
        if (part == "..") {
            // At the root there is nothing to drop, so a surplus ".." has no effect.
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    return String("/") + String::Join(kept, "/");
}

int FindRecentFolder(const RecentFolders& recent, const String& folder)
{
    if (folder.IsEmpty())
        return -1;
    // Both sides go through AsFolder so that different spellings of one folder's path can compare
    // equal. Empty entries are skipped, as they name no folder.
    const String wanted = Util::Path::AsFolder(folder);
    for (std::size_t i = 0; i < recent.folders.size(); ++i)
        if (!recent.folders[i].IsEmpty() && Util::Path::AsFolder(recent.folders[i]) == wanted)
            return static_cast<int>(i);
    return -1;
}

String ChooseRecentFolder(RecentFolders& recent, std::size_t index, const String& currentFolder, NativeWindow owner)
{
    if (index >= recent.folders.size() || recent.folders[index].IsEmpty())
        return String();
    // A separate string, still valid after the entry it came from is erased.
    const String chosen = Util::Path::AsFolder(recent.folders[index]);
    if (!Util::Dir::Exists(chosen)) {
        ShowMessageBox(owner, String("Error"), String("This folder is no longer accessible."), false, 0);
        // Looked up by path, not by index: if entries 0 and 2 name the same folder, choosing 2
        // removes 0.
        const int first = FindRecentFolder(recent, chosen);
        if (first >= 0)
            recent.folders.erase(recent.folders.begin() + first);
        return String();
    }
    // Empty tells the dialog to stay where it is, the same answer as for a missing folder.
    if (!currentFolder.IsEmpty() && Util::Path::AsFolder(currentFolder) == chosen)
        return String();
    return chosen;
}

} // namespace UI::Native
