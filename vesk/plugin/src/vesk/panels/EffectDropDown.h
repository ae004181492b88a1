#pragma once

#include "ui/controls/ParamView.h"
#include "ui/core/Window.h"

#include <optional>
#include <vector>

namespace UI {

// What the effect panels use of the product drop-down, until it lands: bound by its
// "Controller Key Path" to an enumerated parameter, it lists the parameter's value names and
// shows the current one. It holds the drop-down's inner windows ("Drop Down Button", "Up Arrow",
// "Down Arrow", "Drop Down Popup" / "Drop Down List Box" / "Drop Down Items") so that layouts
// place them. UI thread only.
class EffectDropDown : public Window, public ParamView<unsigned> {
public:
    EffectDropDown(Frame* frame, Window* parent, const String& name);
    ~EffectDropDown() override;

    void OnControllerChanged() override;
    void OnValueChanged(unsigned value) override;

    // Picks the entry at an index, as a click in the list does: one edit of the parameter.
    void ChooseItem(size_t index);

    const std::vector<String>& GetItems() const { return items_; }
    // Empty while the parameter's value is outside its range.
    std::optional<size_t> GetSelectedIndex() const { return selected_; }

private:
    std::vector<String> items_;
    std::optional<size_t> selected_;
};

} // namespace UI
