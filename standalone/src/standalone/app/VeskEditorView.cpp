#include "standalone/app/VeskEditorView.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/views/VeskView.h"

#include "dsp/element/DSPSet.h"

#include "ui/core/Frame.h"
#include "ui/dialogs/FileDialogWindow.h"

namespace UI {

namespace {

VeskController* RootControllerOf(DSP::DSPSet* set)
{
    auto* contents = set == nullptr ? nullptr : dynamic_cast<DSP::Vesk::VeskDSPSetContents*>(&set->GetContents());
    return contents != nullptr ? contents->GetRootController().get() : nullptr;
}

} // namespace

VeskEditorView::VeskEditorView(Frame* frame, DSP::DSPSet* set)
    : EditorView(frame, nullptr), controller_(RootControllerOf(set)),
      dialogs_(std::make_unique<Native::DrawnFileDialogPresenter>(frame->GetCanvas()))
{
    // Before the root view: its first idle tick may already ask for the library folder.
    if (controller_ != nullptr && controller_->GetFileDialogPresenter() == nullptr)
        controller_->SetFileDialogPresenter(dialogs_.get());
    view_ = new VeskView(frame, controller_);
    view_->SetParent(this, frame);
    view_->AudioSetupRequested.connect([this] { AudioSetupRequested(); });
    view_->Show();
}

VeskEditorView::~VeskEditorView()
{
    // The root controller outlives the editor (the root view leaves it in its destructor too).
    if (controller_ != nullptr && controller_->GetFileDialogPresenter() == dialogs_.get())
        controller_->SetFileDialogPresenter(nullptr);
}

void VeskEditorView::OnIdle() { view_->OnIdle(); }

void VeskEditorView::OpenHelpResource(int action)
{
    if (action >= 0)
        view_->OpenHelpResource(uint32_t(action));
}

bool VeskEditorView::OnKeyDown(int key, unsigned modifiers, int repeat)
{
    return view_->OnKeyDown(key, modifiers, repeat);
}

void VeskEditorView::OnBoundsChanged() { view_->SetBounds(0, 0, Width(), Height()); }

} // namespace UI
