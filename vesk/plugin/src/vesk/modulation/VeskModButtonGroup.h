#pragma once

#include "ui/composite/ButtonGroupParamView.h"

namespace Controller {
class BoolParam;
}

namespace UI {

// A parameter-bound button group whose members are the product's skinned on/off buttons: one per
// value of an enumerated parameter, or a false and a true button for a boolean one, the current
// one on. A boolean parameter takes precedence when both are given. The buttons are children of
// the parent window, which also owns the group. Without a parameter it has no buttons. UI thread
// only.
class VeskModButtonGroup : public ButtonGroupParamView {
public:
    VeskModButtonGroup(Frame* frame, Window* parent, const String& name, Controller::BoolParam* boolParam,
                       Controller::EnumParam* enumParam);
    ~VeskModButtonGroup() override;

    Button* CreateButton(Frame* frame, Window* parent, const String& name, const String& caption) override;

    // The captions of a boolean group's buttons.
    static constexpr const char* kFalseLabel = "Off";
    static constexpr const char* kTrueLabel = "On";

private:
    void CreateBoolButtons(Frame* frame, Window* parent);
    void OnBoolButtonSelected(unsigned id);

    Controller::BoolParam* boolParam_;
};

} // namespace UI
