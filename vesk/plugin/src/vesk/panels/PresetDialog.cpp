/*
 * Hosts a PresetView in a popup window that takes its size from one of two background images, for
 * simple or full mode. The constructor restores the saved mode and tab, and later mode changes
 * come back through the view's ModeChanged signal to swap image and size. The view can also be
 * undocked into another window, so closing and layout first ask the controller where it is.
 */
#include "vesk/panels/PresetDialog.h"

#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/panels/PopupManagerBase.h"
#include "vesk/panels/PresetView.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/StretchableBitmap.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

#include "kvbase/util/io/ConfigFile.h"

namespace UI {

PresetDialog::PresetDialog(Frame* frame, Window* parent, VeskController* controller)
    : VeskPopupWindow(frame, parent, String("Preset Popup"), controller, kIndex, AboutPopover)
{
    simpleBackground_ = GetImageResource(String("UI/png/Skin/Preset/simpleview_background.png"));
    fullBackground_ = GetImageResource(String("UI/png/Skin/Preset/fullview_background.png"));
    // Draw paints the mode's own image instead.
    if (GetBackground())
        GetBackground()->Hide();
    Util::ConfigFile* settings = controller ? controller->GetSettings() : nullptr;
    // Read before the view exists: building it stores tab 0.
    const int32_t tab = settings ? settings->GetInt(String("PresetViewTab"), 0) : 0;
    const bool full = settings ? settings->GetBool(String("PresetViewFullMode"), false) : false;
    view_ = new PresetView(frame, this, String("Preset View"), controller);
    std::vector<Window*> order;
    view_->AppendTabOrder(order);
    for (size_t i = 0; i < order.size(); ++i)
        TabOrder()[int(i)] = order[i];
    view_->ModeChanged.connect([this](bool f) { OnViewModeChanged(f); });
    view_->CloseRequested.connect([this] { OnViewCloseRequested(); });
    view_->SetFullMode(full);
    // A negative stored tab is skipped because the cast would make -1 a huge tab number.
    if (tab >= 0)
        view_->SelectTab(unsigned(tab));
    // Set and sized here directly, so the result does not depend on SetFullMode having announced a
    // change.
    fullShown_ = full;
    SizeToBackground();
    GetCloseButton()->Hide();
}

PresetDialog::~PresetDialog() = default;

void PresetDialog::SizeToBackground()
{
    // If the image failed to load, the window keeps its present size.
    const std::shared_ptr<DIBits>& image = fullShown_ ? fullBackground_ : simpleBackground_;
    if (image)
        Resize({image->Width(), image->Height()});
}

void PresetDialog::OnPopupShown()
{
    view_->RescanAndRefresh();
}

void PresetDialog::OnViewModeChanged(bool full)
{
    if (full == fullShown_)
        return;
    fullShown_ = full;
    SizeToBackground();
}

void PresetDialog::OnViewCloseRequested()
{
    // Docked, the popup manager does the hiding, so its hooks and state follow. Undocked, the
    // controller hides the browser instead. The view's visibilityChanged fires in either case,
    // even without a controller.
    VeskController* controller = GetController();
    if (controller && controller->IsPresetBrowserDocked()) {
        if (PopupManagerBase* manager = GetPopupManager())
            manager->ClosePopup(kIndex);
    } else if (controller) {
        controller->SetUndockedPresetBrowserVisible(false);
    }
    view_->visibilityChanged(false);
}

void PresetDialog::AppendTabOrder(std::vector<Window*>& list) const
{
    view_->AppendTabOrder(list);
}

void PresetDialog::RefreshView()
{
    view_->Refresh();
}

void PresetDialog::Draw(DrawContext& context)
{
    // The source rectangle is left, right, top, bottom with inclusive ends, hence the -1: an image
    // 300 wide spans 0 to 299. It is drawn before Window::Draw so that it lies beneath whatever
    // that paints.
    if (const std::shared_ptr<DIBits>& image = fullShown_ ? fullBackground_ : simpleBackground_)
        context.DrawImage(*image, {0, image->Width() - 1, 0, image->Height() - 1}, {0, 0}, GetEffectiveAlpha());
    Window::Draw(context);
}

void PresetDialog::OnBoundsChanged()
{
    // Only the docked view is this window's to place; undocked, another window holds it.
    VeskController* controller = GetController();
    // Leaves margins of 13 left, 31 top, 10 right and 15 bottom. In a 400 by 300 window the view
    // is 377 by 254, ending at 390 and 285.
    if (view_ && view_->GetParent() == this && (!controller || controller->IsPresetBrowserDocked()))
        view_->SetBounds(13, 31, Width() - 23, Height() - 46);
    // The close button is placed after the base class has run, so this position is the one that
    // stays.
    VeskPopupWindow::OnBoundsChanged();
    if (PixmapButton* close = GetCloseButton())
        close->SetBounds(Width() - close->Width() - 10, 28, close->Width(), close->Height());
}

} // namespace UI
