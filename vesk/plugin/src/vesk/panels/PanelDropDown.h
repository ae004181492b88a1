#pragma once

#include "ui/controls/ParamView.h"
#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace UI {

// The panels' selector over one enumerated parameter, reduced to what they use of the product
// drop-down: named categories of the parameter's value names, a choice by name that sets the
// parameter as one gesture with an undo entry, and the Changed notification after a user's choice.
// It draws the current value's name. Swapped for the product drop-down once that exists.
// UI thread only.
class PanelDropDown : public Window, public ParamView<unsigned> {
public:
    using Category = std::pair<String, std::vector<String>>;

    PanelDropDown(Frame* frame, Window* parent, const String& name);
    ~PanelDropDown() override;

    boost::signals2::signal<void()> Changed;

    void Draw(DrawContext& context) override;
    void OnValueChanged(unsigned value) override;

    void AddCategory(const String& name, const std::vector<String>& labels);
    // What a pick from the list does; false, changing nothing, for a name the parameter lacks.
    bool ChooseLabel(const String& label);
    unsigned GetValue() const;
    String GetShownLabel() const;
    const std::vector<Category>& GetCategories() const { return categories_; }

private:
    std::optional<unsigned> ValueOfName(const String& label) const;

    std::vector<Category> categories_;
};

} // namespace UI
