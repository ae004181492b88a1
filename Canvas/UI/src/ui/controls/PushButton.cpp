/*
 * Draws a captioned button and keeps a separate label window in step with it. Design properties
 * are the source of texts, offsets and colours: their change handlers copy colours into members,
 * update the label or drop the cached caption image, and ask for a repaint. Because the label is a
 * sibling and not a child, the button passes on its own moves, visibility, enabled state and
 * palette changes, and deletes the label itself. Painting goes from fill to border, caption and
 * icon, with caption and icon as overridable steps.
 */
#include "ui/controls/PushButton.h"

#include "ui/controls/MultiText.h"
#include "ui/controls/PixelTransforms.h"
#include "ui/core/AccessibilityServer.h"
#include "ui/core/AutomationRequests.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PropertyTypes.h"

#include <cmath>

namespace UI {

PushButton::PushButton(Frame* frame, Window* parent, const String& name, const String& caption, int,
                       const String& labelText, bool createLabel, std::optional<uint32_t> borderColor,
                       std::optional<uint32_t> fillColor)
    : Button(frame, parent, name, Momentary)
{
    // The colour arguments must reach the members before the properties are added below, because
    // the members supply the properties' starting values.
    if (borderColor)
        borderColor_ = *borderColor;
    if (fillColor)
        fillColor_ = *fillColor;
    // At this point the properties do not exist yet, so placing the label falls back to a zero
    // offset.
    if (createLabel && !labelText.IsEmpty())
        CreateLabel(labelText);
    AddProperty<String>("Caption Text", PropertyType::kString, caption);
    AddProperty<String>("Label Text", PropertyType::kString, labelText);
    AddProperty<Point>("Caption Offset", PropertyType::kPoint, Point());
    AddProperty<Point>("Label Offset", PropertyType::kPoint, Point());
    AddProperty<bool>("Enable Pre-rendered Caption Text", PropertyType::kBool, false);
    AddProperty<unsigned>("Fill Color", PropertyType::kColor, fillColor_);
    AddProperty<unsigned>("Caption Color", PropertyType::kColor, captionColor_);
    AddProperty<unsigned>("Label Color", PropertyType::kColor, labelColor_);
    AddProperty<unsigned>("Border Color", PropertyType::kColor, borderColor_);
    ConnectChanged("Fill Color", [this] { ApplyFillColor(); });
    ConnectChanged("Caption Color", [this] { ApplyCaptionColor(); });
    ConnectChanged("Label Color", [this] { ApplyLabelColor(); });
    ConnectChanged("Border Color", [this] { ApplyBorderColor(); });
    for (const char* each :
         {"Caption Text", "Label Text", "Caption Offset", "Label Offset", "Enable Pre-rendered Caption Text"}) {
        // The handler captures its own copy of the name, as it runs long after this loop has
        // ended.
        const String property(each);
        ConnectChanged(property, [this, property] { OnPropertyChanged(property); });
    }
    pressSignalsEnabled = true;
    // The press signals enabled above drive this: the undo label is sent when a press ends.
    PressEnded.connect([this] { EmitUndoLabel(); });
    SetLayoutMode(kLayoutFull);
    // Keeps the position and sets a starting size of 100 x 20.
    SetBounds(GetBounds().left, GetBounds().top, 100, 20);
}

PushButton::~PushButton()
{
    // The label is set not to be deleted with the parent, so it is released here. Deleting null is
    // harmless when there is none.
    delete label_;
    label_ = nullptr;
}

String PushButton::GetCaptionText() const
{
    return GetProperty<String>("Caption Text").ValueOr(String());
}
String PushButton::GetLabelText() const
{
    return GetProperty<String>("Label Text").ValueOr(String());
}
Point PushButton::GetCaptionOffset() const
{
    return GetProperty<Point>("Caption Offset").ValueOr(Point());
}
Point PushButton::GetLabelOffset() const
{
    return GetProperty<Point>("Label Offset").ValueOr(Point());
}
bool PushButton::IsCaptionPreRendered() const
{
    return GetProperty<bool>("Enable Pre-rendered Caption Text").ValueOr(false);
}

// Null without a canvas, so callers check before measuring or drawing.
Font* PushButton::CaptionFont() const
{
    Canvas* canvas = GetCanvas();
    return canvas != nullptr ? canvas->GetFont(checked_value<unsigned>(captionFont), false).get() : nullptr;
}

int PushButton::GetCaptionWidth() const
{
    Font* font = CaptionFont();
    return font != nullptr ? font->GetStringWidth(GetCaptionText()) : 0;
}

namespace {

// A missing property or one of another type reads 0.
uint32_t ColorOf(const Window& window, const char* name)
{
    return window.GetProperty<unsigned>(name).ValueOr(0u);
}

} // namespace

void PushButton::ApplyFillColor()
{
    const uint32_t color = ColorOf(*this, "Fill Color");
    // An unchanged colour returns early and causes no repaint; the other three colour handlers do
    // the same.
    if (color == fillColor_)
        return;
    fillColor_ = color;
    InvalidateAll();
}

void PushButton::ApplyCaptionColor()
{
    const uint32_t color = ColorOf(*this, "Caption Color");
    if (color == captionColor_)
        return;
    captionColor_ = color;
    InvalidateAll();
}

void PushButton::ApplyLabelColor()
{
    const uint32_t color = ColorOf(*this, "Label Color");
    if (color == labelColor_)
        return;
    labelColor_ = color;
    // The label paints itself, so the new colour has to be handed over to it.
    if (label_ != nullptr)
        label_->SetColor(labelColor_);
    InvalidateAll();
}

void PushButton::ApplyBorderColor()
{
    const uint32_t color = ColorOf(*this, "Border Color");
    if (color == borderColor_)
        return;
    borderColor_ = color;
    InvalidateAll();
}

void PushButton::CreateLabel(const String& text)
{
    // Created in the button's parent, so it can lie outside the button's bounds.
    label_ = new MultiText(GetFrame(), GetParent(), Object::GetName() + " Label Text", text, std::nullopt, false,
                           static_cast<Justification>(labelJustification), kLayoutHidden, labelColor_, false);
    label_->SetDeleteWithParent(false);
    // A label made while the button is hidden would otherwise show up alone.
    if (!IsVisible())
        label_->Hide();
    OnBoundsChanged();
}

void PushButton::FitLabel()
{
    if (label_ == nullptr)
        return;
    label_->SizeToFitWidth(std::nullopt);
    label_->SizeToFitHeight(std::nullopt);
}

void PushButton::OnPropertyChanged(const String& name)
{
    if (name == "Caption Text" || name == "Enable Pre-rendered Caption Text") {
        DropPreRenderedCaption();
    } else if (name == "Label Text") {
        const String text = GetLabelText();
        // With no label window there is nothing to clear. Once one exists, empty text is set on it
        // and the window is kept.
        if (label_ == nullptr && text.IsEmpty())
            return;
        if (label_ != nullptr) {
            label_->SetText(text);
        } else {
            CreateLabel(text);
            // Applies the colour from the virtual GetLabelColor, which a subclass may override;
            // CreateLabel used the plain member.
            OnPaletteChanged();
        }
        // Fitting must come before placing, because the label's height decides its top.
        FitLabel();
        OnBoundsChanged();
    } else if (name == "Caption Offset") {
        InvalidateAll();
    } else if (name == "Label Offset") {
        OnBoundsChanged();
    }
}

void PushButton::OnBoundsChanged()
{
    if (label_ == nullptr)
        return;
    const Rect bounds = GetBounds();
    const Point offset = GetLabelOffset();
    // For a button at left 10, top 50 and a label 12 high with no offset, this gives (11, 35): the
    // label covers rows 35 to 46 and leaves three rows free above the button.
    label_->SetPosition(bounds.left + 1 + offset.x, bounds.top - label_->Height() - 3 + offset.y);
}

void PushButton::OnShow()
{
    // A sibling does not follow the button's visibility by itself, so showing and hiding are
    // repeated for the label.
    if (label_ != nullptr)
        label_->Show();
}

void PushButton::OnHide()
{
    if (label_ != nullptr)
        label_->Hide();
}

void PushButton::OnEnabledChanged()
{
    // A disabled button dims its label to 150 of 255 rather than hiding it.
    if (label_ != nullptr)
        label_->SetAlpha(IsEnabled() ? 255 : 150);
    Button::OnEnabledChanged();
}

void PushButton::OnPaletteChanged()
{
    // The cached image has the caption colour baked into its pixels, so it cannot outlive a
    // palette change.
    DropPreRenderedCaption();
    if (label_ != nullptr)
        label_->SetColor(GetLabelColor());
}

void PushButton::DropPreRenderedCaption()
{
    captionImage_.reset();
    InvalidateAll();
}

void PushButton::RebuildPreRenderedCaption()
{
    // An image already held is kept; DropPreRenderedCaption has to clear it before a new one is
    // made.
    if (!IsCaptionPreRendered() || captionImage_)
        return;
    const String caption = GetCaptionText();
    Font* font = CaptionFont();
    if (caption.IsEmpty() || font == nullptr) {
        captionImage_.reset();
        return;
    }
    MemoryDrawContext scratch("Pre-rendered Caption");
    const Size size {font->GetStringWidth(caption), font->GetLineHeight()};
    scratch.SetSize(size);
    // Rectangle edges are inclusive, hence width - 1 and height - 1.
    scratch.SetClipRect({0, size.width - 1, 0, size.height - 1});
    // Opaque black under white text makes each pixel's red byte the text's coverage, which
    // ApplyMaskColor then turns into alpha.
    scratch.DrawRect({0, size.width - 1, 0, size.height - 1}, 1, 0xFF000000u, 255);
    scratch.DrawText(font, {0, 0}, caption, 0xFFFFFFFFu, 255);
    std::shared_ptr<DIBits> pixels = scratch.GrabBitmap();
    if (!pixels || pixels->IsEmpty()) {
        captionImage_.reset();
        return;
    }
    // ApplyMaskColor writes pixels but does not set this flag, so it is set on the image
    // beforehand.
    pixels->SetHasAlpha(true);
    captionImage_ = PixelImage::ApplyMaskColor(pixels, GetCaptionColor());
}

void PushButton::Draw(DrawContext& context)
{
    // Only refreshes the image held for owners; DrawCaption below still draws the caption as text.
    RebuildPreRenderedCaption();
    const Rect local = LocalBounds();
    // Fill and border take their opacity from the top byte of their own colour, not from the
    // window's effective alpha. The border comes second so that the fill does not cover it.
    context.DrawRect(local, 1, fillColor_, fillColor_ >> 24);
    context.DrawRect(local, 0, borderColor_, borderColor_ >> 24);
    DrawCaption(context);
    DrawIcon(context);
    Window::Draw(context);
}

void PushButton::DrawCaption(DrawContext& context)
{
    String caption = GetCaptionText();
    Font* font = CaptionFont();
    if (caption.IsEmpty() || font == nullptr)
        return;
    int textWidth = font->GetStringWidth(caption);
    if (elideCaption && textWidth > Width()) {
        caption = font->ElideText(caption, Width(), 0);
        // Measured again, since centring needs the width of the shortened text.
        textWidth = font->GetStringWidth(caption);
    }
    const Point offset = GetCaptionOffset();
    // A 60 wide caption in a 100 wide button starts at 20. One 130 wide that is not shortened
    // starts at -15 and overhangs both sides equally.
    const Point at {offset.x + (Width() - textWidth) / 2, offset.y + (Height() - font->GetLineHeight()) / 2};
    const uint32_t color = GetCaptionColor();
    // Multiplies the colour's alpha by the window's: 128 with an effective alpha of 150 gives
    // 75.29, rounded to 75.
    const unsigned alpha = static_cast<unsigned>(
        std::lround((color >> 24) * static_cast<double>(GetEffectiveAlpha()) / 255.0));
    context.DrawText(font, at, caption, color, alpha);
}

void PushButton::DrawIcon(DrawContext& context)
{
    const std::shared_ptr<DIBits>* icon = nullptr;
    Point offset;
    // The normal icon needs a button neither pressed nor highlighted. The second branch also
    // serves an idle button without a normal icon, which then shows the pressed one. A held button
    // with no pressed icon shows none.
    if (!IsPressed() && !IsHighlighted() && normalIcon && !normalIcon->IsEmpty()) {
        icon = &normalIcon;
        offset = normalIconOffset;
    } else if (pressedIcon && !pressedIcon->IsEmpty()) {
        icon = &pressedIcon;
        offset = pressedIconOffset;
    }
    if (icon == nullptr)
        return;
    const DIBits& image = **icon;
    context.DrawImage(image, image.Bounds(),
                      {(Width() - image.Width()) / 2 + offset.x, (Height() - image.Height()) / 2 + offset.y},
                      GetIconAlpha());
}

void PushButton::EmitUndoLabel()
{
    const String prefix = GetUndoPrefix();
    // An empty prefix means the button takes no part in undo labelling.
    if (prefix.IsEmpty())
        return;
    // Units follow the value with no space added, so they must bring their own: "Gain", "5" and "
    // dB" give "Gain: 5 dB".
    UndoLabelSignal(prefix + ": " + GetUndoValueText() + GetUndoUnits());
}

String PushButton::GetAccessibleName() const
{
    // The longer suffix is cut first, then the shorter from what is left: "Play PushButton" and
    // "Play Button" both give "Play".
    return Native::CutSuffix(Native::CutSuffix(GetName(), " PushButton"), " Button");
}

void PushButton::WriteAutomationClass(TestAutomation::AutomationResponse& response)
{
    TestAutomation::SetClassName<PushButton>(response);
    response.SetBool(IsPressed(), "isPressed");
    // Hands the same response on under "GetInfo", after the class name and pressed state are
    // written.
    TestAutomation::Dispatch("GetInfo", this, response);
}

} // namespace UI
