/*
 * Keeps a label's text, colours and shadow, and turns them into pixels in Draw. Text, background
 * and shadow colour are written as window properties; a change handler then copies each into the
 * member that drawing reads. Changes to the text, font or shadow settings refit the window where
 * fitting is on, and drop the cached image. The next Draw rebuilds that image if pre-rendering is
 * on, paints the background, and then shows either the image or live text. Measuring, eliding and
 * hit-testing take their font from GetTextFont, so they agree with what is drawn.
 */
#include "ui/controls/Text.h"

#include "ui/core/AccessibilityServer.h"
#include "ui/core/AutomationRequests.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/TextElision.h"

#include <cmath>
#include <cstdlib>

namespace UI {

namespace {

// Follows the order of HAlignment's values 0 to 2. The constructor passes the length as a literal
// 3, so a new alignment needs both changed.
const char* const kAlignmentNames[] = {"Left", "Center", "Right"};

// The left edge of the content. With a window 100 wide and content 41 wide, centre gives 59 / 2 =
// 29 and right gives 59. Content wider than the window gives a negative x for both, so it starts
// outside the left edge.
int AlignedX(HAlignment alignment, int windowWidth, int contentWidth)
{
    switch (alignment) {
    case HAlignment::kCenter:
        return (windowWidth - contentWidth) / 2;
    case HAlignment::kRight:
        return windowWidth - contentWidth;
    default:
        return 0;
    }
}

// The coverage a white-on-black drawing left in a pixel.
unsigned Coverage(uint32_t pixel)
{
    // The drawing is grey, so one channel is enough and red is read: 0xFF808080 gives 128.
    return (pixel >> 16) & 0xFFu;
}

} // namespace

Text::Text(Frame* frame, Window* parent, const String& name, const String& text, std::optional<unsigned> font,
           int layoutMode, std::optional<Point> position, std::optional<uint32_t> color,
           std::optional<String> paletteColorName, bool fitToText)
    : Window(frame, parent, name), paletteColorName_(std::move(paletteColorName)), text_(text), font_(font),
      fitToText_(fitToText)
{
    SetLayoutMode(layoutMode);
    SetEnabled(false);
    // Without a colour argument the frame's colour 6 is used and the window's alpha is left alone.
    // With one, the top byte becomes the alpha, so 0x00FF0000 makes an invisible label rather than
    // an opaque red one.
    SetColor(color ? *color : frame->GetColor(6));
    if (color)
        SetAlpha(static_cast<uint8_t>(*color >> 24));
    // Runs after the explicit colour, so a palette entry that is found wins over it.
    ApplyPaletteColor();
    // Must come before SetBounds at the end, which passes on the width and height measured here.
    FitToText();
    AddProperty<String>("Text", PropertyType::kString, text_);
    ConnectChanged("Text", [this] { OnTextChanged(); });
    // The label's own colours stay unset until a value is written.
    AddProperty<unsigned>("Background Color", PropertyType::kColor, 0u);
    ConnectChanged("Background Color", [this] { OnBackgroundColorChanged(); });
    AddProperty<unsigned>("Drop Shadow Color", PropertyType::kColor, 0u);
    ConnectChanged("Drop Shadow Color", [this] { OnDropShadowColorChanged(); });
    AddEnumProperty<HAlignment>("TextHAlignment", kAlignmentNames, 3, "HAlignment", alignment_,
                                [this] { OnHAlignmentChanged(); });
    if (position)
        SetBounds(position->x, position->y, Width(), Height());
}

Text::~Text() = default;

std::shared_ptr<Font> Text::GetTextFont() const
{
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return nullptr;
    // An unset selection goes on as an empty checked_value, which leaves the fallback to the
    // canvas.
    return canvas->GetFont(font_ ? checked_value<unsigned>(*font_) : checked_value<unsigned>(), false);
}

int Text::MeasureString(const String& text) const
{
    const std::shared_ptr<Font> font = GetTextFont();
    return font ? font->GetStringWidth(text) : 0;
}

std::vector<int> Text::MeasurePrefixes(const String& text) const
{
    const std::shared_ptr<Font> font = GetTextFont();
    // Without a font the answer still has one entry per byte plus one, so a caller may index it
    // from 0 to the text's length. A 3-byte text gives four zeros.
    return font ? font->MeasurePrefixes(text) : std::vector<int>(text.Length() + 1, 0);
}

bool Text::SetFont(std::optional<unsigned> font)
{
    if (font == font_)
        return false;
    font_ = font;
    FitToText();
    DropImageAndRedraw();
    return true;
}

void Text::SetDropShadowColor(std::optional<uint32_t> color, int dx, int dy)
{
    if (color)
        SetProperty<unsigned>("Drop Shadow Color", *color);
    else
        shadow_.reset();
    dx_ = dx;
    dy_ = dy;
    // The refit has to follow both the colour and the offsets: shadow_ decides whether the offsets
    // count, and their absolute values widen the window.
    FitToText();
    DropImageAndRedraw();
    InvalidateAll();
}

void Text::SetPreRendered(bool preRendered)
{
    if (preRendered == preRendered_)
        return;
    preRendered_ = preRendered;
    image_.reset();
}

void Text::SetAuxiliaryValue(std::optional<int> value)
{
    if (value == auxiliary_)
        return;
    auxiliary_ = value;
    FitToText();
    DropImageAndRedraw();
}

void Text::ApplyPaletteColor()
{
    if (!paletteColorName_)
        return;
    // A name the palette lacks leaves the colour as it is.
    const std::optional<uint32_t> color = GetPaletteColor(*paletteColorName_);
    if (!color)
        return;
    SetColor(*color);
    // The entry's top byte replaces the window's alpha as well: 0x80FFFFFF gives white at alpha
    // 128.
    SetAlpha(static_cast<uint8_t>(*color >> 24));
}

void Text::FitToText()
{
    if (!fitToText_)
        return;
    const std::shared_ptr<Font> font = GetTextFont();
    if (!font)
        return;
    // Room for the text and for the shadow's shift, in whichever direction it goes. Text 40 wide
    // with line height 12 and a shadow at (2, -1) gives 42 by 13. An empty text gets width 0 but
    // keeps its line height, and without a font the size stays as it was.
    const int width = text_.IsEmpty() ? 0 : (shadow_ ? std::abs(dx_) : 0) + font->GetStringWidth(text_);
    const int height = (shadow_ ? std::abs(dy_) : 0) + font->GetLineHeight();
    SetSize(width, height);
}

void Text::DropImageAndRedraw()
{
    image_.reset();
    InvalidateAll();
}

Point Text::ShadowClearance() const
{
    if (!shadow_)
        return {0, 0};
    // Only a shadow that goes left or up pushes the text away from the edge. An offset of (-2, 1)
    // gives (2, 0): the text starts at x 2 and its shadow at x 0.
    return {std::max(0, -dx_), std::max(0, -dy_)};
}

void Text::Draw(DrawContext& context)
{
    // The image is built at the first draw that needs it, so several changes in a row cost one
    // rendering. An empty text leaves it null and ends at the empty check further down.
    if (preRendered_ && !image_)
        RenderText();
    const int width = Width(), height = Height();
    if (background_) {
        // The background's strength comes from its own top byte; the window's effective alpha
        // applies to the image and the text only.
        const uint32_t color = *background_;
        const unsigned alpha = color >> 24;
        const int feather = feather_;
        if (feather > 0) {
            for (int i = 0; i < feather; ++i) {
                // Rectangle i is inset by i pixels and takes the alpha at the middle of its step.
                // Alpha 200 with a feather of 4 gives 25, 75, 125 and 175 from the outside in,
                // then 200 for the inner area.
                const auto edge = static_cast<unsigned>(std::lround(alpha * (i + 0.5) / feather));
                context.DrawRect({i, width - 1 - i, i, height - 1 - i}, 0, color, edge);
            }
            context.DrawRect({feather, width - 1 - feather, feather, height - 1 - feather}, 1, color, alpha);
        } else {
            context.DrawRect({0, width - 1, 0, height - 1}, 1, color, alpha);
        }
    }
    const unsigned opacity = GetEffectiveAlpha();
    if (image_) {
        const int x = AlignedX(alignment_, width, image_->Width());
        context.DrawImage(*image_, image_->Bounds(), {x, 0}, opacity);
        // The image already holds both text and shadow, so going on would draw them twice.
        return;
    }
    const std::shared_ptr<Font> font = GetTextFont();
    if (text_.IsEmpty() || !font)
        return;
    const String shown = ShownText();
    const int x = AlignedX(alignment_, width, font->GetStringWidth(shown));
    const int y = verticalOffset_;
    const Point clear = ShadowClearance();
    // The shadow goes first so that the text covers it, at three quarters of the opacity: 255
    // becomes 191.
    if (shadow_)
        context.DrawText(font.get(), {x + clear.x + dx_, y + clear.y + dy_}, shown, *shadow_, opacity * 3 / 4);
    context.DrawText(font.get(), {x + clear.x, y + clear.y}, shown, GetColorProperty(), opacity);
}

String Text::ShownText() const
{
    const std::shared_ptr<Font> font = GetTextFont();
    if (!font || text_.IsEmpty())
        return text_;
    // A text wider than the window ends in an ellipsis rather than a glyph cut by the clip.
    const int room = Width() - (shadow_ ? std::abs(dx_) : 0);
    // A window fitted to its text leaves room for exactly the text's width, so equality must count
    // as fitting. With no room at all, the whole text is returned.
    if (room <= 0 || font->GetStringWidth(text_) <= room)
        return text_;
    return Elide(text_, room, 0);
}

void Text::RenderText()
{
    // The temporary shared_ptr lives to the end of this statement, which keeps the raw font
    // pointer valid during the call.
    if (preRendered_ && !text_.IsEmpty())
        image_ = UpdatePreRenderedText(ShownText(), GetTextFont().get(), Width(), Height(), GetColorProperty(), dx_,
                                       dy_, shadow_);
    else
        image_.reset();
}

// Draws the text in white on opaque black to learn each pixel's coverage, then turns coverage into
// alpha. With a shadow it does this twice, at two positions, and merges the results pixel by
// pixel. The top bytes of both colours are ignored, since opacity is applied when the image is
// drawn.
std::shared_ptr<DIBits> Text::UpdatePreRenderedText(const String& text, Font* font, int width, int height,
                                                    uint32_t color, int dx, int dy, std::optional<uint32_t> shadowColor)
{
    auto coverage = [&](const Point& at) {
        MemoryDrawContext context("Pre-rendered Text");
        context.SetSize({width, height});
        context.DrawRect({0, width - 1, 0, height - 1}, 1, 0xFF000000u, 255);
        // Without a font the picture stays black, which means coverage 0 and a fully transparent
        // image.
        if (font != nullptr)
            context.DrawText(font, at, text, 0xFFFFFFFFu, 255);
        std::shared_ptr<DIBits> image = context.GrabBitmap();
        image->SetHasAlpha(true);
        return image;
    };
    // The same rule as ShadowClearance, taken from the arguments because this method is static.
    const Point clear = shadowColor ? Point {std::max(0, -dx), std::max(0, -dy)} : Point {0, 0};
    std::shared_ptr<DIBits> image = coverage(clear);
    if (!shadowColor || image->IsEmpty()) {
        ColorizeTextImage(*image, color);
        return image;
    }
    // The shadow goes under the text at three quarters of its coverage, as direct drawing
    // puts it; the image keeps straight (not premultiplied) colour like the plain case.
    const std::shared_ptr<DIBits> shadow = coverage({clear.x + dx, clear.y + dy});
    const double channels[2][3] = {
        {double((color >> 16) & 0xFFu), double((color >> 8) & 0xFFu), double(color & 0xFFu)},
        {double((*shadowColor >> 16) & 0xFFu), double((*shadowColor >> 8) & 0xFFu), double(*shadowColor & 0xFFu)}};
    for (int y = 0; y < image->Height(); ++y) {
        for (int x = 0; x < image->Width(); ++x) {
            const double top = Coverage(image->At(x, y)) / 255.0;
            // The shadow shows only where the text leaves the pixel open. Text coverage 128 over
            // full shadow gives top 0.502, under 0.75 * 0.498 = 0.374 and alpha 0.875, stored as
            // 223.
            const double under = Coverage(shadow->At(x, y)) * 0.75 / 255.0 * (1.0 - top);
            const double alpha = top + under;
            uint32_t pixel = static_cast<uint32_t>(std::lround(alpha * 255.0)) << 24;
            for (int c = 0; c < 3; ++c) {
                // Dividing by the alpha gives the straight colour: in that example, white text on
                // a black shadow yields 146. A pixel with no coverage takes 0, which avoids a
                // division by zero.
                const double value = alpha > 0 ? (channels[0][c] * top + channels[1][c] * under) / alpha : 0.0;
                pixel |= static_cast<uint32_t>(std::lround(value)) << (16 - 8 * c);
            }
            image->At(x, y) = pixel;
        }
    }
    return image;
}

void Text::ColorizeTextImage(DIBits& image, uint32_t color)
{
    if (image.IsEmpty())
        return;
    const uint32_t rgb = color & 0x00FFFFFFu;
    for (int y = 0; y < image.Height(); ++y) {
        // The stride counts pixels, not bytes, because it is added to a uint32_t pointer. Rows
        // must be reached through it, as a row may be longer than the image's width.
        uint32_t* row = image.Pixels() + static_cast<size_t>(y) * image.Stride();
        for (int x = 0; x < image.Width(); ++x)
            row[x] = (Coverage(row[x]) << 24) | rgb;
    }
}

String Text::Elide(const String& text, int maxWidth, int mode) const
{
    const std::shared_ptr<Font> font = GetTextFont();
    // Without a font no width can be compared, so the text comes back whole.
    if (!font)
        return text;
    const ElisionPlace place = mode == 1   ? ElisionPlace::kMiddle
                               : mode == 2 ? ElisionPlace::kStart
                                           : ElisionPlace::kEnd;
    return ElideWithEllipsis(text, maxWidth, place, "\xE2\x80\xA6",
                             [&font](const String& piece) { return font->GetStringWidth(piece); });
}

// Compares x with the middle of each character, using the widths of growing prefixes. For prefix
// widths 0, 10 and 20, x 4 gives index 0, x 5 gives 1 and x 15 or more gives the length. x counts
// from the start of the full text: alignment, shadow clearance and elision play no part.
std::optional<int> Text::GetCharIndexAt(int x) const
{
    if (text_.IsEmpty())
        return std::nullopt;
    const char* bytes = text_.CStr();
    const unsigned length = text_.Length();
    int before = MeasureString(String());
    for (unsigned at = 0; at < length;) {
        unsigned next = at + 1;
        // Skips the rest of a UTF-8 sequence, so a two-byte character at 0 is followed by index 2
        // and no prefix ends inside a character.
        while (next < length && IsUtf8Continuation(bytes[next]))
            ++next;
        const int after = MeasureString(text_.Left(next));
        if (x < (before + after) / 2)
            return static_cast<int>(at);
        before = after;
        at = next;
    }
    return static_cast<int>(length);
}

void Text::OnTextChanged()
{
    const String text = GetProperty<String>("Text").ValueOr(String());
    // An unchanged text keeps its size and its pre-rendered image.
    if (text == text_)
        return;
    text_ = text;
    FitToText();
    DropImageAndRedraw();
}

std::optional<uint32_t> Text::ReadColorProperty(const char* name) const
{
    const checked_value<unsigned> value = GetProperty<unsigned>(name);
    // A value of 0 that was read is a colour (transparent black), which differs from having none.
    return value ? std::optional<uint32_t>(*value) : std::nullopt;
}

void Text::OnBackgroundColorChanged()
{
    background_ = ReadColorProperty("Background Color");
    InvalidateAll();
}

void Text::OnDropShadowColorChanged()
{
    shadow_ = ReadColorProperty("Drop Shadow Color");
    InvalidateAll();
}

void Text::OnHAlignmentChanged()
{
    alignment_ = GetProperty<HAlignment>("HAlignment").ValueOr(HAlignment::kLeft);
}

bool Text::OnMouseDown(const MouseEvent&)
{
    clicked();
    return true;
}

bool Text::OnMouseUp(const MouseEvent&)
{
    // Unless an owner has turned the release signal on, released stays silent and the answer is
    // false.
    if (!releaseSignal_)
        return false;
    released();
    return true;
}

bool Text::OnDoubleClick(const MouseEvent&)
{
    doubleClicked();
    return true;
}

bool Text::OnRightMouseDown(const MouseEvent& event)
{
    // Listeners get the point in absolute coordinates: a click at (5, 6) in a label at (100, 40)
    // is reported as (105, 46).
    const Point absolute = GetAbsolutePosition();
    rightClicked({event.position.x + absolute.x, event.position.y + absolute.y}, event.modifiers.Bits());
    return true;
}

String Text::GetAccessibleName() const
{
    return Native::CutSuffix(GetName(), " Label");
}

int32_t Text::GetAccessibleRole() const
{
    return Native::Role::kStaticText;
}

void Text::WriteAutomationClass(TestAutomation::AutomationResponse& response)
{
    TestAutomation::SetClassName<Text>(response);
    // The full text is reported, even when drawing shortens it with an ellipsis.
    response.SetString(GetLabelText().CStr(), "text");
}

} // namespace UI
