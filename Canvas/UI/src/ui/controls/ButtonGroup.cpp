/*
 * Buttons are kept in a map from id to pointer, and their signals are bound to the id, not the
 * pointer, so a handler looks its button up again each time it runs. Clicks and radio changes end
 * in ActivateMember, which settles the states of an exclusive group before Selected goes out.
 * Select goes the other way, from code to buttons, and emits no group signal itself. Adopted
 * groups belong to their owner.
 */
#include "ui/controls/ButtonGroup.h"

#include "ui/controls/OnOffButton.h"
#include "ui/controls/PushButton.h"
#include "ui/controls/RadioButton.h"

#include <iterator>

namespace UI {

namespace {

// Selected, on or pressed, by the kind of button.
void SetMember(Button* button, bool on)
{
    if (auto* radio = dynamic_cast<RadioButton*>(button))
        radio->SetSelected(on);
    else if (auto* onOff = dynamic_cast<OnOffButton*>(button))
        onOff->SetOn(on);
    else
        button->SetPressed(on);
}

} // namespace

ButtonGroup::ButtonGroup(Object* owner, const String& name, bool exclusive) : Object(name), exclusive_(exclusive)
{
    if (owner != nullptr)
        owner->Adopt(this);
}

ButtonGroup::~ButtonGroup()
{
    DisconnectTracked();
    members_.clear();
}

void ButtonGroup::Add(Button* button, std::optional<unsigned> given)
{
    if (button == nullptr)
        return;
    // The map is ordered, so its last key is the largest. With ids 2 and 7 present the next one is
    // 8; gaps are not filled.
    const unsigned id = given ? *given : members_.empty() ? 0u : std::prev(members_.end())->first + 1;
    if (members_.contains(id))
        return;
    if (auto* radio = dynamic_cast<RadioButton*>(button)) {
        // Clearing a radio button may emit this too. The IsSelected test drops that case, so a
        // member being cleared does not activate itself again.
        Track(radio->ValueChanged.connect([this, id] {
            if (auto* member = dynamic_cast<RadioButton*>(Find(id)); member != nullptr && member->IsSelected())
                ActivateMember(id, false);
        }));
        Track(radio->Selected.connect([this, id] {
            if (auto* member = dynamic_cast<RadioButton*>(Find(id)); member != nullptr && member->IsSelected())
                ActivateMember(id, true);
        }));
    } else {
        button->SetMode(dynamic_cast<OnOffButton*>(button) != nullptr ? Button::Momentary : Button::Latching);
        Track(button->Clicked.connect([this, id] { ActivateMember(id, true); }));
        Track(button->RightClicked.connect([this, id] { RightClicked(id); }));
    }
    // Leaves before its window is gone, so no pointer outlives it.
    Track(button->destroying.connect([this, id, button] {
        // After Clear and a new Add the id may stand for another button, which must stay.
        if (Find(id) == button)
            members_.erase(id);
    }));
    members_[id] = button;
    OnButtonAdded(button, id);
}

Button* ButtonGroup::Find(unsigned id) const
{
    auto found = members_.find(id);
    return found == members_.end() ? nullptr : found->second;
}

void ButtonGroup::Select(Button* button)
{
    if (!exclusive_) {
        if (button != nullptr)
            SetMember(button, true);
        return;
    }
    // A copy: setting a member may run handlers that change the group.
    const std::map<unsigned, Button*> members = members_;
    // Null, or a button outside the group, matches no member and so clears them all.
    for (const auto& [id, member] : members)
        SetMember(member, member == button);
}

void ButtonGroup::ActivateMember(unsigned id, bool notify)
{
    if (exclusive_) {
        const std::map<unsigned, Button*> members = members_;
        for (const auto& [memberId, member] : members)
            if (memberId != id)
                SetMember(member, false);
        // Looked up only now, since clearing the others may have run handlers that removed it. A
        // radio button needs no setting: the handlers in Add call here once it is selected.
        Button* chosen = Find(id);
        if (auto* onOff = dynamic_cast<OnOffButton*>(chosen))
            onOff->SetOn(true);
        else if (auto* push = dynamic_cast<PushButton*>(chosen))
            push->SetPressed(true);
    }
    if (notify)
        Selected(id);
}

void ButtonGroup::GetButtons(std::vector<Button*>& buttons) const
{
    for (const auto& [id, member] : members_)
        buttons.push_back(member);
}

} // namespace UI
