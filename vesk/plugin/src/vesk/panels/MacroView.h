#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace UI {

class MacroController;
class VeskKnob;

// The eight macro knobs, each labelled with its number and the macro's name. Double-clicking a
// label renames the macro in place; a right click on a knob raises "Execute Macro Context" with
// the knob's edit and rename actions. The labels follow the synth element's names only. Draws
// nothing of its own. UI thread only.
class MacroView : public Window {
public:
    static constexpr uint32_t kMacroCount = 8;
    static constexpr const char* kContextCommand = "Execute Macro Context";
    // The text edit over the frame: true when accepted, text then holding what was typed.
    using TextEdit = std::function<bool(Frame& frame, const Point& at, String& text, int width)>;

    MacroView(Frame* frame, Window* parent, const String& name, MacroController* controller);
    ~MacroView() override;

    bool OnRightMouseDown(const MouseEvent&) override;

    void RenameMacro(uint32_t index);
    void OnMacroNameChanged(uint32_t index, const String& name);

    VeskKnob* GetKnob(uint32_t index) const { return index < knobs_.size() ? knobs_[index] : nullptr; }
    static String LabelFor(uint32_t index, const String& name);

    // The platform's inline edit unless replaced.
    TextEdit runTextEdit;

private:
    MacroController* controller_;
    std::array<VeskKnob*, kMacroCount> knobs_ {};
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
