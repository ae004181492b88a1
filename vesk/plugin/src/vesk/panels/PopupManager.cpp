/*
 * Keeps a table of popup windows by index and routes every show or hide through a few methods, so
 * that windows, the root view and listeners stay in step. ShowPopup first closes the other popups
 * through CloseQuietly, then shows its own through SetPopupVisible. Both of these do nothing
 * without a root view, and both end by firing the general signal and then the one for that index.
 * Slots hold plain pointers, cleared by each window's destroying signal or by UnregisterPopup.
 */
#include "vesk/panels/PopupManager.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/panels/VeskPopupWindow.h"

#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include <algorithm>
#include <optional>

namespace UI {

namespace {
bool InRange(int index)
{
    // Checked before an index is cast to size_t, where -1 would turn into a huge subscript.
    return index >= 0 && index < PopupManager::kCount;
}

// The product popups take the same hooks under their own names.
void TellShown(Window* popup)
{
    if (auto* behaviour = dynamic_cast<PopupWindowInterface*>(popup))
        behaviour->OnPopupShown();
    else if (auto* product = dynamic_cast<VeskPopupWindow*>(popup))
        product->OnPopupShown();
}

void TellHidden(Window* popup)
{
    if (auto* behaviour = dynamic_cast<PopupWindowInterface*>(popup))
        behaviour->OnPopupHidden();
    else if (auto* product = dynamic_cast<VeskPopupWindow*>(popup))
        product->OnPopupHidden();
}

// An empty result and no result differ: an empty list still replaces the frame's tab order, while
// nullopt, for a window of neither type, leaves it alone.
std::optional<std::vector<Window*>> FocusWindows(Window* popup)
{
    if (auto* behaviour = dynamic_cast<PopupWindowInterface*>(popup))
        return behaviour->GetFocusWindows();
    if (auto* product = dynamic_cast<VeskPopupWindow*>(popup)) {
        std::vector<Window*> order;
        product->GetTabOrder(order);
        return order;
    }
    return std::nullopt;
}
} // namespace

PopupManager::PopupManager(VeskController* rootController)
    : Object(String("PopupManager")), rootController_(rootController)
{
}

PopupManager::~PopupManager() = default;

void PopupManager::RegisterPopup(int index, Window* window)
{
    if (!InRange(index) || window == nullptr || popups_[size_t(index)] != nullptr)
        return;
    // One window in two slots would be shown and hidden under two indices, so a second
    // registration is refused.
    if (std::find(popups_.begin(), popups_.end(), window) != popups_.end())
        return;
    popups_[size_t(index)] = window;
    // Popups belong to the windows that made them and may go first (the mixer's effect popups).
    destroyed_[size_t(index)] = window->destroying.connect([this, index] { popups_[size_t(index)] = nullptr; });
}

void PopupManager::UnregisterPopup(Window* window)
{
    for (size_t i = 0; i < popups_.size(); ++i)
        if (window != nullptr && popups_[i] == window) {
            popups_[i] = nullptr;
            // The handler clears by index, not by window. Left connected, it would empty the slot
            // when the old window dies, even if another popup had since been registered there.
            destroyed_[i].disconnect();
        }
}

Window* PopupManager::GetPopup(int index) const
{
    return InRange(index) ? popups_[size_t(index)] : nullptr;
}

bool PopupManager::HasRootView() const
{
    return rootController_ != nullptr && rootController_->GetView() != nullptr;
}

void PopupManager::FireOwnSignal(int index, bool visible)
{
    switch (index) {
    case 0:
        Popup0Changed(visible);
        break;
    case 1:
        Popup1Changed(visible);
        break;
    case 2:
        Popup2Changed(visible);
        break;
    case 3:
        Popup3Changed(visible);
        break;
    case 12:
        Popup12Changed(visible);
        break;
    default:
        if (index >= 4 && index <= 11)
            EffectPopupChanged(index, visible);
        break;
    }
}

// Changes one popup without closing the others; ShowPopup does that beforehand. A popup already in
// the requested state returns early, so no hook or signal fires twice. With protect33 set, index
// 33 can be neither shown nor hidden here.
void PopupManager::SetPopupVisible(int index, bool visible, bool protect33)
{
    Window* popup = GetPopup(index);
    if (popup == nullptr || popup->IsVisible() == visible || (index == kUnmanaged && protect33) || !HasRootView())
        return;
    if (visible) {
        if (auto* root = dynamic_cast<PopupRootView*>(rootController_->GetView()))
            root->OnPopupVisibilityChanged();
        popup->Show();
        popup->BringToFront(nullptr);
        TellShown(popup);
        PopupShown(index);
        // While popup 33 is visible, the frame's tab order is left untouched when another popup
        // opens. Only 33 itself may set it then.
        Window* unmanaged = popups_[kUnmanaged];
        if ((index == kUnmanaged || unmanaged == nullptr || !unmanaged->IsVisible()) && popup->GetFrame() != nullptr)
            if (const auto order = FocusWindows(popup))
                popup->GetFrame()->SetTabOrder(*order);
    } else {
        popup->Hide();
        TellHidden(popup);
        PopupClosed(index);
    }
    FireOwnSignal(index, visible);
}

// Closes like SetPopupVisible but always passes over index 33, which lets the loops below run over
// whole ranges. Despite the name, the hidden hook and both signals still fire.
void PopupManager::CloseQuietly(int index)
{
    Window* popup = GetPopup(index);
    if (popup == nullptr || !popup->IsVisible() || index == kUnmanaged || !HasRootView())
        return;
    popup->Hide();
    TellHidden(popup);
    PopupClosed(index);
    FireOwnSignal(index, false);
}

// With popup 2 open, ShowPopup(5) hides 2 and announces that, then shows 5 and returns false. A
// second ShowPopup(5) returns true and touches nothing, so false does not mean that showing
// failed.
bool PopupManager::ShowPopup(int index)
{
    Window* popup = GetPopup(index);
    if (popup == nullptr)
        return false;
    if (popup->IsVisible())
        return true;
    for (int i = 0; i < kCount; ++i)
        if (i != index)
            CloseQuietly(i);
    SetPopupVisible(index, true, false);
    return false;
}

void PopupManager::TogglePopup(int index)
{
    Window* popup = GetPopup(index);
    if (popup != nullptr && popup->IsVisible())
        ClosePopup(index);
    else
        ShowPopup(index);
}

void PopupManager::ClosePopup(int index)
{
    // Goes through SetPopupVisible with protect33 off, so unlike the group and close-all calls
    // this can hide popup 33.
    if (GetPopup(index) != nullptr)
        SetPopupVisible(index, false, false);
}

void PopupManager::ClosePopupGroup(int group)
{
    // The position in the table is the group number: group 3 closes popups 4 to 11 and group 5
    // closes 2 and 3. The empty entries keep later groups at their numbers.
    static const std::vector<int> kGroups[] = {{0, 1, 12, 25, 27}, {}, {}, {4, 5, 6, 7, 8, 9, 10, 11}, {}, {2, 3}, {}};
    if (group < 0 || group >= int(std::size(kGroups)))
        return;
    for (const int index : kGroups[group])
        CloseQuietly(index);
}

void PopupManager::CloseAllPopups()
{
    for (int i = 0; i < kCount; ++i)
        CloseQuietly(i);
}

std::set<Frame*> PopupManager::OpenPopupIds() const
{
    // Being a set, it holds one entry for popups that share a frame. Popup 33 counts too when
    // visible.
    std::set<Frame*> frames;
    for (Window* popup : popups_)
        if (popup != nullptr && popup->IsVisible())
            frames.insert(popup->GetFrame());
    return frames;
}

} // namespace UI
