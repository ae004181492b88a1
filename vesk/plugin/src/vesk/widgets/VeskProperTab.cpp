/*
 * Draws one tab of a tab row and reports clicks on it. Two styles are assembled from tinted pieces
 * plus plain rectangles and lines, so they can have any reasonable width; the other styles show
 * one ready-made image per state. The constructor loads the images, sizes the tab and then applies
 * the palette, which needs both the images and the caption to exist. A click only fires the
 * clicked signal: the active state changes through SetActive alone, so the owner decides which tab
 * is lit.
 */
#include "vesk/widgets/VeskProperTab.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/PixelTransforms.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"

#include <utility>

namespace UI {

namespace {

// The style number picks the row. Even columns hold active images and odd columns inactive ones.
// Rows with two names leave the other two pointers null, so they must not be loaded.
constexpr const char* kSkins[][4] = {
    {"UI/png/VeskProperTab_Left_Edge_Active.png", "UI/png/VeskProperTab_Left_Edge_Inactive.png",
     "UI/png/VeskProperTab_Left_Fill_Active.png", "UI/png/VeskProperTab_Left_Fill_Inactive.png"},
    {"UI/png/VeskProperTab_Large_Left_Active.png", "UI/png/VeskProperTab_Large_Left_Inactive.png",
     "UI/png/VeskProperTab_Large_Right_Active.png", "UI/png/VeskProperTab_Large_Right_Inactive.png"},
    {"UI/png/Skin/Preset/Tabs/samplestab_selected.png", "UI/png/Skin/Preset/Tabs/samplestab_unselected.png"},
    {"UI/png/Skin/Preset/Tabs/patchtab_selected.png", "UI/png/Skin/Preset/Tabs/patchtab_unselected.png"},
    {"UI/png/Skin/Preset/Tabs/oscwav_tab_selected.png", "UI/png/Skin/Preset/Tabs/oscwav_tab_unselected.png"},
};

// A private copy, upside down when asked (tinting changes the tab's own copies only).
std::shared_ptr<DIBits> Copy(const char* name, bool flipped)
{
    const std::shared_ptr<DIBits> shared = GetImageResource(name);
    if (!shared || shared->IsEmpty())
        return shared;
    return flipped ? PixelImage::Flip(shared, false, true) : PixelImage::CloneHandle(shared);
}

// Returns 0 for a missing image, as HeightOf does, so the layout arithmetic still works without
// it.
int WidthOf(const std::shared_ptr<DIBits>& image)
{
    return image && !image->IsEmpty() ? image->Width() : 0;
}
int HeightOf(const std::shared_ptr<DIBits>& image)
{
    return image && !image->IsEmpty() ? image->Height() : 0;
}

void DrawWhole(DrawContext& context, const std::shared_ptr<DIBits>& image, const Point& at, unsigned alpha)
{
    if (image && !image->IsEmpty())
        context.DrawImage(*image, image->Bounds(), at, alpha);
}

} // namespace

VeskProperTab::VeskProperTab(Frame* frame, Window* parent, const String& name, const String& caption, int style,
                             int captionOffset, bool flipped)
    : Window(frame, parent, name), style_(style >= 0 && style < 5 ? style : Small), flipped_(flipped)
{
    // The caption must exist before OnPaletteChanged runs at the end of the constructor, since
    // that colours it.
    caption_ = new Text(frame, this, "VeskProperTab Text", caption, std::nullopt, kLayoutFull, std::nullopt,
                        std::nullopt, std::nullopt, true);
    const bool pieces = style_ == Small || style_ == Large;
    // Piece styles get copies because they are tinted later. Whole-image styles are not tinted, so
    // they use the shared images as they are and ignore the flip.
    for (int i = 0; i < (pieces ? 4 : 2); ++i)
        images_[i] = pieces ? Copy(kSkins[style_][i], flipped_) : GetImageResource(kSkins[style_][i]);
    if (style_ == Small) {
        SetBounds(GetBounds().left, GetBounds().top, 100, 17);
    } else if (style_ == Large) {
        SetBounds(GetBounds().left, GetBounds().top, 100, HeightOf(images_[0]));
    } else {
        caption_->Hide();
        SetBounds(GetBounds().left, GetBounds().top, WidthOf(images_[0]), HeightOf(images_[0]));
    }
    const std::shared_ptr<Font> font = caption_->GetTextFont();
    const int f = font ? font->GetLineHeight() : 0;
    // Centres the line vertically, rounding down: a height of 17 and a line height of 12 give 3.
    caption_->SetPosition(captionOffset + 7, (Height() + 1 - f) / 2);
    SetLayoutMode(0);
    OnPaletteChanged();
}

VeskProperTab::~VeskProperTab() = default;

void VeskProperTab::OnPaletteChanged()
{
    // A missing palette key yields 0, whose alpha byte is also 0, so whatever uses that colour is
    // drawn invisible.
    const auto color = [this](const char* key) { return GetPaletteColor(key).value_or(0u); };
    if (style_ == Small) {
        lineActiveColor_ = color("TabLineActiveColor");
        lineInactiveColor_ = color("TabLineInactiveColor");
        fillActiveColor_ = color("TabFillActiveColor");
        fillInactiveColor_ = color("TabFillInactiveColor");
        // The order must match the images: active edge, inactive edge, active fill, inactive fill.
        const uint32_t tints[] = {lineActiveColor_, lineInactiveColor_, fillActiveColor_, fillInactiveColor_};
        for (int i = 0; i < 4; ++i)
            if (images_[i])
                images_[i]->Tint(tints[i], false);
    } else if (style_ == Large) {
        // The product palette has no large-tab colours of its own: without them a large tab would
        // be drawn fully transparent, so it takes the small tabs' fills.
        fillActiveColor_ = GetPaletteColor("TabLargeActiveColor").value_or(color("TabFillActiveColor"));
        fillInactiveColor_ = GetPaletteColor("TabLargeInactiveColor").value_or(color("TabFillInactiveColor"));
        const uint32_t tints[] = {fillActiveColor_, fillInactiveColor_, fillActiveColor_, fillInactiveColor_};
        for (int i = 0; i < 4; ++i)
            if (images_[i])
                images_[i]->Tint(tints[i], false);
    }
    UpdateCaptionColor();
}

// Small tabs have separate active and inactive text colours. The others keep one colour and change
// only its alpha, unless the tab is both active and enabled.
void VeskProperTab::UpdateCaptionColor()
{
    if (caption_ == nullptr || style_ == Samples || style_ == Patch)
        return;
    uint32_t color = 0;
    if (style_ == Small) {
        color = GetPaletteColor(active_ ? "TabTextActiveColor" : "TabTextInactiveColor").value_or(0u);
    } else {
        color = GetPaletteColor("LabelTextColor").value_or(0u);
        // Replaces the top byte only: 0xFF202020 with a palette alpha of 128 becomes 0x80202020.
        // Without that palette entry the text stays opaque.
        if (!(active_ && IsEnabled()))
            color = (color & 0x00FFFFFFu) | (uint32_t(GetPaletteAlpha("VeskDisabledTextAlpha").value_or(255)) << 24);
    }
    caption_->SetColor(color);
    caption_->SetAlpha(uint8_t(color >> 24));
}

// Setting the current state again does nothing, which spares a repaint. The clicked signal is not
// fired from here.
void VeskProperTab::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    UpdateCaptionColor();
    InvalidateAll();
}

void VeskProperTab::Draw(DrawContext& context)
{
    const int w = Width(), h = Height();
    const bool f = flipped_;
    if (style_ == Small) {
        const std::shared_ptr<DIBits>& edge = images_[active_ ? 0 : 1];
        const std::shared_ptr<DIBits>& fill = images_[active_ ? 2 : 3];
        const uint32_t line = active_ ? lineActiveColor_ : lineInactiveColor_;
        const uint32_t body = active_ ? fillActiveColor_ : fillInactiveColor_;
        // In the piece styles the opacity comes from the top byte of each palette colour, not from
        // the window's effective alpha.
        DrawWhole(context, fill, {0, 0}, body >> 24);
        // Fills from the end of the left piece to where the slanted right edge begins, x 83 for a
        // tab of 100 by 17. One outer row is left free for the border line.
        context.DrawRect({WidthOf(fill), w - h, f ? 0 : 1, f ? h - 2 : h - 1}, 1, body, body >> 24);
        // Fills the triangle under the 45-degree edge column by column. At 100 by 17 and not
        // flipped, the column at x 84 runs from y 16 to 2 and the one at x 98 ends where it
        // starts, at 16.
        for (int x = w - h + 1; x <= w - 2; ++x)
            context.DrawLine(x, f ? 0 : h - 1, x, f ? w - 1 - x : x + 1 + h - w, body, false, body >> 24);
        DrawWhole(context, edge, {0, 0}, line >> 24);
        const int outer = f ? h - 1 : 0;
        // The border goes on last, over the fill: first the outer horizontal line, then the slant,
        // which for 100 by 17 runs from (99, 16) to (84, 1).
        context.DrawLine(3, outer, w - h, outer, line, false, line >> 24);
        context.DrawLine(w - 1, f ? 0 : h - 1, w - h + 1, f ? h - 2 : 1, line, false, line >> 24);
    } else if (style_ == Large) {
        // A disabled large tab looks inactive even while it is the active one, in line with its
        // caption.
        const bool lit = active_ && IsEnabled();
        const std::shared_ptr<DIBits>& left = images_[lit ? 0 : 1];
        const std::shared_ptr<DIBits>& right = images_[lit ? 2 : 3];
        const uint32_t body = lit ? fillActiveColor_ : fillInactiveColor_;
        DrawWhole(context, left, {0, 0}, body >> 24);
        // The width left between the two end pieces. With ends of 8 each and a width of 100 the
        // middle covers 8 to 91; at zero or below it is skipped.
        const int m = w - WidthOf(right) - WidthOf(left);
        if (m > 0)
            context.DrawRect({WidthOf(left), WidthOf(left) + m - 1, 0, h - 1}, 1, body, body >> 24);
        DrawWhole(context, right, {w - WidthOf(right), 0}, body >> 24);
    } else {
        DrawWhole(context, images_[active_ ? 0 : 1], {0, 0}, GetEffectiveAlpha());
    }
    Window::Draw(context);
}

// The two image styles use uneven insets to place the focus frame inside the picture, so these
// numbers belong to their images.
Rect VeskProperTab::GetFocusRect() const
{
    const Rect r = GetFrameRect();
    if (style_ == Patch)
        return {r.left + 5, r.right - 17, r.top + 4, r.bottom - 13};
    if (style_ == Samples)
        return {r.left + 5, r.right - 17, r.top + 10, r.bottom - 4};
    return r;
}

// Fires on the press, not on the release, and also when the tab is already active, so listeners
// must accept repeated clicks.
bool VeskProperTab::OnMouseDown(const MouseEvent&)
{
    clicked();
    return true;
}

bool VeskProperTab::OnKeyDown(int key, unsigned, int)
{
    // Any other key is reported as unhandled.
    if (key != kNumpadEnter)
        return false;
    clicked();
    return true;
}

// Sends a press and a release at the tab's centre, so a click from code takes the same handlers as
// the mouse. The signal fires once, during the press.
void VeskProperTab::Click()
{
    const Point centre {Width() / 2, Height() / 2};
    OnMouseDown(MouseEvent(MouseEventKind::LeftDown, centre));
    OnMouseUp(MouseEvent(MouseEventKind::LeftUp, centre));
}

} // namespace UI
