/*
 * Shows a number as text that the user can drag, step, type over or reset. Changes go through
 * SetValue to SetValueInternal, which stores the value, rebuilds the text and fires valueChanged;
 * user edits also fire the userValueChanged signals and may post an undo label. The range sets the
 * decimals and drag step, while the log scale, pan and precision options alter how values are
 * stepped or printed. A MIDI map overlay sits beside the widget, and while it is enabled the value
 * and caption are not drawn.
 */
#include "vesk/widgets/VeskDoubleScrubText.h"

#include "vesk/display/TimeScale.h"
#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/MIDIMapControl.h"

#include "ui/controls/ScrubText.h"
#include "ui/core/Cursor.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

namespace UI {

namespace {

constexpr const char* kMinusSign = "\xE2\x88\x92";

String Printf(const char* format, auto... values)
{
    // Longer output is cut at 399 characters. The largest double with two decimals needs 312, plus
    // a sign.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return String(buffer);
}

bool EndsWithAnyCase(const String& text, const char* suffix)
{
    return text.EndsWith(String(suffix), false);
}

String DropLast(const String& text, unsigned count)
{
    return text.Left(text.Length() >= count ? text.Length() - count : 0);
}

// Multiplies two alphas on the 0..255 scale: 128 and 128 give 64, and 255 leaves the other
// unchanged. Both inputs must be at most 255 for the result to fit the byte.
uint8_t Scaled(unsigned a, unsigned b)
{
    return uint8_t(std::lround(double(a) * double(b) / 255.0));
}

} // namespace

// Counts both ends, so 0..127 has size 128; reversed limits mean an empty range of size 0.
double RangeSize(double first, double last)
{
    return first > last ? 0.0 : last - first + 1.0;
}

std::optional<double> TimeScaleDragStep(const TimeScale* scale)
{
    if (scale == nullptr || scale->GetPixelWidth() <= 0)
        return std::nullopt;
    const value_range<unsigned long long> visible = scale->GetVisibleRange();
    if (visible.IsEmpty())
        return std::nullopt;
    // Half a visible unit per pixel: 0..999 shown over 500 pixels gives 1000 / 500 * 0.5 = 1.
    // Converting to double first keeps the + 1 from wrapping at the top of the integer type.
    return (double(visible.last) - double(visible.first) + 1.0) / double(scale->GetPixelWidth()) * 0.5;
}

// The thresholds apply to the inclusive size: 0..1 has size 2 and steps by 0.01, 0..100 has size
// 101 and steps by 1, 20..20000 steps by 10.
double ComputeScrubStep(float first, float last)
{
    if (first > last)
        return 0.001;
    const auto w = float(RangeSize(first, last));
    if (w >= 100000.0f)
        return 1000.0;
    if (w >= 1000.0f)
        return 10.0;
    if (w >= 50.0f)
        return 1.0;
    if (w >= 5.0f)
        return 0.1;
    if (w >= 0.5f)
        return 0.01;
    return 0.001;
}

namespace {
// 0..1 shows two decimals, 0..100 one, and 20..20000 none.
int DecimalsFor(float first, float last)
{
    if (first > last)
        return 2;
    const auto w = float(RangeSize(first, last));
    return w >= 1000.0f ? 0 : w > 20.0f ? 1 : 2;
}
} // namespace

VeskDoubleScrubText::VeskDoubleScrubText(Frame* frame, Window* parent, const String& name, const String& caption,
                                         Window* companionLabel)
    : ScrubTextBase<double>(frame, parent, name), caption_(caption), companionLabel_(companionLabel)
{
    // The overlay is a child of the same parent, so it can be destroyed before this widget; the
    // destroying connection keeps the pointer from dangling. The companion label is handled the
    // same way.
    midiMap_ = new MIDIMapControl(frame, parent, name + String(" MIDI Map Control"));
    midiMap_->SetEnabled(false);
    midiMap_->SetLayoutMode(4);
    connections_.emplace_back(midiMap_->learnModeChanged.connect([this] { OnLearnModeChanged(); }));
    connections_.emplace_back(midiMap_->destroying.connect([this] { midiMap_ = nullptr; }));
    if (companionLabel_ != nullptr)
        connections_.emplace_back(companionLabel_->destroying.connect([this] { companionLabel_ = nullptr; }));
    // Must precede UpdateText, which prints with these decimals.
    decimalPlaces_ = DecimalsFor(float(minimum_), float(maximum_));
    scrubStep_ = ComputeScrubStep(float(minimum_), float(maximum_));
    UpdateText();
    SetUndoLabels(name, String());
    connections_.emplace_back(
        UndoLabelSignal.connect([this](const String& label) { SendAddToUndoStack(this, label); }));
    SetBounds(GetBounds().left, GetBounds().top, 30, caption.IsEmpty() ? 15 : 30);
    SetCursorWithOverride(Cursor::FromKind(unsigned(CursorKind::Arrow)), true);
    SetLayoutMode(0);
    OnPaletteChanged();
}

VeskDoubleScrubText::~VeskDoubleScrubText() = default;

// Does not apply the range; Nudge and ApplyText clamp before calling. The early return compares
// the unrounded value, so in integer mode 3.2 over a current 3 fires no valueChanged but still
// reaches OnValueSet.
void VeskDoubleScrubText::SetValue(double value)
{
    if (value == value_)
        return;
    if (integerMode) {
        const double rounded = std::round(value);
        // Casting a double outside the int64 range is undefined, so such values, and NaN, become
        // the lowest int64 instead.
        value = rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0
                    ? double(int64_t(rounded))
                    : double(std::numeric_limits<int64_t>::min());
    }
    SetValueInternal(value);
    OnValueSet(value);
}

void VeskDoubleScrubText::SetValueInternal(double value)
{
    if (value == value_)
        return;
    // Value and text are updated before the signal, so a listener that reads back sees the new
    // state.
    value_ = value;
    UpdateText();
    valueChanged(float(value_));
    InvalidateAll();
}

// Leaves the current value alone even if it now lies outside the limits. Without recompute the
// decimals and drag step stay, but the keyboard increment is still updated: 0.1 only if both
// limits lie strictly within -100..100, so 0..100 gets 1.
void VeskDoubleScrubText::SetRange(double minimum, double maximum, bool recompute)
{
    const double width = minimum > maximum ? 0.0 : maximum - minimum;
    const double oldWidth = minimum_ > maximum_ ? 0.0 : maximum_ - minimum_;
    if (width == oldWidth && minimum == minimum_)
        return;
    minimum_ = minimum;
    maximum_ = maximum;
    if (recompute) {
        decimalPlaces_ = DecimalsFor(float(minimum), float(maximum));
        scrubStep_ = ComputeScrubStep(float(minimum), float(maximum));
        UpdateText();
        InvalidateAll();
    }
    keyboardIncrement_ = maximum < 100.0 && minimum > -100.0 ? 0.1f : 1.0f;
}

void VeskDoubleScrubText::SetDecimalPlaces(int places)
{
    if (places == decimalPlaces_)
        return;
    decimalPlaces_ = places;
    UpdateText();
    InvalidateAll();
}

void VeskDoubleScrubText::SetUnits(const String& units)
{
    if (units == units_)
        return;
    units_ = units;
    UpdateText();
    InvalidateAll();
}

void VeskDoubleScrubText::SetDefaultValue(std::optional<double> value)
{
    if (value != defaultValue_)
        defaultValue_ = value;
}

void VeskDoubleScrubText::UpdateText()
{
    int d = decimalPlaces_;
    if (smallValuePrecision) {
        d = std::fabs(value_) <= 1.0 ? 2 : 1;
    } else if (adaptivePrecision && logScale) {
        // Finds the decade below the larger limit: for 20..20000, p climbs to 100000 and drops to
        // 10000. With no base decimals, 5 then gets two, 50 gets one, and 440 or 15000 none.
        const auto m = float(std::max(std::fabs(minimum_), std::fabs(maximum_)));
        float p = 0.00001f;
        while (p < m)
            p *= 10.0f;
        p /= 10.0f;
        // The slight enlargement puts a value lying exactly on a decade boundary, such as 100,
        // into the upper decade.
        const double v = std::fabs(value_) * 1.00001;
        d += v < p / 1000.0 ? 2 : v < p / 100.0 ? 1 : v < p / 10.0 ? 0 : v < p ? -1 : -2;
        d = std::clamp(d, 0, 2);
        if (std::fabs(value_) < 0.00001)
            d = 0;
    }
    String text;
    if (!panDisplay) {
        if (zeroPadWidth) {
            // Signed: a negative value keeps its sign instead of wrapping round as unsigned.
            const double truncated = std::trunc(value_);
            const int64_t whole = truncated >= -9.2e18 && truncated <= 9.2e18 ? int64_t(truncated) : 0;
            // Width 3 prints 5 as "005"; a minus sign counts towards the width.
            text = Printf("%0*" PRId64, std::clamp(*zeroPadWidth, 0, 64), whole);
        } else {
            text = Printf("%.*f", std::max(d, 0), value_);
        }
        text = text.Replace(String("-"), String(kMinusSign));
        if (showPlusSign && value_ > 0.0)
            text = String("+") + text;
    } else if (value_ == 0.0) {
        text = String("Center");
    } else {
        // Pan shows the rounded size and a side: 30 is "30R", -30 is "30L". ApplyText reads these
        // forms back.
        text = String("%1%2").Arg(Printf("%.0f", std::fabs(value_))).Arg(String(value_ > 0.0 ? "R" : "L"));
    }
    // A small negative such as -0.04 rounds to a signed zero at one decimal, so the sign is
    // dropped.
    if (text == String(kMinusSign) + String("0.0"))
        text = String("0.0");
    text_ = String("%1%2").Arg(text).Arg(units_);
    Frame* frame = GetFrame();
    // The focus rectangle is as wide as the text unless a width is fixed, so new text on the
    // focused widget must resize it.
    if (frame != nullptr && frame->GetFocusWindow() == this && !fixedTextWidth)
        frame->UpdateFocusIndicator(false);
}

// Returns false without any signal if the clamped result equals the current value, as at a limit.
// Otherwise nudged carries the requested delta, even if clamping shortened the move. No undo label
// is posted here, unlike in UserChanged.
bool VeskDoubleScrubText::Nudge(double base, float delta)
{
    double v = base + double(delta);
    if (v < minimum_)
        v = minimum_;
    else if (v > maximum_)
        v = maximum_;
    if (v == value_)
        return false;
    SetValue(v);
    userValueChanged(float(v));
    userValueChangedDouble(v);
    nudged(delta);
    return true;
}

void VeskDoubleScrubText::UserChanged(double value)
{
    userValueChanged(float(value));
    userValueChangedDouble(value);
    if (postUndoLabels)
        PostUndoLabel();
}

// Listeners of textEntered get the raw text; the rest works on a simplified copy. In pan mode
// "30L" becomes 30 with multiplier -1, hence -30, and a "c", as in "Center", means 0. Clamping
// follows the multiplier, so the limits apply to the final value.
void VeskDoubleScrubText::ApplyText(const String& typed)
{
    textEntered(typed);
    String text = typed.Simplified();
    double multiplier = DropScrubUnitSuffixes(text);
    if (panDisplay) {
        if (text.IndexOf('c', 0, false)) {
            text = String("0");
        } else if (EndsWithAnyCase(text, "l")) {
            text = DropLast(text, 1);
            multiplier = -1.0;
        } else if (EndsWithAnyCase(text, "r")) {
            text = DropLast(text, 1);
        }
    }
    // Units may carry a space for display; trimmed, " dB" also matches a typed "6dB".
    const String units = units_.Trimmed();
    if (!units.IsEmpty() && text.EndsWith(units))
        text = DropLast(text, units.Length());
    const checked_value<double> parsed = text.ToDouble();
    // Text that is no number, infinities and NaN among them, reads as 0.
    const double number = parsed && std::isfinite(*parsed) ? *parsed : 0.0;
    const double v = ClampToScrubRange(multiplier * number, minimum_, maximum_);
    SetValue(v);
    textValueApplied(float(v));
    UserChanged(v);
}

void VeskDoubleScrubText::ResetToDefault()
{
    const double old = value_;
    if (defaultValue_)
        SetValue(*defaultValue_);
    // Fires even without a stored default, so a listener may set the value itself; the comparison
    // afterwards catches either kind of change.
    resetToDefault();
    if (float(old) != float(value_))
        UserChanged(value_);
}

void VeskDoubleScrubText::PostUndoLabel()
{
    // An empty prefix turns undo labels off for this widget.
    const String prefix = GetUndoPrefix();
    if (prefix.IsEmpty())
        return;
    UndoLabelSignal(
        String("%1: %2%3").Arg(prefix).Arg(Printf("%.*f", std::max(decimalPlaces_, 0), value_)).Arg(GetUndoUnits()));
}

// The first source that applies wins: the override, the fixed log step, the zoom of the time
// scale, then the step derived from the range.
double VeskDoubleScrubText::GetStep() const
{
    if (stepOverride)
        return *stepOverride;
    if (logScale)
        return 0.1;
    if (const std::optional<double> zoomed = TimeScaleDragStep(stepSource))
        return *zoomed;
    return scrubStep_;
}

void VeskDoubleScrubText::OnLearnModeChanged()
{
    if (companionLabel_ == nullptr || midiMap_ == nullptr)
        return;
    if (midiMap_->IsEnabled())
        companionLabel_->Hide();
    else
        companionLabel_->Show();
    InvalidateAll();
}

int VeskDoubleScrubText::BlockOffset(int block) const
{
    // For a width of 60 and a block of 20 this gives 20 centred, 40 right-aligned and 0 otherwise.
    return alignment == 1 ? (Width() - block) / 2 : alignment == 2 ? Width() - block : 0;
}

bool VeskDoubleScrubText::GetLabelInfo(std::optional<unsigned>& font, String& text, Point& position) const
{
    if (companionLabel_ != nullptr) {
        font = std::nullopt;
        text = companionLabel_->GetText();
        position = companionLabel_->GetAbsolutePosition();
        return true;
    }
    font = unsigned(fontId);
    text = caption_;
    const Point at = GetAbsolutePosition();
    // Uses the same offset and the 11 pixel drop with which Draw places the caption, so the
    // overlay's label lands on it.
    position = {at.x + BlockOffset(std::max(TextWidth(), 10)), at.y + 11};
    return true;
}

void VeskDoubleScrubText::Draw(DrawContext& context)
{
    const std::shared_ptr<Font> font = TextFont();
    const bool learning = midiMap_ != nullptr && midiMap_->IsEnabled();
    if (font) {
        const int tw = font->GetStringWidth(text_);
        const int block = std::max(tw, 10);
        const int x = BlockOffset(block);
        const bool drawValue = !(!IsEnabled() && hideValueWhenDisabled) && !learning;
        uint32_t color = GetPaletteColor("VeskReadoutColor").value_or(0u);
        unsigned alpha = color >> 24;
        if (!IsEnabled())
            alpha = Scaled(alpha, GetPaletteAlpha("VeskDisabledReadoutAlpha").value_or(255));
        if (drawValue) {
            // Text narrower than 10 is centred in a 10 pixel block: a width of 6 starts 2 pixels
            // in. The underline spans the block, not the text.
            context.DrawText(font.get(), {tw < 10 ? x + (10 - tw) / 2 : x, 0}, text_, color, alpha);
            if (showUnderline)
                for (int dash = x; dash < x + block + 2; dash += 4)
                    context.DrawLine(dash, 10, dash + 1, 10, color, false, alpha);
        }
        if (!caption_.IsEmpty() && !learning) {
            const uint32_t label = GetPaletteColor("VeskLabelColor").value_or(0u);
            unsigned labelAlpha = label >> 24;
            if (!IsEnabled())
                labelAlpha = Scaled(labelAlpha, GetPaletteAlpha("VeskDisabledLabelTextAlpha").value_or(255));
            context.DrawText(font.get(), {x, 11}, caption_, label, labelAlpha);
        }
    }
    Window::Draw(context);
}

Rect VeskDoubleScrubText::GetFocusRect() const
{
    const int w = fixedTextWidth.value_or(TextWidth());
    const int x = alignment == 2 && !fixedTextWidth ? Width() - w : 0;
    const Point at = GetAbsolutePosition();
    // The right edge is inclusive, hence the - 1. A fixed width starts at the widget's left edge
    // whatever the alignment.
    return {at.x + x, at.x + x + w - 1, at.y + 1, at.y + 11};
}

void VeskDoubleScrubText::OnEnabledChanged()
{
    SetSubtreeAlpha(IsEnabled() ? 255 : GetPaletteAlpha("VeskDisabledTextAlpha").value_or(255));
}

void VeskDoubleScrubText::OnBoundsChanged()
{
    if (midiMap_ != nullptr) {
        // The overlay is a sibling and does not move with this window, so it is placed again in
        // frame coordinates.
        const Point at = GetAbsolutePosition();
        midiMap_->Place(alignment, {at.x + 2, at.y + 2});
    }
}

void VeskDoubleScrubText::OnPaletteChanged()
{
    const uint32_t color = GetPaletteColor("ScrubTextTextColor").value_or(0u);
    SetColor(color);
    SetAlpha(uint8_t(color >> 24));
}

void VeskDoubleScrubText::SetScrubCursor()
{
    SetCursorWithOverride(Cursor::FromKind(unsigned(CursorKind::Arrow)), true);
}

void VeskDoubleScrubText::OnResetPress()
{
    const auto old = float(value_);
    ResetToDefault();
    // Written after the reset, so a later shift press returns to the value from before it.
    previousValue_ = old;
}

// A shift press swaps the current and remembered values: at 5 with 3 remembered it goes to 3 and
// remembers 5. A plain press just remembers the current value.
bool VeskDoubleScrubText::OnPlainPress(const MouseEvent& event)
{
    const auto old = float(value_);
    if (focusOnClick)
        GetFrame()->SetFocusWindow(this);
    if (event.modifiers.Shift() && previousValue_) {
        SetValue(*previousValue_);
        if (float(value_) != old)
            UserChanged(value_);
    }
    previousValue_ = old;
    return true;
}

double VeskDoubleScrubText::ShapeChange(double change) const
{
    if (!logScale)
        return change;
    // The parameter stretches the logarithmic scale: the whole range takes 100 x parameter units
    // of drag. One that is not a positive finite number keeps the conversion's own span of 100.
    const bool usable = std::isfinite(logScaleParameter) && logScaleParameter > 0.0f;
    // The limits 1 and 0 are reversed, which makes the range empty. A parameter of 2 gives a span
    // of 0..200.
    const value_range<float> span = usable ? value_range<float> {0.0f, 100.0f * logScaleParameter}
                                           : value_range<float> {1.0f, 0.0f};
    return LogScaleDragDelta(float(change), float(value_), {float(minimum_), float(maximum_)}, span);
}

void VeskDoubleScrubText::OnDragFinished()
{
    dragEnded();
    // Posted once at the end, so a whole drag makes one undo label rather than one per movement.
    if (postUndoLabels)
        PostUndoLabel();
}

bool VeskDoubleScrubText::OnShiftDoubleClick(const MouseEvent& event)
{
    return OnMouseDown(event);
}

bool VeskDoubleScrubText::OnRightMouseDown(const MouseEvent&)
{
    // No menu opens while a window holds the mouse capture, but the press still counts as handled.
    if (GetFrame()->GetCaptureWindow() == nullptr)
        contextMenuRequested();
    return true;
}

void VeskDoubleScrubText::OnWheelStepped(bool changed, double)
{
    if (changed) {
        wheelChanged();
        if (postUndoLabels)
            PostUndoLabel();
    }
}

void VeskDoubleScrubText::OnKeyEditClosed()
{
    keyboardEditEnded();
    if (postUndoLabels)
        PostUndoLabel();
}

void VeskDoubleScrubText::EditInPlace()
{
    // The editor works on a copy, so a cancelled edit leaves the shown text as it was.
    String typed = text_;
    if (RunInlineEditOnText(typed, 4))
        ApplyText(typed);
}

} // namespace UI
