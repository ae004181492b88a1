#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <vector>

namespace UI {

// What the LFO panel uses of the product's drop-down in list mode: categories of labels, a flat
// label list, selecting by category and label, and the chosen label with the category it was
// chosen in. The product's drop-down fills this in; until it does, this window keeps the lists
// and a face button "Drop Down Button" in the product's on/off button look. UI thread only.
class WavetableDropDown : public Window {
public:
    WavetableDropDown(Frame* frame, Window* parent, const String& name);
    ~WavetableDropDown() override;

    // A label chosen by the user, with the category it was shown in.
    boost::signals2::signal<void(const String& category, const String& label)> LabelChosen;

    virtual void AddCategory(const String& name, const std::vector<String>& labels);
    virtual void SetItems(const std::vector<String>& labels);
    // No match changes nothing.
    virtual void SelectCategoryByName(const String& name);
    // Ignored for a label the current category lacks; signals nothing.
    virtual void SetSelectedLabel(const String& label);
    // What a click on a row of the popup does: the category becomes current, the label is shown
    // and signalled. A category or label that is not listed does nothing.
    virtual void Choose(const String& category, const String& label);

    struct Category {
        String name;
        std::vector<String> labels;
    };
    const std::vector<Category>& GetCategories() const { return categories_; }
    const std::vector<String>& GetItems() const { return items_; }
    // Empty while no category is current.
    String GetCurrentCategory() const;
    // Empty while nothing is selected.
    const String& GetSelectedLabel() const { return selected_; }

private:
    std::vector<Category> categories_;
    std::vector<String> items_;
    int current_ = -1;
    String selected_;
};

} // namespace UI
