#pragma once

#include "ui/controls/ParamView.h"
#include "ui/controls/SliderScale.h"
#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>

namespace UI {

class Text;

// The rotary control of one float parameter: an integer position in 1..20000 mapped to the
// value through a scale type, changed by vertical drags (100 pixels for the whole travel), the
// wheel, the arrow and page keys, resets, Shift-click A/B swaps, typing over the readout and
// value copy and paste. Its default look is a disc, an outline and a pointer dot; it owns a
// readout, a label and a unit text. Finished user changes ask for undo steps labelled
// "<UndoPrefix>: <value><UndoUnits>". UI thread only.
class Knob : public Window, public ParamView<float> {
public:
    // The design tools pick it whole, never one of its parts.
    bool IsPickedWhole() const override { return true; }
    String GetAccessibleName() const override;
    void WriteAutomationClass(TestAutomation::AutomationResponse& response) override;
    static constexpr const char* kClipboardFormat = "Tolvane_Audio_KnobValue";

    Knob(Frame* frame, Window* parent, const String& name, const String& label, const String& keyPath,
         int readoutDecimals);
    Knob(Frame* frame, Window* parent, const String& name, const String& label, Controller::FloatParam* param,
         int readoutDecimals);
    // Bound when its "Controller Key Path" property is set.
    Knob(Frame* frame, Window* parent, const String& name, const String& label, int readoutDecimals);
    ~Knob() override;
    using Window::SetPosition;

    boost::signals2::signal<void(int)> PositionChanged;
    boost::signals2::signal<void(int)> Stepped;
    boost::signals2::signal<void()> ResetToDefault;
    boost::signals2::signal<void()> Clicked; // fired only by subclasses
    boost::signals2::signal<void()> RightClicked;
    boost::signals2::signal<void()> DragStarted;
    boost::signals2::signal<void()> DragEnded;

    void Draw(DrawContext& context) override;
    bool IsValueControl() const override { return true; }
    String GetAccessibleValueText() const override { return String("Knob"); }
    bool RefusesFocus() const override { return false; }
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;
    bool OnRightMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;
    bool OnKeyUp(int key, unsigned flags) override;

    virtual void SetLabel(const String& label);
    virtual void SetPositionIfChanged(int position);
    virtual void SetPosition(int position);
    virtual void SetValue(float value);
    virtual float TransformValue(float value) { return value; }
    virtual void UpdateReadout();
    virtual void RunInlineEdit();
    // 0 copy, 1 paste, 2 hide the frame's menu and type a value; others nothing.
    virtual void ClipboardCommand(int command);
    virtual String FormatClipboardText(float value);
    // A number alone; none for anything else and for values that are not finite.
    virtual std::optional<float> ParseValueText(const String& text);
    virtual void AddUndoEntry();
    virtual bool IsDragging() const { return dragging_; }

    // What the inline edit does with accepted text: parsed, clamped, set, one undo step.
    // False when it is no number.
    bool ApplyEditText(const String& text);

    void SetScaleType(int type);
    int GetScaleType() const { return scaleType_; }
    void SetAngleRange(float start, float end);
    void ShowLabel(bool show);
    void ShowReadout(bool show);
    value_range<float> GetValueRange() const;
    float AngleForPosition(int position) const;
    float AngleForValue(float value) const;
    void StepBy(float delta, int basePosition);
    void Nudge(float delta) { StepBy(delta, position_); }

    int GetPosition() const { return position_; }
    value_range<int32_t> GetPositionRange() const { return positionRange_; }
    // For derived knobs with a coarser travel; the position follows the value.
    void SetPositionRange(value_range<int32_t> range);
    Text* GetReadout() const { return readout_; }
    Text* GetLabelText() const { return labelText_; }
    Text* GetUnit() const { return unit_; }
    int DiscExtent() const;
    int DotDiameter() const;
    // The band around the readout's centre where a double-click types a value (knob coordinates).
    Rect ReadoutHotZone() const;

    // Written directly by derived controls.
    float wheelMultiplier = 1.0f;
    float modifierFactor = 10.0f;
    std::optional<float> fixedKeyStep;
    int readoutDecimals;
    std::optional<value_range<float>> customValueRange;
    float ratioPercent = 50.0f;
    int hotZoneWidth = 50;
    uint32_t dotColor = 0xFFFFFFFFu;
    uint32_t outlineColor = 0xFFFFFFFFu;
    uint32_t discColor = 0xFF212121u;

protected:
    void OnValueChanged(float value) override;
    void UpdatePositionFromValue();

private:
    void Initialise();
    void ResetValue();
    bool HoldsCapture() const;
    float PositionSpan() const;
    String ReadoutText(float value) const;

    String label_;
    int position_ = 0;
    value_range<int32_t> positionRange_ {1, 20000};
    float startAngle_ = 3.9269909f;
    float endAngle_ = -0.7853982f;
    float rememberedValue_ = 0.0f;
    int scaleType_ = 0;
    Point dragAnchor_;
    bool dragging_ = false;
    int dragBase_ = 0;
    bool dragActive_ = false;
    int positionAtPress_ = 0;
    int positionAtKey_ = 0;
    bool keyEditOpen_ = false;
    Text* readout_ = nullptr;
    Text* labelText_ = nullptr;
    Text* unit_ = nullptr;
    unsigned clipboardFormat_ = 0;
};

} // namespace UI
