/*
 * Keeps the drop-down's categories, flat item list, current category and chosen label. The lists
 * must be filled before anything is selected, because selecting looks names up in what is already
 * stored and ignores a miss. SetSelectedLabel changes the label silently, while Choose moves
 * category and label together and then emits LabelChosen.
 */
#include "vesk/modulation/WavetableDropDown.h"

#include "vesk/widgets/VeskProperOnOffButton.h"

#include "ui/core/PropertyTypes.h"

#include <algorithm>

namespace UI {

WavetableDropDown::WavetableDropDown(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    AddProperty<unsigned>(String("Selection Color"), String(PropertyType::kColor), 0xFF53BCD2u);
    new VeskProperOnOffButton(frame, this, String("Drop Down Button"));
}

WavetableDropDown::~WavetableDropDown() = default;

void WavetableDropDown::AddCategory(const String& name, const std::vector<String>& labels)
{
    categories_.push_back({name, labels});
}

void WavetableDropDown::SetItems(const std::vector<String>& labels) { items_ = labels; }

void WavetableDropDown::SelectCategoryByName(const String& name)
{
    // With duplicate names the first category added wins.
    const auto found = std::find_if(categories_.begin(), categories_.end(),
                                    [&name](const Category& category) { return category.name == name; });
    if (found != categories_.end())
        current_ = static_cast<int>(found - categories_.begin());
}

void WavetableDropDown::SetSelectedLabel(const String& label)
{
    if (std::find(items_.begin(), items_.end(), label) == items_.end())
        return;
    // Without categories the flat list alone decides. With them, an index of -1 means none is
    // current and must be caught before it is used as a subscript.
    if (!categories_.empty()) {
        if (current_ < 0)
            return;
        const std::vector<String>& labels = categories_[static_cast<size_t>(current_)].labels;
        if (std::find(labels.begin(), labels.end(), label) == labels.end())
            return;
    }
    selected_ = label;
}

void WavetableDropDown::Choose(const String& category, const String& label)
{
    const int before = current_;
    SelectCategoryByName(category);
    // A failed lookup leaves the old index in place, so the name is compared again to tell a miss
    // from a hit.
    if (current_ < 0 || categories_[static_cast<size_t>(current_)].name != category) {
        current_ = before;
        return;
    }
    const std::vector<String>& labels = categories_[static_cast<size_t>(current_)].labels;
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) {
        current_ = before;
        return;
    }
    selected_ = label;
    // Emitted last, so a handler that reads the getters already sees the new category and label.
    LabelChosen(category, label);
}

String WavetableDropDown::GetCurrentCategory() const
{
    return current_ < 0 ? String() : categories_[static_cast<size_t>(current_)].name;
}

} // namespace UI
