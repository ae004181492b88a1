/*
 * Keeps a clamped double value, prints it and, when bound, exchanges it with a parameter. Changes
 * made here go through SetValue, which clamps, writes the parameter inside a gesture and then
 * calls StoreValue; changes of the parameter arrive in OnValueChanged and go straight to
 * StoreValue, so they are not written back. StoreValue refreshes the text and fires valueChanged.
 * The range also decides the decimals, the key step and the default drag step. A MIDI overlay
 * beside the field can take the place of its drawing.
 */
#include "vesk/widgets/VeskScrubText.h"

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/CommandInvocationEditFunction.h"
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/widgets/VeskDoubleScrubText.h"

#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace UI {

namespace {

// Several bytes long in UTF-8, which is why UpdateText builds its text from strings and not from
// single characters.
constexpr const char* kMinusSign = "\xE2\x88\x92";

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double RoundHalfAway(double x)
{
    return x < 0 ? std::trunc(x - 0.5) : std::trunc(x + 0.5);
}

// Multiplies two alphas in the range 0 to 255, where 255 stands for 1: 128 with 128 gives 64, and
// 255 leaves the other unchanged.
unsigned Scaled(unsigned a, unsigned b)
{
    return unsigned(RoundHalfAway(double(a) * double(b) / 255.0));
}

} // namespace

VeskScrubText::VeskScrubText(Frame* frame, Window* parent, const String& name, const String& keyPath,
                             const String& label, Window* externalLabel)
    : ScrubText(frame, parent, name, keyPath), label_(label), externalLabel_(externalLabel), keyPath_(keyPath)
{
    midiMap_ = new MIDIMapControl(frame, parent, name + String(" MIDI Map Control"));
    midiMap_->SetEnabled(false);
    midiMap_->FindAssignedController(keyPath);
    midiMap_->SetLabelProvider(
        [this](unsigned& font, String& text, Point& position) { return GetLabelAnchor(font, text, position); });
    // The overlay is created under the same parent, not under this field, so it may be destroyed
    // first; the null keeps later calls away from it.
    connections_.emplace_back(midiMap_->destroying.connect([this] { midiMap_ = nullptr; }));
    connections_.emplace_back(midiMap_->learnModeChanged.connect([this] {
        ShowExternalLabel();
        InvalidateAll();
    }));
    if (externalLabel_ != nullptr)
        connections_.emplace_back(externalLabel_->destroying.connect([this] { externalLabel_ = nullptr; }));
    textColor_ = GetPaletteColor("VeskLabelColor").value_or(0xFFFFFFFFu);
    Bind(keyPath);
    dottedUnderline = true;
    // Applied again for the unbound case, where Bind sets no range: the first decimals and drag
    // step then come from the default, empty range.
    SetRange(rangeMin_, rangeMax_, true);
    UpdateText();
    SetHeight(label.IsEmpty() ? 15 : 30);
    SetWidth(30);
    SetHandCursor();
    OnPaletteChanged();
}

VeskScrubText::~VeskScrubText() = default;

void VeskScrubText::Bind(const String& keyPath)
{
    bound_ = !keyPath.IsEmpty();
    if (bound_) {
        const value_range<float> range = GetController()->GetRange();
        // The range comes before the value because SetValue clamps to it. An empty path skips this
        // and leaves range and value as they were.
        SetRange(range.first, range.last, true);
        SetValue(GetController()->GetValue());
    }
    if (!keyPath.IsEmpty()) {
        SetUndoLabels(GetName(), String());
        // A later binding replaces the route: one request per label.
        undoRoute_ = UndoLabelSignal.connect([this](const String& label) { SendAddToUndoStack(this, label); });
    }
}

void VeskScrubText::SetControllerKeyPath(const String& keyPath)
{
    keyPath_ = keyPath;
    if (midiMap_ != nullptr)
        midiMap_->FindAssignedController(keyPath);
    ScrubText::SetControllerKeyPath(keyPath);
    // Comes last because it reads range and value from the controller, which has to belong to the
    // new path by then.
    Bind(keyPath);
}

void VeskScrubText::OnValueChanged(float value)
{
    // The bound parameter moved (or the toolkit's own one before binding): mirror it.
    if (!bound_ || double(value) == value_)
        return;
    StoreValue(value);
}

void VeskScrubText::SetRange(double minimum, double maximum, bool apply)
{
    rangeMin_ = minimum;
    rangeMax_ = maximum;
    if (apply) {
        const double span = maximum - minimum + 1.0;
        // The span counts both ends: 0 to 1 gives 2 and so two decimals, 0 to 100 gives 101 and
        // one decimal, 0 to 1000 gives 1001 and none. An empty range gets two.
        SetDecimals(minimum > maximum ? 2 : span >= 1000.0 ? 0 : span <= 20.0 ? 2 : 1);
        DragSensitivity() = float(ComputeScrubStep(float(minimum), float(maximum)));
        UpdateText();
        InvalidateAll();
    }
    // Follows the range even when apply is false: 0 to 100 steps by 1, 0 to 10 by 0.1.
    keyStep = maximum >= 100.0 || minimum <= -100.0 ? 1.0f : 0.1f;
}

void VeskScrubText::SetValue(double x)
{
    // NaN needs its own test: it equals nothing and fails both comparisons of the clamp, so it
    // would be stored.
    if (x == value_ || std::isnan(x))
        return;
    // An empty range (first above last) holds the lower end for what is below it, else the upper.
    x = x < rangeMin_ ? rangeMin_ : x > rangeMax_ ? rangeMax_ : x;
    if (bound_ && double(GetController()->GetValue()) != x) {
        // A single change, such as StepUp, gets a gesture of its own around the write; during a
        // drag the open gesture is left for the drag to end.
        const bool open = IsGestureOpen();
        if (!open)
            BeginGesture();
        GetController()->SetValueWithGrab(float(x));
        if (!open)
            EndGesture();
    }
    StoreValue(integerMode ? RoundHalfAway(x) : x);
    // Runs even if clamping brought back the old value: with 10 as both value and maximum,
    // SetValue(12) stores nothing but still gets here.
    OnValueCommitted();
}

void VeskScrubText::StoreValue(double x)
{
    if (x == value_)
        return;
    value_ = x;
    // The text is renewed before the signal, so listeners find value and text in step.
    UpdateText();
    valueChanged(float(x));
    InvalidateAll();
}

bool VeskScrubText::StepValue(float delta)
{
    const double before = value_;
    SetValue(value_ + double(delta));
    // False at the end of the range, where the clamp returns the value it started from.
    return value_ != before;
}

void VeskScrubText::SetShowPlusSign(bool on)
{
    if (on == showPlusSign_)
        return;
    showPlusSign_ = on;
    UpdateText();
    InvalidateAll();
}

void VeskScrubText::SetUnits(const String& units)
{
    if (units == units_)
        return;
    units_ = units;
    UpdateText();
    InvalidateAll();
}

void VeskScrubText::UpdateText()
{
    int d = GetDecimals();
    if (fixedPrecision) {
        d = std::fabs(value_) <= 1.0 ? 2 : 1;
    } else if (logScale) {
        // Finds the power of ten below the larger range end, then adds decimals for small values
        // and takes them away for large ones. With 20 to 20000, g is 10000 and the base is 0
        // decimals: 50 gets one decimal, while 440 and 12000 get none.
        const double m = std::max(std::fabs(rangeMin_), std::fabs(rangeMax_));
        double g = 0.00001;
        if (m > 0.00001)
            while (g < m)
                g *= 10.0;
        g /= 10.0;
        // The small surplus lifts a value that rounding left just under a power of ten into the
        // band above, so it prints like the power itself.
        const double v = std::fabs(value_) * 1.00001;
        d += v < g / 1000 ? 2 : v < g / 100 ? 1 : v < g / 10 ? 0 : v < g ? -1 : -2;
        d = std::clamp(d, 0, 2);
        if (std::fabs(value_) < 0.00001)
            d = 0;
    }
    char buffer[400];
    // printf takes a negative precision as none given and would print six decimals, hence the
    // floor of 0.
    std::snprintf(buffer, sizeof buffer, "%.*f", std::max(d, 0), value_);
    std::string text(buffer);
    // Any text that is all zeros loses its sign, not only the one-decimal one.
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    std::string signed_(showPlusSign_ && value_ > 0 ? "+" : "");
    for (const char c : text)
        signed_ += c == '-' ? std::string(kMinusSign) : std::string(1, c);
    shown_ = String("%1%2").Arg(String(signed_.c_str())).Arg(units_);
    if (IsFocused() && GetFrame() != nullptr)
        GetFrame()->UpdateFocusIndicator(true);
    InvalidateAll();
}

VeskScrubText::Layout VeskScrubText::TextLayout() const
{
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(unsigned(fontId), false) : nullptr;
    // A short text still counts as 10 pixels wide, which keeps the underline from shrinking away.
    // In a field 30 wide, a text of 12 starts at 0, 9 or 18 for left, centred or right.
    const int tw = std::max(font ? font->GetStringWidth(shown_) : 0, 10);
    const int x = alignment == 1 ? (Width() - tw) / 2 : alignment == 2 ? Width() - tw : 0;
    return {tw, 9, x, {x, 11}};
}

void VeskScrubText::Draw(DrawContext& context)
{
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(unsigned(fontId), false) : nullptr;
    if (!font)
        return;
    const Layout layout = TextLayout();
    const bool mapping = OverlayStandsIn();
    const uint32_t readout = GetPaletteColor("VeskReadoutColor").value_or(0xFFFFFFFFu);
    unsigned alpha = readout >> 24;
    if (!IsEnabled())
        alpha = Scaled(alpha, GetPaletteAlpha("VeskDisabledReadoutAlpha").value_or(255));
    // The overlay draws in this place while mapping, so value, label and underline are all left
    // out.
    if (mapping)
        return;
    const int width = font->GetStringWidth(shown_);
    // Centres a text narrower than the 10-pixel minimum within it: a width of 6 moves it right by
    // 2.
    context.DrawText(font.get(), {layout.x + (width < 10 ? (10 - width) / 2 : 0), 0}, shown_, textColor_, alpha);
    const uint32_t labelColour = GetPaletteColor("VeskLabelColor").value_or(0xFFFFFFFFu);
    unsigned labelAlpha = labelColour >> 24;
    if (!IsEnabled())
        labelAlpha = Scaled(labelAlpha, GetPaletteAlpha("VeskDisabledLabelTextAlpha").value_or(255));
    if (!label_.IsEmpty())
        context.DrawText(font.get(), layout.labelOrigin, label_, labelColour, labelAlpha);
    // Row 10 lies between the value and the label at row 11. Dashes start every 4 pixels: a width
    // of 10 gives them at offsets 0, 4 and 8.
    if (dottedUnderline)
        for (int x = layout.x; x < layout.x + layout.textWidth + 2; x += 4)
            context.DrawLine(x, 10, x + 1, 10, readout, false, alpha);
}

void VeskScrubText::OnBoundsChanged()
{
    if (midiMap_ != nullptr) {
        const Rect r = GetFrameRect();
        midiMap_->Place(alignment, {r.left + 2, r.top + 2});
    }
}

void VeskScrubText::OnPaletteChanged()
{
    if (const std::optional<uint32_t> colour = GetPaletteColor("ScrubTextTextColor")) {
        SetColor(*colour);
        SetAlpha(uint8_t(*colour >> 24));
    }
    InvalidateAll();
}

bool VeskScrubText::OnMouseDown(const MouseEvent& event)
{
    // Worked out anew at each press, so a changed zoom, range or fixed step counts from the next
    // drag on.
    DragSensitivity() = float(DragStep());
    return ScrubText::OnMouseDown(event);
}

bool VeskScrubText::OnRightMouseDown(const MouseEvent&)
{
    if (Canvas* canvas = GetCanvas()) {
        const Command::CommandInvocationEditFunction invocation(kContextCommand, this, keyPath_,
                                                                [this] { RunInlineEdit(); });
        canvas->GetCommandManager().Invoke(invocation);
    }
    return true;
}

// The first source that applies wins: the owner's fixed step, the log scale's 0.1, the time
// scale's zoom, then the range.
double VeskScrubText::DragStep() const
{
    if (dragStep)
        return *dragStep;
    if (logScale)
        return 0.1;
    if (const std::optional<double> zoomed = TimeScaleDragStep(scaleSource))
        return *zoomed;
    return double(ComputeScrubStep(float(rangeMin_), float(rangeMax_)));
}

double VeskScrubText::DragDelta(const Point& start, const Point& point, unsigned modifiers) const
{
    // Up and right both raise the value: 3 pixels up and 2 right at a step of 0.1 give 0.5. Shift
    // makes that 5, Ctrl 0.05, and both together cancel out.
    double delta = double((start.y - point.y) + (point.x - start.x)) * DragStep();
    if ((modifiers & MouseFlag::kShift) != 0)
        delta *= 10.0;
    if ((modifiers & MouseFlag::kCtrl) != 0)
        delta *= 0.1;
    if (logScale)
        delta = LogScaleDragDelta(float(delta), float(value_), {float(rangeMin_), float(rangeMax_)}, {0, 100});
    return delta;
}

void VeskScrubText::ShowExternalLabel()
{
    if (externalLabel_ == nullptr)
        return;
    OverlayStandsIn() ? externalLabel_->Hide() : externalLabel_->Show();
}

bool VeskScrubText::OverlayStandsIn() const
{
    return midiMap_ != nullptr && midiMap_->IsEnabled() && midiMap_->IsVisible();
}

// Tells the overlay which label to stand in for: the external one if there is one, else the
// field's own at the spot where Draw puts it. An external label that is not a Text reports font 0.
bool VeskScrubText::GetLabelAnchor(unsigned& font, String& text, Point& position) const
{
    const Rect r = GetFrameRect();
    if (externalLabel_ != nullptr) {
        const auto* asText = dynamic_cast<const Text*>(externalLabel_);
        font = asText != nullptr ? asText->GetFontSelection().value_or(0u) : 0u;
        text = externalLabel_->GetText();
        const Rect e = externalLabel_->GetFrameRect();
        position = {e.left, e.top};
        return true;
    }
    font = unsigned(fontId);
    text = label_;
    position = {r.left + TextLayout().x, r.top + 11};
    return true;
}

} // namespace UI
