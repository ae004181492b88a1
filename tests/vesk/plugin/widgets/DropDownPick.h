#pragma once

#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskMultiListBox.h"

#include <algorithm>
#include <string>
#include <vector>

namespace DropDownPick {

// Picks a label as clicks in the list do: its category (each in turn until one shows the label),
// then the label's row of the items column. False when no row shows it.
inline bool Choose(UI::VeskDropDown& dropDown, const String& label)
{
    UI::VeskMultiListBox& list = *dropDown.GetListBox();
    const size_t categories = dropDown.GetCategoryCount();
    for (size_t category = 0; category < std::max<size_t>(categories, 1); ++category) {
        if (categories > 0)
            list.SelectRow(0, category, true);
        for (size_t row = 0; row < list.GetRowCount(1); ++row)
            if (list.GetRow(1, row)->GetLabel() == label) {
                list.SelectRow(1, row, true);
                return true;
            }
    }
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
