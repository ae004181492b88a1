/*
 * Holds one selected index over a fixed list of tabs and turns clicks into selection changes. A
 * tab's clicked signal leads to OnTabClicked with that tab's index, UpdateTabs carries the index
 * over to the tabs' looks and stacking, and the two signals tell the owners. A slot may be null,
 * so the loops test it before use.
 */
#include "vesk/widgets/VeskProperTabGroup.h"

#include "vesk/widgets/VeskProperTab.h"

namespace UI {

VeskProperTabGroup::VeskProperTabGroup(Frame*, Object* owner, const String& name,
                                       const std::vector<VeskProperTab*>& tabs)
    : Object(name), tabs_(tabs)
{
    if (owner != nullptr)
        owner->Adopt(this);
    for (unsigned i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i] == nullptr)
            continue;
        // The captured index stays right because slots are not removed: a destroyed tab only
        // leaves a null behind.
        connections_.emplace_back(tabs_[i]->clicked.connect([this, i] { OnTabClicked(i); }));
        connections_.emplace_back(tabs_[i]->destroying.connect([this, i] { tabs_[i] = nullptr; }));
    }
    selected_ = 0u;
    UpdateTabs();
}

VeskProperTabGroup::~VeskProperTabGroup() = default;

VeskProperTab* VeskProperTabGroup::GetTab(unsigned index) const
{
    return index < tabs_.size() ? tabs_[index] : nullptr;
}

VeskProperTab* VeskProperTabGroup::GetSelectedTab() const
{
    return selected_ ? GetTab(*selected_) : nullptr;
}

void VeskProperTabGroup::SetSelectedIndex(unsigned index)
{
    if (index >= tabs_.size() || selected_ == index)
        return;
    // Stored before the signal, so a listener that asks for the selection gets the new index.
    selected_ = index;
    selectionChanged(index);
    UpdateTabs();
}

void VeskProperTabGroup::ShowTabs()
{
    for (VeskProperTab* tab : tabs_)
        if (tab != nullptr)
            tab->Show();
}

void VeskProperTabGroup::HideTabs()
{
    for (VeskProperTab* tab : tabs_)
        if (tab != nullptr)
            tab->Hide();
}

void VeskProperTabGroup::OnTabClicked(unsigned index)
{
    if (selected_ && *selected_ != index) {
        selected_ = index;
        UpdateTabs();
        selectionChanged(index);
    }
    UpdateTabs();
    if (selected_) {
        selectionChanged(*selected_);
        tabClicked(*selected_);
    }
}

void VeskProperTabGroup::UpdateTabs()
{
    if (!selected_)
        return;
    for (unsigned i = 0; i < tabs_.size(); ++i) {
        VeskProperTab* tab = tabs_[i];
        if (tab == nullptr)
            continue;
        tab->SetActive(i == *selected_);
        // Pushing the others back leaves the active tab on top where neighbours overlap.
        if (i != *selected_)
            tab->SendToBack(nullptr);
    }
}

} // namespace UI
