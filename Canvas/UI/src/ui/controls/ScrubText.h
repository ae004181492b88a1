#pragma once

#include "ui/controls/ParamView.h"
#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <optional>

namespace UI {

// A float parameter's value as text, changed by dragging the text (right and up increase), the
// wheel, the arrow, page, Home and End keys, typing (double-click or F2; "hz" and "k" suffixes
// understood), Alt-click reset, Shift-click A/B swaps and a context menu with Copy and Paste.
// The decimals and the drag sensitivity follow the parameter's range. Finished changes ask for
// undo steps labelled "<UndoPrefix>: <value><UndoUnits>". UI thread only.
class ScrubText : public Window, public ParamView<float> {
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
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;
    bool OnKeyUp(int key, unsigned flags) override;

    virtual void UpdateText();
    virtual void RunInlineEdit();
    virtual float DragDelta(float horizontal, float vertical) { return horizontal + vertical; }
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

    const String& GetDisplayText() const { return text_; }
    int GetDecimals() const { return decimals_; }
    float GetDragSensitivity() const { return dragSensitivity_; }
    // The inline edit's start text: the value at the "Inline Edit Decimal Precision" when set.
    String GetEditText() const;

    // Written directly by derived controls.
    float keyStep = 1.0f;
    bool dottedUnderline = false;
    // Recomputed from the range; derived controls may override it afterwards.
    float& DragSensitivity() { return dragSensitivity_; }
    // The width of the value's text in its font.
    int TextWidth() const;

protected:
    void OnControllerChanged() override;
    void OnValueChanged(float value) override;

private:
    void Initialise();
    bool HoldsCapture() const;
    // Writes the remembered value and remembers the one it replaced.
    void SwapWithRemembered();
    String FormatValue(float value) const;

    bool keyEditOpen_ = false;
    float keyEditStart_ = 0.0f;
    float rememberedValue_ = 0.0f;
    bool rememberedValid_ = false;
    String text_;
    std::optional<Point> lastDrag_;
    float dragSensitivity_ = 0.1f;
    int decimals_ = 1;
    bool decimalsFixed_ = false;
    unsigned clipboardFormat_ = 0;
    std::optional<unsigned> editPrecision_;
};

// The parts of a scrub text's input every scrub text reads alike (the toolkit's float one and the
// product's double one).
// Whether a click resets the value to its default: Alt without Shift, or Alt, Shift and Control.
bool IsScrubResetClick(bool alt, bool shift, bool control);
// The steps a key moves the value (Page Up and Down ten, End and Home to the ends, the arrows one);
// none for other keys.
std::optional<float> ScrubKeySteps(int key);
// Drops a trailing "hz" and then a trailing "k" (either in any case) from typed text; the factor
// the "k" stands for, 1000, or 1.
double DropScrubUnitSuffixes(String& text);

// What typed text means to a scrub text: a number alone, after a trailing "hz" is dropped and
// then a trailing "k" multiplies by 1000 (either in any case); a comma, a point or the locale's
// separator as the decimal point. None for anything else and for values that are not finite.
std::optional<float> ParseScrubValueText(const String& text);

// The value change for a drag of pixelDelta pixels from value on a logarithmic scale over the
// range, the range mapped onto the pixel span ([0, 100] unless span.last >= span.first). The
// result is not clamped.
float LogScaleDragDelta(float pixelDelta, float value, value_range<float> range, value_range<float> pixelSpan);

} // namespace UI
