/*
 * Runs the popup that stores the current patch under a name and category. Prepare fills the fields
 * from the preset controller's selection, OnNameEdited strips forbidden characters as the name
 * changes, and Save validates, confirms an overwrite, writes and then closes through Saved. The
 * category box lists categories in the preset controller's order, so a box position doubles as a
 * category index everywhere here. Missing controllers are tolerated: the fields stay empty and
 * saving reports failure.
 */
#include "vesk/panels/SavePreset.h"

#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/panels/PatchNames.h"
#include "vesk/widgets/VeskEditBox.h"
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "ui/controls/PushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"

namespace UI {

namespace {

// The window the popup lies in (the floating browser's, when it was opened there).
Native::NativeWindow OwnerOf(const VeskController* controller, const Frame* frame)
{
    // The frame's own window wins; the view's owner is the fallback, and 0 means no owner could be
    // found.
    if (const Native::NativeWindow own = frame->GetNativeWindow())
        return own;
    return controller && controller->GetView() ? controller->GetView()->GetOwnerWindow() : 0;
}

} // namespace

SavePreset::SavePreset(Frame* frame, Window* parent, VeskController* controller)
    : VeskPopupWindow(frame, parent, String("Save Preset Window"), controller, kIndex, SavePatch)
{
    categoryBox_ = new VeskProperComboBox(frame, this, String("Preset Category Popup Box"), String("Category"),
                                          static_cast<Controller::EnumParam*>(nullptr), VeskProperComboBox::Popup);
    // The tab keys give the order name, category, Save, Cancel, independent of the order in which
    // the controls are created.
    TabOrder()[2] = categoryBox_;
    FillCategories();

    nameBox_ = new VeskEditBox(frame, this, String("Preset Name Edit Box"), String(), String(), VeskEditBox::Popup);
    TabOrder()[1] = nameBox_;
    nameBox_->TextEdited.connect([this] { OnNameEdited(); });

    new Text(frame, this, String("Preset Name Edit Label"), String("Patch Name:"), 10u, kLayoutNameOnly, std::nullopt,
             std::nullopt, std::nullopt, true);

    saveButton_ = new VeskProperPushButton(frame, this, String("Button Accept"), String("Save"));
    TabOrder()[3] = saveButton_;
    saveButton_->Clicked.connect([this] { Save(); });
    cancelButton_ = new VeskProperPushButton(frame, this, String("Button Reject"), String("Cancel"));
    TabOrder()[4] = cancelButton_;
    cancelButton_->Clicked.connect([this] { Cancelled(); });

    // Without a controller the popup still opens, but its category list stays empty and is not
    // kept up to date.
    if (controller)
        if (const std::shared_ptr<PresetController> presets = controller->GetPresetController())
            libraryConnection_ = presets->LibraryChanged.connect([this] { OnLibraryChanged(); });

    SetLayoutName(String("Layout_SavePreset"));
    LoadOwnLayout();
}

SavePreset::~SavePreset() = default;

// Only appends, so a caller that refills the box has to clear it first.
void SavePreset::FillCategories()
{
    const std::shared_ptr<PresetController> presets = GetController() ? GetController()->GetPresetController()
                                                                      : nullptr;
    if (!presets)
        return;
    for (const String& name : presets->GetCategories())
        categoryBox_->AddItem(name);
}

void SavePreset::Tell(const char* caption, const String& text, int icon) const
{
    Native::ShowMessageBox(OwnerOf(GetController(), GetFrame()), String(caption), text, false, icon);
}

// Selected indexes are checked against the current lists before use, since either can be unset or
// out of range. An invalid category clears the box's selection.
void SavePreset::Prepare()
{
    const std::shared_ptr<PresetController> presets = GetController() ? GetController()->GetPresetController()
                                                                      : nullptr;
    const checked_value<uint32_t> category = presets ? presets->GetSelectedCategoryIndex() : checked_value<uint32_t>();
    categoryBox_->Select(category && *category < categoryBox_->GetItemCount() ? std::optional<unsigned>(*category)
                                                                              : std::nullopt);
    // The controller names a new patch even with nothing selected: the field starts empty then.
    const checked_value<uint32_t> selected = presets ? presets->GetSelectedPresetIndex() : checked_value<uint32_t>();
    // A valid selection implies that presets is not null, because it is left unset without one;
    // the dereferences here and below rely on that.
    const bool hasPreset = selected && *selected < presets->GetPresets().size();
    nameBox_->SetText(hasPreset ? presets->GetSuggestedSaveName().Trimmed() : String());
    InvalidateAll();
}

void SavePreset::OnPopupShown()
{
    // Focus is moved before the inline edit opens, so the focus change cannot come after editing
    // has begun.
    GetFrame()->SetFocusWindow(saveButton_);
    nameBox_->BeginInlineEdit();
}

// RemoveIllegalPatchNameCharacters edits the local copy in place and returns false when there was
// nothing to remove, in which case the box is left untouched.
void SavePreset::OnNameEdited()
{
    String text = nameBox_->GetText();
    if (!RemoveIllegalPatchNameCharacters(text))
        return;
    Tell("Illegal Characters",
         String("The characters %1 are not allowed in patch names.").Arg(IllegalPatchNameCharacterList()), 2);
    nameBox_->SetText(text);
}

void SavePreset::Save()
{
    // The cleaned name is used for the empty test, the overwrite check and the save alike, so the
    // question names exactly the patch that would be replaced. Input made only of blanks ends up
    // empty and is refused.
    const String name = MakeStorablePatchName(nameBox_->GetText().Trimmed());
    if (name.IsEmpty()) {
        Tell("Patch Name", String("Please enter a name for your patch."), 2);
        return;
    }
    const std::shared_ptr<PresetController> presets = GetController() ? GetController()->GetPresetController()
                                                                      : nullptr;
    const std::optional<unsigned> category = categoryBox_->GetSelection();
    // Index 0 is also a real category, so has_value goes along with it to tell "none chosen" from
    // "the first one".
    const uint32_t index = category.value_or(0);
    if (presets && presets->PresetExists(name, index, category.has_value())) {
        const String question = String("Are you sure you want to overwrite the existing patch named '%1'?").Arg(name);
        // Declining returns with the popup still open and the fields intact, so another name can
        // be tried.
        if (!Native::AskYesNo(OwnerOf(GetController(), GetFrame()), String("Confirm overwrite"), question, false, false,
                              0))
            return;
    }
    // A missing preset controller takes the same path as a failed write, and the popup stays open
    // for another attempt.
    if (!presets || !presets->SavePreset(name, index, category.has_value())) {
        Tell("Save Failed",
             String("Your patch could not be saved. Please make sure your Vesk Library location is valid."), 1);
        return;
    }
    // Reached only after a successful write, so a failed save leaves the modified mark alone.
    // GetController is not null here because presets came from it.
    GetController()->SetPresetModified(false);
    Saved();
}

// The box is emptied before refilling; appending to the old entries would break the match between
// box positions and category indexes.
void SavePreset::OnLibraryChanged()
{
    categoryBox_->ClearItems();
    FillCategories();
}

} // namespace UI
