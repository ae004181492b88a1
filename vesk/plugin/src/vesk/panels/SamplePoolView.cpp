/*
 * Shows one pool's sample and turns clicks on the strip into calls on the root controller. Refresh
 * reads the sample path from the pool's synth controller, lists the sample files of its folder and
 * rebuilds the drop-down from them. A choice comes back to OnItemChosen as a row index, which is
 * either one of the fixed commands or an offset into files_. The rows and files_ must therefore be
 * rebuilt together and in the same order.
 */
#include "vesk/panels/SamplePoolView.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/PushButton.h"
#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"

#include "kvbase/util/io/Path.h"

#include <filesystem>

namespace UI {

namespace {

// The error_code overload makes a failed lookup return false instead of throwing, so a file
// deleted since the listing is simply rejected.
bool IsRegularFile(const String& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path.CStr()), error);
}

constexpr int kLabelLeft = 8; // inside the face's left cap
constexpr int kLabelGap = 4;

} // namespace

SamplePoolView::SamplePoolView(Frame* frame, Window* parent, const String& name, VeskController* controller,
                               uint32_t pool)
    : Window(frame, parent, name), controller_(controller), pool_(pool)
{
    dropDown_ = new VeskDropDown(frame, this, String("Sample Select Drop Down"));
    dropDown_->forwardsChoices = true;
    // The chosen row, not its text: twins of one base name stay apart.
    dropDown_->LabelChosen.connect([this](const String&) { OnItemChosen(unsigned(dropDown_->GetCurrentIndex())); });
    dropDown_->PreviousRequested.connect([this] { controller_->LoadPreviousSampleInFolder(pool_); });
    dropDown_->NextRequested.connect([this] { controller_->LoadNextSampleInFolder(pool_); });

    // The labels are children of the drop-down's button, so their positions are relative to that
    // face and not to this view.
    Window* face = dropDown_->GetButton();
    poolName_ = new VeskLabel(frame, face, String("Pool Name Label"), String("Sample %1:").ArgUInt(pool + 1), 10u,
                              kLayoutHidden, std::nullopt, 0xFF838383u, String("LabelTextColor"), true);
    sampleName_ = new VeskLabel(frame, face, String("Sample Name Label"), String(), 10u, kLayoutHidden, std::nullopt,
                                GetPaletteColor(String("VeskAccentColor")), String("LabelTextColor"), true);

    highlight_ = new Bitmap(frame, this, String("Sample Drag Highlight"));
    highlight_->Hide();

    loadButton_ = new VeskProperPushButton(frame, this, String("Load Sample Button"));
    loadButton_->Clicked.connect([this] { controller_->ShowLoadSampleDialog(pool_); });
    clearButton_ = new VeskProperPushButton(frame, this, String("Clear Sample Button"));
    clearButton_->Clicked.connect([this] { controller_->ClearPoolSample(pool_); });

    // The shipped geometry; the layout may move it.
    SetBounds(0, 0, 220, 100);
    dropDown_->GetButton()->SetBounds(0, 0, 211, 25);
    dropDown_->SetBounds(1, 1, 217, 100);
    highlight_->SetBounds(0, 0, 207, 19);
    loadButton_->SetBounds(-1, 21, 57, 25);
    clearButton_->SetBounds(58, 21, 57, 25);
    SetLayoutName(String("Layout_SamplePoolView"));
    SetLayoutMode(kLayoutFull);
    LoadOwnLayout();
    // Measured only after the layout has loaded, since the layout may move the button. With the
    // shipped geometry it is 21 + 25 = 46.
    dropAreaHeight_ = clearButton_->GetBounds().top + clearButton_->Height();
    Refresh();
}

void SamplePoolView::PlaceLabels()
{
    // Both labels live on the drop-down's face: the pool's name first, the sample's after it, so
    // neither is drawn over the other.
    const Window* face = dropDown_->GetButton();
    const auto middle = [face](const Window* label) { return (face->Height() - label->Height()) / 2; };
    poolName_->SetPosition(kLabelLeft, middle(poolName_));
    // The right edge is inclusive, hence the extra 1. A pool label 50 wide covers 8 to 57, and the
    // sample name starts at 57 + 1 + 4 = 62.
    sampleName_->SetPosition(poolName_->GetBounds().right + 1 + kLabelGap, middle(sampleName_));
}

SamplePoolView::~SamplePoolView() = default;

// Rebuilds the rows from the folder on each call, then looks for the loaded path among the listed
// files to fill the name label. A path that is empty or has no parent folder leaves just the fixed
// commands.
void SamplePoolView::Refresh()
{
    // While this is false OnItemChosen loads no file, so a choice raised during the rebuild cannot
    // pick from a half-filled list.
    listBuilt_ = false;
    files_.clear();
    const std::shared_ptr<SynthController> synth = controller_->GetSynthController(pool_, true);
    const String path = synth ? synth->GetSamplePath() : String();
    if (!path.IsEmpty() && !Util::Path::GetParent(path).IsEmpty())
        controller_->ListSampleFilesInFolder(Util::Path::GetParent(path), files_);

    // These rows must stay in step with kFixedEntries and with the cases in OnItemChosen, because
    // choices are told apart by position alone.
    std::vector<String> entries {String("<Load...>"), String("<Clear>"), String("<Clear All>")};
    for (const String& file : files_)
        entries.push_back(Util::Path::GetFileName(file));
    dropDown_->ClearLists();
    dropDown_->SetItems(entries);
    listBuilt_ = true;

    // The name comes from the matching list entry. A sample whose file is no longer in the folder
    // therefore shows an empty name.
    for (const String& file : files_)
        if (!path.IsEmpty() && Util::Path::IsSame(file, path)) {
            // The visible name is shortened to fit, so the tooltip carries the full path.
            sampleName_->SetText(sampleName_->Elide(Util::Path::GetFileName(file), 150, 0));
            sampleName_->SetToolTip(Util::Path::ToNative(file));
            PlaceLabels();
            return;
        }
    sampleName_->SetText(String());
    sampleName_->SetToolTip(String("Currently loaded sample"));
    PlaceLabels();
}

// Rows 0 to 2 are commands and the rest are files. The load dialog and the clearing calls go
// straight to the controller, while the full reset asks first.
void SamplePoolView::OnItemChosen(unsigned index)
{
    const std::shared_ptr<SynthController> synth = controller_->GetSynthController(pool_, true);
    switch (index) {
    case 0:
        controller_->ShowLoadSampleDialog(pool_);
        return;
    case 1:
        controller_->ClearPoolSample(pool_);
        return;
    case 2: {
        const bool hasSample = synth && !synth->GetSampleName(false).IsEmpty();
        const char* text = hasSample ? "This will clear the loaded sample, and it will reset all of this sample's "
                                       "control, envelope, filter and LFO settings. Are you sure you want to do this?"
                                     : "This will reset all of this sample's control, envelope, filter and LFO "
                                       "settings. Are you sure you want to do this?";
        // The view's owner window is preferred as the parent of the question; this frame's own
        // window serves when there is no view or it has no owner.
        const Native::NativeWindow owner = controller_->GetView() && controller_->GetView()->GetOwnerWindow()
                                               ? controller_->GetView()->GetOwnerWindow()
                                               : GetFrame()->GetNativeWindow();
        // Testing synth first means no question is asked when there is nothing to reset.
        if (synth && Native::AskYesNo(owner, String("Confirm Clear"), String(text), false, false, 0))
            synth->ClearPool(true);
        return;
    }
    default:
        break;
    }
    // The entry's own file, by its place in the list the user saw; twins of one base name stay
    // apart, and a file gone since does nothing.
    const unsigned file = index - kFixedEntries;
    // Row 4 gives files_[1]. A negative drop-down index has become a huge unsigned value by now
    // and fails the range test.
    if (!listBuilt_ || file >= files_.size() || !IsRegularFile(files_[file]))
        return;
    controller_->LoadPoolSampleFile(files_[file], pool_);
}

Rect SamplePoolView::GetDropRect() const
{
    const Rect bounds = GetBounds();
    // The bottom edge is inclusive: a strip at top 10 with a drop area 46 high accepts rows 10 to
    // 55.
    return {bounds.left, bounds.right, bounds.top, bounds.top + dropAreaHeight_ - 1};
}

void SamplePoolView::ShowDragHighlight(bool show)
{
    // Acts on a change of state only, so repeated calls during a drag do not show or hide the
    // bitmap again.
    if (show && !highlight_->IsVisible())
        highlight_->Show();
    else if (!show && highlight_->IsVisible())
        highlight_->Hide();
}

} // namespace UI
