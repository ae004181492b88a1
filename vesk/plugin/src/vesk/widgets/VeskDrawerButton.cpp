/*
 * Keeps one table row of images, clickable area, focus insets and tab geometry for each drawer
 * style, and gives a button the row its style selects. The constructor takes the images, label and
 * hit area from that row. The focus rectangle and the tab getters look the row up again through
 * SkinOf on each call, so they follow the current style_. Drawing and clicks go straight to the
 * on/off button base.
 */
#include "vesk/widgets/VeskDrawerButton.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/Text.h"

namespace UI {

namespace {

// Rects here run left, right, top, bottom with inclusive edges: the first row's 16 to 82 is 82 -
// 16 + 1 = 67 columns, its tabLength. The four focus values are not a rect but insets from the
// matching sides of the button's frame.
struct DrawerSkin {
    const char* offNormal;
    const char* offPressed;
    const char* onNormal;
    const char* onPressed;
    Rect clickable; // empty: the whole button
    bool framed;    // false: the focus frame is the whole button
    int focusLeft, focusTop, focusRight, focusBottom;
    Point tabOrigin;
    int tabLength;
};

// Edges are inclusive, so a right of -1 against a left of 0 gives a width of 0, the empty rect.
constexpr Rect kWhole {0, -1, 0, -1};

// Indexed by the numeric value of Style, so the rows must stay in the order of the enum and of
// kStyleNames.
const DrawerSkin kSkins[] = {
    {"Top_Off_Normal.png",
     "Top_Off_Pressed.png",
     "Top_On_Normal.png",
     "Top_On_Pressed.png",
     {16, 82, 23, 42},
     true,
     17,
     25,
     16,
     13,
     {16, 23},
     67},
    {"kbdtab_off_up.png",
     "kbdtab_off_down.png",
     "kbdtab_on_up.png",
     "kbdtab_on_down.png",
     {15, 125, 1, 15},
     true,
     15,
     3,
     16,
     35,
     {15, 2},
     111},
    {"Left_Off_Normal.png",
     "Left_Off_Pressed.png",
     "Left_On_Normal.png",
     "Left_On_Pressed.png",
     {27, 46, 10, 77},
     true,
     28,
     10,
     7,
     20,
     {28, 11},
     98},
    {"sampletab_off_up.png",
     "sampletab_off_down.png",
     "sampletab_on_up.png",
     "sampletab_on_down.png",
     kWhole,
     true,
     9,
     11,
     32,
     19,
     {2, 14},
     98},
    {"mastertab_off_up.png",
     "mastertab_off_down.png",
     "mastertab_on_up.png",
     "mastertab_on_down.png",
     kWhole,
     true,
     9,
     11,
     32,
     19,
     {2, 14},
     67},
    {"RightLite_Off_Normal.png",
     "RightLite_Off_Pressed.png",
     "RightLite_On_Normal.png",
     "RightLite_On_Pressed.png",
     {8, 28, 11, 78},
     true,
     9,
     11,
     32,
     19,
     {8, 11},
     78},
    {"modtab_off_up.png",
     "modtab_off_down.png",
     "modtab_on_up.png",
     "modtab_on_down.png",
     {15, 125, 1, 15},
     false,
     0,
     0,
     0,
     0,
     {15, 2},
     111},
};

// The unsigned cast turns a negative style into a huge index, so one comparison rejects values on
// both sides of the table. Callers must handle the null this returns.
const DrawerSkin* SkinOf(VeskDrawerButton::Style style)
{
    const auto index = static_cast<unsigned>(style);
    return index < std::size(kSkins) ? &kSkins[index] : nullptr;
}

std::shared_ptr<DIBits> DrawerImage(const char* name)
{
    return GetImageResource(String("UI/png/Skin/DrawerButtons/") + name);
}

} // namespace

VeskDrawerButton::VeskDrawerButton(Frame* frame, Window* parent, const String& name, Style style)
    : OnOffButton(frame, parent, name, Momentary, String()), style_(style)
{
    // The count of 7 has to match kStyleNames and the enum. If the property yields no value, the
    // style in force is kept.
    AddEnumProperty<Style>(kStyleTypeName, kStyleNames, 7, kStyleTypeName, style, [this] {
        style_ = GetProperty<Style>(kStyleTypeName).ValueOr(style_);
        InvalidateAll();
    });
    const DrawerSkin* skin = SkinOf(style);
    if (skin != nullptr)
        SetImages(DrawerImage(skin->onNormal), DrawerImage(skin->onPressed), DrawerImage(skin->offNormal),
                  DrawerImage(skin->offPressed));
    const auto index = static_cast<unsigned>(style);
    labelText_ = new Text(frame, this, "Drawer Label Text", index < std::size(kStyleNames) ? kStyleNames[index] : "",
                          std::nullopt, kLayoutFull, std::nullopt, std::nullopt, std::nullopt, true);
    labelText_->SetPreRendered(true);
    labelText_->Hide();
    if (skin != nullptr)
        hitRect = skin->clickable;
    SetCursor(Cursor::FromKind(static_cast<unsigned>(CursorKind::Arrow)), false);
}

VeskDrawerButton::~VeskDrawerButton() = default;

void VeskDrawerButton::Draw(DrawContext& context)
{
    OnOffButton::Draw(context);
}

bool VeskDrawerButton::OnMouseDown(const MouseEvent& event)
{
    return OnOffButton::OnMouseDown(event);
}

bool VeskDrawerButton::OnMouseUp(const MouseEvent& event)
{
    return OnOffButton::OnMouseUp(event);
}

// Moves each side of the frame inwards by the row's inset. For GLOBAL, a frame of 0 to 99 across
// and 0 to 63 down gives 17 to 83 and 25 to 50.
Rect VeskDrawerButton::GetFocusRect() const
{
    const Rect frame = GetFrameRect();
    const DrawerSkin* skin = SkinOf(style_);
    if (skin == nullptr || !skin->framed)
        return frame;
    return {frame.left + skin->focusLeft, frame.right - skin->focusRight, frame.top + skin->focusTop,
            frame.bottom - skin->focusBottom};
}

Point VeskDrawerButton::GetTabOrigin() const
{
    const DrawerSkin* skin = SkinOf(style_);
    return skin != nullptr ? skin->tabOrigin : Point {0, 0};
}

int VeskDrawerButton::GetTabLength() const
{
    const DrawerSkin* skin = SkinOf(style_);
    return skin != nullptr ? skin->tabLength : 0;
}

} // namespace UI
