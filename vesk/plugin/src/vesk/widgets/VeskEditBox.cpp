/*
 * Builds, lays out and paints a text field whose fonts, height, colours and text position all
 * depend on style_. The constructor creates the caption and picks the height, OnPaletteChanged
 * stores the colours that Draw later uses, and OnBoundsChanged places the caption and the inner
 * text. The caption is a child of the parent window, not of the box, so the box has to move it
 * itself and must forget it once it is destroyed.
 */
#include "vesk/widgets/VeskEditBox.h"

#include "ui/controls/MultiText.h"
#include "ui/controls/StretchableBits.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/PropertyTypes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace UI {

namespace {
// Names stand in the order of the Style values, Default at 0 to MIDICC at 3, so a new style needs
// its name at the matching position.
constexpr const char* kStyleNames[] = {"Default", "Alternate", "Popup", "MIDI CC"};
constexpr unsigned kLabelFont = 10;
} // namespace

VeskEditBox::VeskEditBox(Frame* frame, Window* parent, const String& name, const String& label, const String& text,
                         int style, bool multiLine)
    : Edit(frame, parent, name, text, multiLine), style_(style),
      frameImage_(std::make_shared<StretchableBits>("UI/png/Skin/Buttons/button_off.png", 6, 10, 5, 12))
{
    AddProperty<String>("Label", PropertyType::kString, label);
    ConnectChanged("Label", [this] {
        if (labelText_ != nullptr)
            labelText_->SetText(GetProperty<String>("Label").ValueOr(String()));
    });
    AddEnumProperty<Style>(kStyleTypeName, kStyleNames, unsigned(std::size(kStyleNames)), kStyleTypeName, Style(style),
                           [this] {
                               style_ = GetProperty<Style>(kStyleTypeName).ValueOr(Default);
                               InvalidateAll();
                           });
    labelText_ = new Text(frame, parent, "Edit Box Label", label, std::nullopt, 4, std::nullopt, std::nullopt,
                          std::nullopt, true);
    labelText_->SetFont(kLabelFont);
    // The parent can destroy the caption before the box goes, so the pointer is cleared then and
    // each use tests it. The connection is scoped, so the lambda cannot run on a destroyed box.
    labelConnection_ = labelText_->destroying.connect([this] { labelText_ = nullptr; });
    OnPaletteChanged();

    Text* inner = GetTextChild();
    // Popup and MIDICC are tested before multiLine, so for these two styles the flag does not
    // affect the height.
    if (style == Popup) {
        SetHeight(frameImage_->GetHeight());
        if (inner != nullptr)
            inner->SetFont(kLabelFont);
    } else if (style == MIDICC) {
        alignment = kCentre;
        if (inner != nullptr)
            inner->SetFont(2u);
        // One extra pixel below the text: a text 12 high gives a box 13 high.
        SetHeight((inner != nullptr ? inner->Height() : 0) + 1);
        SetDrawBackground(false);
        SetCursor(Cursor::FromKind(unsigned(CursorKind::Link)), true);
    } else if (multiLine) {
        // Only a starting height, since the unlock that follows leaves it free, unlike in the
        // other branches.
        SetHeight(20);
        UnlockHeight();
    } else {
        SetHeight((inner != nullptr ? inner->Height() : 0) + 6);
    }
    // The width stays free for layouts.
    UnlockWidth();
    SetBounds(GetBounds().left, GetBounds().top, 150, Height());
}

VeskEditBox::~VeskEditBox() = default;

void VeskEditBox::OnPaletteChanged()
{
    // Only Default reads the normal palette entries; the other three styles share the alternate
    // ones. A missing border or background entry becomes 0, while a missing text entry leaves the
    // text colour as it was.
    const bool normal = style_ == Default;
    borderColor_ = GetPaletteColor(normal ? "EditBoxNormalBorderColor" : "EditBoxAlternateBorderColor").value_or(0u);
    backgroundColor_ =
        GetPaletteColor(normal ? "EditBoxNormalBackgroundColor" : "EditBoxAlternateBackgroundColor").value_or(0u);
    if (style_ == MIDICC)
        return; // the owner colours the text
    const std::optional<uint32_t> text = GetPaletteColor(normal ? "EditBoxNormalTextColor"
                                                                : "EditBoxAlternateTextColor");
    if (!text)
        return;
    if (IsMultiLine()) {
        if (MultiText* inner = GetMultiTextChild())
            inner->SetColor(*text);
    } else if (Text* inner = GetTextChild()) {
        inner->SetColor(*text);
    }
}

int VeskEditBox::GetTextWidth() const
{
    const Text* inner = GetTextChild();
    return inner != nullptr ? inner->MeasureString(inner->GetLabelText()) : 0;
}

void VeskEditBox::OnBoundsChanged()
{
    Edit::OnBoundsChanged();
    const int w = Width(), h = Height();
    // Only the width is stretched; the height remains the image's own, which the constructor gave
    // to the box for Popup.
    if (frameImage_)
        frameImage_->SetWidth(w);
    Text* inner = GetTextChild();
    // This look centres its text whatever the alignment and returns before the caption is placed.
    if (style_ == MIDICC) {
        if (inner != nullptr)
            inner->SetPosition((w - GetTextWidth()) / 2, h / 2 - inner->Height() / 2 - 1);
        return;
    }
    if (labelText_ != nullptr) {
        const Rect b = GetBounds();
        // Box and caption share a parent, so the box's bounds can be used directly. With the box
        // at 100 and a caption 40 wide, the caption starts at 55, leaving a gap of 5.
        labelText_->SetPosition(b.left - labelText_->Width() - 5, b.top + 2);
    }
    if (IsMultiLine()) {
        if (MultiText* lines = GetMultiTextChild())
            lines->SetBounds(3, 3, w - 6, h - 6);
        return;
    }
    if (inner == nullptr)
        return;
    const int tw = GetTextWidth();
    // For a box 150 wide and text 40 wide, x is 55 centred, 103 right-aligned and 7 otherwise.
    const int x = alignment == kCentre ? (w - tw) / 2 : alignment == kRight ? w - tw - 7 : 7;
    inner->SetPosition(x, h / 2 - inner->Height() / 2 - 2);
}

void VeskEditBox::Draw(DrawContext& context)
{
    const int w = Width(), h = Height();
    const unsigned alpha = GetEffectiveAlpha();
    if (style_ == Popup) {
        if (frameImage_ && frameImage_->GetImage())
            context.DrawImage(*frameImage_->GetImage(), frameImage_->GetImage()->Bounds(), {0, 0}, alpha);
        Window::Draw(context);
        return;
    }
    if (style_ == MIDICC) {
        Window::Draw(context);
        const Text* inner = GetTextChild();
        // The minimum of 10 keeps the underline visible under an empty text. At that length the
        // loop draws three dashes, at offsets 0, 4 and 8.
        const int length = std::max(inner != nullptr ? inner->Width() : 0, 10);
        const int x0 = alignment == kCentre ? (w - length) / 2 : alignment == kRight ? w - length : 0;
        const uint32_t color = inner != nullptr ? inner->GetColor() : 0u;
        for (int x = x0; x < x0 + length; x += 4)
            context.DrawLine({x, 9}, {x + 1, 9}, color, false, 255);
        return;
    }
    const bool framed = GetDrawBackground();
    // The fill combines the window's alpha with the alpha byte of the colour: 128 and 128 give 64.
    // It is painted before the children so the text stays on top, and the border follows after
    // them.
    if (framed)
        context.DrawRect({1, w - 2, 1, h - 2}, 1, backgroundColor_,
                         unsigned(std::lround(double(alpha) * double(backgroundColor_ >> 24) / 255.0)));
    Window::Draw(context);
    if (framed)
        context.DrawRect({0, w - 1, 0, h - 1}, 0, borderColor_, alpha);
}

bool VeskEditBox::OnMouseDown(const MouseEvent& event)
{
    clicked();
    return Edit::OnMouseDown(event);
}

// Shifts the point from box to text coordinates through both absolute positions: with the box at
// 100 and the text at 107, x 20 becomes 13. Multi-line boxes yield no index.
std::optional<int> VeskEditBox::GetCharacterIndexAt(const Point& point) const
{
    const Text* inner = GetTextChild();
    if (IsMultiLine() || inner == nullptr)
        return std::nullopt;
    const int x = point.x + GetAbsolutePosition().x - inner->GetAbsolutePosition().x;
    return inner->GetCharIndexAt(x);
}

} // namespace UI
