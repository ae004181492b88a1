/*
 * Binds one float parameter to a pixel slider, its readout and its labels. Input arrives as slider
 * signals, wheel and mouse events, menu commands or typed text, is turned into a value and written
 * to the parameter; the change comes back through OnValueChanged, which moves the thumb, the
 * marker and the readout. Positions and values convert through PositionToValue and
 * ValueToPosition, which share the scale type, the inversion and the parameter's range. The slider
 * must exist before ConnectSlider runs, while many other methods tolerate its absence. One
 * remembered value links a press to its release, to the undo entry and to the Shift press that
 * swaps values.
 */
#include "ui/composite/SliderGroup.h"

#include "kvbase/util/vecmath/MathUtil.h"
#include "ui/composite/Slider.h"
#include "ui/controls/Menu.h"
#include "ui/controls/Text.h"
#include "ui/controls/ValueClipboard.h"
#include "ui/core/AccessibilityServer.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PropertyTypes.h"

#include <boost/signals2/shared_connection_block.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace UI {

namespace {

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Adding 0.5 and flooring
// alone would turn -2.5 into -2.
double RoundHalfAway(double x)
{
    return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
}

// A reversed range (b below a) gives a. A NaN fails both comparisons and comes back unchanged, so
// it has to be refused before this point, as ReadTypedValue does through its parser.
float Clamp(float v, float a, float b)
{
    if (b < a)
        return a;
    return v < a ? a : (v > b ? b : v);
}

// Both sides of a special-text comparison pass through here, so case and surrounding blanks do not
// matter.
String Normalised(const String& text)
{
    return text.Trimmed().ToLower();
}

// Characters of the value rounded to an integer, a minus sign included.
int IntegerCharacters(float v)
{
    // The largest finite float has 39 integer digits, so 64 bytes hold it with a sign and the
    // terminator. For example, -12.6 rounds to "-13" and counts as 3.
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.0f", RoundHalfAway(static_cast<double>(v)));
    return n > 0 ? n : 1;
}

// Negative decimals are raised to 0. FormatReadout depends on this when a digit limit is smaller
// than the integer part.
String Fixed(float v, int decimals)
{
    return String("%1").ArgFloat(v, std::max(decimals, 0), 'f');
}

Util::Clipboard::OwnerWindow ClipboardOwner(const Frame* frame)
{
    return reinterpret_cast<Util::Clipboard::OwnerWindow>(frame->GetNativeWindow());
}

} // namespace

SliderGroupBase::SliderGroupBase(Frame* frame, Window* parent, const String& name, Controller::FloatParam* controller)
    : Window(frame, parent, name), ParamView<float>(this, controller)
{
    ParamView<float>::Refresh();
}

// Writes straight to the parameter, without the equality test and the ValueSet signal that
// SliderGroup::SetValue adds.
void SliderGroupBase::SetParamValue(float value)
{
    GetController()->SetValueWithGrab(value);
}

SliderGroup::SliderGroup(Frame* frame, Window* parent, const String& name, const String&, Orientation orientation,
                         Controller::FloatParam* controller)
    : SliderGroupBase(frame, parent, name, controller)
{
    clipboardFormat_ = ValueClipboard::RegisterFormat(ValueClipboard::kSliderFormat);
    SetLayoutMode(0);
    RegisterProperties(orientation);
    // The base constructor has already refreshed, but virtual calls made while a base is under
    // construction do not reach this class's overrides. Refreshing again here runs with the
    // properties registered.
    ParamView<float>::Refresh();
}

// Connections are dropped before the labels go, since the handlers hold a raw pointer to this
// group. The three labels are deleted here and may be null; the slider is not deleted here.
SliderGroup::~SliderGroup()
{
    sliderConnection_.disconnect();
    connections_.clear();
    delete label_;
    delete secondLabel_;
    delete unitLabel_;
}

int SliderGroup::IntProperty(const char* name) const
{
    return GetProperty<int>(name).ValueOr(0);
}

// Each property is added first and connected second, so its handler does not have to cope with a
// name that is not there yet. Handlers take no argument: they read the new value back by name and
// copy it into the field or the slider that uses it.
void SliderGroup::RegisterProperties(Orientation orientation)
{
    const auto addInt = [this](const char* name, auto handler) {
        AddProperty<int>(name, String(PropertyType::kInt), 0);
        connections_.emplace_back(ConnectChanged(name, handler));
    };
    addInt("Label X Offset", [this] {
        labelXOffset_ = IntProperty("Label X Offset");
        OnBoundsChanged();
    });
    addInt("Label Y Offset", [this] {
        labelYOffset_ = IntProperty("Label Y Offset");
        OnBoundsChanged();
    });
    addInt("Readout X Offset", [this] {
        if (slider_ != nullptr)
            slider_->SetReadoutGapX(IntProperty("Readout X Offset"));
    });
    addInt("Readout Y Offset", [this] {
        if (slider_ != nullptr)
            slider_->SetReadoutGapY(IntProperty("Readout Y Offset"));
    });
    addInt("Unit Label X Offset", [this] {
        unitLabelXOffset_ = IntProperty("Unit Label X Offset");
        OnBoundsChanged();
    });
    addInt("Unit Label Y Offset", [this] {
        unitLabelYOffset_ = IntProperty("Unit Label Y Offset");
        OnBoundsChanged();
    });
    AddEnumProperty<Orientation>("Orientation", kOrientationNames, 2, "Orientation", orientation,
                                 [this] { OnOrientationProperty(); });
    AddEnumProperty<SliderScaleType>("Scale Type", kSliderScaleTypeNames, kSliderScaleTypeCount, "Scale Type",
                                     SliderScaleType::kLinear, [this] { OnScaleTypeProperty(); });
    AddProperty<float>("Inverse Ratio Percent", String(PropertyType::kFloat), 50.0f);
    connections_.emplace_back(ConnectChanged("Inverse Ratio Percent", [this] { OnInverseRatioProperty(); }));
    // Unset until a layout or the owner writes it.
    AddProperty<unsigned>("Inline Edit Decimal Precision", String(PropertyType::kUInt), 0u);
    connections_.emplace_back(ConnectChanged("Inline Edit Decimal Precision", [this] { OnEditPrecisionProperty(); }));
}

void SliderGroup::OnOrientationProperty()
{
    if (slider_ == nullptr)
        return;
    const checked_value<Orientation> o = GetProperty<Orientation>("Orientation");
    // The slider is turned and laid out first, because MatchSliderLockedSize then copies its
    // locked width or height into the group. A property without a valid value counts as 0,
    // horizontal.
    slider_->SetOrientation(o ? static_cast<int>(*o) : 0);
    slider_->OnBoundsChanged();
    MatchSliderLockedSize();
    OnBoundsChanged();
}

void SliderGroup::OnScaleTypeProperty()
{
    const checked_value<SliderScaleType> t = GetProperty<SliderScaleType>("Scale Type");
    const int type = t ? static_cast<int>(*t) : 0;
    if (type == scaleType_)
        return;
    // The type is stored before the notification and the recalculation, since both position
    // mappings read scaleType_. The parameter's value stays as it is; only the thumb and the
    // marker move to where the new curve puts it.
    scaleType_ = type;
    OnScaleTypeChanged();
    UpdateSliderPosition();
    UpdateMarker();
}

void SliderGroup::OnInverseRatioProperty()
{
    const float percent = GetProperty<float>("Inverse Ratio Percent").ValueOr(0.0f);
    if (percent == inverseRatioPercent_)
        return;
    inverseRatioPercent_ = percent;
    UpdateSliderPosition();
    UpdateMarker();
}

// With no valid value the precision becomes empty, and UpdateReadout then leaves the slider's edit
// text alone.
void SliderGroup::OnEditPrecisionProperty()
{
    const checked_value<unsigned> p = GetProperty<unsigned>("Inline Edit Decimal Precision");
    inlineEditPrecision_ = p ? std::optional<unsigned>(*p) : std::nullopt;
}

// Gives 0 without a slider and for a negative maximum, which would otherwise become a huge
// unsigned number.
unsigned SliderGroup::SliderMaximum() const
{
    return slider_ != nullptr ? static_cast<unsigned>(std::max(slider_->GetMaximum(), 0)) : 0u;
}

std::pair<float, float> SliderGroup::GetRange() const
{
    const value_range<float> r = GetController()->GetRange();
    return {r.first, r.last};
}

float SliderGroup::ClampToRange(float value) const
{
    const auto [a, b] = GetRange();
    return Clamp(value, a, b);
}

// Rounds to an integer first and to the quantum second, so the quantum has the last word. With a
// quantum of 0.25, 1.3 becomes 0.25 * round(5.2) = 1.25.
float SliderGroup::SnapValue(float value) const
{
    double v = value;
    if (integerValues)
        v = RoundHalfAway(v);
    // A quantum of 0 or less would divide by zero.
    if (valueQuantum && *valueQuantum > 0.0)
        v = *valueQuantum * RoundHalfAway(v / *valueQuantum);
    return static_cast<float>(v);
}

float SliderGroup::PositionToValue(unsigned position) const
{
    const unsigned m = SliderMaximum();
    // Inversion mirrors the position: with a maximum of 100, position 30 is read as 70. A position
    // past the maximum is taken as 0, since the unsigned subtraction would wrap.
    if (inverted)
        position = position > m ? 0u : m - position;
    const auto [a, b] = GetRange();
    if (b < a)
        return a;
    const float v = MapSliderPositionToValue(scaleType_, position, inverseRatioPercent_, {0u, m}, {a, b});
    return SnapValue(Clamp(v, a, b));
}

unsigned SliderGroup::ValueToPosition(float value) const
{
    const unsigned m = SliderMaximum();
    const auto [a, b] = GetRange();
    unsigned p = MapSliderValueToPosition(scaleType_, value, inverseRatioPercent_, {0u, m}, {a, b});
    // Limiting p to m also keeps the inverted result m - p from wrapping below 0.
    p = std::min(p, m);
    return inverted ? m - p : p;
}

// Common path for user changes. An equal value returns early, so neither the parameter write nor
// ValueSet happens for it; otherwise ValueSet fires after the parameter has been written.
void SliderGroup::SetValue(float value)
{
    if (value == CurrentValue())
        return;
    GetController()->SetValueWithGrab(value);
    ValueSet();
}

// Ignores its argument and reads the current value again, so thumb, marker and readout are all
// derived from the same source.
void SliderGroup::OnValueChanged(float)
{
    if (slider_ == nullptr)
        return;
    UpdateSliderPosition();
    UpdateMarker();
    UpdateReadout();
}

void SliderGroup::UpdateSliderPosition()
{
    if (slider_ == nullptr)
        return;
    const unsigned target = ValueToPosition(CurrentValue());
    // Compares values, not positions. On a linear integer range of 0 to 10 over 100 pixels,
    // positions 48 and 50 both mean 5, so a thumb dragged to 48 stays under the pointer and does
    // not jump to 50.
    if (PositionToValue(static_cast<unsigned>(slider_->GetPosition())) == PositionToValue(target))
        return;
    // The move is the group's own: it must not come back as a user's move.
    boost::signals2::shared_connection_block block(sliderConnection_);
    slider_->SetPosition(target);
}

// The marker is kept in pixels, so it has to be recomputed when the scale, the inversion, the
// range or the slider's travel changes, not just when markerValue does.
void SliderGroup::UpdateMarker()
{
    if (slider_ == nullptr)
        return;
    if (markerValue)
        slider_->markerPosition = static_cast<int>(ValueToPosition(*markerValue));
    else
        slider_->markerPosition.reset();
}

void SliderGroup::ShowReadout(bool show)
{
    if (slider_ != nullptr)
        slider_->ShowReadout(show);
}

// The stored value has two uses: OnSliderReleased compares against it to decide on an undo entry,
// and a Shift press in OnMouseDown swaps it with the current value.
void SliderGroup::RememberValue()
{
    rememberedValue_ = CurrentValue();
}

void SliderGroup::OnSliderMoved(unsigned position)
{
    SetValue(PositionToValue(position));
}

// The undo entry follows the value change because its text is built from the current value or
// readout. ValueReset comes last, when both are done.
void SliderGroup::ResetToDefault()
{
    SetValue(GetController()->GetDefaultValue());
    AddUndoEntry();
    ValueReset(this);
}

void SliderGroup::BeginGesture()
{
    ParamView<float>::BeginGesture();
}
void SliderGroup::EndGesture()
{
    ParamView<float>::EndGesture();
}

void SliderGroup::FocusSlider()
{
    if (slider_ != nullptr)
        slider_->TakeFocus();
}

// Needs a non-null slider_, which is dereferenced without a test.
void SliderGroup::ConnectSlider()
{
    Slider* s = slider_;
    connections_.emplace_back(s->FocusGained.connect([this] { FocusGained(); }));
    connections_.emplace_back(s->FocusLost.connect([this] { FocusLost(); }));
    connections_.emplace_back(s->Pressed.connect([this] { RememberValue(); }));
    // This connection is kept by name as well as in the list, so that UpdateSliderPosition can
    // block it alone while moving the thumb.
    sliderConnection_ = s->PositionChanged.connect([this](int p) { OnSliderMoved(static_cast<unsigned>(p)); });
    connections_.emplace_back(sliderConnection_);
    connections_.emplace_back(s->FineDragged.connect(
        [this](int start, int offset) { OnSliderFineDragged(static_cast<unsigned>(start), offset); }));
    connections_.emplace_back(s->PositionDragged.connect([this](int) { OnSliderDragged(); }));
    connections_.emplace_back(s->Released.connect([this] { OnSliderReleased(); }));
    connections_.emplace_back(s->ValueTextEntered.connect([this](const String& t) { OnValueTextEntered(t); }));
    // The one link that runs the other way: the group's own signal, raised by the Edit menu
    // command, opens the slider's editor. It captures the slider itself, so the slider must live
    // as long as the connection.
    connections_.emplace_back(EditRequested.connect([s] { s->EditValue(); }));
    connections_.emplace_back(s->DoubleClicked.connect([this] { ResetToDefault(); }));
    connections_.emplace_back(s->ResetRequested.connect([this] { ResetToDefault(); }));
    connections_.emplace_back(s->GestureBegan.connect([this] { BeginGesture(); }));
    connections_.emplace_back(s->GestureEnded.connect([this] { EndGesture(); }));
    connections_.emplace_back(s->KeyStepped.connect(
        [this](bool increase, std::optional<int> steps, int repeat) { OnSliderKeyStepped(increase, steps, repeat); }));
    connections_.emplace_back(s->KeyReleased.connect([this] { OnSliderKeyReleased(); }));
    connections_.emplace_back(s->PressHandled.connect([this] { Interaction(); }));
    MatchSliderLockedSize();
}

// Each dimension is handled alone: a locked side of the slider fixes the same side of the group,
// and an unlocked one frees it. This lets a slider that is fixed in height still stretch in width.
void SliderGroup::MatchSliderLockedSize()
{
    if (slider_ == nullptr)
        return;
    if (slider_->IsHeightLocked())
        SetHeight(slider_->Height());
    else
        UnlockHeight();
    if (slider_->IsWidthLocked())
        SetWidth(slider_->Width());
    else
        UnlockWidth();
}

// A count above 25 stops UpdateReadout from pushing numeric text; special texts and the edit text
// are still pushed.
void SliderGroup::SetDecimals(int decimals)
{
    decimals_ = decimals;
    UpdateReadout();
}

void SliderGroup::SetMaxDecimals(int decimals)
{
    if (decimals == maxDecimals_)
        return;
    maxDecimals_ = decimals;
    UpdateReadout();
}

// Stores the pair without refreshing, so the readout picks it up at the next UpdateReadout.
void SliderGroup::SetLowSpecialValue(std::optional<float> value, const String& text)
{
    lowSpecialValue_ = value;
    lowSpecialText_ = text;
}

void SliderGroup::SetUnitLabelText(const String& text)
{
    if (unitLabel_ == nullptr)
        return;
    unitLabel_->SetText(text);
    InvalidateAll();
}

void SliderGroup::SetUnitLabelOffsets(int x, int y)
{
    if (x == unitLabelXOffset_ && y == unitLabelYOffset_)
        return;
    // Goes through the properties, whose handlers copy the offsets into the fields and lay the
    // unit label out again. Writing the fields directly would leave the properties stale.
    SetProperty<int>("Unit Label X Offset", x);
    SetProperty<int>("Unit Label Y Offset", y);
}

std::vector<Text*> SliderGroup::TextWindows() const
{
    std::vector<Text*> windows;
    for (Text* t : {label_, secondLabel_, unitLabel_})
        if (t != nullptr)
            windows.push_back(t);
    return windows;
}

Window* SliderGroup::GetFocusDelegate() const
{
    return slider_;
}

// Labels follow the group's IsVisible(), whichever handler called, while the slider is shown or
// hidden directly by OnShow and OnHide.
void SliderGroup::UpdateLabelVisibility()
{
    for (Text* t : TextWindows())
        IsVisible() ? t->Show() : t->Hide();
}

void SliderGroup::OnShow()
{
    UpdateLabelVisibility();
    if (slider_ != nullptr)
        slider_->Show();
}

void SliderGroup::OnHide()
{
    UpdateLabelVisibility();
    if (slider_ != nullptr)
        slider_->Hide();
}

void SliderGroup::OnEnabledChanged()
{
    const bool enabled = IsEnabled();
    for (Text* t : TextWindows()) {
        t->SetEnabled(enabled);
        t->SetSubtreeAlpha(enabled ? 255 : 90);
    }
    if (slider_ != nullptr)
        slider_->SetEnabled(enabled);
    // The slider's disabled alpha is virtual, so a skin decides how far the whole group fades; 120
    // serves when there is no slider.
    SetSubtreeAlpha(enabled ? 255 : (slider_ != nullptr ? slider_->GetDisabledAlpha() : 120));
}

// The unit label is not in this list, nor in the one for alpha, so it keeps its own colour and
// alpha when the group's change.
void SliderGroup::OnColorChanged()
{
    const uint32_t colour = GetColorProperty();
    for (Window* w : {static_cast<Window*>(label_), static_cast<Window*>(secondLabel_), static_cast<Window*>(slider_)})
        if (w != nullptr)
            w->SetColor(colour);
}

void SliderGroup::OnAlphaChanged()
{
    for (Window* w : {static_cast<Window*>(label_), static_cast<Window*>(secondLabel_), static_cast<Window*>(slider_)})
        if (w != nullptr)
            w->SetAlpha(GetAlpha());
}

void SliderGroup::OnBoundsChanged()
{
    if (unitLabel_ == nullptr)
        return;
    const Rect b = GetBounds();
    // Places the label just past the bottom right corner: a right edge of 99 with an offset of 4
    // gives a left of 104. Each call sets one coordinate and reads the other back, so the second
    // must follow the first to keep the new left.
    unitLabel_->SetPosition(b.right + 1 + unitLabelXOffset_, unitLabel_->GetBounds().top);
    unitLabel_->SetPosition(unitLabel_->GetBounds().left, b.bottom + 1 + unitLabelYOffset_);
}

// The index is a position in kNames, so the order of that table is part of the contract with
// callers. Other indexes are ignored. Writing the property lets its handler do the layout.
void SliderGroup::ApplyMetric(int index, int value)
{
    static constexpr const char* kNames[] = {"Label X Offset",   "Label Y Offset",      "Readout X Offset",
                                             "Readout Y Offset", "Unit Label X Offset", "Unit Label Y Offset"};
    if (index < 0 || index > 5)
        return;
    SetProperty<int>(kNames[index], value);
}

// Value text and input.

bool SliderGroup::IsActiveSpecial(float value) const
{
    return (lowSpecialValue_ && value == *lowSpecialValue_) || (highSpecialValue && value == *highSpecialValue);
}

// The list is positional and must keep the order of the fields in TypedValueRules. ReadTypedValue
// then works from these rules without touching the group.
TypedValueRules SliderGroup::Rules() const
{
    const auto [a, b] = GetRange();
    return {scaleType_,    a,           b, lowSpecialValue_, lowSpecialText_, highSpecialValue, highSpecialText,
            integerValues, valueQuantum};
}

String SliderGroup::FormatReadout(float v) const
{
    const int d = decimals_;
    String text;
    if (IsRatioScale()) {
        // Values below 1 appear as a bracketed reciprocal: with one decimal, 0.25 gives "(4.0)"
        // and 4 gives "4.0". ReadTypedValue accepts the same form.
        text = v >= 1.0f ? Fixed(v, d) : String("(%1)").Arg(Fixed(1.0f / v, d));
    } else {
        int n = d;
        if (automaticDecimals) {
            const auto [lo, hi] = GetRange();
            const float r = std::max(std::fabs(lo), std::fabs(hi));
            double m = 1e-5;
            // An infinite end would never be passed.
            while (r > m && std::isfinite(m))
                m *= 10.0;
            // Here m becomes the power of ten just below the larger end of the range, and small
            // values earn extra decimals against it. For a range of 0 to 50, m is 10: a value of 5
            // gets one more decimal, 0.5 two more and 0.05 three more. The factor 1.00001 lifts a
            // value that sits a rounding error below a threshold over it.
            m *= 0.1;
            const double w = std::fabs(static_cast<double>(v)) * 1.00001;
            if (m * 0.001 > w)
                n += 4;
            else if (m * 0.01 > w)
                n += 3;
            else if (m * 0.1 > w)
                n += 2;
            else if (m > w)
                n += 1;
            // The cap applies after the extra decimals, and a value that is practically zero drops
            // to none.
            n = std::min(n, maxDecimals_);
            if (std::fabs(v) < 1e-5f)
                n = 0;
        }
        // The integer part, sign included, is charged against digitLimit: a limit of 4 leaves
        // -12.3 one decimal. When the integer part alone exceeds integerDigitLimit, the decimals
        // go altogether.
        const int k = IntegerCharacters(v);
        if (digitLimit)
            n = std::min(n, *digitLimit - k);
        if (integerDigitLimit && k > *integerDigitLimit)
            n = 0;
        text = Fixed(v, n);
    }
    // With one decimal, a tiny negative value such as -0.04 prints as "-0.0"; the sign is removed.
    if (text == "-0.0")
        text = String("0.0");
    if (plusSign && v > 0.0f)
        text = String("+") + text;
    return text;
}

void SliderGroup::UpdateReadout()
{
    if (slider_ == nullptr)
        return;
    const float v = CurrentValue();
    // Done before the special texts can return early, so the editor receives the number even while
    // the readout shows a word. The cap of 60 also keeps the unsigned precision within int.
    if (inlineEditPrecision_)
        slider_->SetEditText(Fixed(v, static_cast<int>(std::min(*inlineEditPrecision_, 60u))));
    if (lowSpecialValue_ && v == *lowSpecialValue_ && !lowSpecialText_.IsEmpty()) {
        slider_->SetReadoutText(lowSpecialText_);
        return;
    }
    if (highSpecialValue && v == *highSpecialValue && !highSpecialText.IsEmpty()) {
        slider_->SetReadoutText(highSpecialText);
        return;
    }
    if (decimals_ > 25)
        return;
    slider_->SetReadoutText(FormatReadout(v));
}

// Must run after the value has been set, since the text describes the new state. An empty prefix
// turns undo entries off. A visible readout is quoted as shown, so the entry matches what the user
// saw; otherwise the value is formatted with decimals_.
void SliderGroup::AddUndoEntry()
{
    const String prefix = GetUndoPrefix();
    if (prefix.IsEmpty())
        return;
    String value = Fixed(CurrentValue(), decimals_);
    if (slider_ != nullptr && slider_->IsReadoutVisible())
        value = slider_->GetReadoutText();
    UndoLabelSignal(String("%1: %2%3").Arg(prefix).Arg(value).Arg(GetUndoUnits()));
}

void SliderGroup::OnSliderFineDragged(unsigned start, int offset)
{
    const unsigned h = SliderMaximum() / 2;
    // An inverted group's step is negative; its size is what counts.
    const float d = std::fabs(PositionToValue(h + 1) - PositionToValue(h));
    const double e = d < 1e-36f ? -1e35 : std::log10(static_cast<double>(d));
    // The value gap between two neighbouring positions at mid travel is cut to a tenth of its
    // power of ten. A gap of 0.5 has a logarithm of about -0.3, floored to -1, so each unit of
    // offset is worth 0.01. A gap of practically zero gives a unit of 0 and the value stays at the
    // start.
    const double unit = std::pow(10.0, std::floor(e) - 1.0);
    const auto [a, b] = GetRange();
    // Computed from the start of the drag every time, so rounding does not build up over many
    // moves and returning the pointer restores the start value.
    const float v = Clamp(static_cast<float>(PositionToValue(start) + unit * offset), a, b);
    SetValue(v);
}

// Compares with the value remembered at the press, so a click that changed nothing leaves no undo
// entry.
void SliderGroup::OnSliderReleased()
{
    if (CurrentValue() != rememberedValue_)
        AddUndoEntry();
}

// Special texts are tried first and return their values as they are, unclamped, since these may
// lie outside the range. Anything else must parse as a number, or the result is empty.
std::optional<float> SliderGroup::ReadTypedValue(const TypedValueRules& rules, const String& text)
{
    const String t = Normalised(text);
    if (rules.lowSpecial) {
        const String special = Normalised(rules.lowText);
        if (!special.IsEmpty() && special == t)
            return *rules.lowSpecial;
    }
    if (rules.highSpecial) {
        const String special = Normalised(rules.highText);
        if (!special.IsEmpty() && special == t)
            return *rules.highSpecial;
    }
    const bool ratio = rules.scaleType == 2 || rules.scaleType == 3;
    String number = t;
    bool parenthesised = false;
    if (ratio && t.Length() > 2 && t.CStr()[0] == '(' && t.CStr()[t.Length() - 1] == ')') {
        number = t.Mid(1, t.Length() - 2);
        parenthesised = true;
    }
    // Refuses NaN and infinities, which would pass the clamp.
    const std::optional<float> parsed = ValueClipboard::ParseValueText(
        std::string_view(number.CStr(), number.Length()));
    if (!parsed)
        return std::nullopt;
    float v = *parsed;
    bool reciprocal = parenthesised;
    // On ratio scales both "(4)" and "-4" mean one to four and give 0.25; "(-4)" is inverted just
    // once as well. Zero is left alone, as it has no reciprocal.
    if (ratio) {
        if (v < 0.0f) {
            v = -v;
            if (v != 0.0f) {
                v = 1.0f / v;
                reciprocal = true;
            }
        } else if (parenthesised && v != 0.0f) {
            v = 1.0f / v;
        }
    }
    // In a range that ends at 0 from below, such as -60 to 0, a typed "12" is taken as -12;
    // clamping it directly would give 0.
    if (v > 0.0f && !reciprocal && rules.maximum == 0.0f && rules.minimum < 0.0f)
        v = -v;
    v = Clamp(v, rules.minimum, rules.maximum);
    double s = v;
    if (rules.integerValues)
        s = RoundHalfAway(s);
    if (rules.quantum && *rules.quantum > 0.0)
        s = *rules.quantum * RoundHalfAway(s / *rules.quantum);
    return static_cast<float>(s);
}

// Text that cannot be read changes nothing. The old value is remembered before the new one is set,
// so a Shift press can bring it back.
void SliderGroup::OnValueTextEntered(const String& text)
{
    const std::optional<float> v = ReadTypedValue(Rules(), text);
    if (!v)
        return;
    RememberValue();
    SetValue(*v);
    AddUndoEntry();
}

void SliderGroup::OnSliderKeyStepped(bool increase, std::optional<int> steps, int)
{
    if (slider_ == nullptr)
        return;
    const auto [a, b] = GetRange();
    const int position = slider_->GetPosition();
    const int m = slider_->GetMaximum();
    // Special values skip the clamp, because they may lie outside the parameter's range.
    const auto setSpecial = [&](float v) { SetValue(IsActiveSpecial(v) ? v : Clamp(v, a, b)); };
    // Position 0 belongs to the low special value here, so stepping by value would start from the
    // wrong number. An increase goes to position 1, or to the range's end when no step count is
    // given; a decrease has nowhere to go.
    if (lowSpecialValue_ && position == 0) {
        if (increase)
            setSpecial(steps ? PositionToValue(1) : b);
        return;
    }
    if (highSpecialValue && position == m) {
        if (!increase)
            setSpecial(steps ? PositionToValue(static_cast<unsigned>(std::max(m - 1, 0))) : a);
        return;
    }
    float v = 0.0f;
    if (!slider_->snapPositions.empty()) {
        // The owner's list may be in any order, so a copy is sorted and the step goes to the
        // neighbouring entry, staying put at either end. With 100, 0 and 50, an increase from 50
        // goes to 100.
        std::vector<int> list = slider_->snapPositions;
        std::sort(list.begin(), list.end());
        const auto it = std::find(list.begin(), list.end(), position);
        size_t i = it == list.end() ? 0 : static_cast<size_t>(it - list.begin());
        if (increase && i + 1 < list.size())
            ++i;
        else if (!increase && i > 0)
            --i;
        v = PositionToValue(static_cast<unsigned>(std::max(list[i], 0)));
    } else if (steps) {
        double x = *steps;
        if (stepExponentOffset && !IsRatioScale())
            x += *stepExponentOffset;
        // Each further step count is a factor of ten. With 2 decimals and no wheelStep, steps 0
        // gives 0.01 and steps 1 gives 0.1; with a wheelStep of 0.5, steps 1 gives 0.5 and steps 2
        // gives 5.
        double s = wheelStep ? *wheelStep * std::pow(10.0, x - 1.0) : std::pow(10.0, x - std::max(decimals_, 0));
        if (!increase)
            s = -s;
        if (inverted)
            s = -s;
        const double f = CurrentValue();
        if (IsRatioScale()) {
            // Values below 1 are mirrored so that reciprocals are evenly spaced: 1/2 becomes 0,
            // 1/3 becomes -1, and both branches meet at 1. A step of -1 from 0.5 gives c = -1,
            // which maps back to 1 / 3.
            const double mirrored = f < 1.0 ? 2.0 - 1.0 / f : f;
            const double c = mirrored + s;
            v = static_cast<float>(c < 1.0 ? 1.0 / (2.0 - c) : c);
        } else {
            v = static_cast<float>(f + s);
        }
    } else {
        v = increase ? b : a;
    }
    SetValue(Clamp(v, a, b));
    // Repeats of a held key share one gesture: a step opens it if none is open, and
    // OnSliderKeyReleased closes it with a single undo entry.
    if (!keyboardGesture_) {
        keyboardGesture_ = true;
        BeginGesture();
    }
}

void SliderGroup::OnSliderKeyReleased()
{
    // A key released without an open keyboard gesture must not end one or add an undo entry.
    if (!keyboardGesture_)
        return;
    keyboardGesture_ = false;
    AddUndoEntry();
    EndGesture();
}

bool SliderGroup::OnMouseWheel(const MouseEvent& event)
{
    // A standard wheel notch reports 120, and finer wheels give fractions of a notch. Control
    // divides by ten and Shift multiplies by ten, so both together cancel out.
    double notches = event.wheelDelta / 120.0;
    if (event.modifiers.Control())
        notches /= 10.0;
    if (event.modifiers.Shift())
        notches *= 10.0;
    // Without a wheelStep, a notch is ten units of the last shown decimal: with 1 decimal that is
    // 1.
    const double base = wheelStep ? *wheelStep : 10.0 * std::pow(10.0, -std::max(decimals_, 0));
    double step = base * notches;
    if (inverted)
        step = -step;
    const double f = CurrentValue();
    const unsigned m = SliderMaximum();
    double start = f;
    double change = step;
    // Here a plain notch counts in thumb positions, so start becomes a position. With Control the
    // step stays in values and scales the gap to the neighbouring position; at the top, the one
    // below is used.
    if (stepByPositions) {
        const unsigned p = ValueToPosition(static_cast<float>(f));
        if (event.modifiers.Control()) {
            if (p + 1 > m)
                change = step * (f - PositionToValue(p == 0 ? 0 : p - 1));
            else
                change = (PositionToValue(p + 1) - f) * step;
        } else {
            start = p;
        }
    }
    double next = 0.0;
    // At or below 1 the step is applied to the reciprocal: from 1.0 a step of -1 gives 1 / (1 + 1)
    // = 0.5, and another gives 1 / (2 + 1), a third.
    if (IsRatioScale() && start + change <= 1.0)
        next = 1.0 / (1.0 / start - change);
    else
        next = start + change;
    float value = 0.0f;
    if (stepByPositions && !event.modifiers.Control()) {
        // Both limits are needed before the cast, since converting a double outside the unsigned
        // range is undefined.
        if (next < 0.0)
            next = 0.0;
        value = PositionToValue(static_cast<unsigned>(std::min(next, 4294967295.0)));
    } else {
        value = static_cast<float>(next);
    }
    // A value that lands on an end position takes the special value assigned to that end, and is
    // then exempt from the clamp below.
    if (lowSpecialValue_ && ValueToPosition(value) == 0) {
        value = *lowSpecialValue_;
    } else if (highSpecialValue && ValueToPosition(value) >= m) {
        value = *highSpecialValue;
    }
    if (!IsActiveSpecial(value))
        value = ClampToRange(value);
    // The value is read back after setting it, so a notch at the end of the range, or one the
    // parameter does not take, adds no undo entry. Interaction is signalled either way.
    const float old = CurrentValue();
    Interaction();
    SetValue(value);
    if (CurrentValue() != old)
        AddUndoEntry();
    return true;
}

// A Shift press swaps the current and the remembered value: with 5 current and 2 remembered, the
// value becomes 2 and 5 is remembered, so a second Shift press returns to 5. Other presses just
// remember the value and are reported as unhandled.
bool SliderGroup::OnMouseDown(const MouseEvent& event)
{
    if (event.modifiers.Shift()) {
        const float f = CurrentValue();
        SetValue(rememberedValue_);
        rememberedValue_ = f;
        if (CurrentValue() != rememberedValue_)
            AddUndoEntry();
        return true;
    }
    rememberedValue_ = CurrentValue();
    return false;
}

// Clipboard and context menu.

bool SliderGroup::ClipboardHasValue() const
{
    if (clipboardFormat_ != 0 && Util::Clipboard::HasFormat(clipboardFormat_))
        return true;
    const String text = Util::Clipboard::GetText(ClipboardOwner(GetFrame()), ValueClipboard::kMaximumTextSize);
    return ValueClipboard::ParseValueText(std::string_view(text.CStr(), text.Length())).has_value();
}

bool SliderGroup::OnRightMouseDown(const MouseEvent& event)
{
    Frame* frame = GetFrame();
    // While a window holds the capture, a drag for instance, the press is swallowed and no menu
    // opens.
    if (frame->GetCaptureWindow() != nullptr)
        return true;
    const bool onLabel = label_ != nullptr && event.position.x >= 0 && event.position.x <= label_->Width() - 1 &&
                         event.position.y >= 0 && event.position.y <= label_->Height() - 1;
    if (!(slider_ != nullptr && slider_->IsPointOnSlider(event.position)) && !onLabel)
        return false;
    Menu* menu = frame->GetMenu();
    if (menu == nullptr)
        return false;
    // The menu belongs to the frame and is reused, so the old items and this group's old
    // connections go before new ones are added.
    menu->Clear();
    menuConnections_.clear();
    const auto add = [this, menu](const char* label, unsigned command) {
        menuConnections_.emplace_back(
            menu->AddTextItem(String(label), nullptr)->connect([this, command] { OnMenuCommand(command); }));
    };
    if (menuCopyAndPaste) {
        add("Copy", 0);
        if (ClipboardHasValue())
            add("Paste", 1);
    }
    if (menuEdit)
        add("Edit", 2);
    // With both menu options off there is nothing to show, yet the press still counts as handled.
    if (menu->GetItems().empty())
        return true;
    const Point at = GetAbsolutePosition();
    const int x = event.position.x + at.x;
    const int y = event.position.y + at.y;
    // Shifts the menu so that it stays inside the frame, and passes on where the pointer falls
    // within it. In a frame 800 wide, a menu 120 wide opened at x = 750 gets left = 680 and an
    // open point of 70.
    const int left = x < 0 ? 0 : std::min(x, frame->GetWidth() - menu->Width());
    const int top = y < 0 ? 0 : std::min(y, frame->GetHeight() - menu->Height());
    menu->SetOpenPoint(x - left, y - top, true);
    menu->MoveTo({left, top});
    menu->Open();
    return true;
}

void SliderGroup::OnMenuCommand(unsigned command)
{
    Frame* frame = GetFrame();
    switch (command) {
    case 0:
        ValueClipboard::Copy(ClipboardOwner(frame), clipboardFormat_, CurrentValue());
        break;
    case 1: {
        // Not clamped or snapped: the parameter keeps its own limits. Non-finite values are refused.
        const std::optional<float> pasted = ValueClipboard::Paste(ClipboardOwner(frame), clipboardFormat_);
        if (!pasted)
            return;
        RememberValue();
        SetValue(*pasted);
        AddUndoEntry();
        break;
    }
    case 2:
        if (Menu* menu = frame->GetMenu()) {
            // The menu is hidden before the signal, so the editor opens with the menu already
            // gone.
            menu->Hide();
            EditRequested();
        }
        break;
    default:
        break;
    }
}

// The visible label wins. Otherwise the window's name is used without its technical ending, so
// "Gain SliderGroup" is announced as "Gain".
String SliderGroupBase::GetAccessibleName() const
{
    const String label = GetLabelText();
    if (!label.IsEmpty())
        return label;
    return Native::CutSuffix(Native::CutSuffix(GetName(), " Slider"), " SliderGroup");
}

// Without a parameter this reports 0.0, whereas GetAccessibleLimit reports no value at all.
std::optional<String> SliderGroupBase::GetAccessibleValue() const
{
    const Controller::FloatParam* param = GetController();
    return String("%1").ArgFloat(param != nullptr ? param->GetValue() : 0.0f, 1, 'f');
}

std::optional<String> SliderGroupBase::GetAccessibleLimit(bool minimum) const
{
    const Controller::FloatParam* param = GetController();
    if (param == nullptr)
        return std::nullopt;
    const auto range = param->GetRange();
    return String("%1").ArgFloat(minimum ? range.first : range.last, -1, 'g');
}

int32_t SliderGroupBase::GetAccessibleRole() const
{
    return Native::Role::kSlider;
}

bool SliderGroupBase::SetAccessibleValue(const String& text)
{
    const checked_value<double> value = text.ToDouble();
    // A client's "nan" or "1e999" must not reach the parameter.
    if (!value || !std::isfinite(static_cast<float>(*value)))
        return false;
    SetParamValue(static_cast<float>(*value));
    return true;
}

} // namespace UI
