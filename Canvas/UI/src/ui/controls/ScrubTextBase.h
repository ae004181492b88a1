#pragma once

#include "ui/core/Window.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace UI {

class Font;

// The input every scrub text reads alike, whatever the type of its value: a press that resets
// (Alt, or Alt with Shift and Control) or starts a drag, drags in both axes (right and up
// increase), wheel notches, the arrow, page, Home and End keys, Shift (x 10) and Control (x 0.1)
// on all of them, Alt keeping the keys away, F2 and keypad Enter (and a double-click the control
// does not take for itself with Shift) opening the inline edit. The value, its steps, how far a
// change may go and what each change tells its owner are the derived control's. UI thread only.
template <typename Value> class ScrubTextBase : public Window {
public:
    using Window::Window;

    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;
    bool OnKeyUp(int key, unsigned flags) override;

    virtual void UpdateText() = 0;
    // The sum here: right and up both increase the value.
    virtual Value DragDelta(Value horizontal, Value vertical) { return horizontal + vertical; }

    const String& GetDisplayText() const { return text_; }
    // The width of the value's text in its font.
    int TextWidth() const;

protected:
    // The value a change starts from.
    virtual Value CurrentValue() const = 0;
    // Writes base + delta, limited as the control limits it; true when the value changed.
    virtual bool MoveValue(Value base, Value delta) = 0;
    // The value change of one pixel of drag and of one wheel step.
    virtual Value PixelStep() const = 0;
    // The change that one arrow key stands for.
    virtual Value KeyUnit() const = 0;
    virtual Value WheelMultiplier() const = 0;
    // The steps one wheel notch of 120 moves.
    virtual Value WheelStepsPerNotch() const = 0;
    // A drag follows the pointer from its last point (true) or from the press with the value at
    // the press (false).
    virtual bool DragsFromLastPoint() const = 0;
    // A linear change as the control's scale takes it (a logarithmic one, say).
    virtual Value ShapeChange(Value change) const { return change; }
    virtual unsigned FontIndex() const = 0;
    virtual void SetScrubCursor() = 0;
    virtual void OpenInlineEdit() = 0;

    // What a press, a drag, a wheel step and a key edit tell: the reset click; a press that is no
    // reset, false when it ends there instead of starting a drag; the drag's start, once the
    // capture is held, and its end; a wheel step, with whether it changed the value; the first
    // key of a key edit, with the value before it, and the key release that ends one.
    virtual void OnResetPress() = 0;
    virtual bool OnPlainPress(const MouseEvent& event) = 0;
    virtual void OnDragBegun() {}
    virtual void OnDragFinished() = 0;
    // False when the wheel is not the control's: the event is not handled.
    virtual bool OnWheelTurned() { return true; }
    virtual void OnWheelStepped(bool changed, Value before) = 0;
    virtual void OnKeyEditOpened() {}
    virtual void OnKeyEditClosed() = 0;
    // A double-click with Shift; false hands it to the inline edit.
    virtual bool OnShiftDoubleClick(const MouseEvent& event) = 0;

    bool HoldsCapture() const;
    std::shared_ptr<Font> TextFont() const;
    // Runs the inline edit centred on the text, yOffset below the control's top, as wide as the
    // control and ten more; true when accepted, text then holds what was typed.
    bool RunInlineEditOnText(String& text, int yOffset) const;
    Value KeyEditStart() const { return keyEditStart_; }

    String text_;

private:
    std::optional<Point> anchor_;
    std::optional<Value> anchorValue_;
    bool keyEditOpen_ = false;
    Value keyEditStart_ {};
};

extern template class ScrubTextBase<float>;
extern template class ScrubTextBase<double>;

// Whether a click resets the value to its default: Alt without Shift, or Alt, Shift and Control.
bool IsScrubResetClick(bool alt, bool shift, bool control);
// The steps a key moves the value (Page Up and Down ten, End and Home to the ends, the arrows one);
// none for other keys.
std::optional<float> ScrubKeySteps(int key);
// Drops a trailing "hz" and then a trailing "k" (either in any case) from typed text; the factor
// the "k" stands for, 1000, or 1.
double DropScrubUnitSuffixes(String& text);

// A change as Shift (x 10) and Control (x 0.1) make it.
template <typename Value> Value ScaledByScrubModifiers(Value change, bool shift, bool control)
{
    if (shift)
        change *= Value(10);
    if (control)
        change *= Value(0.1);
    return change;
}

// A value kept in [first, last]; first alone when the range is empty (first above last).
template <typename Value> Value ClampToScrubRange(Value value, Value first, Value last)
{
    return std::clamp(value, first, std::max(first, last));
}

} // namespace UI
