/*
 * Builds the welcome screen, ties its picture buttons to help resources and keeps the choice of
 * showing it at start in the settings store. The constructor reads the stored choice into the
 * check box; from then on StoreShowAtStart writes the box's state back, on a toggle and when
 * ShowAtStartIfWanted opens the screen. Skip runs the base class's close path, which calls
 * OnCloseRequested first and then closes this popup.
 */
#include "vesk/panels/SimpleTutorialPopup.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/panels/PopupManagerBase.h"

#include "ui/composite/PixmapCheckBox.h"
#include "ui/controls/ImageResource.h"
#include "ui/controls/PixmapButton.h"

#include "kvbase/util/io/ConfigFile.h"

namespace UI {

namespace {

// The docked preset browser's popup: the preset dialog.
constexpr uint32_t kPresetDialogPopup = 12;

} // namespace

SimpleTutorialPopup::SimpleTutorialPopup(Frame* frame, Window* parent, const String& name, VeskController* controller)
    : VeskPopupWindow(frame, parent, name, controller, kIndex, FirstRun)
{
    SetLayoutMode(kLayoutFullDesign);
    Util::ConfigFile* settings = GetSettings();
    // A missing value reads as false here, so the box starts unticked, while ShowAtStartIfWanted
    // reads the same missing value as true.
    const bool showAtStart = settings && settings->GetBool(String(kShowAtStartSetting), false);

    PixmapCheckBox::ImageSettings images;
    images.normalUnchecked = GetImageResource(String("UI/png/Skin/CheckBox/showatstart_btn_unchecked.png"));
    images.pressedUnchecked = images.normalUnchecked;
    images.normalChecked = GetImageResource(String("UI/png/Skin/CheckBox/showatstart_btn_checked.png"));
    images.pressedChecked = images.normalChecked;
    showAtStart_ = new PixmapCheckBox(frame, this, String("Show at Start Checkbox"), images);
    showAtStart_->ValueChanged.connect([this] { StoreShowAtStart(); });
    showAtStart_->SetChecked(showAtStart);

    const auto opener = [&](const char* childName, uint32_t resource) {
        auto* button = new PixmapButton(frame, this, String(childName));
        // The resource number is captured by value because the click comes after opener's
        // parameter is gone. Controller and view are looked up at click time, as either may be
        // null.
        button->Clicked.connect([this, resource] {
            if (GetController() && GetController()->GetView())
                GetController()->GetView()->OpenHelpResource(resource);
        });
        return button;
    };
    content_ = opener("Content Button", 3);
    videos_ = opener("Videos Button", 2);
    docs_ = opener("Docs Button", 0);
    // Skip is the hidden close button's click.
    skip_ = new PixmapButton(frame, this, String("Skip Button"));
    skip_->Clicked.connect([this] { OnCloseButtonClicked(); });

    SetLayoutName(String("Layout_SimpleTutorialPopup"));
    LoadOwnLayout();
}

SimpleTutorialPopup::~SimpleTutorialPopup() = default;

bool SimpleTutorialPopup::ShowAtStartIfWanted()
{
    VeskController* controller = GetController();
    Util::ConfigFile* settings = GetSettings();
    // A fresh store has no value: the first start shows the tutorial, and stores the box's
    // unticked state, so later starts do not.
    if (!settings || !settings->GetBool(String(kShowAtStartSetting), true))
        return false;
    StoreShowAtStart();
    // The controller needs no null check: GetSettings returns null without one, and that case has
    // already returned.
    PopupManagerBase* manager = controller->GetView() ? GetPopupManager() : nullptr;
    if (!manager)
        return false;
    manager->ShowPopup(kIndex);
    return true;
}

void SimpleTutorialPopup::StoreShowAtStart()
{
    if (Util::ConfigFile* settings = GetSettings())
        settings->SetBool(String(kShowAtStartSetting), showAtStart_->IsChecked());
}

void SimpleTutorialPopup::ResetShowAtStart()
{
    // A popup built after this reads true and ticks its box, so ShowAtStartIfWanted then stores
    // true again until the user unticks it.
    if (Util::ConfigFile* settings = GetSettings())
        settings->SetBool(String(kShowAtStartSetting), true);
}

void SimpleTutorialPopup::OnCloseRequested()
{
    VeskController* controller = GetController();
    if (!controller)
        return;
    if (!controller->IsPresetBrowserDocked()) {
        controller->SetUndockedPresetBrowserVisible(true);
        return;
    }
    // Showing the preset dialog hides the other open popups, this one included unless the manager
    // exempts it, so the ClosePopup that follows in OnCloseButtonClicked may find nothing left to
    // hide.
    if (PopupManagerBase* manager = GetPopupManager()) {
        if (manager->IsPopupVisible(kPresetDialogPopup))
            manager->ClosePopup(kPresetDialogPopup);
        else
            manager->ShowPopup(kPresetDialogPopup);
    }
}

} // namespace UI
