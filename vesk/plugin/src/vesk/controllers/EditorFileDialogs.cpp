/*
 * Puts one drawn presenter behind the root controller's and the canvas's file dialog slots. Each
 * slot is taken only while empty and given back only while it still holds this object, so a
 * presenter installed by someone else stays in place.
 */
#include "vesk/controllers/EditorFileDialogs.h"

#include "vesk/controllers/VeskController.h"

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/dialogs/FileDialogWindow.h"

#include <boost/signals2/connection.hpp>

namespace UI {

EditorFileDialogs::EditorFileDialogs(VeskController* controller, Frame* frame)
    : controller_(controller), frame_(frame), canvas_(frame != nullptr ? frame->GetCanvas() : nullptr),
      drawn_(std::make_unique<Native::DrawnFileDialogPresenter>(frame != nullptr ? frame->GetCanvas() : nullptr))
{
    if (controller_ != nullptr && frame_ != nullptr && controller_->GetFileDialogPresenter() == nullptr)
        controller_->SetFileDialogPresenter(this);
    // The design aid's dialogs in this window's canvas are this editor's too.
    if (canvas_ != nullptr && canvas_->GetFileDialogPresenter() == nullptr)
        canvas_->SetFileDialogPresenter(this);
}

EditorFileDialogs::~EditorFileDialogs()
{
    // The root controller outlives the editor's window.
    if (IsInstalled())
        controller_->SetFileDialogPresenter(nullptr);
    if (canvas_ != nullptr && canvas_->GetFileDialogPresenter() == this)
        canvas_->SetFileDialogPresenter(nullptr);
}

bool EditorFileDialogs::IsInstalled() const
{
    // Looks at the root controller's slot alone; the destructor tests the canvas's slot
    // separately.
    return controller_ != nullptr && controller_->GetFileDialogPresenter() == this;
}

Native::FileDialogAnswer EditorFileDialogs::Present(const Native::FileDialogSetup& setup)
{
    // The setup is const, so a missing owner is filled in on a copy; an owner named by the caller
    // is kept.
    Native::FileDialogSetup owned = setup;
    if (owned.owner == 0 && frame_ != nullptr)
        owned.owner = frame_->GetNativeWindow();
    // The window manager's close box stays live while the editor takes no input.
    boost::signals2::scoped_connection veto;
    // The scoped connection ends with this call, so the window can close again once the dialog is
    // gone.
    if (Native::HostWindow* host = frame_ != nullptr ? frame_->GetHostWindow() : nullptr)
        veto = host->closeRequested.connect([host] { host->VetoClose(); });
    // A count rather than a flag: a nested dialog that ends leaves IsShowing() true for the outer
    // one, and the destructor also runs when Present throws.
    struct Showing {
        int& count;
        explicit Showing(int& c) : count(c) { ++count; }
        ~Showing() { --count; }
    } showing(showing_);
    return drawn_->Present(owned);
}

} // namespace UI
