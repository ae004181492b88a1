/*
 * Shows a float parameter as text and turns drags, wheel steps, typing, pastes and resets into
 * edits of it. The edits go through SetValueOneShot, which writes to the controller and fires
 * ValueSet but asks for no undo step; the handlers around it call AddUndoEntry once the new value
 * is in place. OnControllerChanged and OnValueChanged rebuild text_, the cached string that Draw
 * paints. Drags, typing, resets and pastes share one remembered value, stored before the write so
 * that a swap can bring the old value back. Two free functions parse typed text and work out drags
 * on a logarithmic scale.
 */
#include "ui/controls/ScrubText.h"

#include "kvbase/util/Clipboard.h"
#include "ui/controls/Menu.h"
#include "ui/controls/SliderScale.h"
#include "ui/controls/ValueClipboard.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/PropertyTypes.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

const char* const kWheelMultiplier = "Wheel Delta Multiplier";
const char* const kEditPrecision = "Inline Edit Decimal Precision";
constexpr unsigned kHandCursor = 2;

} // namespace

ScrubText::ScrubText(Frame* frame, Window* parent, const String& name, Controller::FloatParam* param)
    : ScrubTextBase<float>(frame, parent, name), ParamView<float>(this, param)
{
    Initialise();
}

ScrubText::ScrubText(Frame* frame, Window* parent, const String& name, const String& keyPath)
    : ScrubTextBase<float>(frame, parent, name), ParamView<float>(this, keyPath)
{
    Initialise();
}

ScrubText::~ScrubText() = default;

// Runs inside the constructors, so virtual calls made from here reach ScrubText's own overrides,
// not those of a derived control.
void ScrubText::Initialise()
{
    clipboardFormat_ = ValueClipboard::RegisterFormat(kClipboardFormat);
    AddProperty<float>(kWheelMultiplier, String(PropertyType::kFloat), 1.0f);
    AddProperty<unsigned>(kEditPrecision, String(PropertyType::kUInt), 0u);
    // Connected after the property is added with 0, so that default does not count as a chosen
    // precision: editPrecision_ stays empty until the property changes. A 0 set later does count
    // and means no decimals.
    Track(ConnectChanged(kEditPrecision, [this] {
        const checked_value<unsigned> precision = GetProperty<unsigned>(kEditPrecision);
        if (precision)
            editPrecision_ = *precision;
    }));
    ParamView<float>::Refresh();
    SetHeight(14);
    SetWidth(30);
    SetHandCursor();
}

void ScrubText::SetHandCursor()
{
    SetCursor(Cursor::FromKind(kHandCursor), false);
}

String ScrubText::FormatValue(float value) const
{
    return String("%1").ArgFloat(value, std::max(decimals_, 0), 'f');
}

void ScrubText::OnControllerChanged()
{
    const value_range<float> range = GetController()->GetRange();
    // The added 1 shifts the thresholds: a range of 0 to 19 has span 20 and gets two decimals, 0
    // to 20 has span 21 and gets one. A range of 0 to 100 gives span 101, so one decimal and a
    // drag step of 1.0 per pixel.
    const float span = range.last - range.first + 1;
    // An inverted range has no usable span, so it is tested first and gets fixed settings.
    if (range.first > range.last)
        decimals_ = 2;
    else if (span >= 1000)
        decimals_ = 0;
    else if (span <= 20)
        decimals_ = 2;
    else
        decimals_ = 1;
    if (range.first > range.last)
        dragSensitivity_ = 0.001f;
    else if (span >= 1000)
        dragSensitivity_ = 10.0f;
    else if (span >= 50)
        dragSensitivity_ = 1.0f;
    else if (span >= 5)
        dragSensitivity_ = 0.1f;
    else if (span >= 0.5f)
        dragSensitivity_ = 0.01f;
    else
        dragSensitivity_ = 0.001f;
    UpdateText();
}

void ScrubText::OnValueChanged(float)
{
    UpdateText();
    InvalidateAll();
}

// Must run after anything that alters the value or its format, since painting and the default
// inline edit text read text_ and not the controller.
void ScrubText::UpdateText()
{
    text_ = FormatValue(GetController()->GetValue());
    // The focus rectangle is as wide as the text, so a new text can change its size.
    if (IsFocused())
        GetFrame()->UpdateFocusIndicator(true);
    InvalidateAll();
}

void ScrubText::SetDecimals(int decimals)
{
    if (decimals == decimals_ && decimalsFixed_)
        return;
    decimals_ = decimals;
    decimalsFixed_ = true;
    UpdateText();
    InvalidateAll();
}

void ScrubText::SetWheelDeltaMultiplier(float multiplier)
{
    SetProperty<float>(kWheelMultiplier, multiplier);
}

void ScrubText::SetValueOneShot(float value)
{
    GetController()->SetValueWithGrab(value);
    ValueSet();
}

void ScrubText::Draw(DrawContext& context)
{
    const std::shared_ptr<Font> font = TextFont();
    if (font == nullptr)
        return;
    // Disabled text starts from 136 instead of 255, and the window's effective alpha then scales
    // it: 136 at an effective alpha of 128 gives 68.
    const unsigned alpha = static_cast<unsigned>(std::lround((IsEnabled() ? 255 : 136) * GetEffectiveAlpha() / 255.0));
    const int tw = font->GetStringWidth(text_);
    const uint32_t color = GetColorProperty();
    if (!text_.IsEmpty())
        context.DrawText(font.get(), {0, 0}, text_, color, alpha);
    // Dots fall on every second pixel, one row below the ascent; a text 7 pixels wide gets them at
    // x = 0, 2, 4 and 6.
    if (dottedUnderline)
        for (int i = 0; i < tw; i += 2)
            context.BlendPixel({i, font->GetAscent() + 1}, color, alpha);
}

Rect ScrubText::GetFocusRect() const
{
    const Point at = GetAbsolutePosition();
    // Given as left, right, top, bottom with inclusive edges, and following the text's width, not
    // the window's. With the top at 100 and a height of 14, the rows are 102 to 111.
    return {at.x, at.x + TextWidth() - 1, at.y + 2, at.y + Height() - 3};
}

// After a drag from 2.0 to 3.5, one swap writes 2.0 and remembers 3.5, and the next reverses it.
// The current value has to be read before the write replaces it.
void ScrubText::SwapWithRemembered()
{
    const float previous = GetController()->GetValue();
    SetValueOneShot(rememberedValue_);
    rememberedValue_ = previous;
}

void ScrubText::OnResetPress()
{
    Touched();
    ResetToDefault();
    AddUndoEntry();
}

bool ScrubText::OnPlainPress(const MouseEvent& event)
{
    Touched();
    // A Shift press swaps only once something has been remembered; before that it starts an
    // ordinary drag.
    if (event.modifiers.Shift() && rememberedValid_) {
        const float before = GetController()->GetValue();
        SwapWithRemembered();
        if (GetController()->GetValue() != before)
            AddUndoEntry();
        return false;
    }
    TakeFocus();
    DragStarted();
    return true;
}

void ScrubText::OnDragBegun()
{
    // Serves both as the value a later swap returns to and as the baseline OnDragFinished compares
    // with, so a drag that ends where it began adds no undo step.
    rememberedValue_ = GetController()->GetValue();
    rememberedValid_ = true;
    BeginGesture();
}

void ScrubText::OnDragFinished()
{
    EndGesture();
    DragEnded();
    if (!rememberedValid_ || GetController()->GetValue() != rememberedValue_)
        AddUndoEntry();
}

// Returns false when clamping leaves the value where it was, as when stepping outwards at a range
// limit; then nothing is written and ValueSet does not fire.
bool ScrubText::StepValue(float delta)
{
    const value_range<float> range = GetController()->GetRange();
    const float current = GetController()->GetValue();
    const float n = ClampToScrubRange(current + delta, range.first, range.last);
    if (n == current)
        return false;
    SetValueOneShot(n);
    return true;
}

float ScrubText::WheelMultiplier() const
{
    return GetProperty<float>(kWheelMultiplier).ValueOr(1.0f);
}

bool ScrubText::OnWheelTurned()
{
    Touched();
    return true;
}

void ScrubText::OnWheelStepped(bool changed, float before)
{
    if (changed)
        WheelChanged();
    // Compares the actual value with the one before the step, independently of the changed flag
    // that decides on WheelChanged.
    if (GetController()->GetValue() != before)
        AddUndoEntry();
}

void ScrubText::OnKeyEditClosed()
{
    // Only a key edit that changed the value is a step to undo.
    if (GetController()->GetValue() != KeyEditStart())
        AddUndoEntry();
    EndGesture();
    KeyEditEnded();
}

bool ScrubText::OnShiftDoubleClick(const MouseEvent&)
{
    if (!rememberedValid_)
        return false;
    SwapWithRemembered();
    return true;
}

String ScrubText::GetEditText() const
{
    if (editPrecision_)
        return String("%1").ArgFloat(GetController()->GetValue(), static_cast<int>(*editPrecision_), 'f');
    return text_;
}

void ScrubText::RunInlineEdit()
{
    String text = GetEditText();
    if (RunInlineEditOnText(text, Height() / 2 - 1))
        ApplyEditText(text);
}

std::optional<float> ParseScrubValueText(const String& typed)
{
    String text = typed.Trimmed();
    // Strips the suffixes from text in place, so it must come before the parse: "2.5kHz" leaves
    // 2.5 and a multiplier of 1000, giving 2500.
    const auto multiplier = static_cast<float>(DropScrubUnitSuffixes(text));
    const std::optional<float> number = ValueClipboard::ParseValueText(std::string_view(text.CStr(), text.Length()));
    // A number near the float's limit times 1000 is no number either.
    if (!number || !std::isfinite(*number * multiplier))
        return std::nullopt;
    return *number * multiplier;
}

// Unreadable text changes nothing, not even the remembered value. A readable number is clamped
// first, so 1500 in a range ending at 1000 becomes 1000. The old value is remembered even if the
// result equals it, but only a real change is written and gets an undo step.
void ScrubText::ApplyEditText(const String& typed)
{
    const std::optional<float> number = ParseScrubValueText(typed);
    if (!number)
        return;
    const value_range<float> range = GetController()->GetRange();
    const float current = GetController()->GetValue();
    const float value = ClampToScrubRange(*number, range.first, range.last);
    rememberedValue_ = current;
    rememberedValid_ = true;
    if (value != current) {
        SetValueOneShot(value);
        AddUndoEntry();
    }
}

void ScrubText::ResetToDefault()
{
    rememberedValue_ = GetController()->GetValue();
    rememberedValid_ = true;
    SetValueOneShot(GetController()->GetDefaultValue());
}

bool ScrubText::OnRightMouseDown(const MouseEvent& event)
{
    Frame* frame = GetFrame();
    if (frame->GetCaptureWindow() != nullptr)
        return true;
    Menu* menu = frame->GetMenu();
    if (menu == nullptr)
        return false;
    // The menu belongs to the frame, so items left from an earlier use are removed first.
    menu->Clear();
    Track(menu->AddTextItem(String("Copy"), nullptr)->connect([this] { OnContextMenuCommand(0); }));
    const String clip = Util::Clipboard::GetText(nullptr, ValueClipboard::kMaximumTextSize);
    // Paste is offered for the control's own clipboard format or for text that parses as a value;
    // a format of 0 leaves only the text route.
    const bool pasteable = (clipboardFormat_ != 0 && Util::Clipboard::HasFormat(clipboardFormat_)) ||
                           ValueClipboard::ParseValueText(std::string_view(clip.CStr(), clip.Length()));
    if (pasteable)
        Track(menu->AddTextItem(String("Paste"), nullptr)->connect([this] { OnContextMenuCommand(1); }));
    menu->UpdateSize();
    const Point at = GetAbsolutePosition();
    Point place {at.x + event.position.x, at.y + event.position.y};
    // Needs the size from UpdateSize. In a frame 800 wide, a 120 wide menu opened at x = 750 moves
    // to 680, and the open point below becomes 70. The outer max keeps the left edge at 0 when the
    // menu is wider than the frame.
    place.x = std::max(0, std::min(place.x, frame->GetWidth() - menu->Width()));
    place.y = std::max(0, std::min(place.y, frame->GetHeight() - menu->Height()));
    menu->SetPosition(place.x, place.y);
    menu->SetOpenPoint(at.x + event.position.x - place.x, at.y + event.position.y - place.y, true);
    menu->Open();
    return true;
}

void ScrubText::OnContextMenuCommand(int command)
{
    if (command == 0) {
        ValueClipboard::Copy(nullptr, clipboardFormat_, GetController()->GetValue());
    } else if (command == 1) {
        const std::optional<float> pasted = ValueClipboard::Paste(nullptr, clipboardFormat_);
        const float current = GetController()->GetValue();
        // The clipboard may have changed since the menu opened, so a paste can still yield
        // nothing.
        if (!pasted || *pasted == current)
            return;
        rememberedValue_ = current;
        rememberedValid_ = true;
        SetValueOneShot(*pasted);
        AddUndoEntry();
    }
}

void ScrubText::AddUndoEntry()
{
    const String prefix = GetUndoPrefix();
    // An empty undo prefix turns undo steps off for this control.
    if (prefix.IsEmpty())
        return;
    UndoLabelSignal(String("%1: %2%3").Arg(prefix).Arg(FormatValue(GetController()->GetValue())).Arg(GetUndoUnits()));
}

float LogScaleDragDelta(float a, float b, value_range<float> range, value_range<float> span)
{
    const float lo = range.first;
    const float hi = range.last;
    // A logarithm needs positive ends, so a range starting at or below 0 is shifted to start at 1:
    // 0 to 99 is treated as 1 to 100, and the value 9 as 10.
    const float e = lo <= 0 ? 1.0f : lo;
    const float d = lo <= 0 ? hi + 1 - lo : hi;
    const float pl = span.last >= span.first ? span.first : 0.0f;
    const float ph = span.last >= span.first ? span.last : 100.0f;
    // The change returned is measured from this clamped value. The inner max keeps the bounds
    // ordered for std::clamp, which requires it, when the range is inverted.
    b = std::clamp(b, lo, std::max(lo, hi));
    const float r = lo == hi ? e : e + (b - lo) / (hi - lo) * (d - e);
    const float le = ScaleLog10(e);
    const float ld = ScaleLog10(d);
    const float pixel = ld == le ? pl : pl + (ScaleLog10(r) - le) / (ld - le) * (ph - pl);
    // A range of one value has no scale to move along, and leaving here avoids dividing by d - e
    // below.
    if (e == d)
        return lo - b;
    // Moves the pixel position by the drag and turns it back into an exponent. For 0 to 99 on the
    // default span, value 9 sits at pixel 50; 25 pixels more give exponent 1.5, about 31.6, which
    // shifts back to 30.6, a change of about 21.6. A span of zero width yields the range's start.
    const float exponent = pl == ph ? le : le + (pixel + a - pl) / (ph - pl) * (ld - le);
    const float u = static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
    return lo + (u - e) / (d - e) * (hi - lo) - b;
}

} // namespace UI
