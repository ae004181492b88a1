#pragma once

#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskMultiListBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include <algorithm>
#include <string>
#include <vector>

namespace DropDownPick {

// Picks a label as the user does: opens the drop-down, selects its category (the one named, or
// each in turn until one shows the label), then the label's row of the items column, which closes
// it. False, closed again, when no row shows the label.
inline bool Choose(UI::VeskDropDown& dropDown, const String& label, const String& inCategory = String())
{
    dropDown.GetButton()->SetOn(true);
    UI::VeskMultiListBox& list = *dropDown.GetListBox();
    const size_t categories = dropDown.GetCategoryCount();
    for (size_t category = 0; category < std::max<size_t>(categories, 1); ++category) {
        if (categories > 0) {
            if (!inCategory.IsEmpty() && list.GetRow(0, category)->GetLabel() != inCategory)
                continue;
            list.SelectRow(0, category, true);
        }
        for (size_t row = 0; row < list.GetRowCount(1); ++row)
            if (list.GetRow(1, row)->GetLabel() == label) {
                list.SelectRow(1, row, true);
                return true;
            }
    }
    dropDown.ClosePopup();
    return false;
}

// The rows a column of the drop-down's list shows, in order.
inline std::vector<std::string> Rows(const UI::VeskDropDown& dropDown, size_t column)
{
    std::vector<std::string> rows;
    UI::VeskMultiListBox& list = *dropDown.GetListBox();
    for (size_t row = 0; row < list.GetRowCount(column); ++row)
        rows.emplace_back(list.GetRow(column, row)->GetLabel().CStr());
    return rows;
}

} // namespace DropDownPick
