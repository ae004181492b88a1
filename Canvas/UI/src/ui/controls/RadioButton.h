#pragma once

#include "ui/controls/Button.h"
#include "ui/controls/ParamView.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

namespace UI {

class Text;

// One value of an enumerated parameter: selected while the parameter holds its "ButtonNumber",
// and a click writes that number. Radio buttons on one parameter are one choice without further
// wiring. Bound only to a parameter with a non-empty range; unbound, selecting changes the look
// only. The label is a disabled sibling its parent owns. UI thread only.
class RadioButton : public Button, public ParamView<unsigned> {
public:
    String GetAccessibleName() const override;
    RadioButton(Frame* frame, Window* parent, const String& name, const String& buttonText);
    ~RadioButton() override;

    // A click selected this button.
    boost::signals2::signal<void()> Selected;
    // The bound parameter's value changed.
    boost::signals2::signal<void()> ValueChanged;

    void Draw(DrawContext& context) override;
    String GetAccessibleValueText() const override { return String("RadioButton"); }
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    void OnAlphaChanged() override;
    void OnControllerChanged() override;

    virtual void AddUndoEntry();
    virtual void LayoutLabel();

    bool IsSelected() const { return selected_; }
    // Bound: true writes the number as a one-shot edit, false does nothing. Always redraws.
    void SetSelected(bool selected);
    bool IsBound() const { return bound_; }
    unsigned GetButtonNumber() const { return buttonNumber_; }
    String GetButtonText() const;
    // The label only; "ButtonText" is not written.
    void SetButtonText(const String& text);
    // Null once its parent deleted it.
    Text* GetLabel() const { return label_; }

    int labelYOffset = 0;
    int labelSpacing = 4;

private:
    void OnClicked();
    void OnParamValueChanged();
    void OnButtonNumberChanged();
    void OnButtonTextChanged();
    bool HoldsNumber() const { return GetController()->GetValue() == buttonNumber_; }

    Text* label_ = nullptr;
    unsigned buttonNumber_ = 0;
    bool bound_ = false;
    bool selected_ = false;
    boost::signals2::scoped_connection valueConnection_;
    boost::signals2::scoped_connection labelConnection_;
};

} // namespace UI
