/*
 * Paints the frequency ruler in palette colours and adjusts the layout it inherits. AfterLayout
 * trims the tick lists and moves or hides the labels of a vertical ruler, so that Draw can paint
 * the lists without testing for the free rows. Label and shadow colours are handed over in
 * OnPaletteChanged, while Draw looks up its own colours at each paint.
 */
#include "vesk/display/VeskFreqRuler.h"

#include "ui/controls/Text.h"
#include "ui/core/DrawContext.h"

#include <algorithm>

namespace UI {

namespace {

constexpr uint32_t kSeparatorColor = 0xFF868686u;
// From the right edge to a label's right edge: the labels sit below their ticks, so they may
// share the minor ticks' two columns.
constexpr int kLabelInset = 2;

} // namespace

VeskFreqRuler::VeskFreqRuler(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, int orientation,
                             FreqScale* scale, int thickness, bool dialogBackground, bool background)
    : FreqRuler(canvas, frame, parent, name, orientation, scale, thickness, background, 0u),
      dialogBackground_(dialogBackground)
{
    SetLabelShadows(false);
    SetAbbreviateThousands(true);
    SetLabelsBelowTicks(true);
    SetLabelFont(2u);
    // The labels need their colours from the start. The qualified name makes plain that a
    // constructor runs this class's version, not one of a derived class.
    VeskFreqRuler::OnPaletteChanged();
}

VeskFreqRuler::~VeskFreqRuler() = default;

void VeskFreqRuler::Draw(DrawContext& context)
{
    const int w = Width(), h = Height();
    const unsigned alpha = GetEffectiveAlpha();
    const bool vertical = GetOrientation() == kVertical;
    if (HasBackground()) {
        const uint32_t fill = GetPaletteColor(dialogBackground_ ? "RulerOnDialogWindowBackgroundColor"
                                                                : "RulerBackgroundColor")
                                  .value_or(0);
        // Without a palette entry the fill is 0, and its top byte then gives an alpha of 0 too.
        context.DrawRect({0, w - 1, 0, h - 1}, 1, fill, fill >> 24);
    }
    const uint32_t tick = GetPaletteColor(vertical ? "RulerTickColor" : "TouchscreenPrimaryColor").value_or(0);
    for (int p : GetMajorTicks()) {
        if (vertical)
            context.DrawLine({w - 1, p}, {w - 10, p}, tick, false, alpha);
        else
            context.DrawLine({p, 1}, {p, 3}, tick, false, alpha);
    }
    for (int p : GetMinorTicks()) {
        if (vertical)
            context.DrawLine({w - 2, p}, {w - 1, p}, tick, false, alpha);
        else
            context.DrawLine({p, 1}, {p, 1}, tick, false, alpha);
    }
    if (vertical) {
        for (int i = 1; i < Scale()->laneCount; ++i) {
            // The separator lies in the row just above each lane but the first.
            const int t = Scale()->ChannelLane(i).first;
            context.DrawLine({0, t - 1}, {w - 1, t - 1}, kSeparatorColor, false, alpha);
        }
    }
    // Calls Window directly, so that FreqRuler::Draw does not run over what was drawn here.
    Window::Draw(context);
}

void VeskFreqRuler::OnPaletteChanged()
{
    const uint32_t tick = GetPaletteColor("RulerTickColor").value_or(0xFF838383u);
    GetUnitLabel()->SetColor(tick);
    SetLabelColor(tick);
    SetShadowColor(GetPaletteColor("RulerLabelShadowColor").value_or(0xFF131313u));
    FreqRuler::OnPaletteChanged();
}

bool VeskFreqRuler::OnRightMouseDown(const MouseEvent&)
{
    RightClicked();
    return true;
}

void VeskFreqRuler::AfterLayout()
{
    // The strip and the alignment are along y: a horizontal ruler keeps the base layout.
    if (GetOrientation() != kVertical)
        return;
    const int w = Width(), h = Height();
    // At a height of 200 these are rows 179 to 199.
    const auto inFreeRows = [h](int y) { return h - kFreeRows <= y && y <= h - 1; };
    for (LabelEntry& entry : Labels()) {
        Text& label = *entry.window;
        label.SetPosition(w - label.Width() - kLabelInset, label.GetBounds().top);
        // Tested after the move, though only the horizontal place has changed; the label's top row
        // decides.
        if (inFreeRows(label.GetBounds().top))
            label.Hide();
    }
    std::erase_if(MajorTicks(), inFreeRows);
    std::erase_if(MinorTicks(), inFreeRows);
    GetUnitLabel()->SetPosition(26, Scale()->ChannelLane(0).last - 12);
}

} // namespace UI
