/*
 * Turns mouse, wheel and key events into changes of one value that the derived control stores.
 * Drags, wheel steps and keys all end in MoveValue as a base plus a delta. A press that starts a
 * drag takes the capture and records an anchor point and value, moves measure against them, and
 * the release clears them. Key presses join into one edit that lasts from the first stepping key
 * until a key release. The instantiations at the end supply the bodies for float and double.
 */
#include "ui/controls/ScrubTextBase.h"

#include "ui/controls/InlineTextEdit.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/VirtualKeys.h"

namespace UI {

template <typename Value> bool ScrubTextBase<Value>::HoldsCapture() const
{
    return GetFrame()->GetCaptureWindow() == this;
}

template <typename Value> std::shared_ptr<Font> ScrubTextBase<Value>::TextFont() const
{
    Canvas* canvas = GetCanvas();
    return canvas != nullptr ? canvas->GetFont(FontIndex(), false) : nullptr;
}

template <typename Value> int ScrubTextBase<Value>::TextWidth() const
{
    const std::shared_ptr<Font> font = TextFont();
    return font != nullptr ? font->GetStringWidth(text_) : 0;
}

template <typename Value> bool ScrubTextBase<Value>::RunInlineEditOnText(String& text, int yOffset) const
{
    Frame* frame = GetFrame();
    if (frame == nullptr)
        return false;
    const Point at = GetAbsolutePosition();
    // The edit is centred on the middle of the text, not of the control. Without a canvas or font
    // TextWidth is 0, which puts that centre at the control's left edge.
    return UI::RunInlineEdit(*frame, {at.x + TextWidth() / 2, at.y + yOffset}, text, Width() + 10, 1);
}

template <typename Value> bool ScrubTextBase<Value>::OnMouseDown(const MouseEvent& event)
{
    if (IsScrubResetClick(event.modifiers.Alt(), event.modifiers.Shift(), event.modifiers.Control())) {
        OnResetPress();
        return true;
    }
    // A false here still counts as handled, but no capture is taken, so the moves and the release
    // that follow are ignored.
    if (!OnPlainPress(event))
        return true;
    GetFrame()->SetCaptureWindow(this);
    anchor_ = event.position;
    anchorValue_ = CurrentValue();
    SetScrubCursor();
    OnDragBegun();
    return true;
}

template <typename Value> bool ScrubTextBase<Value>::OnMouseMove(const MouseEvent& event)
{
    if (!HoldsCapture() || !anchor_ || !anchorValue_)
        return false;
    const bool fromLast = DragsFromLastPoint();
    // Only a drag from the last point may stop here, where the delta would be zero. A drag
    // measured from the press must go on, because returning to the press point has to bring the
    // starting value back.
    if (fromLast && *anchor_ == event.position)
        return true;
    const Value step = PixelStep();
    // Screen y grows downwards, so the vertical difference is taken the other way round. With a
    // step of 0.5, a move from (10, 20) to (14, 17) gives 2 and 1.5, by default 3.5 in all, and 35
    // with Shift.
    Value delta = DragDelta(static_cast<Value>(event.position.x - anchor_->x) * step,
                            static_cast<Value>(anchor_->y - event.position.y) * step);
    delta = ShapeChange(ScaledByScrubModifiers(delta, event.modifiers.Shift(), event.modifiers.Control()));
    if (fromLast)
        anchor_ = event.position;
    MoveValue(fromLast ? CurrentValue() : *anchorValue_, delta);
    return true;
}

template <typename Value> bool ScrubTextBase<Value>::OnMouseUp(const MouseEvent&)
{
    if (!HoldsCapture())
        return false;
    GetFrame()->ReleaseCapture();
    anchor_.reset();
    anchorValue_.reset();
    SetScrubCursor();
    OnDragFinished();
    return true;
}

template <typename Value> bool ScrubTextBase<Value>::OnDoubleClick(const MouseEvent& event)
{
    if (!event.modifiers.Shift() || !OnShiftDoubleClick(event))
        OpenInlineEdit();
    return true;
}

template <typename Value> bool ScrubTextBase<Value>::OnMouseWheel(const MouseEvent& event)
{
    if (!OnWheelTurned())
        return false;
    // The division by 120 makes part of a notch count in proportion. A wheelDelta of 240 with a
    // multiplier of 1, 2 steps per notch and a pixel step of 0.5 gives a change of 2.
    Value change = PixelStep() *
                   (static_cast<Value>(event.wheelDelta) * WheelMultiplier() * WheelStepsPerNotch() / Value(120));
    change = ShapeChange(ScaledByScrubModifiers(change, event.modifiers.Shift(), event.modifiers.Control()));
    const Value before = CurrentValue();
    OnWheelStepped(MoveValue(before, change), before);
    return true;
}

template <typename Value> bool ScrubTextBase<Value>::OnKeyDown(int key, unsigned flags, int)
{
    if ((flags & MouseFlag::kAlt) != 0)
        return false;
    if (key == VirtualKey::kF2 || key == VirtualKey::kKeypadEnter) {
        OpenInlineEdit();
        return true;
    }
    const std::optional<float> steps = ScrubKeySteps(key);
    if (!steps)
        return false;
    const Value before = CurrentValue();
    const Value change = ScaledByScrubModifiers(static_cast<Value>(*steps), (flags & MouseFlag::kShift) != 0,
                                                (flags & MouseFlag::kCtrl) != 0) *
                         KeyUnit();
    MoveValue(before, change);
    // Repeated keys keep the value from before the first one. The edit opens after MoveValue, so
    // during that first call KeyEditStart still returns the previous edit's value.
    if (!keyEditOpen_) {
        keyEditOpen_ = true;
        keyEditStart_ = before;
        OnKeyEditOpened();
    }
    return true;
}

template <typename Value> bool ScrubTextBase<Value>::OnKeyUp(int, unsigned)
{
    // The release of any key ends the edit, since the key itself is not looked at.
    if (keyEditOpen_) {
        keyEditOpen_ = false;
        OnKeyEditClosed();
    }
    return true;
}

bool IsScrubResetClick(bool alt, bool shift, bool control)
{
    return (alt && !shift) || (alt && shift && control);
}

std::optional<float> ScrubKeySteps(int key)
{
    switch (key) {
    case VirtualKey::kPageUp:
        return 10.0f;
    case VirtualKey::kPageDown:
        return -10.0f;
    case VirtualKey::kEnd:
        // A very large step rather than the end value itself: reaching the end depends on KeyUnit
        // and on MoveValue limiting the result. Control cuts it to 10000 steps.
        return 100000.0f;
    case VirtualKey::kHome:
        return -100000.0f;
    case VirtualKey::kUp:
    case VirtualKey::kRight:
        return 1.0f;
    case VirtualKey::kLeft:
    case VirtualKey::kDown:
        return -1.0f;
    default:
        return std::nullopt;
    }
}

double DropScrubUnitSuffixes(String& text)
{
    // The "hz" has to go first so that the "k" before it becomes the ending: "2kHz" becomes "2k",
    // then "2" with a factor of 1000.
    if (text.EndsWith(String("hz"), false))
        text = text.Left(text.Length() - 2);
    if (!text.EndsWith(String("k"), false))
        return 1.0;
    text = text.Left(text.Length() - 1);
    return 1000.0;
}

template class ScrubTextBase<float>;
template class ScrubTextBase<double>;

} // namespace UI
