#pragma once

#include "ui/controls/Button.h"
#include "ui/controls/ParamView.h"
#include "ui/controls/PulseOverlayTimer.h"

#include <boost/signals2/signal.hpp>

#include <memory>

namespace UI {

class MultiText;

struct CheckBoxOptions {
    bool noAltReset = false;
};

// A square box bound to a boolean parameter, filled while it is true, with a label beside it. A
// click on the box or the label toggles the parameter as one edit, an Alt-click resets it; a
// user change asks for an undo step "<UndoPrefix>: On" or ": Off". The label is a sibling the
// check box owns. Never registered with a pulse timer. UI thread only.
class CheckBox : public Button, public ParamView<bool>, public PulseOverlayTimerClient {
public:
    std::optional<String> GetAccessibleValue() const override { return String(IsChecked() ? "1" : "0"); }
    int32_t GetAccessibleRole() const override;
    int32_t GetAccessibleStateBits() const override;
    bool HasAccessibleEnterShortcut() const override { return true; }
    bool SetAccessibleValue(const String& text) override;
    using Options = CheckBoxOptions;

    CheckBox(Frame* frame, Window* parent, const String& name, const String& label, const String& keyPath,
             Options options = {});
    CheckBox(Frame* frame, Window* parent, const String& name, const String& label, Controller::BoolParam* param,
             Options options = {});
    ~CheckBox() override;

    // After every user change (toggle or reset).
    boost::signals2::signal<void()> Toggled;
    // After SetChecked changed the parameter.
    boost::signals2::signal<void()> ValueChanged;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    String GetAccessibleValueText() const override { return String("CheckBox"); }
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    void OnStyleRefresh() override { UpdateLabelColour(); }
    void OnAlphaChanged() override;
    void OnPulse(int, uint8_t) override {}

    virtual void OnLabelChanged();
    virtual void OnUserChange();
    virtual void OnPulseStateChanged() {}
    virtual void LayoutLabel();

    bool IsChecked() const;
    // A one-shot edit and ValueChanged, when the value differs; no undo step, no Toggled.
    void SetChecked(bool checked);
    void Toggle();
    void ResetToDefault();
    void SetLabelXOffset(int offset);
    void SetLabelYOffset(int offset);
    void UpdateLabelColour();
    MultiText* GetLabel() const { return label_.get(); }

    // Cleared by skinned check boxes that colour their labels themselves.
    bool autoLabelColour = true;
    // The drawn box's inner square while checked; a palette may switch it off.
    bool fillWhenChecked = true;
    int labelSpacing = 4;

protected:
    void OnValueChanged(bool value) override;
    void AddUndoEntry();
    void OnLabelClicked();

private:
    void SetupLabel(Options options, const String& label);

    std::unique_ptr<MultiText> label_;
    int labelXOffset_ = 0;
    int labelYOffset_ = 0;
};

} // namespace UI
