/*
 * Gives popups their shared frame and runs the manager that shows one at a time, apart from one
 * exempt index. The style number drives three tables: background picture, hit region and close
 * button place. The constructor registers the popup under its index and builds the chrome;
 * OnBoundsChanged then lays out background, content, hit region and close button again for each
 * new size. Showing and closing go through BasicPopupManager, which changes visibility first, then
 * calls the popup's hook, and hands the frame the tab order of the popup it shows.
 */
#include "vesk/panels/VeskPopupWindow.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/panels/PopupManagerBase.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/StretchableBitmap.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"

#include <array>

namespace UI {

namespace {

// What BuildChrome needs to draw a style: the picture, the name of the window that holds it and
// the margins passed to StretchableBitmap, in the order left, right, top, bottom. lockToImage
// makes BuildChrome set the popup to the picture's size before any content is framed.
struct BackgroundLook {
    const char* image; // under "UI/png/Skin/Backgrounds/"; null: none
    const char* window;
    int left, right, top, bottom;
    bool lockToImage;
};

BackgroundLook BackgroundFor(int style, uint32_t index)
{
    switch (style) {
    case VeskPopupWindow::GenericTopLeft:
        return {"Background_Popup_Generic_TopLeft.png", "Background Bitmap", 34, 18, 34, 25, false};
    case VeskPopupWindow::GenericTopRight:
        return {"Background_Popup_Generic_TopRight.png", "Background Bitmap", 18, 34, 34, 25, false};
    case VeskPopupWindow::KeyMap:
        return {"keymap_back.png", "Background Bitmap", 477, 478, 89, 90, true};
    case VeskPopupWindow::SavePatch:
        return {"save_patch_background.png", "Background Bitmap", 0, 0, 0, 0, true};
    case VeskPopupWindow::AboutPopover:
        return {"about_popover_background.png", "Background Bitmap", 20, 20, 20, 20, false};
    case VeskPopupWindow::Macro:
        return {"Background_Popup_Macro.png", "Background Bitmap", 108, 109, 261, 261, true};
    case VeskPopupWindow::MacroMixer:
        return {"Background_Popup_Macro_Mixer.png", "Background Bitmap", 108, 109, 261, 261, true};
    case VeskPopupWindow::ModInputDropDown:
        return {"mod_input_dropdown.png", "Popup Background Bitmap Under", 0, 0, 0, 0, false};
    case VeskPopupWindow::Effect: {
        static constexpr std::array<const char*, 4> kEffects = {"distortion_back.png", "chorus_back.png",
                                                                "delay_back.png", "reverb_back.png"};
        // Effect popups use indexes 4 to 11, and the four pictures repeat after four: index 6
        // gives entry 2, the delay, and index 9 gives (9 - 4) % 4 = 1, the chorus. Any other index
        // gets no background.
        if (index < 4 || index > 11)
            return {nullptr, nullptr, 0, 0, 0, 0, false};
        return {kEffects[(index - 4) % 4], "Background Bitmap", 0, 0, 0, 0, true};
    }
    case VeskPopupWindow::None:
        return {nullptr, nullptr, 0, 0, 0, 0, false};
    case VeskPopupWindow::SampleBrowser:
        return {"samplebrowser_background_mixviewsample1.png", "Sample Browser Background", 30, 30, 100, 50, false};
    case VeskPopupWindow::InfoPopover:
        return {"info_popover_background.png", "Background Bitmap", 0, 0, 0, 0, true};
    case VeskPopupWindow::VennicRTPopover:
        return {"vennic_rt_popover_back.png", "Background Bitmap", 0, 0, 0, 0, true};
    case VeskPopupWindow::MissingSamples:
        return {"missing_samples_back.png", "Background Bitmap", 0, 0, 0, 0, true};
    case VeskPopupWindow::Options:
        return {"options_back.png", "Background Bitmap", 0, 0, 0, 0, true};
    case VeskPopupWindow::FirstRun:
        return {"firstrun_back.png", "Background Bitmap", 0, 0, 0, 0, false};
    default: // Generic, and every value above the table
        return {"Background_Popup_Generic.png", "Background Bitmap", 20, 40, 15, 41, false};
    }
}

// Inclusive hit region of a style, in popup coordinates; false above the table.
bool HitRegionFor(int style, int w, int h, Rect& region)
{
    // The case numbers are BackgroundStyle values, and Rect is filled as left, right, top, bottom.
    // A 400 by 300 popup of style 0 gets 5 to 394 across and 0 to 266 down. Entries made only of
    // plain numbers ignore w and h, so they must be changed by hand if the popup's size changes.
    switch (style) {
    case 0:
    case 8:
    case 9:
    case 10:
    case 11:
        region = {5, w - 6, 0, h - 34};
        return true;
    case 1:
        region = {5, w - 6, 21, h - 14};
        return true;
    case 2:
        region = {5, w - 10, 22, h - 17};
        return true;
    case 3:
        region = {6, 948, 0, 142};
        return true;
    case 4:
        region = {6, 349, 20, 126};
        return true;
    case 5:
        region = {6, w - 9, 4, h - 13};
        return true;
    case 6:
        region = {5, w - 6, 0, h - 31};
        return true;
    case 7:
        region = {5, w - 6, 23, h - 13};
        return true;
    case 12:
        region = {6, 80, 3, 187};
        return true;
    case 13:
        region = {6, 432, 4, 394};
        return true;
    case 14:
        region = {6, 441, 4, 359};
        return true;
    case 15:
        region = {6, 631, 20, 444};
        return true;
    case 16:
        region = {0, 1079, 0, 629};
        return true;
    default:
        return false;
    }
}

// At moves the button to the point that was filled in, Hidden hides it, and Stay leaves its
// position alone. The point is written only for At.
enum class ClosePlace { At, Hidden, Stay };

ClosePlace CloseButtonFor(int style, int w, Point& at)
{
    switch (style) {
    case 1:
        at = {w - 26, 26};
        return ClosePlace::At;
    case 2:
        at = {w - 31, 29};
        return ClosePlace::At;
    case 3:
        at = {w - 35, 16};
        return ClosePlace::At;
    case 4:
    case 16:
        return ClosePlace::Hidden;
    case 5:
    case 13:
    case 14:
        at = {w - 36, 17};
        return ClosePlace::At;
    case 6:
        at = {w - 26, 5};
        return ClosePlace::At;
    case 7:
        at = {w - 26, 28};
        return ClosePlace::At;
    case 8:
        at = {w - 27, 28};
        return ClosePlace::At;
    case 9:
        at = {w - 34, 15};
        return ClosePlace::At;
    case 10:
    case 11:
        return ClosePlace::Stay;
    case 12:
        at = {w - 34, 30};
        return ClosePlace::At;
    case 15:
        at = {w - 36, 30};
        return ClosePlace::At;
    default:
        // x is counted from the right edge so that the button follows the width: a popup 400 wide
        // puts it at 373, 5.
        at = {w - 27, 5};
        return ClosePlace::At;
    }
}

} // namespace

VeskPopupWindow::VeskPopupWindow(Frame* frame, Window* parent, const String& name, VeskController* controller,
                                 uint32_t index, int style, Window* content)
    : PopupWindow(frame, parent, name), controller_(controller), index_(index), style_(style), content_(content)
{
    // Registration fails when the index is already taken. The result is kept so that the
    // destructor gives back only a slot this popup really holds.
    if (PopupManagerBase* manager = GetPopupManager())
        registered_ = manager->RegisterPopup(index_, this);
    BuildChrome();
}

VeskPopupWindow::~VeskPopupWindow()
{
    tabOrder_.clear();
    // The manager is reached through the controller, so the controller must still be alive when a
    // registered popup is destroyed. The derived part is already gone at this point, so the
    // manager must not call the popup's hooks from here.
    if (registered_)
        if (PopupManagerBase* manager = GetPopupManager())
            manager->UnregisterPopup(this);
}

PopupManagerBase* VeskPopupWindow::GetPopupManager() const
{
    if (!controller_ || !controller_->GetView())
        return nullptr;
    return controller_->GetView()->GetPopupManager();
}

void VeskPopupWindow::BuildChrome()
{
    Hide();
    SetToolTipBarrier(true);

    closeButton_ = new PixmapButton(GetFrame(), this, String(kCloseButtonName));
    closeButton_->SetImages(GetImageResource(String("UI/png/Skin/Buttons/Button_PopupClose.png")),
                            GetImageResource(String("UI/png/Skin/Buttons/Button_PopupClose_Pressed.png")));
    closeButton_->SetLayoutMode(kLayoutHidden);
    closeButton_->Clicked.connect([this] { OnCloseButtonClicked(); });

    const BackgroundLook look = BackgroundFor(style_, index_);
    if (look.image) {
        const String image = String("UI/png/Skin/Backgrounds/") + look.image;
        background_ = new StretchableBitmap(GetFrame(), this, String(look.window), image, look.left, look.right,
                                            look.top, look.bottom, kLayoutHidden);
        if (look.lockToImage)
            SetSize(background_->Width(), background_->Height());
    }
    // The background was created after the button and would cover it; the content, re-parented
    // below, makes the same step necessary again.
    closeButton_->BringToFront(nullptr);

    if (content_) {
        content_->SetParent(this, GetFrame());
        content_->SetSize(content_->Width(), content_->Height());
        closeButton_->BringToFront(nullptr);
        const Rect before = GetBounds();
        // The extra 30 and 51 pixels are the frame around content placed at 15, 8: 15 on either
        // side, 8 above and 43 below. Content of 300 by 200 gives a popup of 330 by 251.
        Resize({content_->Width() + 30, content_->Height() + 51});
        // A locked size does not change: the content is framed all the same.
        if (GetBounds() == before)
            OnBoundsChanged();
    } else if (background_) {
        Resize({background_->Width(), background_->Height()});
    }
}

void VeskPopupWindow::OnBoundsChanged()
{
    const int w = Width();
    const int h = Height();
    if (background_)
        background_->SetBounds(0, 0, w, h);
    // Content that has since moved to another parent is no longer this popup's to place.
    if (content_ && content_->GetParent() == this) {
        if (style_ == KeyMap)
            content_->SetBounds(0, 0, content_->Width(), content_->Height());
        else
            content_->SetBounds(15, 8, content_->Width(), content_->Height());
    }
    Rect region;
    // A style outside the table leaves the hit region as it was.
    if (HitRegionFor(style_, w, h, region))
        SetHitRegion(region.left, region.right, region.top, region.bottom);
    if (!closeButton_)
        return;
    Point at;
    switch (CloseButtonFor(style_, w, at)) {
    case ClosePlace::At:
        closeButton_->SetBounds(at.x, at.y, closeButton_->Width(), closeButton_->Height());
        break;
    case ClosePlace::Hidden:
        closeButton_->Hide();
        break;
    case ClosePlace::Stay:
        break;
    }
}

bool VeskPopupWindow::OnMouseDown(const MouseEvent& event)
{
    MouseDownSignal(event.position);
    return true;
}

void VeskPopupWindow::GetTabOrder(std::vector<Window*>& list) const
{
    for (const auto& entry : tabOrder_)
        list.push_back(entry.second);
    if (closeButton_)
        list.push_back(closeButton_);
}

Util::ConfigFile* VeskPopupWindow::GetSettings() const
{
    return controller_ ? controller_->GetSettings() : nullptr;
}

void VeskPopupWindow::OnCloseButtonClicked()
{
    // The hook runs before the popup is closed, so an override can still open another popup. If
    // that already hid this one, ClosePopup does nothing more. Popups hidden by the manager itself
    // do not pass through here and get only OnPopupHidden.
    OnCloseRequested();
    if (PopupManagerBase* manager = GetPopupManager())
        manager->ClosePopup(index_);
}

// The manager's show and hide steps.

bool BasicPopupManager::RegisterPopup(uint32_t index, VeskPopupWindow* popup)
{
    // The first registration wins: a taken index is refused, and so is a popup already listed
    // under another index, which lets UnregisterPopup stop at the first match. The call comes from
    // the base constructor, so the popup is only stored here, not used.
    if (!popup || popups_.count(index) != 0)
        return false;
    for (const auto& entry : popups_)
        if (entry.second == popup)
            return false;
    popups_[index] = popup;
    return true;
}

void BasicPopupManager::UnregisterPopup(VeskPopupWindow* popup)
{
    for (auto entry = popups_.begin(); entry != popups_.end(); ++entry)
        if (entry->second == popup) {
            popups_.erase(entry);
            return;
        }
}

VeskPopupWindow* BasicPopupManager::GetPopup(uint32_t index) const
{
    const auto found = popups_.find(index);
    return found == popups_.end() ? nullptr : found->second;
}

bool BasicPopupManager::IsPopupVisible(uint32_t index) const
{
    const VeskPopupWindow* popup = GetPopup(index);
    return popup && popup->IsVisible();
}

void BasicPopupManager::Hide(VeskPopupWindow* popup)
{
    // Skipping hidden popups means OnPopupHidden runs once for each time a popup was visible,
    // however often closing is requested.
    if (!popup->IsVisible())
        return;
    popup->Hide();
    popup->OnPopupHidden();
}

void BasicPopupManager::ShowPopup(uint32_t index)
{
    VeskPopupWindow* popup = GetPopup(index);
    if (!popup || popup->IsVisible())
        return;
    // The others are hidden before the new popup appears. The exempt popup stays open beside it,
    // but showing the exempt one hides the rest too. OnPopupHidden runs inside this loop, so it
    // must not destroy its popup, which would erase the entry being visited.
    for (const auto& entry : popups_)
        if (entry.first != index && entry.first != exempt_)
            Hide(entry.second);
    popup->Show();
    popup->BringToFront(nullptr);
    popup->OnPopupShown();
    // While the exempt popup is open it keeps the keyboard order, even though another popup has
    // just come to the front.
    if (index != exempt_ && IsPopupVisible(exempt_))
        return;
    std::vector<Window*> order;
    // The order is collected after OnPopupShown, so changes the hook makes to TabOrder() are
    // included.
    popup->GetTabOrder(order);
    popup->GetFrame()->SetTabOrder(order);
}

void BasicPopupManager::ClosePopup(uint32_t index)
{
    if (VeskPopupWindow* popup = GetPopup(index))
        Hide(popup);
}

} // namespace UI
