/*
 * Draws a stretchable background plate whose picture, stretch margins and hollow flag come from
 * one table row per style. The style lives both in an enum property and in style_: when the
 * property changes, OnStyleChanged copies it over and swaps the picture. Painting is left to the
 * base class, with a line added for the thin frame.
 */
#include "vesk/widgets/VeskPlacemat.h"

#include "ui/controls/StretchableBits.h"
#include "ui/core/DrawContext.h"

namespace UI {

namespace {

struct PlacematSkin {
    const char* image;
    int left, right, top, bottom;
    bool hollow;
};

// Indexed by the numeric value of Style, so the rows must stay in the enum's order.
constexpr PlacematSkin kSkins[] = {
    {"UI/png/Skin/Backgrounds/Background_Placemat_EmptyPool.png", 25, 25, 25, 25, true},
    {"UI/png/Skin/ComboBox/lfotype_combobox_closed.png", 20, 25, 10, 13, false},
    {"UI/png/Skin/Backgrounds/Background_Placemat_ThinFrame.png", 82, 10, 10, 10, true},
    {"UI/png/Skin/Backgrounds/Background_Placemat_Spectrogram.png", 20, 25, 10, 13, true},
};

const PlacematSkin& SkinOf(VeskPlacemat::Style style)
{
    // As unsigned, a negative style becomes a huge index, so one comparison catches both ends and
    // falls back to row 0.
    const auto index = static_cast<unsigned>(style);
    return kSkins[index < std::size(kSkins) ? index : 0];
}

constexpr int kOutlineHeight = 37;
constexpr int kLineOffset = 12;
constexpr int kLineEndInset = 4;
constexpr uint32_t kLineColor = 0xFF999999u;

} // namespace

VeskPlacemat::VeskPlacemat(Frame* frame, Window* parent, const String& name, Style style, int lineStart)
    : StretchableBitmap(frame, parent, name, SkinOf(style).image, SkinOf(style).left, SkinOf(style).right,
                        SkinOf(style).top, SkinOf(style).bottom),
      style_(style), lineStart_(lineStart)
{
    // Registered before the handler is connected so that the first call changes nothing.
    AddEnumProperty<Style>(kStyleTypeName, kStyleNames, 4, kStyleTypeName, style, [] {});
    ConnectChanged(kStyleTypeName, [this] { OnStyleChanged(); });
    SetHollow(SkinOf(style).hollow);
    const Size size = GetBits().GetSize();
    Resize(size);
    // Outline keeps the picture's width but takes a fixed height.
    if (style == Style::Outline)
        Resize({Width(), kOutlineHeight});
}

VeskPlacemat::~VeskPlacemat() = default;

void VeskPlacemat::OnStyleChanged()
{
    style_ = GetProperty<Style>(kStyleTypeName).ValueOr(style_);
    const PlacematSkin& skin = SkinOf(style_);
    SetHollow(skin.hollow);
    ReplaceImage(skin.image, skin.left, skin.right, skin.top, skin.bottom, style_ == Style::Outline);
}

void VeskPlacemat::Draw(DrawContext& context)
{
    StretchableBitmap::Draw(context);
    if (style_ == Style::ThinFrame) {
        // With the default start of 61 the line begins at x = 73, so a plate narrower than 77
        // pixels gets none.
        const int first = lineStart_ + kLineOffset, last = Width() - kLineEndInset;
        if (first <= last)
            context.DrawRect({first, last, 0, 0}, 1, kLineColor, GetEffectiveAlpha());
    }
}

} // namespace UI
