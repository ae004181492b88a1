#pragma once

#include "ui/core/FileDialogs.h"
#include "ui/core/Window.h"

#include <functional>

namespace UI {
class Canvas;
class ComboBox;
class FileExplorerView;
class SimpleEdit;
class SimplePushButton;
} // namespace UI

namespace UI::Native {

// The drawn file and folder dialog: a file explorer view of the current folder, a combo box of
// recent folders above it, a name edit, a combo box of filters and two push buttons below.
// Choosing a recent folder goes there at once and keeps the typed name. The Return that ends the
// typing of a name accepts it at once; a file picked in an opened sub-folder is named from the
// folder shown. The folder chooser's view holds the whole file system from its top, its folders
// read as they open, with the start folder opened and chosen. UI thread only.
class FileDialogWindow : public Window {
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 400;

    FileDialogWindow(Frame* frame, const FileDialogSetup& setup);
    ~FileDialogWindow() override;

    // Enter accepts, Escape cancels.
    bool OnKeyDown(int key, unsigned modifiers, int repeat) override;

    // What the widgets do.
    // The typed name (a folder goes there), else the selection; stays open when nothing fits.
    void Accept();
    void Cancel();
    void GoToFolder(const String& folder);
    void ChooseRecentFolder(unsigned index);
    void ChooseFilter(unsigned index);

    bool IsDone() const { return done_; }
    const FileDialogAnswer& GetAnswer() const { return answer_; }
    const String& GetFolder() const { return folder_; }
    const FileDialogSetup& GetSetup() const { return setup_; }
    int32_t GetFilterIndex() const { return filterIndex_; }

    FileExplorerView* GetView() const { return view_; }
    SimpleEdit* GetNameEdit() const { return nameEdit_; }
    ComboBox* GetRecentCombo() const { return recentCombo_; }
    ComboBox* GetFilterCombo() const { return filterCombo_; }
    SimplePushButton* GetOkButton() const { return okButton_; }
    SimplePushButton* GetCancelButton() const { return cancelButton_; }

private:
    class FilteredView;
    void FillRecentCombo();
    // The chooser's tree opened down to the folder (and the folder itself), which is selected.
    void ShowInTree(const String& folder);
    void OnFileSelected(const String& path);
    // What the name field shows for a listed file: its path from the folder shown.
    String NameOf(const String& path) const;
    void Finish(std::vector<String> paths);

    FileDialogSetup setup_;
    String folder_;
    int32_t filterIndex_ = 0;
    bool done_ = false;
    FileDialogAnswer answer_;
    FileExplorerView* view_ = nullptr;
    SimpleEdit* nameEdit_ = nullptr;
    ComboBox* recentCombo_ = nullptr;
    ComboBox* filterCombo_ = nullptr;
    SimplePushButton* okButton_ = nullptr;
    SimplePushButton* cancelButton_ = nullptr;
};

// Shows the drawn dialog in a modal tool window owned by the setup's owner and centred on it
// within the work area, and runs its loop until it is accepted or cancelled; a queue that can
// bring nothing more (headless) cancels it. While it is up no other window of the thread, the
// owner included, takes input.
class DrawnFileDialogPresenter : public FileDialogPresenter {
public:
    explicit DrawnFileDialogPresenter(Canvas* canvas) : canvas_(canvas) {}
    FileDialogAnswer Present(const FileDialogSetup& setup) override;

    // The dialog's window rectangle: centred on the owner's client area, moved into the work
    // area; at (200, 150) without an owner.
    static Rect PlaceOver(NativeWindow owner);

    // Called once the dialog shows, before its loop: scripts drive the drawn dialog from here.
    std::function<void(FileDialogWindow&)> onShown;

private:
    Canvas* canvas_;
};

} // namespace UI::Native
