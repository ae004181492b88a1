/*
 * Paints a popup menu in palette colours. The constructor fetches the two arrow images and then
 * runs the palette handler, which caches the colours and makes a tinted arrow for each text
 * colour. Draw uses only that cached state, apart from the separator colour that it looks up each
 * time, and works from back to front: frame, fill, highlight, separators, arrows, then the base
 * window.
 */
#include "vesk/widgets/VeskProperMenu.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/Text.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

namespace UI {

namespace {

constexpr int kTextInset = 8;
constexpr int kArrowInset = 4;

unsigned OwnAlpha(uint32_t color)
{
    // The top byte is the alpha: 0x80FFFFFF gives 128.
    return color >> 24;
}

std::shared_ptr<DIBits> Tinted(const std::shared_ptr<DIBits>& source, uint32_t color)
{
    if (!source || source->IsEmpty())
        return nullptr;
    // Each tint starts from the unmodified source, so repeated palette changes do not pile one
    // tint on another.
    auto copy = source->CloneShared();
    copy->Tint(color, false);
    return copy;
}

} // namespace

VeskProperMenu::VeskProperMenu(Frame* frame, Window* parent, const String& name) : Menu(frame, parent, name)
{
    SetItemHeight(kItemHeight);
    SetMargin(0);
    SetTextMargin(kTextInset);
    sourceSelected_ = GetImageResource("UI/png/VeskProperMenu_RightArrowSelected.png");
    sourceUnselected_ = GetImageResource("UI/png/VeskProperMenu_RightArrowUnselected.png");
    // Has to follow the image lookups, because Tinted returns null for a missing source and the
    // arrows would stay empty.
    VeskProperMenu::OnPaletteChanged();
}

VeskProperMenu::~VeskProperMenu()
{
    arrowSelected_.reset();
    arrowUnselected_.reset();
}

void VeskProperMenu::OnPaletteChanged()
{
    const auto read = [this](const char* name) { return GetPaletteColor(name).value_or(0u); };
    frameColor_ = read("MenuFrameColor");
    selectedColor_ = read("MenuSelectedColor");
    unselectedColor_ = read("MenuUnselectedColor");
    textSelectedColor_ = read("MenuTextSelectedColor");
    textUnselectedColor_ = read("MenuTextUnselectedColor");
    arrowSelected_ = Tinted(sourceSelected_, textSelectedColor_);
    arrowUnselected_ = Tinted(sourceUnselected_, textUnselectedColor_);
    SetColor(read("TouchscreenPrimaryColor"));
}

void VeskProperMenu::Draw(DrawContext& context)
{
    const uint32_t separator = GetPaletteColor("SeparatorColor").value_or(0u);
    const int w = Width(), h = Height();
    context.DrawRect({0, w - 1, 0, h - 1}, 0, frameColor_, OwnAlpha(frameColor_));
    context.DrawRect({1, w - 2, 1, h - 2}, 1, unselectedColor_, OwnAlpha(unselectedColor_));
    const std::optional<int> highlight = GetHighlight();
    const std::vector<Item>& items = GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const Rect r {item.horizontal.first, item.horizontal.last, item.vertical.first, item.vertical.last};
        const bool selected = highlight && *highlight == int(i);
        if (selected)
            context.DrawRect({r.left + 3, r.right - 3, r.top + 3, r.bottom - 2}, 1, selectedColor_,
                             OwnAlpha(selectedColor_));
        // The first item gets no separator, as its top lies at the menu's frame. Stepping by 2
        // makes the dots: x = 0, 2, 4 and so on.
        if (i > 0)
            for (int x = 0; x < w; x += 2)
                context.BlendPixel({x, r.top}, separator, OwnAlpha(separator));
        const std::shared_ptr<DIBits>& arrow = selected ? arrowSelected_ : arrowUnselected_;
        if (item.submenu != nullptr && arrow) {
            // Centred in the row: an arrow 8 pixels high in a 22-pixel item starts (22 - 8) / 2 =
            // 7 below its top.
            const Point at {w - arrow->Width() - kArrowInset, r.top + (GetItemHeight() - arrow->Height()) / 2};
            context.DrawImage(*arrow, arrow->Bounds(), at, GetEffectiveAlpha());
        }
        if (item.text)
            item.text->SetColor(selected ? textSelectedColor_ : textUnselectedColor_);
    }
    // Runs last so that whatever the base window draws lands over the fill and the highlight.
    Window::Draw(context);
}

} // namespace UI
