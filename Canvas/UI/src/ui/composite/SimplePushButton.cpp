/*
 * Paints a push button entirely from code: first the fill, then the border, then the caption.
 * LooksDown decides at each paint whether the on or the off look applies. The two fill colour
 * properties reach onColor_ and offColor_ through one shared handler. While the slot for the
 * current look is empty, the general fill colour is used and the alpha alone tells up from down.
 * Property handlers only store the new setting and invalidate, so the result shows at the next
 * paint.
 */
#include "ui/composite/SimplePushButton.h"

#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/PropertyTypes.h"

#include <algorithm>

namespace UI {

SimplePushButton::SimplePushButton(Frame* frame, Window* parent, const String& name, const String& caption, int unused,
                                   const String& labelText, bool createLabel, std::optional<uint32_t> borderColor,
                                   std::optional<uint32_t> fillColor)
    : PushButton(frame, parent, name, caption, unused, labelText, createLabel, borderColor, fillColor),
      border_(std::make_unique<Borders>(this, Borders::kRoundedRectShadowBottomRight, 0xff000000u, Rect {0, -1, 0, -1}))
{
    AddEnumProperty<Borders::BorderStyle>(Borders::kStyleTypeName, Borders::kStyleNames, 6, "Border Type",
                                          Borders::kRoundedRectShadowBottomRight, [this] { OnBorderTypeChanged(); });
    // Registered before their handlers: the on and off colours stay empty until next set.
    AddProperty<unsigned>("Color Fill On", PropertyType::kColor, 0xff888888u);
    AddProperty<unsigned>("Color Fill Off", PropertyType::kColor, 0xff888888u);
    ConnectChanged("Color Fill On", [this] { OnFillColorChanged(onColor_, "Color Fill On"); });
    ConnectChanged("Color Fill Off", [this] { OnFillColorChanged(offColor_, "Color Fill Off"); });
    SetStoredValue("Fill Color", std::any(0xff888888u));
    SetStoredValue("Caption Color", std::any(0xff000000u));
    SetStoredValue("Border Color", std::any(0xff000000u));
}

SimplePushButton::~SimplePushButton() = default;

void SimplePushButton::OnBorderTypeChanged()
{
    border_->SetStyle(GetProperty<Borders::BorderStyle>("Border Type").ValueOr(Borders::kNone));
    Invalidate();
}

// Serves both colours: slot is the member to fill and property the name to read. A property
// without a readable value empties the slot, which puts Draw back on GetFillColor.
void SimplePushButton::OnFillColorChanged(std::optional<uint32_t>& slot, const char* property)
{
    const checked_value<unsigned> color = GetProperty<unsigned>(property);
    slot = color ? std::optional<uint32_t>(*color) : std::nullopt;
    Invalidate();
}

// Capture alone makes a held button look down, except in Toggle mode, where only IsPressed counts.
bool SimplePushButton::LooksDown() const
{
    return IsPressed() || (GetFrame()->GetCaptureWindow() == this && GetMode() != Toggle);
}

void SimplePushButton::Draw(DrawContext& context)
{
    // Rects hold left, right, top, bottom with inclusive edges, so W and H are the last column and
    // row. A width of 100 gives W = 99 and a fill from 1 to 96.
    const int W = Width() - 1, H = Height() - 1;
    const int alpha = GetEffectiveAlpha();
    const bool down = LooksDown();
    const std::optional<uint32_t>& own = down ? onColor_ : offColor_;
    // Without an own colour the state shows through the alpha: 128 becomes 192 while down and 64
    // while up. The limits keep the result within 0 to 255, so at 255 only the up look changes.
    if (own)
        context.DrawRoundRect({1, W - 3, 1, H - 3}, 2, 1, *own, static_cast<unsigned>(alpha));
    else
        context.DrawRoundRect({1, W - 3, 1, H - 3}, 2, 1, GetFillColor(),
                              static_cast<unsigned>(down ? std::min(255, alpha + 64) : std::max(0, alpha - 64)));
    // The down border stops two pixels short of the up border on the right and bottom. At W = 99
    // it ends at 97, still one pixel outside the fill.
    if (down) {
        border_->SetRect({0, W - 2, 0, H - 2});
        border_->SetStyle(Borders::kRoundedRect);
    } else {
        border_->SetRect({0, W, 0, H});
        border_->SetStyle(Borders::kRoundedRectShadowBottomRight);
    }
    border_->Draw(context);
    const String caption = GetCaptionText();
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(checked_value<unsigned>(0u), false)
                                                         : nullptr;
    if (!caption.IsEmpty() && font) {
        // A caption 40 wide at W = 99 starts at (98 - 40) / 2 = 29. One wider than the button gets
        // a negative start and so overhangs on both sides.
        const int x = ((W - 1) - font->GetStringWidth(caption)) / 2;
        const int y = ((H - 1) - font->GetLineHeight()) / 2;
        context.DrawText(font.get(), {x, y}, caption, GetCaptionColor(), static_cast<unsigned>(alpha));
    }
    // Calls Window directly, so a Draw in PushButton does not run on top of this one.
    Window::Draw(context);
}

} // namespace UI
