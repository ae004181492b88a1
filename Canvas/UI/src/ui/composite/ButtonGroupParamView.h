#pragma once

#include "ui/controls/ButtonGroup.h"

#include <boost/signals2/signal.hpp>

namespace Controller {
class EnumParam;
}

namespace UI {

class Frame;
class Window;

// An enumerated parameter as a row of exclusive buttons, one per value, the current value's
// selected; a click writes its value as one gesture and offers an undo label. Subclasses choose
// the kind of button and call CreateButtons once they are built. The buttons are children of the
// parent window, which also owns the group. UI thread only.
class ButtonGroupParamView : public ButtonGroup {
public:
    ButtonGroupParamView(Frame* frame, Window* parent, const String& name, Controller::EnumParam* param);
    ~ButtonGroupParamView() override;

    // "<undoPrefix>: <value name>" after a click changed the value.
    boost::signals2::signal<void(const String&)> UndoLabel;

    virtual Button* CreateButton(Frame* frame, Window* parent, const String& name, const String& caption) = 0;

    // One button per value of the range, named by its zero-based index, under the value as id.
    void CreateButtons();
    void OnParamChanged();
    void OnButtonSelected(unsigned id);
    void PostUndoLabel();

    // Assigned by the owner after construction.
    String undoPrefix;

private:
    Frame* frame_;
    Window* parent_;
    Controller::EnumParam* param_;
};

} // namespace UI
