/*
 * Hosts the synthesizer's root view inside the main frame. The constructor finds the controller
 * through the element set, gives it to the dialogs and to the view, and sends the view's audio
 * set-up signal on as this window's own. After that, idle ticks, keys and help actions are passed
 * straight to the view.
 */
#include "standalone/app/VeskEditorView.h"

#include "vesk/controllers/EditorFileDialogs.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/views/VeskView.h"

#include "dsp/element/DSPSet.h"

#include "ui/core/Frame.h"

namespace UI {

namespace {

VeskController* RootControllerOf(DSP::DSPSet* set)
{
    // A null set, or contents of another type, gives a null controller instead of a failed cast.
    auto* contents = set == nullptr ? nullptr : dynamic_cast<DSP::Vesk::VeskDSPSetContents*>(&set->GetContents());
    return contents != nullptr ? contents->GetRootController().get() : nullptr;
}

} // namespace

VeskEditorView::VeskEditorView(Frame* frame, DSP::DSPSet* set)
    : EditorView(frame, nullptr), controller_(RootControllerOf(set)),
      // Before the root view: its first idle tick may already ask for the library folder.
      dialogs_(std::make_unique<EditorFileDialogs>(controller_, frame))
{
    view_ = new VeskView(frame, controller_);
    view_->SetParent(this, frame);
    view_->AudioSetupRequested.connect([this] { AudioSetupRequested(); });
    view_->Show();
}

VeskEditorView::~VeskEditorView() = default;

void VeskEditorView::OnIdle()
{
    view_->OnIdle();
}

void VeskEditorView::OpenHelpResource(int action)
{
    // Negative actions are dropped here, since the cast to unsigned would turn -1 into 4294967295.
    if (action >= 0)
        view_->OpenHelpResource(uint32_t(action));
}

bool VeskEditorView::OnKeyDown(int key, unsigned modifiers, int repeat)
{
    return view_->OnKeyDown(key, modifiers, repeat);
}

void VeskEditorView::OnBoundsChanged()
{
    view_->SetBounds(0, 0, Width(), Height());
}

} // namespace UI
