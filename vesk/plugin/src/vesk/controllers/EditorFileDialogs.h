#pragma once

#include "ui/core/FileDialogs.h"

#include <memory>

namespace UI {

class Canvas;
class Frame;
class VeskController;
namespace Native {
class DrawnFileDialogPresenter;
}

// The drawn file and folder dialogs (load sample, library folder, patches) of one editor window:
// the standalone program's main frame or the plug-in's window in its host. Installed in the root
// controller and in the window's canvas for as long as this lives, unless they have a presenter
// already. A dialog
// whose caller names no owner is owned by the editor's window and centred on it; while one is up
// the editor takes no input and its window does not close. UI thread only.
class EditorFileDialogs : public Native::FileDialogPresenter {
public:
    EditorFileDialogs(VeskController* controller, Frame* frame);
    ~EditorFileDialogs() override;
    EditorFileDialogs(const EditorFileDialogs&) = delete;
    EditorFileDialogs& operator=(const EditorFileDialogs&) = delete;

    Native::FileDialogAnswer Present(const Native::FileDialogSetup& setup) override;

    // A dialog is up: the editor's window has to outlive it, since its loop runs inside the
    // handling of a click on that window.
    bool IsShowing() const { return showing_ > 0; }
    bool IsInstalled() const;
    Native::DrawnFileDialogPresenter& GetDrawn() const { return *drawn_; }

private:
    VeskController* controller_;
    Frame* frame_;
    Canvas* canvas_;
    std::unique_ptr<Native::DrawnFileDialogPresenter> drawn_;
    int showing_ = 0;
};

} // namespace UI
