/*
 * Draws a push button from two nine-slice skins, a caption and an optional icon, all driven by two
 * layout properties, style and icon. A style change rebuilds both skins through ApplyStyle. An
 * icon change loads a clone that is tinted in the caption colour. Bounds changes stretch the
 * skins, and palette changes refresh the colour and the icon tint. Draw only reads that prepared
 * state, apart from the pressed caption colour, which it looks up itself. The style number indexes
 * the skin table directly, so the table and the Style enum must keep the same order.
 */
#include "vesk/widgets/VeskProperPushButton.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"

#include <iterator>

namespace UI {

namespace {

// The four insets are passed to StretchableBits in the order left, right, top, bottom, and one set
// serves both images of the pair.
struct ButtonSkin {
    const char* name;
    const char* normal;
    const char* pressed;
    int left, right, top, bottom;
};

// Row n is the skin of Style value n. The last three rows have zero insets because those styles
// take their size from the image.
constexpr ButtonSkin kSkins[] = {
    {"Normal", "UI/png/Skin/Buttons/button_off.png", "UI/png/Skin/Buttons/button_on_up.png", 6, 10, 5, 12},
    {"Large", "UI/png/Skin/Buttons/Large/button_off.png", "UI/png/Skin/Buttons/Large/button_on_up.png", 6, 10, 5, 12},
    {"Aux", "UI/png/Skin/Buttons/AuxButton_Normal.png", "UI/png/Skin/Buttons/AuxButton_Pressed.png", 8, 8, 10, 9},
    {"Aux Brown", "UI/png/Skin/Buttons/AuxButton_Brown_Normal.png", "UI/png/Skin/Buttons/AuxButton_Brown_Pressed.png",
     8, 8, 10, 9},
    {"Aux Blue", "UI/png/Skin/Buttons/AuxButton_Blue_Normal.png", "UI/png/Skin/Buttons/AuxButton_Blue_Pressed.png", 8,
     8, 10, 9},
    {"Thick Frame", "UI/png/Skin/Buttons/ThickFrameButton_Normal_Up.png",
     "UI/png/Skin/Buttons/ThickFrameButton_Normal_Down.png", 7, 7, 6, 6},
    {"Thick Frame - Highlight", "UI/png/Skin/Buttons/ThickFrameButton_Highlight_Up.png",
     "UI/png/Skin/Buttons/ThickFrameButton_Highlight_Down.png", 7, 7, 6, 6},
    {"Drop Down Arrow - Up", "UI/png/Skin/ComboBox/arrow_prev_up.png", "UI/png/Skin/ComboBox/arrow_prev_down.png", 0, 0,
     0, 0},
    {"Drop Down Arrow - Down", "UI/png/Skin/ComboBox/arrow_next_up.png", "UI/png/Skin/ComboBox/arrow_next_down.png", 0,
     0, 0, 0},
    {"File System", "UI/png/Skin/Buttons/load_btn_off_up.png", "UI/png/Skin/Buttons/load_btn_on_up.png", 0, 0, 0, 0},
};
// Taken from the skin rows so that property names and skins cannot drift apart. A new skin needs
// an entry here as well.
constexpr const char* kStyleNames[] = {kSkins[0].name, kSkins[1].name, kSkins[2].name, kSkins[3].name, kSkins[4].name,
                                       kSkins[5].name, kSkins[6].name, kSkins[7].name, kSkins[8].name, kSkins[9].name};
constexpr const char* kIconNames[] = {"None", "Collapse", "Expand", "Dropdown", "Dropdown - Up"};
// Parallel to kIconNames and ButtonIcon. The null entry for None makes SetIcon clear the icon
// without loading anything.
constexpr const char* kIconImages[] = {nullptr, "UI/png/ButtonTabCollapse.png", "UI/png/ButtonTabExpand.png",
                                       "UI/png/ButtonDropdown.png", "UI/png/ButtonDropdownUp.png"};
constexpr int kDefaultWidth = 62;

// A style outside the table, such as -1 or 10, gets the "Normal" skin, so callers need no range
// check.
const ButtonSkin& SkinOf(int style)
{
    return style >= 0 && style < int(std::size(kSkins)) ? kSkins[style] : kSkins[0];
}

// This range test, like the one in IsImageSized, relies on the related enumerators being
// consecutive.
bool IsAux(int style)
{
    return style >= VeskProperPushButton::Aux && style <= VeskProperPushButton::AuxBlue;
}
bool IsThick(int style)
{
    return style == VeskProperPushButton::ThickFrame || style == VeskProperPushButton::ThickFrameHighlight;
}
bool IsImageSized(int style)
{
    return style >= VeskProperPushButton::DropDownArrowUp && style <= VeskProperPushButton::FileSystem;
}
// "Normal" and "Large" take the mod-button caption colours.
bool IsModColoured(int style)
{
    return style == VeskProperPushButton::Normal || style == VeskProperPushButton::Large;
}

std::shared_ptr<StretchableBits> SkinImage(const char* image, const ButtonSkin& skin)
{
    return std::make_shared<StretchableBits>(String(image), skin.left, skin.right, skin.top, skin.bottom);
}

} // namespace

VeskProperPushButton::VeskProperPushButton(Frame* frame, Window* parent, const String& name, const String& caption,
                                           int style)
    : PushButton(frame, parent, name, caption, 0, String(), false), style_(style)
{
    // Adding each property runs its handler once with the initial value.
    AddEnumProperty<Style>(kStyleTypeName, kStyleNames, unsigned(std::size(kStyleNames)), kStyleTypeName, Style(style),
                           [this] { OnStylePropertyChanged(); });
    AddEnumProperty<ButtonIcon>(kIconTypeName, kIconNames, unsigned(std::size(kIconNames)), kIconTypeName, None,
                                [this] { OnIconPropertyChanged(); });
    SetLayoutMode(0);
    // Without a font 10 the index stays empty and Draw falls back to font 0.
    if (Canvas* canvas = GetCanvas(); canvas != nullptr && canvas->GetFont(10u, true) != nullptr)
        fontIndex_ = 10u;
    ApplyStyle();
    // The default width is set after ApplyStyle and so replaces the image width that an
    // image-sized style has just taken.
    SetBounds(GetBounds().left, GetBounds().top, kDefaultWidth, Height());
    // The height follows the skin image. Only the thick frames are released from it afterwards, so
    // this must come before UnlockHeight.
    SetHeight(normalImage_->GetHeight());
    if (IsThick(style_))
        UnlockHeight();
    // Fetches the caption colour for the first time. The property handlers above ran while it was
    // still empty.
    OnPaletteChanged();
}

VeskProperPushButton::~VeskProperPushButton() = default;

// A missing font leaves the previous choice in place. No repaint is requested, and the thick
// frames ignore the choice because Draw gives them font 2.
void VeskProperPushButton::SetFont(unsigned index)
{
    Canvas* canvas = GetCanvas();
    if (canvas != nullptr && canvas->GetFont(index, true) != nullptr)
        fontIndex_ = index;
}

// Builds both images anew for the current style. Image-sized styles then resize the button to the
// image, while the others fit the new images to the button and leave its height alone.
void VeskProperPushButton::ApplyStyle()
{
    const ButtonSkin& skin = SkinOf(style_);
    normalImage_ = SkinImage(skin.normal, skin);
    pressedImage_ = SkinImage(skin.pressed, skin);
    if (IsImageSized(style_)) {
        SetBounds(GetBounds().left, GetBounds().top, normalImage_->GetWidth(), Height());
        SetHeight(normalImage_->GetHeight());
    } else {
        // A layout sets the style after the bounds: the new skins are stretched to the width the
        // button already has, or they keep their stored width and cut the caption.
        OnBoundsChanged();
    }
}

void VeskProperPushButton::OnStylePropertyChanged()
{
    style_ = GetProperty<Style>(kStyleTypeName).ValueOr(Normal);
    ApplyStyle();
    InvalidateAll();
}

void VeskProperPushButton::OnIconPropertyChanged()
{
    SetIcon(GetProperty<ButtonIcon>(kIconTypeName).ValueOr(None));
}

// An index out of range keeps the current icon, whereas None or an image that cannot be loaded
// leaves the button without one.
void VeskProperPushButton::SetIcon(int icon)
{
    if (icon < 0 || icon >= int(std::size(kIconImages)))
        return;
    iconImage_.reset();
    if (kIconImages[icon] != nullptr) {
        // The tint below goes onto the clone, not onto the image that the resource lookup
        // returned.
        const std::shared_ptr<DIBits> shared = GetImageResource(kIconImages[icon]);
        if (shared)
            iconImage_ = shared->CloneShared();
    }
    if (iconImage_ && textColor_)
        iconImage_->Tint(*textColor_, false);
    InvalidateAll();
}

// If the palette lacks the key, the colour stays empty: the icon is not tinted and Draw uses the
// colour property for the caption.
void VeskProperPushButton::OnPaletteChanged()
{
    textColor_ = GetPaletteColor(IsModColoured(style_) ? "ModButtonTextOffColor" : "ButtonTextColor");
    if (iconImage_ && textColor_)
        iconImage_->Tint(*textColor_, false);
}

void VeskProperPushButton::OnBoundsChanged()
{
    // The toolkit button's label placing does not apply: this button has no label.
    if (normalImage_)
        normalImage_->SetWidth(Width());
    if (pressedImage_)
        pressedImage_->SetWidth(Width());
}

void VeskProperPushButton::Draw(DrawContext& context)
{
    const bool pressed = IsPressed();
    const uint8_t alpha = GetEffectiveAlpha();
    // Pressed Aux styles move the skin and the icon one pixel right and down; the other styles
    // show a press by the second skin alone.
    const Point shifted = pressed && IsAux(style_) ? Point {1, 1} : Point {0, 0};
    const StretchableBits* skin = pressed ? pressedImage_.get() : normalImage_.get();
    if (skin != nullptr && skin->GetImage())
        context.DrawImage(*skin->GetImage(), skin->GetImage()->Bounds(), shifted, alpha);

    const String caption = GetCaptionText();
    Canvas* canvas = GetCanvas();
    if (!caption.IsEmpty() && canvas != nullptr) {
        const std::shared_ptr<Font> font = canvas->GetFont(IsThick(style_) ? 2u : fontIndex_.value_or(0u), false);
        if (font) {
            // Centres the caption, then pulls it up and left by two pixels, or by one while an Aux
            // or thick button is pressed. With a width of 62 and a text of 30 the caption starts
            // at 14, and at 15 when pressed.
            const int offset = pressed && (IsAux(style_) || IsThick(style_)) ? -1 : -2;
            const Point at {offset + (Width() - font->GetStringWidth(caption)) / 2,
                            offset + (Height() - font->GetLineHeight()) / 2};
            uint32_t color = textColor_.value_or(GetColorProperty());
            if (pressed && IsModColoured(style_))
                color = GetPaletteColor("ModButtonTextOnColor").value_or(0u);
            context.DrawText(font.get(), at, caption, color, alpha);
        }
    }
    // Calls Window directly, so PushButton's own drawing is bypassed. The icon follows so that it
    // lies on top.
    Window::Draw(context);
    if (iconImage_)
        context.DrawImage(*iconImage_, iconImage_->Bounds(), shifted, alpha);
}

// Rect takes left, right, top, bottom. A normal frame of 0 to 61 by 0 to 20 gives 2 to 59 by 1 to
// 16; the larger cut at the bottom is not needed for thick frames.
Rect VeskProperPushButton::GetFocusRect() const
{
    const Rect r = GetFrameRect();
    if (IsThick(style_))
        return {r.left + 1, r.right - 1, r.top, r.bottom};
    return {r.left + 2, r.right - 2, r.top + 1, r.bottom - 4};
}

bool VeskProperPushButton::OnDoubleClick(const MouseEvent& event)
{
    if (!doubleClickPresses)
        return PushButton::OnDoubleClick(event);
    // Capture and the pressed state are set here without PushButton's double-click handling, so
    // the button is held down until the release arrives.
    GetFrame()->SetCaptureWindow(this);
    SetPressed(true);
    InvalidateAll();
    return true;
}

} // namespace UI
