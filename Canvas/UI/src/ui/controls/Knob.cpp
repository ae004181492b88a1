/*
 * Turns mouse, wheel, keyboard, typed and pasted input into parameter writes, and draws a disc
 * whose dot shows the value. Input never moves the dot directly: a new position is converted to a
 * value and written to the controller, and OnValueChanged then derives position_, readout and
 * repaint from the controller's value. Changes made elsewhere take that same path. Drags and held
 * keys are bracketed by BeginGesture and EndGesture, and they add an undo entry only when the
 * position at the end differs from the one at the start.
 */
#include "ui/controls/Knob.h"

#include "ui/controls/Menu.h"
#include "ui/controls/NumericEditCharacters.h"
#include "ui/controls/Text.h"
#include "ui/controls/ValueClipboard.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/AccessibilityServer.h"
#include "ui/core/AutomationRequests.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Raster.h"
#include "ui/core/VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace UI {

namespace {

Native::PlatformSupportFactory& Platform()
{
    return Native::PlatformSupportFactory::Instance();
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The clamp comes before the cast
// because converting an out-of-range double to int is undefined.
int RoundHalfAway(float x)
{
    const double r = x < 0 ? std::trunc(static_cast<double>(x) - 0.5) : std::trunc(static_cast<double>(x) + 0.5);
    return static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0));
}

} // namespace

Knob::Knob(Frame* frame, Window* parent, const String& name, const String& label, const String& keyPath, int decimals)
    : Window(frame, parent, name), ParamView<float>(this, keyPath), readoutDecimals(decimals), label_(label)
{
    Initialise();
}

Knob::Knob(Frame* frame, Window* parent, const String& name, const String& label, Controller::FloatParam* param,
           int decimals)
    : Window(frame, parent, name), ParamView<float>(this, param), readoutDecimals(decimals), label_(label)
{
    Initialise();
}

Knob::Knob(Frame* frame, Window* parent, const String& name, const String& label, int decimals)
    : Window(frame, parent, name), ParamView<float>(this, true), readoutDecimals(decimals), label_(label)
{
    Initialise();
}

Knob::~Knob() = default;

// The three texts are created before Refresh because UpdateReadout uses readout_ without a null
// check.
void Knob::Initialise()
{
    clipboardFormat_ = ValueClipboard::RegisterFormat(kClipboardFormat);
    const String name = Object::GetName();
    readout_ = new Text(GetFrame(), this, name + " Readout Text", String(""), std::nullopt, kLayoutFull, std::nullopt,
                        0xFFFFFFFFu, std::nullopt, true);
    labelText_ = new Text(GetFrame(), this, name + " Label", String(""), std::nullopt, kLayoutFull, std::nullopt,
                          0xFFFFFFFFu, std::nullopt, true);
    unit_ = new Text(GetFrame(), this, name + " Unit", String(""), std::nullopt, kLayoutFull, std::nullopt, 0xFFFFFFFFu,
                     std::nullopt, true);
    labelText_->SetText(label_);
    ParamView<float>::Refresh();
    SetLayoutMode(kLayoutFull);
}

// A custom range replaces the parameter's own for scaling, for limiting typed values and for the
// reported minimum and maximum.
value_range<float> Knob::GetValueRange() const
{
    return customValueRange ? *customValueRange : GetController()->GetRange();
}

// Counts both ends, so 0..100 spans 101 positions; a reversed range gives 0. The subtraction is
// done in 64 bits because the difference of two int32 limits can overflow.
float Knob::PositionSpan() const
{
    if (positionRange_.last < positionRange_.first)
        return 0.0f;
    return static_cast<float>(static_cast<int64_t>(positionRange_.last) - positionRange_.first + 1);
}

// True during a left drag and also between a right press and its release, since both take the
// capture.
bool Knob::HoldsCapture() const
{
    return GetFrame()->GetCaptureWindow() == this;
}

void Knob::OnValueChanged(float)
{
    UpdatePositionFromValue();
}

void Knob::UpdatePositionFromValue()
{
    const int p = std::clamp(
        ScaleValueToPosition(scaleType_, GetController()->GetValue(), ratioPercent, positionRange_, GetValueRange()),
        positionRange_.first, positionRange_.last);
    // The readout is refreshed even when the position stays the same, because different values can
    // round to one position.
    UpdateReadout();
    if (p != position_) {
        // Stored before the signal, so a handler that asks for the position sees the new one.
        position_ = p;
        PositionChanged(p);
        InvalidateAll();
    }
}

// Writes only the parameter. TransformValue may alter the value after scaling, so the resulting
// position can differ from the one requested.
void Knob::SetPosition(int position)
{
    const int p = std::clamp(position, positionRange_.first, positionRange_.last);
    float v = ScalePositionToValue(scaleType_, p, ratioPercent, positionRange_, GetValueRange());
    v = TransformValue(v);
    GetController()->SetValueWithGrab(v);
}

void Knob::SetPositionIfChanged(int position)
{
    if (position != position_)
        SetPosition(position);
}

void Knob::SetValue(float value)
{
    GetController()->SetValueWithGrab(value);
}

// Keeps the value and recomputes where it lies on the new scale, so the dot may move without a
// parameter write.
void Knob::SetScaleType(int type)
{
    if (type == scaleType_)
        return;
    scaleType_ = type;
    UpdatePositionFromValue();
}

void Knob::SetPositionRange(value_range<int32_t> range)
{
    positionRange_ = range;
    UpdatePositionFromValue();
}

void Knob::SetAngleRange(float start, float end)
{
    if (start == startAngle_ && end == endAngle_)
        return;
    startAngle_ = start;
    endAngle_ = end;
    InvalidateAll();
}

void Knob::ShowLabel(bool show)
{
    show ? labelText_->Show() : labelText_->Hide();
}
void Knob::ShowReadout(bool show)
{
    show ? readout_->Show() : readout_->Hide();
}

float Knob::AngleForPosition(int position) const
{
    // A single-position range would divide by zero below.
    if (positionRange_.first == positionRange_.last)
        return startAngle_;
    // Divides by last minus first, not by PositionSpan, so the last position lands exactly on
    // endAngle_. In 0..100, position 25 gives t = 0.25, a quarter of the way from startAngle_.
    const float t = static_cast<float>(static_cast<int64_t>(position) - positionRange_.first) /
                    static_cast<float>(static_cast<int64_t>(positionRange_.last) - positionRange_.first);
    return startAngle_ + t * (endAngle_ - startAngle_);
}

float Knob::AngleForValue(float value) const
{
    return AngleForPosition(ScaleValueToPosition(scaleType_, value, ratioPercent, positionRange_, GetValueRange()));
}

// Rounds and clamps basePosition plus delta, then compares with the current position, so movement
// below half a position or past an end writes nothing and does not call Stepped.
void Knob::StepBy(float delta, int basePosition)
{
    const int p = std::clamp(RoundHalfAway(static_cast<float>(basePosition) + delta), positionRange_.first,
                             positionRange_.last);
    if (p == position_)
        return;
    SetPosition(p);
    Stepped(p);
}

void Knob::ResetValue()
{
    GetController()->SetValueWithGrab(GetController()->GetDefaultValue());
}

bool Knob::OnMouseDown(const MouseEvent& event)
{
    // Shift exchanges the current and remembered values, so a second Shift press brings the first
    // value back. It is tested before Alt and therefore wins when both are held.
    if (event.modifiers.Shift()) {
        const float current = GetController()->GetValue();
        SetValue(rememberedValue_);
        rememberedValue_ = current;
        AddUndoEntry();
    } else if (event.modifiers.Alt()) {
        // The old value is remembered before the reset, so a later Shift press can restore it.
        rememberedValue_ = GetController()->GetValue();
        ResetValue();
        AddUndoEntry();
        ResetToDefault();
    } else {
        GetFrame()->SetCaptureWindow(this);
        BeginGesture();
        TakeFocus();
        rememberedValue_ = GetController()->GetValue();
        dragAnchor_ = event.position;
        dragging_ = true;
        dragActive_ = true;
        dragBase_ = position_;
        // Kept apart from dragBase_, which moves on with each mouse move; OnMouseUp needs the
        // position from before the drag.
        positionAtPress_ = position_;
        DragStarted();
    }
    return true;
}

bool Knob::OnMouseMove(const MouseEvent& event)
{
    if (!HoldsCapture())
        return false;
    if (event.modifiers.Right())
        return true;
    // Moving up raises the value, and 100 pixels cover the whole span. In 0..100, 10 pixels up
    // give 10 * 0.01 * 101 = 10.1, so 10 positions; Control cuts that to 1.01, so 1.
    float delta = static_cast<float>(dragAnchor_.y - event.position.y) * 0.01f * PositionSpan();
    if (event.modifiers.Control())
        delta *= 0.1f;
    StepBy(delta, dragBase_);
    // Anchor and base advance with each move, so overshoot past an end is not saved up and
    // reversing the pointer takes effect from there.
    dragAnchor_ = event.position;
    dragBase_ = position_;
    dragging_ = true;
    dragActive_ = true;
    return true;
}

bool Knob::OnMouseUp(const MouseEvent&)
{
    if (!HoldsCapture())
        return false;
    GetFrame()->ReleaseCapture();
    EndGesture();
    dragAnchor_ = {};
    dragging_ = false;
    dragActive_ = false;
    dragBase_ = 0;
    DragEnded();
    // A drag that returns to its starting position leaves no undo entry.
    if (position_ != positionAtPress_)
        AddUndoEntry();
    return true;
}

// A band hotZoneWidth wide, centred on the readout and as high as it, so the target keeps its
// width however short the text is. With left 40, width 20 and hotZoneWidth 30 it runs from 35 to
// 64, both included.
Rect Knob::ReadoutHotZone() const
{
    const Rect r = readout_->GetBounds();
    const int left = r.left + r.Width() / 2 - hotZoneWidth / 2;
    return {left, left + hotZoneWidth - 1, r.top, r.bottom};
}

bool Knob::OnDoubleClick(const MouseEvent& event)
{
    // A hidden readout takes no typing: its band would lie over whatever is drawn there.
    if (readout_->IsVisible() && ReadoutHotZone().Contains(event.position)) {
        RunInlineEdit();
        return true;
    }
    // The second press of a quick Shift pair arrives here, and is passed on so that it swaps the
    // values like a single press.
    if (event.modifiers.Shift())
        return OnMouseDown(event);
    ResetValue();
    AddUndoEntry();
    return true;
}

bool Knob::OnRightMouseDown(const MouseEvent&)
{
    if (!HoldsCapture()) {
        GetFrame()->SetCaptureWindow(this);
        InvalidateAll();
    }
    return true;
}

// RightClicked needs the capture taken by the press, so a release whose press began elsewhere is
// left unhandled.
bool Knob::OnRightMouseUp(const MouseEvent&)
{
    if (!HoldsCapture())
        return false;
    GetFrame()->ReleaseCapture();
    InvalidateAll();
    RightClicked();
    return true;
}

bool Knob::OnMouseWheel(const MouseEvent& event)
{
    // One notch is 120 units and moves 2.5% of the span. In 0..100 with a multiplier of 1 that is
    // 2.525, so position 50 goes to 53. Shift and Control together cancel out.
    float step = PositionSpan() * 0.025f * wheelMultiplier * static_cast<float>(event.wheelDelta) / 120.0f;
    if (event.modifiers.Shift())
        step *= modifierFactor;
    if (event.modifiers.Control())
        step /= modifierFactor;
    const int p = std::clamp(RoundHalfAway(static_cast<float>(position_) + step), positionRange_.first,
                             positionRange_.last);
    // Only a wheel event that moved the knob is a step to undo.
    if (p != position_) {
        SetPosition(p);
        Stepped(p);
        AddUndoEntry();
    }
    return true;
}

// A plain arrow moves 1% of the span unless fixedKeyStep is set; page keys move ten times the
// step. End goes to the first position and Home to the last.
bool Knob::OnKeyDown(int key, unsigned flags, int)
{
    float step = fixedKeyStep ? *fixedKeyStep : PositionSpan() * 0.01f;
    if ((flags & MouseFlag::kShift) != 0)
        step *= 10.0f;
    if ((flags & MouseFlag::kCtrl) != 0)
        step /= 10.0f;
    const bool handled = key == VirtualKey::kPageUp || key == VirtualKey::kPageDown || key == VirtualKey::kEnd ||
                         key == VirtualKey::kHome || key == VirtualKey::kUp || key == VirtualKey::kRight ||
                         key == VirtualKey::kLeft || key == VirtualKey::kDown;
    if (!handled)
        return false;
    // Taken only on the first key press, so auto-repeats until the release count as one edit with
    // one undo entry.
    if (!keyEditOpen_)
        positionAtKey_ = position_;
    switch (key) {
    case VirtualKey::kPageUp:
        Nudge(10 * step);
        break;
    case VirtualKey::kPageDown:
        Nudge(-10 * step);
        break;
    case VirtualKey::kEnd:
        SetPosition(positionRange_.first);
        break;
    case VirtualKey::kHome:
        SetPosition(positionRange_.last);
        break;
    case VirtualKey::kUp:
    case VirtualKey::kRight:
        Nudge(step);
        break;
    default:
        Nudge(-step);
        break;
    }
    if (!keyEditOpen_) {
        keyEditOpen_ = true;
        BeginGesture();
    }
    return true;
}

// The release of whichever key comes first ends the edit, as the key code is not examined.
bool Knob::OnKeyUp(int, unsigned)
{
    if (keyEditOpen_) {
        keyEditOpen_ = false;
        EndGesture();
        if (position_ != positionAtKey_)
            AddUndoEntry();
    }
    return true;
}

std::optional<float> Knob::ParseValueText(const String& text)
{
    return ValueClipboard::ParseValueText(std::string_view(text.CStr(), text.Length()));
}

String Knob::FormatClipboardText(float value)
{
    return ValueClipboard::FormatValueText(value);
}

// Text that does not parse returns false and changes nothing. Otherwise the old value is
// remembered for Shift, and the new one is limited to the range: 1.5 typed into 0..1 becomes 1.
bool Knob::ApplyEditText(const String& text)
{
    const std::optional<float> parsed = ParseValueText(text.Trimmed().ToLower());
    if (!parsed)
        return false;
    rememberedValue_ = GetController()->GetValue();
    const value_range<float> range = GetValueRange();
    // std::clamp requires its upper bound not to be below the lower one, so a reversed range
    // collapses to its first value.
    SetValue(std::clamp(*parsed, range.first, std::max(range.first, range.last)));
    AddUndoEntry();
    TakeFocus();
    return true;
}

void Knob::RunInlineEdit()
{
    const Rect r = readout_->GetBounds();
    const Point centre {r.left + r.Width() / 2, r.top + r.Height() / 2};
    // The readout's bounds are relative to the knob, while the edit box is placed in frame
    // coordinates, hence the knob's absolute position is added.
    const Point at {GetAbsolutePosition().x + centre.x, GetAbsolutePosition().y + centre.y};
    String text = readout_->GetLabelText();
    if (!Platform().RunInlineTextEdit(*GetFrame(), at, text, hotZoneWidth, NumericEditRefusedCharacters(), 0, 0)) {
        TakeFocus();
        return;
    }
    ApplyEditText(text);
}

// Command 0 copies, 1 pastes and 2 opens the edit box; other numbers do nothing. Copying stores
// the encoded value together with its text, so programs that don't know the knob's format can
// still read it.
void Knob::ClipboardCommand(int command)
{
    switch (command) {
    case 0: {
        const float value = GetController()->GetValue();
        const std::array<uint8_t, 4> bytes = ValueClipboard::EncodeValue(value);
        Util::Clipboard::SetData(nullptr, clipboardFormat_, std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                 FormatClipboardText(value));
        break;
    }
    case 1: {
        // The knob's own entry when there is one, else the text as this knob reads it.
        const std::optional<float> pasted = clipboardFormat_ != 0 && Util::Clipboard::HasFormat(clipboardFormat_)
                                                ? ValueClipboard::Paste(nullptr, clipboardFormat_)
                                                : ParseValueText(Util::Clipboard::GetText(
                                                      nullptr, ValueClipboard::kMaximumTextSize));
        // An entry in the knob's format that fails to decode ends here too; the text is not tried
        // as a second choice.
        if (!pasted)
            return;
        rememberedValue_ = GetController()->GetValue();
        SetValue(*pasted);
        AddUndoEntry();
        break;
    }
    case 2:
        if (Menu* menu = GetFrame()->GetMenu()) {
            // The menu is closed before the edit box runs, since the edit does not return until
            // the user has finished typing.
            menu->Close();
            RunInlineEdit();
        }
        break;
    default:
        break;
    }
}

String Knob::ReadoutText(float value) const
{
    return String("%1").ArgFloat(value, readoutDecimals, 'f');
}

void Knob::UpdateReadout()
{
    const int before = readout_->Width();
    readout_->SetText(ReadoutText(GetController()->GetValue()));
    // The readout and label are placed by their widths, so the layout is redone only when the new
    // text changes the readout's width.
    if (readout_->Width() != before)
        OnBoundsChanged();
}

// An empty prefix turns undo entries off. Prefix "Gain", value "3.0" and units " dB" give "Gain:
// 3.0 dB".
void Knob::AddUndoEntry()
{
    const String prefix = GetUndoPrefix();
    if (prefix.IsEmpty())
        return;
    const String value = readout_->IsVisible() ? readout_->GetLabelText() : ReadoutText(GetController()->GetValue());
    UndoLabelSignal(String("%1: %2%3").Arg(prefix).Arg(value).Arg(GetUndoUnits()));
}

void Knob::SetLabel(const String& label)
{
    label_ = label;
    labelText_->SetText(label);
    OnBoundsChanged();
}

// The disc's radius, 40% of the shorter side: 20 for a knob of 100 by 50.
int Knob::DiscExtent() const
{
    return std::min(static_cast<int>(Height() / 2.5), static_cast<int>(Width() / 2.5));
}

int Knob::DotDiameter() const
{
    return std::min(Height() / 6, Width() / 6);
}

void Knob::OnBoundsChanged()
{
    // The texts don't exist until Initialise has run, so an earlier bounds change has nothing to
    // place.
    if (readout_ == nullptr)
        return;
    const int w = Width();
    const int h = Height();
    unit_->SetPositionAnchored(w - 2, 3, 1);
    // The unit must be placed first, because the readout sits 3 pixels left of it.
    readout_->SetPositionAnchored(unit_->GetBounds().left - 3, 3, 1);
    const int twoR = 2 * DiscExtent();
    // Centres the label in the width that remains after the disc's diameter. Width 100, diameter
    // 40 and label width 30 give (60 - 30) * 0.5 + 40 = 55.
    const int x = static_cast<int>(((w - twoR) - labelText_->Width()) * 0.5 + twoR);
    labelText_->SetPositionAnchored(x, h - 2, 2);
}

void Knob::OnEnabledChanged()
{
    SetSubtreeAlpha(IsEnabled() ? 255 : 90);
    InvalidateAll();
}

void Knob::Draw(DrawContext& context)
{
    const int w = Width();
    const int h = Height();
    const float r = static_cast<float>(DiscExtent());
    const float d = static_cast<float>(DotDiameter());
    const float a = AngleForPosition(position_);
    const float dotX = std::cos(a) * 0.65f * r + static_cast<float>(w / 2) * 0.5f;
    // Screen y grows downwards, so subtracting the sine makes angles run anticlockwise: 0 points
    // right and a quarter turn points up. The dot's centre lies at 65% of the radius.
    const float dotY = static_cast<float>(h / 2) - std::sin(a) * 0.65f * r;
    const unsigned opacity = GetEffectiveAlpha();
    // Fades a colour towards black by the product of the window's opacity and the colour's own
    // alpha. The disabled opacity of 90 with a colour alpha of 128 gives a weight of 45.
    const auto faded = [opacity](uint32_t colour) {
        const unsigned weight = static_cast<unsigned>(std::lround(opacity / 255.0 * static_cast<double>(colour >> 24)));
        return BlendColor(0xFF000000u, colour, weight);
    };
    const float cx = static_cast<float>((w / 2) / 2);
    const float cy = static_cast<float>(h / 2);
    AGGRenderer renderer(String("Knob renderer"), context);
    renderer.FillCircle(cx, cy, r, faded(discColor));
    renderer.StrokeCircle(cx, cy, 1.5f, r, faded(outlineColor), 1.0f);
    renderer.FillCircle(dotX, dotY, d * 0.5f, faded(dotColor));
    // Comes after the disc, so whatever the base class draws lies on top of it.
    Window::Draw(context);
}

// A window named "Cutoff Knob" is announced as "Cutoff".
String Knob::GetAccessibleName() const
{
    return Native::CutSuffix(GetName(), " Knob");
}

void Knob::WriteAutomationClass(TestAutomation::AutomationResponse& response)
{
    TestAutomation::SetClassName<Knob>(response);
    response.SetFloat(GetController()->GetValue(), "value");
    const auto range = GetValueRange();
    response.SetFloat(range.first, "min");
    response.SetFloat(range.last, "max");
}

} // namespace UI
