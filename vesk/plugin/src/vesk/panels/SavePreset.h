#pragma once

#include "vesk/panels/VeskPopupWindow.h"

#include <boost/signals2/connection.hpp>

namespace UI {

class PushButton;
class VeskEditBox;
class VeskProperComboBox;

// The popup that stores the current sound as a patch: category, name, "Save" and "Cancel". It
// cleans the name, asks before replacing a patch and tells its owner when the patch is saved.
// Popup 25. UI thread only.
class SavePreset : public VeskPopupWindow {
public:
    static constexpr uint32_t kIndex = 25;

    SavePreset(Frame* frame, Window* parent, VeskController* controller);
    ~SavePreset() override;

    boost::signals2::signal<void()> Saved;
    boost::signals2::signal<void()> Cancelled;

    // The controller's selected category and suggested name, before the popup is shown.
    void Prepare();
    void Save();
    void OnNameEdited();
    void OnLibraryChanged();
    void OnPopupShown() override;

    VeskProperComboBox* GetCategoryBox() const { return categoryBox_; }
    VeskEditBox* GetNameBox() const { return nameBox_; }
    PushButton* GetSaveButton() const { return saveButton_; }
    PushButton* GetCancelButton() const { return cancelButton_; }

private:
    void FillCategories();
    void Tell(const char* caption, const String& text, int icon) const;

    VeskProperComboBox* categoryBox_;
    VeskEditBox* nameBox_;
    PushButton* saveButton_;
    PushButton* cancelButton_;
    boost::signals2::scoped_connection libraryConnection_;
};

} // namespace UI
