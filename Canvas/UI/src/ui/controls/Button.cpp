/*
 * Input handling for buttons, steered by mode_ and by the frame's mouse capture. In the Momentary
 * and Latching modes a left press takes the capture, and the move and release handlers act only
 * while this button holds it, so a release whose press began elsewhere is ignored. ActOnPress and
 * Toggle emit Clicked during the press and take no capture for it. Keys bypass the capture and
 * emit directly. The command is sent from a slot on Clicked, so whatever emits that signal also
 * sends it.
 */
#include "ui/controls/Button.h"

#include "ui/core/AccessibilityServer.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/VirtualKeys.h"

namespace UI {

namespace {

constexpr int kMainReturn = 13;
constexpr unsigned kKeyShift = 16;

} // namespace

Button::Button(Frame* frame, Window* parent, const String& name, Mode mode) : Window(frame, parent, name), mode_(mode)
{
    // Connected first, so the command runs before slots that are later added at the default
    // position. The call is virtual at emission time and reaches a subclass's override.
    Clicked.connect([this] { ExecuteCommandID(); });
    AddProperty<String>("CommandID", PropertyType::kCommandID, String());
}

Button::~Button() = default;

bool Button::HoldsCapture() const
{
    return GetFrame()->GetCaptureWindow() == this;
}

void Button::TakeFocusOnClick()
{
    if (focusOnClick)
        TakeFocus();
}

void Button::SetPressed(bool pressed)
{
    // Mouse moves call this repeatedly; the test keeps OnPressedChanged to real changes. The hook
    // already sees the new state.
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    OnPressedChanged();
    InvalidateAll();
}

void Button::SetHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    InvalidateAll();
}

Rect Button::GetHitRect() const
{
    // Edges are inclusive, so {0, 0, 0, 0} is a one pixel area, while the initial {0, -1, 0, -1}
    // is empty and selects the whole window.
    if (hitRect.right >= hitRect.left && hitRect.bottom >= hitRect.top)
        return hitRect;
    return LocalBounds();
}

bool Button::HitTest(const Point& point) const
{
    const Rect r = GetHitRect();
    return point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom;
}

void Button::ExecuteCommandID()
{
    const String command = GetProperty<String>("CommandID").ValueOr(String());
    if (!command.IsEmpty())
        ExecuteCommand(command, this);
}

void Button::PerformClick()
{
    // Running both handlers suits each mode: Momentary clicks on the release, ActOnPress and
    // Toggle on the press. Nothing is clicked when the hit rectangle leaves out the centre or a
    // Latching button is already down.
    const Point centre {Width() / 2, Height() / 2};
    OnMouseDown(MouseEvent(MouseEventKind::LeftDown, centre));
    OnMouseUp(MouseEvent(MouseEventKind::LeftUp, centre));
}

bool Button::OnMouseDown(const MouseEvent& event)
{
    if (HoldsCapture())
        return true;
    if (!HitTest(event.position))
        return false;
    TakeFocusOnClick();
    // Leaves before the capture and the pressed state are touched, so no Clicked follows on
    // release.
    if (event.modifiers.Alt()) {
        AltClicked();
        return true;
    }
    switch (mode_) {
    // A latched button swallows further presses; an unlatched one starts like Momentary.
    case Latching:
        if (pressed_)
            return true;
        [[fallthrough]];
    case Momentary:
        GetFrame()->SetCaptureWindow(this);
        SetPressed(true);
        if (pressSignalsEnabled)
            PressStarted();
        InvalidateAll();
        return true;
    case ActOnPress:
        Clicked();
        return true;
    case Toggle:
        // The state flips before the signal, so slots read the new one from IsPressed.
        SetPressed(!pressed_);
        InvalidateAll();
        Clicked();
        return true;
    default:
        return false;
    }
}

bool Button::OnMouseUp(const MouseEvent& event)
{
    if (!HoldsCapture())
        return false;
    // Released before any signal goes out, so slots find the capture free.
    GetFrame()->ReleaseCapture();
    rightButtonHeld_ = false;
    if (pressSignalsEnabled)
        PressEnded();
    switch (mode_) {
    case Momentary:
        SetPressed(false);
        break;
    // The state stays as the last move left it: released inside, a Latching button remains down
    // and clicks; dragged out first, it is up again and does not.
    case Latching:
    case ActOnPress:
        break;
    default:
        return false;
    }
    InvalidateAll();
    if (HitTest(event.position))
        Clicked();
    return true;
}

bool Button::OnMouseMove(const MouseEvent& event)
{
    if (!HoldsCapture())
        return false;
    switch (mode_) {
    case Momentary:
    case Latching:
        SetPressed(HitTest(event.position));
        return true;
    case ActOnPress:
        return true;
    default:
        return false;
    }
}

bool Button::OnDoubleClick(const MouseEvent& event)
{
    // The second press of a quick pair counts as an ordinary one, so a Toggle button flips twice.
    if (!distinctDoubleClick) {
        OnMouseDown(event);
        return false;
    }
    if (HoldsCapture())
        return true;
    if (!HitTest(event.position))
        return false;
    TakeFocusOnClick();
    GetFrame()->SetCaptureWindow(this);
    SetPressed(true);
    DoubleClicked();
    InvalidateAll();
    return true;
}

bool Button::OnRightMouseDown(const MouseEvent& event)
{
    if (HoldsCapture())
        return true;
    if (!rightClickEnabled || !HitTest(event.position))
        return false;
    GetFrame()->SetCaptureWindow(this);
    // The capture does not tell which button took it; this flag does.
    rightButtonHeld_ = true;
    TakeFocusOnClick();
    InvalidateAll();
    return true;
}

bool Button::OnRightMouseUp(const MouseEvent& event)
{
    if (!rightClickEnabled || !HoldsCapture())
        return false;
    GetFrame()->ReleaseCapture();
    rightButtonHeld_ = false;
    InvalidateAll();
    // OnMouseMove looks only at the capture, so moving during a right press may have set the
    // pressed state.
    SetPressed(false);
    if (HitTest(event.position))
        RightClicked();
    return true;
}

bool Button::OnKeyDown(int key, unsigned flags, int)
{
    const bool activates = key == VirtualKey::kKeypadEnter || (key == kMainReturn && mainReturnActivates);
    if (!activates)
        return false;
    // Shift turns the key into a right click, in Momentary and ActOnPress only.
    const auto clickOrRightClick = [this, flags] {
        if ((flags & kKeyShift) != 0)
            RightClicked();
        else
            Clicked();
    };
    switch (mode_) {
    case Momentary:
        // Only the highlight shows a key press here; pressed_ is left alone, and the key's release
        // ends the highlight.
        SetHighlighted(true);
        clickOrRightClick();
        break;
    case Latching:
        // Once latched, repeated keys emit nothing.
        if (!pressed_) {
            SetPressed(true);
            SetHighlighted(true);
            Clicked();
        }
        break;
    case ActOnPress:
        SetHighlighted(true);
        clickOrRightClick();
        break;
    case Toggle: {
        const bool state = !pressed_;
        SetPressed(state);
        // The highlight follows the new state, so switching off by key also clears it.
        SetHighlighted(state);
        Clicked();
        break;
    }
    default:
        return false;
    }
    InvalidateAll();
    return true;
}

bool Button::OnKeyUp(int, unsigned)
{
    SetHighlighted(false);
    return true;
}

void Button::OnEnabledChanged()
{
    if (!IsEnabled()) {
        SetHighlighted(false);
        SetSubtreeAlpha(GetDisabledAlpha());
    } else {
        SetSubtreeAlpha(255);
    }
}

void Button::OnFocusGained()
{
    FocusGained();
}

void Button::OnFocusLost()
{
    // Ends the highlight even if the key's release never arrives here.
    SetHighlighted(false);
}

String Button::GetAccessibleName() const
{
    return Native::CutSuffix(GetName(), " Button");
}

int32_t Button::GetAccessibleRole() const
{
    return Native::Role::kPushButton;
}

int32_t Button::GetAccessibleStateBits() const
{
    const int mode = GetMode();
    // A Momentary button held down is not reported as pressed; only states that outlast the click
    // are.
    return (mode == Latching || mode == Toggle) && IsPressed() ? Native::State::kPressed : 0;
}

std::optional<bool> Button::DoAccessibleDefaultAction()
{
    // A click the user could not make is refused.
    if (!IsEnabledUpTo(nullptr) || !IsVisibleUpTo(nullptr))
        return false;
    PerformClick();
    return true;
}

Rect Button::GetAccessibleBounds() const
{
    return !hitRect.IsEmpty() ? hitRect : LocalBounds();
}

} // namespace UI
