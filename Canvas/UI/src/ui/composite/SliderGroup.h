#pragma once

#include "ui/controls/ParamView.h"
#include "ui/controls/SliderScale.h"
#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace UI {

class Slider;
class Text;

enum class Orientation : int { kHorizontal = 0, kVertical = 1 };
inline constexpr const char* kOrientationNames[] = {"Horizontal", "Vertical"};

// The root of slider groups: a window that is also the view of one float parameter.
class SliderGroupBase : public Window, public ParamView<float> {
public:
    // The design tools pick it whole, never one of its parts.
    bool IsPickedWhole() const override { return true; }
    String GetAccessibleName() const override;
    std::optional<String> GetAccessibleValue() const override;
    std::optional<String> GetAccessibleLimit(bool minimum) const override;
    int32_t GetAccessibleRole() const override;
    bool HasAccessibleEnterShortcut() const override { return true; }
    String GetAccessibleDefaultAction() const override { return String("Edit"); }
    bool SetAccessibleValue(const String& text) override;
    SliderGroupBase(Frame* frame, Window* parent, const String& name, Controller::FloatParam* controller);

    virtual String GetLabelText() const = 0;
    virtual Slider* GetSlider() const = 0;
    // Sets the parameter inside a gesture of its own when none is open; no signal, no undo label.
    virtual void SetParamValue(float value);

    String GetAccessibleValueText() const override { return String("SliderGroupBase"); }
    // A control: a leaf of the accessibility tree.
    bool RefusesFocus() const override { return false; }
};

// How a typed value is read: the group's scale, range, special ends and rounding.
struct TypedValueRules {
    int scaleType = 0;
    float minimum = 0.0f;
    float maximum = 1.0f;
    std::optional<float> lowSpecial;
    String lowText;
    std::optional<float> highSpecial;
    String highText;
    bool integerValues = false;
    std::optional<double> quantum;
};

// One float parameter shown by a slider (created by subclasses) with its readout, a label, a
// second label and a unit label around it. Positions map to values through a scale type; every
// user action on the slider becomes a parameter gesture and an undo label
// "<UndoPrefix>: <readout><UndoUnits>". UI thread only.
class SliderGroup : public SliderGroupBase {
public:
    boost::signals2::connection ConnectAccessibleChange(const std::function<void()>& changed) override
    {
        return ValueSet.connect(changed);
    }
    SliderGroup(Frame* frame, Window* parent, const String& name, const String& unused, Orientation orientation,
                Controller::FloatParam* controller);
    ~SliderGroup() override;

    boost::signals2::signal<void()> ValueSet;
    boost::signals2::signal<void()> FocusGained;
    boost::signals2::signal<void()> FocusLost;
    boost::signals2::signal<void()> EditRequested;
    boost::signals2::signal<void()> Interaction;
    boost::signals2::signal<void(SliderGroup*)> ValueReset;

    Slider* GetSlider() const override { return slider_; }
    String GetAccessibleValueText() const override { return String("SliderGroup"); }

    virtual Text* GetLabel() const { return label_; }
    virtual float PositionToValue(unsigned position) const;
    virtual unsigned ValueToPosition(float value) const;
    virtual void ShowReadout(bool show);
    virtual void RememberValue();
    virtual void OnSliderMoved(unsigned position);
    virtual void OnSliderFineDragged(unsigned start, int offset);
    virtual void OnSliderDragged() {}
    virtual void OnSliderReleased();
    virtual void OnValueTextEntered(const String& text);
    // 0 Copy, 1 Paste, 2 Edit; others do nothing.
    virtual void OnMenuCommand(unsigned command);
    virtual void UpdateLabelVisibility();
    virtual void AddUndoEntry();
    virtual void UpdateSliderPosition();
    virtual void UpdateReadout();
    virtual void UpdateMarker();
    virtual void OnScaleTypeChanged() {}
    virtual void ResetToDefault();
    virtual void BeginGesture();
    virtual void EndGesture();
    virtual void OnSliderKeyStepped(bool increase, std::optional<int> steps, int repeat);
    virtual void OnSliderKeyReleased();
    virtual void FocusSlider();
    virtual std::pair<float, float> GetRange() const;
    virtual void ConnectSlider();
    virtual void SetValue(float value);

    void SetDecimals(int decimals);
    void SetMaxDecimals(int decimals);
    void SetLowSpecialValue(std::optional<float> value, const String& text);
    void SetUnitLabelText(const String& text);
    void SetUnitLabelOffsets(int x, int y);
    void MatchSliderLockedSize();
    float SnapValue(float value) const;

    // The value a typed text stands for (clamped and snapped, or a special end); none when the
    // text is no number or no special text. Never NaN or infinite unless a special end is.
    static std::optional<float> ReadTypedValue(const TypedValueRules& rules, const String& text);
    // The readout text of a value, as UpdateReadout writes it (specials aside).
    String FormatReadout(float value) const;

    Window* GetFocusDelegate() const override;
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    void OnColorChanged() override;
    void OnAlphaChanged() override;
    void ApplyMetric(int index, int value) override;
    bool OnMouseDown(const MouseEvent&) override;
    // The frame's menu with Copy, Paste and Edit over the slider or the label's extent.
    bool OnRightMouseDown(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;

    float GetRememberedValue() const { return rememberedValue_; }
    int GetScaleType() const { return scaleType_; }
    float GetInverseRatioPercent() const { return inverseRatioPercent_; }
    std::optional<unsigned> GetInlineEditPrecision() const { return inlineEditPrecision_; }
    bool IsKeyboardGestureActive() const { return keyboardGesture_; }
    int GetDecimals() const { return decimals_; }

    // Plain members that subclasses set.
    bool inverted = false;
    std::optional<float> highSpecialValue;
    String highSpecialText;
    bool automaticDecimals = false;
    std::optional<int> digitLimit;
    std::optional<int> integerDigitLimit;
    bool plusSign = false;
    bool menuCopyAndPaste = true;
    bool menuEdit = true;
    std::optional<float> markerValue;
    std::optional<float> wheelStep;
    std::optional<float> stepExponentOffset;
    bool stepByPositions = false;
    bool integerValues = false;
    std::optional<double> valueQuantum;

protected:
    void OnValueChanged(float value) override;
    bool IsRatioScale() const { return scaleType_ == 2 || scaleType_ == 3; }
    float CurrentValue() const { return GetController()->GetValue(); }
    float ClampToRange(float value) const;
    bool IsActiveSpecial(float value) const;
    TypedValueRules Rules() const;
    unsigned SliderMaximum() const;

    unsigned clipboardFormat_ = 0;
    int labelXOffset_ = 0;
    int labelYOffset_ = 0;
    int unitLabelXOffset_ = 0;
    int unitLabelYOffset_ = 0;
    std::optional<float> lowSpecialValue_;
    String lowSpecialText_;
    Text* label_ = nullptr;
    Text* secondLabel_ = nullptr;
    Text* unitLabel_ = nullptr;
    Slider* slider_ = nullptr;

private:
    void RegisterProperties(Orientation orientation);
    void OnOrientationProperty();
    void OnScaleTypeProperty();
    void OnInverseRatioProperty();
    void OnEditPrecisionProperty();
    int IntProperty(const char* name) const;
    std::vector<Text*> TextWindows() const;
    bool ClipboardHasValue() const;

    boost::signals2::connection sliderConnection_;
    std::vector<boost::signals2::scoped_connection> connections_;
    // To the items of the menu this group filled last.
    std::vector<boost::signals2::scoped_connection> menuConnections_;
    float rememberedValue_ = 0.0f;
    int scaleType_ = 0;
    float inverseRatioPercent_ = 50.0f;
    int decimals_ = 1;
    int maxDecimals_ = 2;
    bool keyboardGesture_ = false;
    std::optional<unsigned> inlineEditPrecision_;
};

} // namespace UI
