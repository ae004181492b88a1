/*
 * Ties four toggle buttons to four consecutive popups of the popup manager. Turning a button on
 * places its popup and shows it, turning it off closes it, and the manager's visibility signal
 * turns the button off when its popup is hidden some other way. Popup indices are the first index
 * plus the effect number, so with a first index of 10 effect 2 is popup 12.
 */
#include "vesk/panels/EffectPopovers.h"

#include "vesk/panels/PopupManager.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include <algorithm>

namespace UI {

EffectPopovers::EffectPopovers(PopupManager* popups, uint32_t firstIndex, const Offsets& offsets)
    : popups_(popups), first_(firstIndex), offsets_(offsets)
{
    // A null manager is accepted: the buttons can still be made, but toggling them opens nothing.
    if (popups_ != nullptr)
        visibility_ = popups_->EffectPopupChanged.connect(
            [this](int index, bool shown) { OnPopupVisibilityChanged(index, shown); });
}

VeskProperOnOffButton* EffectPopovers::Add(Frame* frame, Window* parent, size_t effect, const char* effectName)
{
    auto* button = new VeskProperOnOffButton(frame, parent, String("%1 Popover").Arg(String(effectName)), String(),
                                             VeskProperOnOffButton::Popover,
                                             static_cast<Controller::BoolParam*>(nullptr));
    // An effect number of 4 or more makes at() throw.
    buttons_.at(effect) = button;
    const uint32_t index = first_ + uint32_t(effect);
    // Assigning the scoped connection drops the one held before, so adding an effect twice leaves
    // just the newer button connected.
    toggled_.at(effect) = button->Changed.connect([this, index] { OnToggled(index); });
    return button;
}

void EffectPopovers::OnToggled(uint32_t index)
{
    if (index < first_ || index >= first_ + 4 || popups_ == nullptr)
        return;
    if (buttons_[index - first_]->IsOn()) {
        // Placed before it is shown, so the popup does not appear at its old position first.
        Position(index);
        popups_->ShowPopup(int(index));
    } else {
        popups_->ClosePopup(int(index));
    }
}

void EffectPopovers::Position(uint32_t index)
{
    Window* popup = popups_ != nullptr ? popups_->GetPopup(int(index)) : nullptr;
    if (index < first_ || index >= first_ + 4 || popup == nullptr)
        return;
    const Point offset = offsets_[index - first_];
    const Point at = buttons_[index - first_]->GetAbsolutePosition();
    int x = at.x - offset.x, y = at.y - offset.y;
    // Beside a button near the editor's edge the popup would be cut off, its close button with it.
    if (const Window* owner = popup->GetParent()) {
        // With an owner 900 wide and a popup 300 wide, x = 700 becomes 600. The lower bound is
        // applied last, so a popup larger than its owner starts at 0.
        x = std::max(std::min(x, owner->Width() - popup->Width()), 0);
        y = std::max(std::min(y, owner->Height() - popup->Height()), 0);
    }
    popup->SetPosition(x, y);
}

void EffectPopovers::PositionOpen()
{
    // Slots whose button was never added are null and are skipped.
    for (size_t i = 0; i < 4; ++i)
        if (buttons_[i] != nullptr && buttons_[i]->IsOn())
            Position(first_ + uint32_t(i));
}

void EffectPopovers::OnPopupVisibilityChanged(int index, bool shown)
{
    // The signal also reports popups outside this group, so foreign indices are dropped here.
    if (shown || index < int(first_) || index >= int(first_) + 4)
        return;
    if (VeskProperOnOffButton* button = buttons_[size_t(index) - first_])
        button->SetOn(false);
}

void EffectPopovers::CloseIfOpen(size_t effect)
{
    if (buttons_.at(effect)->IsOn() && popups_ != nullptr)
        popups_->ClosePopup(int(first_ + effect));
}

void EffectPopovers::CloseAll()
{
    if (popups_ != nullptr)
        for (uint32_t i = 0; i < 4; ++i)
            popups_->ClosePopup(int(first_ + i));
}

} // namespace UI
