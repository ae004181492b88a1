/*
 * Gives an edit field a background and a border driven by properties. Change handlers copy the
 * property values into cached members and ask for a redraw, and Draw works from those copies.
 * UpdateInset ties border style and colour together, so it runs after either changes.
 */
#include "ui/composite/SimpleEdit.h"

#include "ui/controls/Text.h"
#include "ui/core/DrawContext.h"
#include "ui/core/PropertyTypes.h"

namespace UI {

namespace {
// An empty result means no colour, and Draw then leaves out the background or border concerned.
std::optional<uint32_t> ColorOf(const Window& window, const char* property)
{
    const checked_value<unsigned> color = window.GetProperty<unsigned>(property);
    return color ? std::optional<uint32_t>(*color) : std::nullopt;
}
} // namespace

SimpleEdit::SimpleEdit(Frame* frame, Window* parent, const String& name, const String& text, bool multiLine)
    : Edit(frame, parent, name, text, multiLine),
      border_(std::make_unique<Borders>(this, Borders::kOutline, std::nullopt, LocalBounds()))
{
    AddEnumProperty<Borders::BorderStyle>(Borders::kStyleTypeName, Borders::kStyleNames, 6, "Border Type",
                                          Borders::kOutline, [this] { OnBorderTypeChanged(); });
    AddProperty<unsigned>("Border Color", PropertyType::kColor, 0xff000000u);
    ConnectChanged("Border Color", [this] { OnBorderColorChanged(); });
    // Called by hand because the default was set before the handler was connected; this fills
    // borderColor_ for the first draw. The background below follows the same pattern.
    OnBorderColorChanged();
    ConnectChanged("Color", [this] { Invalidate(); });
    SetStoredValue("Color", std::any(0xff000000u));
    AddProperty<unsigned>("Background Color", PropertyType::kColor, 0xffffffffu);
    ConnectChanged("Background Color", [this] { OnBackgroundColorChanged(); });
    OnBackgroundColorChanged();
}

SimpleEdit::~SimpleEdit() = default;

void SimpleEdit::UpdateInset()
{
    // Only a coloured kShadowFromTop border pushes the content in, by 2 pixels a side; the rest
    // clip at the outer edge.
    inset_ = borderColor_ && border_->GetStyle() == Borders::kShadowFromTop ? 2 : 0;
}

void SimpleEdit::OnBorderTypeChanged()
{
    border_->SetStyle(GetProperty<Borders::BorderStyle>("Border Type").ValueOr(Borders::kNone));
    UpdateInset();
    Invalidate();
}

void SimpleEdit::OnBorderColorChanged()
{
    borderColor_ = ColorOf(*this, "Border Color");
    ApplyBorderColor();
}

void SimpleEdit::ApplyBorderColor()
{
    border_->SetColor(borderColor_);
    UpdateInset();
    Invalidate();
}

void SimpleEdit::OnBackgroundColorChanged()
{
    backgroundColor_ = ColorOf(*this, "Background Color");
    Text* inner = GetTextChild();
    if (backgroundColor_ && inner != nullptr && inner->HasProperty("Background Color"))
        inner->SetProperty<unsigned>("Background Color", *backgroundColor_);
    Invalidate();
}

void SimpleEdit::Draw(DrawContext& context)
{
    const Rect saved = context.GetClipRect();
    // During editing nothing is painted here, neither background, children nor border.
    if (IsEditing())
        return;
    const int W = Width() - 1, H = Height() - 1;
    if (backgroundColor_)
        context.DrawRect({0, W, 0, H}, 1, *backgroundColor_, *backgroundColor_ >> 24);
    const bool bordered = borderColor_ && border_->GetStyle() != Borders::kNone;
    if (bordered) {
        const Point origin = context.GetOrigin();
        // The clip is given in the context's coordinates, so the origin is added: origin x 40,
        // width 100 and inset 2 give 42 to 137. Intersecting with the saved clip keeps it from
        // growing beyond the caller's.
        context.SetClipRect(
            Rect {origin.x + inset_, origin.x + W - inset_, origin.y + inset_, origin.y + H - inset_}.Intersect(saved));
    }
    Window::Draw(context);
    border_->SetRect({0, W, 0, H});
    if (bordered) {
        // The border lies in the edge the inset cuts off, so the caller's clip must return before
        // it is drawn.
        context.SetClipRect(saved);
        border_->Draw(context);
    }
}

} // namespace UI
