#pragma once

#include "ui/composite/ButtonGroupParamView.h"

namespace UI {

// A parameter-bound button group whose members are the product's skinned on/off buttons: one per
// value of an enumerated parameter, the current one on. The buttons are children of the parent
// window, which also owns the group. Without a parameter it has no buttons. UI thread only.
class VeskModButtonGroup : public ButtonGroupParamView {
public:
    VeskModButtonGroup(Frame* frame, Window* parent, const String& name, Controller::EnumParam* param);
    ~VeskModButtonGroup() override;

    Button* CreateButton(Frame* frame, Window* parent, const String& name, const String& caption) override;
};

} // namespace UI
