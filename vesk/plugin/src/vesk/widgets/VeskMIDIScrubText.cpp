/*
 * Shows and edits one value as a MIDI note name, with a label beside it giving the frequency.
 * Drags, wheel turns and typed text all end in SetValue; valueChanged refreshes the frequency
 * label, while UpdateText rewrites the name. The value can carry a fraction, since a typed
 * frequency is not rounded here, and the name shows the nearest note. dragValue_ keeps the
 * unrounded position between mouse moves and is reseeded on each press.
 */
#include "vesk/widgets/VeskMIDIScrubText.h"

#include "kvbase/util/text/NoteNames.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

// Frequency of note 0 in equal temperament with A4, note 69, at 440 Hz: 8.1758 * 2^(69 / 12) =
// 440.
constexpr double kLowestHertz = 8.175798915643707;

double RoundHalfAway(double x)
{
    return x < 0 ? std::trunc(x - 0.5) : std::trunc(x + 0.5);
}

} // namespace

VeskMIDIScrubText::VeskMIDIScrubText(Frame* frame, Window* parent, const String& name, const String& keyPath)
    : VeskScrubText(frame, parent, name, keyPath)
{
    SetRange(0.0, 127.0, false);
    dragValue_ = GetController()->GetValue();
    hertzLabel_ = new Text(frame, parent, name + String(" Note Label Hertz"), String("99999"), unsigned(fontId), 4,
                           std::nullopt, std::nullopt, std::nullopt, true);
    const uint32_t readout = GetPaletteColor("VeskReadoutColor").value_or(0xFFFFFFFFu);
    hertzLabel_->SetColor(readout);
    hertzLabel_->SetAlpha(uint8_t(readout >> 24));
    hertzLabel_->SetFont(unsigned(fontId));
    // The label is created in the parent, beside this control, so it can be destroyed first; the
    // null tests in the other methods rely on this reset.
    hertzLabel_->destroying.connect([this] { hertzLabel_ = nullptr; });
    valueChanged.connect([this](float) { UpdateHertzLabel(); });
    UpdateHertzLabel();
    SetWheelDeltaMultiplier(2.0f);
    dragStep = 0.05f;
    UpdateText();
}

VeskMIDIScrubText::~VeskMIDIScrubText() = default;

// The flag also decides how typed text reads: while it is off, ReadTypedNote does not look for a
// frequency.
void VeskMIDIScrubText::SetShowHertz(bool show)
{
    if (show == showHertz_)
        return;
    if (hertzLabel_ != nullptr)
        show ? hertzLabel_->Show() : hertzLabel_->Hide();
    showHertz_ = show;
}

void VeskMIDIScrubText::UpdateHertzLabel()
{
    if (hertzLabel_ == nullptr)
        return;
    const auto hertz = float(kLowestHertz * std::pow(2.0, double(float(GetValue())) / 12.0));
    hertzLabel_->SetText(String("(%1 Hz)").ArgDouble(hertz, 0, 'f'));
    PlaceHertzLabel();
}

void VeskMIDIScrubText::OnShow()
{
    if (hertzLabel_ != nullptr)
        hertzLabel_->Show();
}

void VeskMIDIScrubText::OnHide()
{
    if (hertzLabel_ != nullptr)
        hertzLabel_->Hide();
}

void VeskMIDIScrubText::OnBoundsChanged()
{
    VeskScrubText::OnBoundsChanged();
    PlaceHertzLabel();
}

void VeskMIDIScrubText::PlaceHertzLabel()
{
    if (hertzLabel_ == nullptr)
        return;
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(unsigned(fontId), false) : nullptr;
    const int w = font ? font->GetStringWidth(GetShownText()) : 0;
    const Rect r = GetFrameRect();
    hertzLabel_->SetAbsoluteBounds(r.left + w + 3, r.top - 1, hertzLabel_->Width(), hertzLabel_->Height());
}

void VeskMIDIScrubText::UpdateText()
{
    const double v = GetValue();
    // The cap keeps the conversion to int in range; 60.5 rounds up to note 61.
    const int note = v <= 0 ? 0 : int(std::min(std::trunc(v + 0.5), 2147483647.0));
    SetShownText(MIDI::FormatNoteName(note, true));
    if (IsFocused() && GetFrame() != nullptr)
        GetFrame()->UpdateFocusIndicator(true);
    InvalidateAll();
}

std::optional<double> VeskMIDIScrubText::ReadTypedNote(const String& typed) const
{
    const String t = typed.Trimmed();
    const String upper = t.ToUpper();
    if (showHertz_ && (upper.IndexOfString("HZ") || upper.IndexOfString("HERTZ"))) {
        const checked_value<unsigned> h = upper.IndexOf('H');
        const checked_value<double> read = upper.Left(h ? *h : upper.Length()).ToDouble();
        // A figure that does not read counts as 0 Hz, the lowest note. A frequency below 0
        // would take the logarithm of a negative number, so it is the lowest note as well.
        const double f = read ? *read : 0.0;
        if (std::isnan(f))
            return std::nullopt;
        // This is 12 * log2(f / frequency of note 0): 440 Hz gives r = 53.82, ln r = 3.986, and
        // 3.986 * 1.4427 * 12 is about 69. An r of 0 has no logarithm, so a hugely negative note
        // is returned, which ApplyEditText clamps to 0.
        const double r = std::max(f, 0.0) * 0.12231220585508575;
        return r > -1e-36 && r < 1e-36 ? -1.2e36 : std::log(r) * 1.4426950408889536 * 12.0;
    }
    const std::string_view bytes(t.CStr(), t.Length());
    // Text of digits, commas and points is a note number: 60.5 gives 61, an unreadable figure
    // gives 0. A minus sign is outside the set, so such text goes to the note-name parser.
    if (bytes.find_first_not_of("0123456789,.") == std::string_view::npos) {
        const checked_value<double> n = t.ToDouble();
        return n && std::isfinite(*n) ? RoundHalfAway(*n) : 0.0;
    }
    return double(MIDI::ParseNoteName(t));
}

void VeskMIDIScrubText::ApplyEditText(const String& text)
{
    const std::optional<double> note = ReadTypedNote(text);
    if (!note)
        return;
    SetValue(std::clamp(*note, 0.0, 127.0));
}

bool VeskMIDIScrubText::OnMouseDown(const MouseEvent& event)
{
    dragValue_ = float(GetValue());
    lastPoint_ = event.position;
    return VeskScrubText::OnMouseDown(event);
}

bool VeskMIDIScrubText::OnMouseMove(const MouseEvent& event)
{
    if (GetFrame()->GetCaptureWindow() != this)
        return false;
    const Point last = lastPoint_.value_or(event.position);
    lastPoint_ = event.position;
    // Whole notes: the accumulator stops at 0 but has no upper bound.
    dragValue_ = std::max(dragValue_ + float(DragDelta(last, event.position, event.modifiers.Bits())), 0.0f);
    // The accumulator keeps its fraction and only the value is rounded, so slow drags add up: from
    // 60, three steps of 0.2 set 60, 60, then 61.
    SetValue(std::trunc(double(dragValue_) + 0.5));
    return true;
}

bool VeskMIDIScrubText::OnMouseWheel(const MouseEvent& event)
{
    // Calls ScrubText directly, past VeskScrubText, then snaps the result to a whole note.
    const bool handled = ScrubText::OnMouseWheel(event);
    if (handled)
        SetValue(RoundHalfAway(GetValue()));
    return handled;
}

} // namespace UI
