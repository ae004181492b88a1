/*
 * Builds a dialog out of widgets for opening, saving or choosing a folder, and runs it in a
 * message loop of its own. The constructor lays out the controls and ties their signals to the
 * navigating and accepting methods, which share folder_, filterIndex_ and the view's selection.
 * Finish and Cancel close nothing: they fill answer_ and set done_. The presenter checks that flag
 * between messages, copies the answer while the dialog still exists, releases the owner and then
 * closes the host window.
 */
#include "ui/dialogs/FileDialogWindow.h"

#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "platform/window/Messages.h"
#include "platform/window/WindowSystem.h"
#include "ui/composite/FileExplorerView.h"
#include "ui/composite/SimpleEdit.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/ComboBox.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/HostWindowStyle.h"
#include "ui/core/ModalWindowGuard.h"
#include "ui/core/VirtualKeys.h"
#include "ui/platform/DialogShell.h"

#include <algorithm>
#include <optional>

namespace UI::Native {

namespace {

constexpr int kMargin = 8;
constexpr int kRowHeight = 22;
constexpr int kButtonWidth = 84;
constexpr uint32_t kArrowColor = 0xFFD0D0D0u;
constexpr uint32_t kSelectedArrowColor = 0xFFFFFFFFu;
constexpr uint32_t kFolderColor = 0xFFD8B04Cu;
constexpr uint32_t kSelectedFolderColor = 0xFFF0D070u;
// The folder chooser shows the whole file system, read as folders open: no depth limit to speak of.
constexpr unsigned kChooserDepth = 4096;

// Fills one polygon into an 11 by 11 image, with pixel coordinates 0 to 10 in both directions. The
// point count comes from xs alone, so ys must hold at least as many values.
std::shared_ptr<DIBits> Drawn(const std::vector<float>& xs, const std::vector<float>& ys, uint32_t color)
{
    auto image = DIBits::Create(11, 11, 0, true);
    AGGRenderer renderer(*image, {0, 10, 0, 10}, false);
    renderer.FillPolygon(xs.data(), ys.data(), static_cast<int>(xs.size()), color);
    return image;
}

// The view's arrows and folder icons, drawn by the vector renderer: closed, closed selected,
// open, open selected, folder, folder selected.
FileExplorerView::Images DrawnImages()
{
    // Corner points in pixels, an x list beside a y list. The closed arrow runs (3, 1), (8, 5.5),
    // (3, 10), so its tip is on the right; the open arrow has its tip at (5.5, 8).
    const std::vector<float> closedX {3, 8, 3}, closedY {1, 5.5f, 10};
    const std::vector<float> openX {1, 10, 5.5f}, openY {3, 3, 8};
    const std::vector<float> folderX {0, 4, 5, 11, 11, 0}, folderY {2, 2, 3, 3, 10, 10};
    return {Drawn(closedX, closedY, kArrowColor),  Drawn(closedX, closedY, kSelectedArrowColor),
            Drawn(openX, openY, kArrowColor),      Drawn(openX, openY, kSelectedArrowColor),
            Drawn(folderX, folderY, kFolderColor), Drawn(folderX, folderY, kSelectedFolderColor)};
}

// "/a/b.png" gives "b.png" and a path without a slash comes back whole. A path that ends in a
// slash gives an empty name.
String LastComponent(const String& path)
{
    const auto slash = path.LastIndexOf('/');
    return slash.IsValid() ? path.Mid(slash.Value() + 1) : path;
}

} // namespace

// Lists only the files the dialog's current filter lets through (none for the folder chooser).
class FileDialogWindow::FilteredView : public FileExplorerView {
public:
    // The dialog is the parent window and also the source of the filter, so it has to outlive the
    // view; the pointer is not owned.
    FilteredView(Frame* frame, FileDialogWindow* dialog)
        : FileExplorerView(frame, dialog, "File Dialog View", 0, String(), 0, DrawnImages(), false), dialog_(dialog)
    {
    }
    // Filtering rides on the sorting step: the list is trimmed in place before the base class
    // orders it. The filter index is read anew on each call, so a rescan is enough to apply
    // another filter.
    void SortFiles(std::vector<FileExplorerNode::FileEntry>& files) override
    {
        const FileDialogSetup& setup = dialog_->GetSetup();
        if (setup.kind == FileDialogSetup::Kind::Folder) {
            files.clear();
            return;
        }
        // A negative index turns into a huge size_t and fails the range test below, just like an
        // index past the end. In both cases the files stay unfiltered.
        const auto index = static_cast<size_t>(dialog_->GetFilterIndex());
        if (index < setup.filters.size()) {
            const FileDialogFilter& filter = setup.filters[index];
            std::erase_if(files, [&](const FileExplorerNode::FileEntry& e) { return !MatchesFilter(e.name, filter); });
        }
        FileExplorerView::SortFiles(files);
    }

private:
    FileDialogWindow* dialog_;
};

// Works on its own copy of the setup, but recentFolders in it is a pointer, so the caller's list
// must live as long as the dialog. Optional widgets that are not built leave their members null,
// and the other methods test for that.
FileDialogWindow::FileDialogWindow(Frame* frame, const FileDialogSetup& setup)
    : Window(frame, nullptr, "File Dialog"), setup_(setup), filterIndex_(setup.filterIndex)
{
    SetBounds(0, 0, kWidth, kHeight);
    // Running y position of the next widget. With a recent folders row the view starts at 8 + 26 =
    // 34, without one at 8.
    int top = kMargin;
    if (setup_.recentFolders != nullptr) {
        recentCombo_ = new ComboBox(frame, this, "Recent Folders", String(),
                                    static_cast<Controller::EnumParam*>(nullptr));
        recentCombo_->SetBounds(kMargin, top, kWidth - 2 * kMargin, kRowHeight - 2);
        recentCombo_->ItemChosen.connect([this](unsigned index) { ChooseRecentFolder(index); });
        top += kRowHeight + 4;
    }
    // Two rows of 26 plus the margin make 60. Below a recent folders row the view is then 400 - 34
    // - 60 = 306 high.
    const int bottomRows = 2 * (kRowHeight + 4) + kMargin;
    view_ = new FilteredView(frame, this);
    view_->SetBounds(kMargin, top, kWidth - 2 * kMargin, kHeight - top - bottomRows);
    view_->multiSelect = setup_.multiSelect;
    // The folder options and the depth are set before SetRootFolder, so that the first reading of
    // the tree already follows them.
    view_->GetModel().options.foldersOnly = setup_.kind == FileDialogSetup::Kind::Folder;
    if (setup_.kind == FileDialogSetup::Kind::Folder) {
        // Every folder is reachable from the top; the start folder is opened and chosen below.
        view_->GetModel().maximumDepth = kChooserDepth;
        view_->SetRootFolder(String("/"));
    }
    // The dialog's patterns decide (ignoring case), not the model's extensions.
    view_->GetModel().SetFilters({});
    view_->FileSelected.connect([this](const String& path, bool) { OnFileSelected(path); });
    // The name goes into the edit first, because Accept reads the edit and not the path of the
    // double-clicked file.
    view_->FileActivated.connect([this](const String& path, bool) {
        OnFileSelected(path);
        Accept();
    });
    view_->FolderActivated.connect([this](const String& path, bool) {
        // The chooser's double-click has opened or closed the folder already: it only becomes the
        // folder chosen.
        if (setup_.kind == FileDialogSetup::Kind::Folder)
            folder_ = Util::Path::AsFolder(path);
        else
            GoToFolder(path);
    });

    // The first bottom row lies at 400 - 60 + 4 = 344 and the second at 370. A button of 22 there
    // ends at 392, which leaves the margin of 8.
    int row = kHeight - bottomRows + 4;
    nameEdit_ = new SimpleEdit(frame, this, "File Name", setup_.fileName, false);
    // An edit field locks its size: SetSize, not SetBounds.
    nameEdit_->SetPosition(kMargin, row);
    nameEdit_->SetSize(kWidth - 3 * kMargin - kButtonWidth, kRowHeight - 2);
    // The Return that ends the typing is the one that opens: the edit keeps it to itself.
    nameEdit_->TextEdited.connect([this] {
        // The key is optional: when the typing ended without a key, or with one that is neither
        // Return nor keypad Enter, the text stays in the edit and nothing is accepted.
        const std::optional<int32_t> key = nameEdit_->GetEndingKey();
        if (key && (*key == static_cast<int32_t>(Platform::Window::VK_RETURN) || *key == VirtualKey::kKeypadEnter))
            Accept();
    });
    okButton_ = new SimplePushButton(frame, this, "OK",
                                     setup_.kind == FileDialogSetup::Kind::Save   ? "Save"
                                     : setup_.kind == FileDialogSetup::Kind::Open ? "Open"
                                                                                  : "Choose",
                                     0, String(), false);
    okButton_->SetBounds(kWidth - kMargin - kButtonWidth, row, kButtonWidth, kRowHeight);
    okButton_->Clicked.connect([this] { Accept(); });
    row += kRowHeight + 4;
    if (!setup_.filters.empty()) {
        filterCombo_ = new ComboBox(frame, this, "File Types", String(), static_cast<Controller::EnumParam*>(nullptr));
        filterCombo_->SetBounds(kMargin, row, kWidth - 3 * kMargin - kButtonWidth, kRowHeight - 2);
        std::vector<String> descriptions;
        for (const FileDialogFilter& filter : setup_.filters)
            descriptions.push_back(filter.description);
        filterCombo_->SetItemLabels(descriptions);
        // Selected before the handler is connected, so the starting choice cannot run ChooseFilter
        // while the dialog is still being built.
        filterCombo_->Select(static_cast<unsigned>(filterIndex_));
        filterCombo_->ItemChosen.connect([this](unsigned index) { ChooseFilter(index); });
    }
    cancelButton_ = new SimplePushButton(frame, this, "Cancel", "Cancel", 0, String(), false);
    cancelButton_->SetBounds(kWidth - kMargin - kButtonWidth, row, kButtonWidth, kRowHeight);
    cancelButton_->Clicked.connect([this] { Cancel(); });

    // The labels must be in place before GoToFolder, which selects the start folder among them.
    FillRecentCombo();
    GoToFolder(setup_.folder.IsEmpty() ? Util::Path::AsFolder("~") : setup_.folder);
}

FileDialogWindow::~FileDialogWindow() = default;

// True means the key is used up. That holds for Return even when Accept finds nothing fitting and
// the dialog stays open.
bool FileDialogWindow::OnKeyDown(int key, unsigned, int)
{
    if (key == static_cast<int>(Platform::Window::VK_RETURN) || key == VirtualKey::kKeypadEnter) {
        Accept();
        return true;
    }
    if (key == static_cast<int>(Platform::Window::VK_ESCAPE)) {
        Cancel();
        return true;
    }
    return false;
}

void FileDialogWindow::FillRecentCombo()
{
    // The combo box exists exactly when the setup brought a list, so this test also guards the
    // recentFolders pointer used below.
    if (recentCombo_ == nullptr)
        return;
    std::vector<String> labels;
    for (const String& folder : setup_.recentFolders->folders)
        labels.push_back(folder);
    recentCombo_->SetItemLabels(labels);
}

// folder_ is kept in folder form, with its trailing separator. NameOf relies on that when it cuts
// the folder off a path, and the view's form is derived from it here: "/home/a/" is shown as
// "/home/a", while "/" stays as it is.
void FileDialogWindow::GoToFolder(const String& folder)
{
    folder_ = Util::Path::AsFolder(folder);
    if (setup_.kind == FileDialogSetup::Kind::Folder) {
        ShowInTree(folder_);
        return;
    }
    // The model reads a folder in native form: no trailing separator but for the root.
    view_->SetRootFolder(folder_.Length() > 1 ? folder_.Left(folder_.Length() - 1) : folder_);
    if (recentCombo_ != nullptr) {
        // A negative result means that the folder is not in the list. The combo box then shows no
        // selection rather than an old one.
        const int listed = FindRecentFolder(*setup_.recentFolders, folder_);
        recentCombo_->Select(listed >= 0 ? std::optional<unsigned>(static_cast<unsigned>(listed)) : std::nullopt);
    }
}

// Expands the folders that OpenTo reports and refreshes before looking for the row, since a row
// under a closed folder could not be found. Without a row nothing is selected, and Accept falls
// back to folder_.
void FileDialogWindow::ShowInTree(const String& folder)
{
    const String path = FileExplorer::StripTrailingBackslash(folder);
    std::vector<String> opened;
    view_->GetModel().OpenTo(path, opened);
    for (const String& each : opened)
        view_->AddExpandedPath(each);
    view_->ClearFolderSelection();
    view_->Refresh();
    if (view_->FindRow(path)) {
        view_->AddFolderToSelection(path);
        view_->EnsureRowVisible(path);
        // The second refresh shows the selection, which was made after the first one.
        view_->Refresh();
    }
}

void FileDialogWindow::ChooseRecentFolder(unsigned index)
{
    // The namespace is spelled out because the member of the same name would hide the free
    // function. An empty result means there is nowhere new to go.
    const String target = Native::ChooseRecentFolder(*setup_.recentFolders, index, folder_,
                                                     GetFrame()->GetNativeWindow());
    if (!target.IsEmpty()) {
        // Straight there: the typed name stays in the edit.
        GoToFolder(target);
        return;
    }
    // Gone (and dropped from the list) or already shown: the list again, the selection as it was.
    FillRecentCombo();
    GoToFolder(folder_);
}

// The folder and the typed name stay. Rescan reads the files again, and they pass through
// SortFiles with the new index.
void FileDialogWindow::ChooseFilter(unsigned index)
{
    if (index >= setup_.filters.size())
        return;
    filterIndex_ = static_cast<int32_t>(index);
    view_->Rescan();
}

// With folder_ "/a/", the path "/a/sub/x.png" becomes "sub/x.png", while "/b/x.png" lies outside
// and becomes "x.png".
String FileDialogWindow::NameOf(const String& path) const
{
    // A file of an opened sub-folder is named from the folder shown, so that Open finds it there.
    if (path.Length() > folder_.Length() && path.StartsWith(folder_))
        return path.Mid(folder_.Length());
    return LastComponent(path);
}

void FileDialogWindow::OnFileSelected(const String& path)
{
    const std::vector<String>& files = view_->GetSelectedFiles();
    // One file is shown bare. Several are quoted and joined with blanks, as in "a.png" "b.png", so
    // that names containing blanks stay apart.
    if (files.size() <= 1) {
        nameEdit_->SetText(NameOf(path));
        return;
    }
    std::vector<String> quoted;
    for (const String& file : files)
        quoted.push_back(String("\"%1\"").Arg(NameOf(file)));
    nameEdit_->SetText(String::Join(quoted, " "));
}

// Records the result and raises the flag that ends the presenter's loop. The window itself is
// still up when this returns.
void FileDialogWindow::Finish(std::vector<String> paths)
{
    answer_.accepted = true;
    answer_.paths = std::move(paths);
    answer_.filterIndex = filterIndex_;
    done_ = true;
}

// Tries the sources in a fixed order and returns without an answer when none fits, which leaves
// the dialog open for another try.
void FileDialogWindow::Accept()
{
    // Once there is an answer, a further Return or click must not replace it.
    if (done_)
        return;
    const std::vector<String>& files = view_->GetSelectedFiles();
    // Several selected files are returned as they are, so the quoted text in the edit never has to
    // be taken apart. One selected file goes the way of a typed name.
    if (setup_.kind == FileDialogSetup::Kind::Open && setup_.multiSelect && files.size() > 1) {
        Finish(files);
        return;
    }
    const String typed = ResolveTypedPath(folder_, nameEdit_->GetText());
    if (setup_.kind == FileDialogSetup::Kind::Folder) {
        const auto selected = view_->GetSelectedFolder();
        // A typed path comes first, then the selected folder, then the current one. A typed folder
        // that does not exist is not replaced by the selection: the dialog just stays open.
        const String chosen = !typed.IsEmpty() ? typed : selected ? *selected : folder_;
        if (Util::Dir::Exists(chosen))
            Finish({Util::Path::AsFolder(chosen)});
        return;
    }
    if (typed.IsEmpty())
        return;
    // A typed folder is entered, not returned. The edit is then cleared so that the next Return
    // does not name the same folder again.
    if (Util::Dir::Exists(typed)) {
        GoToFolder(typed);
        nameEdit_->SetText(String());
        return;
    }
    // Opening needs a file that exists; saving lets a new name through.
    if (setup_.kind == FileDialogSetup::Kind::Open && !Util::File::Exists(typed))
        return;
    Finish({typed});
}

// A fresh answer drops paths stored earlier. The filter index is still reported, so the caller can
// keep the user's choice.
void FileDialogWindow::Cancel()
{
    answer_ = FileDialogAnswer {};
    answer_.filterIndex = filterIndex_;
    done_ = true;
}

Rect DrawnFileDialogPresenter::PlaceOver(NativeWindow owner)
{
    // Rect takes left, right, top, bottom, and the far edges are inclusive: 200 + 520 - 1 = 719
    // and 150 + 400 - 1 = 549.
    const Rect alone {200, 200 + FileDialogWindow::kWidth - 1, 150, 150 + FileDialogWindow::kHeight - 1};
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    // A missing owner, or a handle that is no longer a window, gives the fixed place.
    if (owner == 0 || !system.IsWindow(owner))
        return alone;
    const Platform::Window::Rect client = system.GetClientRect(owner);
    const Platform::Window::Rect work = system.GetWorkArea();
    return Dialog::CentreOnOwner(alone, {client.left, client.right, client.top, client.bottom},
                                 {work.left, work.right, work.top, work.bottom});
}

// Blocks until the dialog is done while still dispatching messages, so paint and timer handlers of
// the caller's windows can run in the meantime.
FileDialogAnswer DrawnFileDialogPresenter::Present(const FileDialogSetup& setup)
{
    auto host = PlatformSupportFactory::Instance().CreateHostWindow(canvas_, "File Dialog Host Window", nullptr,
                                                                    nullptr);
    Frame* frame = host->GetFrame();
    auto* dialog = new FileDialogWindow(frame, setup);
    frame->SetRootWindow(dialog);
    // The host's close request only cancels. The loop then ends by itself and the host is closed
    // at one place, below.
    boost::signals2::scoped_connection closing = host->closeRequested.connect([dialog] { dialog->Cancel(); });
    HostWindowStyle style;
    style.toolWindow = true;
    style.resizable = false;
    style.minimizeBox = false;
    style.maximizeBox = false;
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    host->OpenAt(setup.owner, 0, setup.title, PlaceOver(setup.owner), false, true, style, true);
    frame->SetPaintEnabled(true);
    // The owner too: a drawn dialog has no window system to keep its owner from taking input.
    std::optional<ModalWindowGuard> modal;
    if (host->GetNativeWindow() != 0)
        modal.emplace(host->GetNativeWindow());
    if (onShown)
        onShown(*dialog);
    while (!dialog->IsDone()) {
        Platform::Window::Message message;
        // With the queue empty the loop sleeps in Wait instead of spinning. A false result means
        // that nothing more can come, and cancelling keeps the loop from waiting forever.
        if (!system.Peek(message, true)) {
            if (!system.Wait())
                dialog->Cancel();
            continue;
        }
        if (message.message == Platform::Window::WM_QUIT) {
            // Peek has taken the quit message off the queue, so it is posted again. The loop must
            // end right here, or the next Peek would fetch the same message once more.
            system.PostQuit(static_cast<int>(message.wParam)); // for the caller's loop
            dialog->Cancel();
            break;
        }
        system.Dispatch(message);
    }
    // Copied now, because GetAnswer returns a reference into the dialog, which goes with the host.
    FileDialogAnswer answer = dialog->GetAnswer();
    // Cut before Close, so that closing the host cannot call Cancel on a dialog that is on its way
    // out.
    closing.disconnect();
    // The owner takes input again before the dialog goes, so that it is the one left active.
    modal.reset();
    host->Close();
    return answer;
}

} // namespace UI::Native
