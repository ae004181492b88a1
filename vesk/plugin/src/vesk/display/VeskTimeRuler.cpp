/*
 * Paints the time ruler's ticks in palette colours and keeps two zones free. OnBoundsChanged
 * places the unit label and works out the reserved columns at the right; AfterLayout relies on
 * both when it removes ticks near the unit label and hides labels that reach the reserved columns.
 * Ticks in the reserved columns stay in their lists and are skipped by Draw.
 */
#include "vesk/display/VeskTimeRuler.h"

#include "ui/controls/Text.h"
#include "ui/core/DrawContext.h"

#include <algorithm>

namespace UI {

VeskTimeRuler::VeskTimeRuler(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, TimeScale* scale,
                             int mode)
    : TimeRuler(canvas, frame, parent, name, scale, mode, {0, false})
{
    SetLabelShadow(false);
    SetLabelsLeftAligned(true);
    SetLabelFont(LabelFont {2, true});
    SetMinLabelSpacing(70);
    VeskTimeRuler::OnPaletteChanged();
}

VeskTimeRuler::~VeskTimeRuler() = default;

void VeskTimeRuler::Draw(DrawContext& context)
{
    const uint32_t color = GetPaletteColor("RulerTickColor").value_or(0xFF838383u);
    const unsigned alpha = GetEffectiveAlpha();
    for (const TickMark& t : GetMajorTicks()) {
        if (!InReservedZone(t.pixel))
            context.DrawLine({t.pixel, 0}, {t.pixel, 9}, color, false, alpha);
    }
    for (const TickMark& t : GetMinorTicks()) {
        if (!InReservedZone(t.pixel))
            context.DrawLine({t.pixel, 0}, {t.pixel, 1}, color, false, alpha);
    }
    Window::Draw(context);
}

void VeskTimeRuler::OnBoundsChanged()
{
    TimeRuler::OnBoundsChanged();
    Text* unit = GetUnitLabel();
    unit->SetPosition(2, 0);
    const int w = Width();
    // A width of 300 reserves columns 260 to 299.
    reserved_ = {w - kReservedColumns, w - 1};
}

void VeskTimeRuler::AfterLayout()
{
    const Text* unit = GetUnitLabel();
    // A unit label at column 2 with a width of 20 ends at column 21; with the gap of 5 the limit
    // is 26, so ticks up to column 25 go.
    const int limit = unit->GetBounds().left + unit->Width() - 1 + 5;
    const auto below = [limit](const TickMark& t) { return t.pixel < limit; };
    std::erase_if(MajorTicks(), below);
    std::erase_if(MinorTicks(), below);
    RefreshTickPixels();
    if (reservedOn_ && reserved_.first <= reserved_.last) {
        for (LabelEntry& entry : Labels()) {
            // A label is hidden as soon as its last column touches the zone, even if it starts
            // left of it.
            if (entry.window->GetBounds().left + entry.window->Width() - 1 >= reserved_.first)
                entry.window->Hide();
        }
    }
}

void VeskTimeRuler::OnPaletteChanged()
{
    const uint32_t label = GetPaletteColor("RulerLabelColor").value_or(0xFF868686u);
    GetUnitLabel()->SetColor(label);
    SetLabelColor(label);
    SetShadowColor(GetPaletteColor("RulerLabelShadowColor").value_or(0xFF131313u));
    TimeRuler::OnPaletteChanged();
}

} // namespace UI
