#pragma once

#include "ui/controls/ParamView.h"
#include "ui/controls/ScrubTextBase.h"

#include <boost/signals2/signal.hpp>

#include <optional>

namespace UI {

// A float parameter's value as text, changed by dragging the text (right and up increase), the
// wheel, the arrow, page, Home and End keys, typing (double-click or F2; "hz" and "k" suffixes
// understood), Alt-click reset, Shift-click A/B swaps and a context menu with Copy and Paste.
// The decimals and the drag sensitivity follow the parameter's range. Finished changes ask for
// undo steps labelled "<UndoPrefix>: <value><UndoUnits>". UI thread only.
class ScrubText : public ScrubTextBase<float>, public ParamView<float> {
public:
    static constexpr const char* kClipboardFormat = "Tolvane_Audio_ScrubTextValue";

    ScrubText(Frame* frame, Window* parent, const String& name, Controller::FloatParam* param);
    ScrubText(Frame* frame, Window* parent, const String& name, const String& keyPath);
    ~ScrubText() override;

    boost::signals2::signal<void()> ValueSet;
    boost::signals2::signal<void()> Touched;
    boost::signals2::signal<void()> DragEnded;
    boost::signals2::signal<void()> DragStarted;
    boost::signals2::signal<void()> WheelChanged;
    boost::signals2::signal<void()> KeyEditEnded;
    boost::signals2::signal<void()> FocusGained;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    String GetAccessibleDescriptionText() const override { return Object::GetName(); }
    bool RefusesFocus() const override { return false; }
    void OnEnabledChanged() override { InvalidateAll(); }
    void OnFocusGained() override { FocusGained(); }
    bool OnRightMouseDown(const MouseEvent&) override;

    void UpdateText() override;
    virtual void RunInlineEdit();
    virtual bool StepValue(float delta);
    virtual void ApplyEditText(const String& text);
    virtual void ResetToDefault();

    void SetDecimals(int decimals);
    void SetWheelDeltaMultiplier(float multiplier);
    void SetHandCursor();
    void SetValueOneShot(float value);
    // 0 copy, 1 paste; others nothing.
    void OnContextMenuCommand(int command);
    void AddUndoEntry();

    int GetDecimals() const { return decimals_; }
    float GetDragSensitivity() const { return dragSensitivity_; }
    // The inline edit's start text: the value at the "Inline Edit Decimal Precision" when set.
    String GetEditText() const;

    // Written directly by derived controls.
    float keyStep = 1.0f;
    bool dottedUnderline = false;
    // Recomputed from the range; derived controls may override it afterwards.
    float& DragSensitivity() { return dragSensitivity_; }

protected:
    void OnControllerChanged() override;
    void OnValueChanged(float value) override;

    // The scrub input: the parameter's value, stepped from where it is now along the pointer's
    // way, every change a one-shot edit.
    float CurrentValue() const override { return GetController()->GetValue(); }
    bool MoveValue(float, float delta) override { return StepValue(delta); }
    float PixelStep() const override { return dragSensitivity_; }
    float KeyUnit() const override { return keyStep; }
    float WheelMultiplier() const override;
    float WheelStepsPerNotch() const override { return 1.0f; }
    bool DragsFromLastPoint() const override { return true; }
    unsigned FontIndex() const override { return 0u; }
    void SetScrubCursor() override { SetHandCursor(); }
    void OpenInlineEdit() override { RunInlineEdit(); }
    void OnResetPress() override;
    bool OnPlainPress(const MouseEvent& event) override;
    void OnDragBegun() override;
    void OnDragFinished() override;
    bool OnWheelTurned() override;
    void OnWheelStepped(bool changed, float before) override;
    void OnKeyEditOpened() override { BeginGesture(); }
    void OnKeyEditClosed() override;
    bool OnShiftDoubleClick(const MouseEvent& event) override;

private:
    void Initialise();
    // Writes the remembered value and remembers the one it replaced.
    void SwapWithRemembered();
    String FormatValue(float value) const;

    float rememberedValue_ = 0.0f;
    bool rememberedValid_ = false;
    float dragSensitivity_ = 0.1f;
    int decimals_ = 1;
    bool decimalsFixed_ = false;
    unsigned clipboardFormat_ = 0;
    std::optional<unsigned> editPrecision_;
};

// What typed text means to a scrub text: a number alone, after a trailing "hz" is dropped and
// then a trailing "k" multiplies by 1000 (either in any case); a comma, a point or the locale's
// separator as the decimal point. None for anything else and for values that are not finite.
std::optional<float> ParseScrubValueText(const String& text);

// The value change for a drag of pixelDelta pixels from value on a logarithmic scale over the
// range, the range mapped onto the pixel span ([0, 100] unless span.last >= span.first). The
// result is not clamped.
float LogScaleDragDelta(float pixelDelta, float value, value_range<float> range, value_range<float> pixelSpan);

} // namespace UI
