/*
 * Turns presses, drags, keys and typed text into a pixel position between 0 and maximum_, and
 * reports it through signals. The position counts pixels of thumb travel, growing to the right or
 * upwards, so it is rescaled whenever the size changes. A press takes the mouse capture and sets
 * pressMode_, which then decides what moves and timer ticks do until OnMouseUp resets it. Paging,
 * stepping, keys and typed text are only signalled; turning them into values is left to the
 * listeners. The readout text normally lives in another window, so its place is converted between
 * coordinate systems.
 */
#include "ui/composite/Slider.h"

#include "ui/composite/SliderGroup.h"

#include "kvbase/util/vecmath/MathUtil.h"
#include "ui/controls/NumericEditCharacters.h"
#include "ui/controls/Text.h"
#include "ui/core/AccessibilityServer.h"
#include "ui/core/AutomationPropertySink.h"
#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/VirtualKeys.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace UI {

namespace {

Native::PlatformSupportFactory& Platform()
{
    return Native::PlatformSupportFactory::Instance();
}

// Edges are inclusive, so equal left and right edges still hold one column. The {0, -1, 0, -1}
// returned by the readout rects counts as empty.
bool IsEmptyRect(const Rect& r)
{
    return r.right < r.left || r.bottom < r.top;
}

} // namespace

Slider::Slider(Frame* frame, Window* parent, const String& name, int orientation)
    : Window(frame, parent, name), orientation_(orientation)
{
    // Home signals a decrease on a horizontal slider. Here it is swapped for the others, so that
    // on a vertical one Home leads to the top.
    swappedHomeEnd = orientation != 0;
    readout_ = new Text(frame, this, name + " Readout Text", String(""), std::nullopt, kLayoutFull, std::nullopt,
                        0xff000000u, std::nullopt, true);
    // The slider deletes the readout in its destructor, so no parent window may delete it as well.
    readout_->SetDeleteWithParent(false);
    // Beside the slider: in its parent, or beside the group when the parent is one.
    if (parent != nullptr) {
        Window* host = parent;
        if (dynamic_cast<SliderGroup*>(parent) != nullptr && parent->GetParent() != nullptr)
            host = parent->GetParent();
        readout_->SetParent(host, nullptr);
    }
}

// The timer and the capture both refer to this window and must be given up before it goes. The
// frame may already be gone, hence the null tests.
Slider::~Slider()
{
    StopPressTimer();
    if (GetFrame() != nullptr && GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
    delete readout_;
}

bool Slider::HoldsCapture() const
{
    return GetFrame()->GetCaptureWindow() == this;
}

void Slider::SetOrientation(int orientation)
{
    orientation_ = orientation;
}

// A request for 500 with a maximum of 89 stores 89. The readout is laid out even if nothing moved,
// but PositionChanged fires only on a real change and after the new position is stored, so
// listeners can read it back.
void Slider::SetPosition(unsigned position)
{
    const int p = position > static_cast<unsigned>(maximum_) ? maximum_ : static_cast<int>(position);
    const bool changed = p != position_;
    position_ = p;
    if (orientation_ == 1)
        LayoutReadoutVertical();
    else
        LayoutReadoutHorizontal();
    if (changed) {
        PositionChanged(position_);
        InvalidateAll();
    }
}

void Slider::SetReadoutWidth(std::optional<int> width)
{
    if (width == readoutWidthOverride_)
        return;
    readoutWidthOverride_ = width;
    OnBoundsChanged();
}

int Slider::GetReadoutWidth() const
{
    if (readoutWidthOverride_)
        return *readoutWidthOverride_;
    return orientation_ == 1 ? 30 : 50;
}

void Slider::UpdateTravel()
{
    // A slider this small keeps its old travel, so collapsing it for a while does not lose the
    // position.
    if (Width() < 3 || Height() < 3)
        return;
    const Rect t = GetTrackRect();
    // Travel is the track length less the thumb: a track from 0 to 99 with a thumb of 11 gives 89,
    // so the positions run from 0 to 89.
    const int maximum = orientation_ == 0 ? t.right - thumbLength - t.left + 1 : t.bottom - thumbLength - t.top + 1;
    if (maximum == maximum_)
        return;
    const int old = maximum_;
    maximum_ = maximum;
    // The position keeps its proportion: 45 of 90 becomes 90 of 180. There is nothing to scale
    // from when the old travel was 0. No signal is sent, so an owner that holds the exact value
    // has to set the position again after a resize.
    if (old == 0 || maximum < 0 || position_ < 0)
        position_ = 0;
    else
        position_ = Math::MapRangeRounded(static_cast<uint32_t>(position_), 0, static_cast<uint32_t>(old), 0,
                                          static_cast<uint32_t>(maximum));
}

// Gives the position at which the thumb's leading edge lies on the point. With the track starting
// at 0 and a thumb of 11, x = 50 gives 40, and that thumb covers 40 to 50. Vertical positions are
// measured up from the bottom. Without clamping the result can be negative or beyond the maximum,
// which hit tests and drag offsets rely on.
int Slider::PositionFromPoint(const Point& point, bool clamp) const
{
    const Rect t = GetTrackRect();
    int p = orientation_ == 0 ? point.x - thumbLength - t.left + 1 : t.bottom - thumbLength - point.y + 1;
    if (clamp)
        p = std::clamp(p, 0, std::max(maximum_, 0));
    return p;
}

void Slider::SetPositionFromPoint(const Point& point)
{
    int p = PositionFromPoint(point, true);
    // With snap positions the thumb can only land on one of them: from 0, 10 and 20, a point at 13
    // selects 10.
    if (!snapPositions.empty()) {
        int best = snapPositions.front();
        for (int s : snapPositions) {
            // The later entry wins a tie.
            if (std::abs(static_cast<long>(s) - p) <= std::abs(static_cast<long>(best) - p))
                best = s;
        }
        p = best;
    }
    const int before = position_;
    SetPosition(static_cast<unsigned>(p));
    // SetPosition has already sent PositionChanged. PositionDragged follows only if the pointer
    // really moved the thumb, so listeners can tell a user's change from one made by code.
    if (position_ != before)
        PositionDragged(position_);
}

void Slider::GetThumbExtents(int& before, int& after) const
{
    before = thumbLength;
    after = thumbLength;
}

bool Slider::IsOnThumb(const Point& point) const
{
    int before = 0;
    int after = 0;
    GetThumbExtents(before, after);
    const int p = PositionFromPoint(point, false);
    // Compares leading-edge positions, so the accepted span is wider than the thumb. At position
    // 40 with a thumb of 11 and a track from 0, x from 39 to 61 passes, subject to
    // AcceptsThumbPoint.
    return position_ - before <= p && p <= position_ + after && AcceptsThumbPoint(point);
}

void Slider::TakeFocusOrAsk()
{
    if (focusOnPress)
        TakeFocus();
    else
        FocusRequested();
}

// Stops the previous timer first, so at most one press timer runs and pressTimer_ identifies it.
void Slider::StartPressTimer(uint32_t interval, bool repeat)
{
    StopPressTimer();
    pressTimer_ = GetFrame()->StartTimer(this, interval, repeat);
    pressTimerRunning_ = true;
}

void Slider::StopPressTimer()
{
    if (pressTimerRunning_ && GetFrame() != nullptr)
        GetFrame()->StopTimer(pressTimer_);
    pressTimerRunning_ = false;
}

bool Slider::OnMouseDown(const MouseEvent& event)
{
    if (ignoreShiftPresses && event.modifiers.Shift())
        return false;
    return HandlePress(event.position, event.modifiers.Bits());
}

// The order of the tests decides who gets a press: reset, horizontal readout, track with thumb and
// vertical readout, step buttons, and last the space outside. Only the track and button branches
// take the capture, so only these are followed by Released and GestureEnded from OnMouseUp.
bool Slider::HandlePress(const Point& point, unsigned flags)
{
    const bool alt = (flags & MouseFlag::kAlt) != 0;
    const bool shift = (flags & MouseFlag::kShift) != 0;
    const bool ctrl = (flags & MouseFlag::kCtrl) != 0;
    // Alt resets, also with Ctrl. Alt and Shift without Ctrl go on as an ordinary press.
    if (alt && (!shift || ctrl)) {
        ResetRequested();
        Pressed();
        PressHandled();
        return true;
    }
    if (orientation_ == 0 && GetHorizontalReadoutRect().Contains(point)) {
        TakeFocusOrAsk();
        Pressed();
        PressHandled();
        return true;
    }
    // The vertical readout works as a handle for the thumb: a press on it starts a drag and does
    // not move the thumb.
    const bool onVerticalReadout = orientation_ == 1 && GetVerticalReadoutRect().Contains(point);
    const bool onThumb = IsOnThumb(point);
    const int p = PositionFromPoint(point, false);
    if (GetHitRect().Contains(point) || onThumb || onVerticalReadout) {
        Point clamped = point;
        if (!onThumb && !onVerticalReadout) {
            const Rect t = GetTrackRect();
            // The hit rect can reach beyond the track, so the point is pulled onto it. The inner
            // max keeps the bounds in order for an empty track, as std::clamp requires.
            clamped = {std::clamp(point.x, t.left, std::max(t.left, t.right)),
                       std::clamp(point.y, t.top, std::max(t.top, t.bottom))};
        }
        GetFrame()->SetCaptureWindow(this);
        TakeFocusOrAsk();
        GestureBegan();
        Pressed();
        if (onThumb || onVerticalReadout) {
            // Remembers where the thumb was gripped. A press at 45 with the thumb at 40 stores 5,
            // which OnMouseMove takes off again, so the thumb does not jump.
            dragOffset_ = p - position_;
            pressMode_ = kDragging;
        } else if (pageOnTrackClick) {
            // The first page is sent at once. The single-shot timer then waits out the delay
            // before OnTimer starts repeating.
            pressMode_ = kPageArmed;
            StartPressTimer(kRepeatDelayMs, false);
            TrackPaged(p > position_, p, false);
        } else {
            SetPositionFromPoint(clamped);
            dragOffset_ = 0;
            pressMode_ = kDragging;
        }
        dragStart_ = position_;
        InvalidateAll();
        PressHandled();
        return true;
    }
    const bool onDecrement = GetDecrementButtonRect().Contains(point);
    const bool onIncrement = GetIncrementButtonRect().Contains(point);
    if (onDecrement || onIncrement) {
        pressMode_ = kStepArmed;
        StartPressTimer(kRepeatDelayMs, false);
        // The first step is sent at once with the position clamped to the travel; the false marks
        // it as not a repeat.
        StepButtonPressed(onIncrement, PositionFromPoint(point, true), false);
        GetFrame()->SetCaptureWindow(this);
        TakeFocusOrAsk();
        GestureBegan();
        InvalidateAll();
        Pressed();
        PressHandled();
        return true;
    }
    if (!consumeOutsidePresses)
        return false;
    Pressed();
    PressHandled();
    return true;
}

void Slider::OnTimer(int id)
{
    // A tick may still arrive from a timer that was stopped or replaced, or after the capture went
    // elsewhere. Such ticks must not move the slider.
    if (!pressTimerRunning_ || static_cast<uint32_t>(id) != pressTimer_ || !HoldsCapture())
        return;
    // The first tick ends the delay: the armed mode becomes its repeating one, the timer restarts
    // at the shorter interval, and this same tick already sends a repeat.
    if (pressMode_ == kPageArmed || pressMode_ == kStepArmed) {
        pressMode_ = pressMode_ == kPageArmed ? kPaging : kStepping;
        StartPressTimer(kRepeatIntervalMs, true);
    } else if (pressMode_ != kPaging && pressMode_ != kStepping) {
        return;
    }
    // A timer tick carries no pointer position, so it is asked from the platform and made relative
    // to the slider. The direction is worked out again on each tick and follows the pointer.
    const checked_value<Point> cursor = Platform().GetCursorPosition();
    const Point pointer = cursor ? *cursor : Point {};
    const Point at {pointer.x - GetAbsolutePosition().x, pointer.y - GetAbsolutePosition().y};
    const int p = PositionFromPoint(at, false);
    const bool increase = position_ < p;
    if (pressMode_ == kPaging)
        TrackPaged(increase, p, true);
    else
        StepButtonPressed(increase, p, true);
}

bool Slider::OnMouseMove(const MouseEvent& event)
{
    if (!HoldsCapture())
        return false;
    if (pressMode_ != kDragging)
        return true;
    const int offset = dragOffset_.value_or(0);
    const int start = dragStart_.value_or(position_);
    // Fine dragging leaves dragStart_ alone, so each signal carries the whole distance from the
    // anchor and not the step since the last move. Snap positions rule it out, as the thumb may
    // then rest only on those.
    if (snapPositions.empty() && event.modifiers.Control()) {
        int before = 0;
        int after = 0;
        GetThumbExtents(before, after);
        const Point q {event.position.x - (before + offset), event.position.y - (after - offset)};
        const Rect t = GetTrackRect();
        const int fine = orientation_ == 0 ? q.x - t.left - start - 1 : t.bottom - q.y - start - 1;
        FineDragged(start, fine);
        return true;
    }
    // The offset is subtracted in x but added in y, because vertical positions grow upwards while
    // y grows downwards. PositionFromPoint reads just the axis it needs.
    SetPositionFromPoint({event.position.x - offset, event.position.y + offset});
    // The anchor follows an ordinary drag, so pressing Ctrl midway starts the fine drag from the
    // current position.
    dragStart_ = position_;
    return true;
}

// The press state is cleared before Released and GestureEnded are sent, so their listeners find
// the slider idle. GestureEnded comes last and closes what the press opened.
bool Slider::OnMouseUp(const MouseEvent&)
{
    if (!HoldsCapture())
        return true;
    GetFrame()->ReleaseCapture();
    dragOffset_.reset();
    pressMode_ = kIdle;
    StopPressTimer();
    dragStart_.reset();
    Released();
    GestureEnded();
    InvalidateAll();
    return true;
}

bool Slider::OnDoubleClick(const MouseEvent& event)
{
    if (ignoreShiftPresses && event.modifiers.Shift())
        return false;
    if (!doubleClickEdits)
        return OnMouseDown(event);
    if (OwnReadoutRect().Contains(event.position))
        EditValue();
    else if (GetDecrementButtonRect().Contains(event.position) || GetIncrementButtonRect().Contains(event.position))
        OnMouseDown(event);
    else
        DoubleClicked();
    return true;
}

bool Slider::OnRightMouseDown(const MouseEvent& event)
{
    RightClicked();
    if (rightClickPositions && GetHitRect().Contains(event.position)) {
        SetPositionFromPoint(event.position);
        return true;
    }
    return false;
}

// Arrow keys move 1 step, 2 with Shift, 0 with Ctrl, and 1 with Ctrl and Shift or with Shift and
// Alt. Page keys add one to that count. Home and End send no count, which marks a move to the end.
// The meaning of a count, including 0, is up to the KeyStepped listener.
bool Slider::OnKeyDown(int key, unsigned flags, int repeat)
{
    if (std::find(refusedKeys.begin(), refusedKeys.end(), key) != refusedKeys.end())
        return false;
    const bool alt = (flags & MouseFlag::kAlt) != 0;
    const bool ctrl = (flags & MouseFlag::kCtrl) != 0;
    const bool shift = (flags & MouseFlag::kShift) != 0;
    if (!ctrl && !shift && !alt && (key == VirtualKey::kF2 || key == VirtualKey::kKeypadEnter)) {
        // Without a readout of its own the slider has no place for the edit box, so it asks its
        // listeners to open one.
        if (IsEmptyRect(OwnReadoutRect()))
            EditRequested();
        else
            EditValue();
        return true;
    }
    int steps = 1;
    if (shift)
        steps = alt ? 1 : 2;
    if (ctrl)
        steps -= 1;
    switch (key) {
    case VirtualKey::kLeft:
    case VirtualKey::kDown:
        KeyStepped(false, steps, repeat);
        return true;
    case VirtualKey::kRight:
    case VirtualKey::kUp:
        KeyStepped(true, steps, repeat);
        return true;
    case VirtualKey::kPageUp:
        KeyStepped(true, steps + 1, repeat);
        return true;
    case VirtualKey::kPageDown:
        KeyStepped(false, steps + 1, repeat);
        return true;
    case VirtualKey::kHome:
        KeyStepped(swappedHomeEnd, std::nullopt, repeat);
        return true;
    case VirtualKey::kEnd:
        KeyStepped(!swappedHomeEnd, std::nullopt, repeat);
        return true;
    default:
        return false;
    }
}

bool Slider::OnKeyUp(int, unsigned)
{
    KeyReleased();
    return true;
}

void Slider::EditValue()
{
    if (!inlineEditing)
        return;
    int width = 0;
    Point centre;
    GetEditGeometry(width, centre);
    // The edit starts from editText if set, otherwise from the shown readout, and the same
    // variable brings the typed text back. It is passed on only when the edit reports success; the
    // focus is requested again either way.
    String text = editText ? *editText : GetReadoutText();
    const Point at {centre.x + GetAbsolutePosition().x, centre.y + GetAbsolutePosition().y};
    if (Platform().RunInlineTextEdit(*GetFrame(), at, text, width, NumericEditRefusedCharacters(), 0,
                                     editAlignment.value_or(0)))
        ValueTextEntered(text);
    TakeFocusOrAsk();
}

int Slider::ReadoutTextWidth() const
{
    return readout_->Width();
}
int Slider::ReadoutTextHeight() const
{
    return readout_->Height();
}

// The centre is in slider coordinates, and EditValue adds the slider's absolute position. Without
// editText the horizontal width follows from the readout box: 50 wide and 16 high gives 50 - 16 +
// 2 = 36. With editText the string is measured, giving 0 if there is no font.
void Slider::GetEditGeometry(int& width, Point& centre) const
{
    const auto textWidth = [this](const String& text) {
        Canvas* canvas = GetCanvas();
        const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(4u, false) : nullptr;
        return font != nullptr ? font->GetStringWidth(text) : 0;
    };
    if (orientation_ == 0) {
        width = editText ? textWidth(*editText) : readoutWidth_ - readoutHeight_ + 2;
        const Rect b = GetBounds();
        centre.x = (b.right - b.left) + readoutGapX_ - readoutWidth_ + readoutHeight_ - 1 + width / 2;
        centre.y = Height() + readoutGapY_ - readoutHeight_ + readoutHeight_ / 2;
    } else {
        const Rect r = GetVerticalReadoutRect();
        width = editText ? textWidth(*editText) : r.Width();
        centre.x = r.left + (centredReadout ? -1 : 4) + width / 2;
        centre.y = r.top - 1 + r.Height() / 2;
    }
}

// In slider coordinates, to the right of the window itself: a slider 100 wide with a gap of 2 and
// a readout of 50 gives 102 to 151. Other orientations get an empty rect, so callers can test a
// point against it without checking first.
Rect Slider::GetHorizontalReadoutRect() const
{
    if (orientation_ != 0)
        return {0, -1, 0, -1};
    const int left = Width() + readoutGapX_;
    const int top = Height() / 2 - readoutHeight_ / 2;
    return {left, left + readoutWidth_ - 1, top, top + readoutHeight_ - 1};
}

Rect Slider::GetVerticalReadoutRect() const
{
    if (orientation_ != 1)
        return {0, -1, 0, -1};
    // Centred below the slider: 40 wide with a readout of 30 gives 20 - 15 = 5 and a span from 5
    // to 34.
    const int left = Width() / 2 - readoutWidth_ / 2;
    const int top = Height() + readoutGapY_;
    return {left, left + readoutWidth_ - 1, top, top + readoutHeight_ - 1};
}

// The readout box sizes must be set before the layout calls, since the rects and the text
// placement are worked out from them.
void Slider::OnBoundsChanged()
{
    UpdateTravel();
    if (readout_ == nullptr)
        return;
    if (orientation_ == 0) {
        readoutHeight_ = horizontalReadoutHeight ? *horizontalReadoutHeight : ReadoutTextHeight() - 2;
        readoutWidth_ = readoutWidthOverride_ ? *readoutWidthOverride_ : 50;
        LayoutReadoutHorizontal();
    } else {
        readoutHeight_ = verticalReadoutHeight ? *verticalReadoutHeight : ReadoutTextHeight();
        readoutWidth_ = readoutWidthOverride_ ? *readoutWidthOverride_ : 30;
        LayoutReadoutVertical();
    }
}

// Frame coordinates of a point in the slider, made relative to the readout's parent.
static Point IntoReadoutParent(const Window& slider, const Text& readout, Point local)
{
    const Point frameAt {slider.GetAbsolutePosition().x + local.x, slider.GetAbsolutePosition().y + local.y};
    const Window* host = readout.GetParent();
    // A readout without a parent is placed in frame coordinates, as the origin is then 0.
    const Point origin = host != nullptr ? host->GetAbsolutePosition() : Point {};
    return {frameAt.x - origin.x, frameAt.y - origin.y};
}

void Slider::LayoutReadoutHorizontal()
{
    if (orientation_ != 0 || readout_ == nullptr)
        return;
    // A height set to 0 means no readout. Nothing here shows it again when the height changes
    // later; ShowReadout does that.
    if (horizontalReadoutHeight && *horizontalReadoutHeight == 0) {
        readout_->Hide();
        return;
    }
    const Point at = IntoReadoutParent(*this, *readout_,
                                       {Width() + readoutGapX_, Height() / 2 + readoutGapY_ - ReadoutTextHeight() / 2});
    readout_->SetPosition(at.x, at.y);
}

void Slider::LayoutReadoutVertical()
{
    if (readout_ == nullptr)
        return;
    const Rect r = GetVerticalReadoutRect();
    const int tw = ReadoutTextWidth();
    // For a box from 5 to 34, a text 20 wide starts at 8 when centred, otherwise at 11. If a text
    // of 40 does not fit, the second form starts it at -5, so it ends at the box's right edge and
    // grows leftwards, while the centred form never starts left of the slider.
    const int x = centredReadout ? std::max(0, r.left - 2 + (r.Width() - tw) / 2)
                                 : std::min(r.left + 1 + (r.Width() - tw) / 2, r.right - tw + 1);
    const int y = r.top + (r.Height() - ReadoutTextHeight()) / 2;
    const Point at = IntoReadoutParent(*this, *readout_, {x, y});
    readout_->SetPosition(at.x, at.y);
}

void Slider::LayoutReadout()
{
    if (orientation_ == 1)
        LayoutReadoutVertical();
    else
        LayoutReadoutHorizontal();
}

String Slider::GetReadoutText() const
{
    return readout_->GetLabelText();
}

// A new text can change the size of the readout, so it has to be placed again.
void Slider::SetReadoutText(const String& text)
{
    readout_->SetText(text);
    LayoutReadout();
}

void Slider::ShowReadout(bool show)
{
    show ? readout_->Show() : readout_->Hide();
}
bool Slider::IsReadoutVisible() const
{
    return readout_->IsVisible();
}

void Slider::SetReadoutGapX(int gap)
{
    readoutGapX_ = gap;
    LayoutReadout();
}

void Slider::SetReadoutGapY(int gap)
{
    readoutGapY_ = gap;
    LayoutReadout();
}

bool Slider::IsPointOnSlider(const Point& point) const
{
    return GetHitRect().Contains(point) || OwnReadoutRect().Contains(point);
}

Rect Slider::GetFocusRect() const
{
    const Rect t = GetTrackRect();
    const Point a = GetAbsolutePosition();
    return {t.left + a.x, t.right + a.x, t.top + a.y, t.bottom + a.y};
}

bool Slider::GetAutomationInfo(const String& query, const String& second, AutomationPropertySink& sink)
{
    if (query == "GetMouseCoordFromValue") {
        const checked_value<float> value = second.ToFloat();
        // A value that does not parse as a number is looked up as 0.
        const Point p = PointFromValue(value ? *value : 0.0f);
        sink.SetInt("x", p.x);
        sink.SetInt("y", p.y);
        return true;
    }
    return Window::GetAutomationInfo(query, second, sink);
}

void Slider::OnEnabledChanged()
{
    SetSubtreeAlpha(IsEnabled() ? 255 : GetDisabledAlpha());
    InvalidateAll();
}

// The readout usually hangs from another window, so the slider's alpha has to be handed to it.
void Slider::OnAlphaChanged()
{
    if (readout_ != nullptr)
        readout_->SetAlpha(GetAlpha());
}

void Slider::Draw(DrawContext& context)
{
    const int w = Width();
    const int h = Height();
    if (w <= 0 || h <= 0)
        return;
    const auto box = [&context](const Rect& r, uint32_t fill) {
        context.DrawRect(r, 1, fill, 255);
        context.DrawRect(r, 0, 0xff000000u, 255);
    };
    box(LocalBounds(), 0xff888888u);
    // The thumb starts at position_ from the left, or from the bottom when vertical: with a height
    // of 100, a thumb of 11 and position 0 it covers rows 89 to 99.
    if (orientation_ == 0)
        box({position_, position_ + thumbLength - 1, 0, h - 1}, 0xffaaaaaau);
    else
        box({0, w - 1, h - 1 - position_ - thumbLength + 1, h - 1 - position_}, 0xffaaaaaau);
}

String Slider::GetAccessibleName() const
{
    // The order matters: "Gain SliderGroup Slider" loses " Slider" first, which exposes "
    // SliderGroup", and "Gain" is left.
    return Native::CutSuffix(Native::CutSuffix(GetName(), " Slider"), " SliderGroup");
}

std::optional<String> Slider::GetAccessibleLimit(bool minimum) const
{
    return minimum ? String("0") : String("%1").ArgInt(GetMaximum());
}

int32_t Slider::GetAccessibleRole() const
{
    return Native::Role::kSlider;
}

// Takes a position, not a parameter value. Text that is not an unsigned number changes nothing and
// returns false; 500 with a maximum of 89 sets 89. The inner max keeps a negative maximum from
// turning into a huge unsigned limit.
bool Slider::SetAccessibleValue(const String& text)
{
    const checked_value<unsigned> position = text.ToUnsigned();
    if (!position)
        return false;
    const unsigned limited = std::min(*position, static_cast<unsigned>(std::max(0, GetMaximum())));
    // One signal per applied text: the slider signals a change itself.
    const int before = GetPosition();
    SetPosition(limited);
    if (GetPosition() == before)
        PositionChanged(before);
    return true;
}

boost::signals2::connection Slider::ConnectAccessibleChange(const std::function<void()>& changed)
{
    // The callback is copied into the slot and the position is dropped. The caller gets the
    // connection and can end the notifications with it.
    return PositionChanged.connect([changed](int) { changed(); });
}

} // namespace UI
