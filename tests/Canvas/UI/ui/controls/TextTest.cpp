/*
 * Builds labels on the fixture's frame and font, changes one property at a time, then reads either
 * the control's getters or the calls that Draw makes on a Recorder. The recorder keeps texts and
 * rectangles in drawing order, so positions, colours and opacity are checked without pixels; only
 * the pre-rendered test reads an image. Expected widths come from the same font or from the
 * label's own MeasureString, so they follow whichever font is set. Elision, character lookup and
 * mouse handling are called directly, without a Draw before them.
 */
#include "ui/controls/Text.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/TextFixture.h"
#include "ui/core/DIBits.h"
#include "ui/core/Palette.h"
#include "ui/core/TextElision.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Label = TextFixture::Canvas;

// The fixed 3 is the layout mode. Without fit the label does not size itself, so the tests that
// draw call SetSize first; a nullopt colour leaves the choice to the frame.
std::unique_ptr<UI::Text> MakeLabel(UI::Frame& frame, const String& text, bool fit = false,
                                    std::optional<uint32_t> color = 0xFF102030u)
{
    return std::make_unique<UI::Text>(&frame, nullptr, "Label", text, std::nullopt, 3, std::nullopt, color,
                                      std::nullopt, fit);
}

TEST_F(Label, ConstructionDisablesTakesTheColourAndItsAlphaAndMovesToThePosition)
{
    // The alpha is the colour's top byte: 0x80112233 gives 0x80. With fit on, the size asserted
    // below is exactly the text's width by one line height.
    UI::Text label(&frame, nullptr, "Label", "abc", std::nullopt, 2, UI::Point {7, 9}, 0x80112233u, std::nullopt, true);
    EXPECT_FALSE(label.IsEnabled());
    EXPECT_EQ(label.GetLayoutMode(), 2);
    EXPECT_EQ(label.GetColorProperty(), 0x80112233u);
    EXPECT_EQ(label.GetAlpha(), 0x80);
    EXPECT_EQ(label.GetBounds().left, 7);
    EXPECT_EQ(label.GetBounds().top, 9);
    EXPECT_EQ(label.Width(), font->GetStringWidth("abc"));
    EXPECT_EQ(label.Height(), font->GetLineHeight());

    // With neither a colour nor a palette name, the label takes the frame's colour 6, and its top
    // byte 0xFF becomes alpha 255.
    frame.SetColor(6, 0xFF445566u);
    auto plain = MakeLabel(frame, "x", false, std::nullopt);
    EXPECT_EQ(plain->GetColorProperty(), 0xFF445566u);
    EXPECT_EQ(plain->GetAlpha(), 255);
}

TEST_F(Label, AlignmentPlacesTheTextAndShadowsStayInside)
{
    auto label = MakeLabel(frame, "abcd");
    label->SetSize(100, 20);
    const int w = font->GetStringWidth("abcd");
    // Center uses integer division, so an odd remainder leaves its extra pixel on the right: a
    // width of 33 would start at (100 - 33) / 2 = 33 and leave 34.
    struct Case {
        const char* alignment;
        int x;
    } cases[] = {{"Left", 0}, {"Center", (100 - w) / 2}, {"Right", 100 - w}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        ASSERT_TRUE(
            canvas.GetPropertySerializer().DeserializeProperty(*label, "HAlignment", "TextHAlignment", c.alignment));
        TextFixture::Recorder recorder;
        label->Draw(recorder);
        ASSERT_EQ(recorder.texts.size(), 1u);
        // y stays 0 although the label is 20 high, so HAlignment moves the text along x alone.
        EXPECT_EQ(recorder.texts[0].at, (UI::Point {c.x, 0}));
    }

    // A shadow up-left moves the text down-right so both start inside; the shadow is drawn
    // first at three quarters of the opacity.
    ASSERT_TRUE(canvas.GetPropertySerializer().DeserializeProperty(*label, "HAlignment", "TextHAlignment", "Left"));
    // 200 makes the three quarters come out whole: 200 x 3 / 4 = 150, the shadow alpha expected
    // below.
    label->SetAlpha(200);
    struct Shadow {
        int dx, dy;
        UI::Point text, shadow;
    } shadows[] = {{-2, -2, {2, 2}, {0, 0}}, {2, 2, {0, 0}, {2, 2}}, {-3, 1, {3, 0}, {0, 1}}};
    // Each axis is settled by itself: a negative offset pushes the text by its size and leaves the
    // shadow at 0, a positive one moves only the shadow. For (-3, 1) the text lands at (3, 0) and
    // the shadow at (0, 1).
    for (const Shadow& s : shadows) {
        label->SetDropShadowColor(0xFF0000FFu, s.dx, s.dy);
        TextFixture::Recorder recorder;
        label->Draw(recorder);
        ASSERT_EQ(recorder.texts.size(), 2u);
        EXPECT_EQ(recorder.texts[0].at, s.shadow);
        EXPECT_EQ(recorder.texts[0].color, 0xFF0000FFu);
        EXPECT_EQ(recorder.texts[0].alpha, 150u);
        EXPECT_EQ(recorder.texts[1].at, s.text);
        EXPECT_EQ(recorder.texts[1].alpha, 200u);
    }
    // Without a colour there is no shadow, and the offsets of -5 must then not push the text away
    // from (0, 0).
    label->SetDropShadowColor(std::nullopt, -5, -5);
    TextFixture::Recorder recorder;
    label->Draw(recorder);
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].at, (UI::Point {0, 0}));
}

TEST_F(Label, FeatheredBackgroundRoundsHalfAwayAndFillsTheInside)
{
    auto label = MakeLabel(frame, "");
    label->SetSize(20, 10);
    label->SetProperty<unsigned>("Background Color", 0xFF00FF00u);
    label->SetFeatherWidth(3);
    TextFixture::Recorder recorder;
    label->Draw(recorder);
    ASSERT_EQ(recorder.rects.size(), 4u);
    // Ring i takes the middle of its step, (i + 0.5) / 3 of 255: 42.5, 127.5 and 212.5, which
    // round up to these values.
    const unsigned alphas[] = {43, 128, 213};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(recorder.rects[i].style, 0);
        EXPECT_EQ(recorder.rects[i].alpha, alphas[i]);
        // A Rect is left, right, top, bottom with both ends included, so the 20 by 10 label is {0,
        // 19, 0, 9} and each ring lies one pixel further in.
        EXPECT_EQ(recorder.rects[i].rect, (UI::Rect {i, 19 - i, i, 9 - i}));
    }
    // The inside is drawn last and in another style than the rings. It begins at the feather
    // width, 3, and covers what the three rings leave.
    EXPECT_EQ(recorder.rects[3].style, 1);
    EXPECT_EQ(recorder.rects[3].alpha, 255u);
    EXPECT_EQ(recorder.rects[3].rect, (UI::Rect {3, 16, 3, 6}));
    EXPECT_TRUE(recorder.texts.empty()); // an empty text draws only the background

    label->SetFeatherWidth(0);
    TextFixture::Recorder plain;
    label->Draw(plain);
    ASSERT_EQ(plain.rects.size(), 1u);
    EXPECT_EQ(plain.rects[0].rect, (UI::Rect {0, 19, 0, 9}));
}

TEST_F(Label, FittingFollowsTextShadowAndFont)
{
    // A fitted label without text still keeps the height of one line, so only its width falls to
    // 0.
    auto label = MakeLabel(frame, "", true);
    EXPECT_EQ(label->Width(), 0);
    EXPECT_EQ(label->Height(), font->GetLineHeight());
    // The vertical offset adds its absolute value to the height even without text, while the
    // horizontal one counts only once there is text: the width stays 0 here and becomes 3 plus the
    // text's width after "hello".
    label->SetDropShadowColor(0xFF000000u, 3, -2);
    EXPECT_EQ(label->Width(), 0);
    EXPECT_EQ(label->Height(), font->GetLineHeight() + 2);
    ASSERT_TRUE(label->SetText("hello"));
    EXPECT_EQ(label->GetLabelText(), "hello");
    EXPECT_EQ(label->Width(), 3 + font->GetStringWidth("hello"));

    auto big = std::make_shared<UI::Font>(&canvas, TextFixture::Mono(20));
    canvas.SetFont(1, big);
    // The result tells whether the font changed, so setting the same index again gives false. A
    // change also refits the label, which is why the width follows the bigger font.
    EXPECT_TRUE(label->SetFont(1u));
    EXPECT_FALSE(label->SetFont(1u));
    EXPECT_EQ(label->Width(), 3 + big->GetStringWidth("hello"));
    EXPECT_TRUE(label->SetFont(7u)); // out of range: font 0
    EXPECT_EQ(label->Width(), 3 + font->GetStringWidth("hello"));
}

TEST_F(Label, ElisionUsesOneEllipsisCharacterAndHasAStartMode)
{
    auto label = MakeLabel(frame, "");
    const String text = "abcdefghijklmnopqrst";
    const int full = label->MeasureString(text);
    const int ellipsis = label->MeasureString("\xE2\x80\xA6");
    EXPECT_EQ(label->Elide(text, full + 1, 0), text);
    // When not even the ellipsis fits, the result is empty rather than an ellipsis that is too
    // wide.
    EXPECT_EQ(label->Elide(text, ellipsis - 1, 0), "");

    const String end = label->Elide(text, full / 2, 0);
    EXPECT_TRUE(end.EndsWith("\xE2\x80\xA6"));
    EXPECT_FALSE(end.EndsWith("..."));
    EXPECT_TRUE(end.StartsWith("abc"));
    EXPECT_LE(label->MeasureString(end), full / 2);

    // Start mode: the ellipsis and as much of the end as fits, never more.
    const int width = 8 * advance + ellipsis;
    const String start = label->Elide(text, width, 2);
    ASSERT_TRUE(start.StartsWith("\xE2\x80\xA6"));
    // Lengths count bytes, and the ellipsis takes three of them in UTF-8. The rest is ASCII, so
    // each remaining byte is one character.
    const unsigned kept = start.Length() - 3;
    EXPECT_GE(kept, 6u);
    EXPECT_TRUE(text.EndsWith(start.Mid(3)));
    EXPECT_LE(label->MeasureString(start), width);
    // One more character from the end has to overflow the width; this proves that the tail kept is
    // the longest that fits.
    const String oneMore = String("\xE2\x80\xA6") + text.Right(kept + 1);
    EXPECT_GT(label->MeasureString(oneMore), width);

    // Mode 1 cuts in the middle, so both the first and the last character survive.
    const String middle = label->Elide(text, full / 2, 1);
    EXPECT_TRUE(middle.StartsWith("a"));
    EXPECT_TRUE(middle.EndsWith("t"));
    // Exactly as wide as the text still elides.
    EXPECT_NE(label->Elide(text, full, 0), text);
}

// Whether result is a whole-character head of text, the ellipsis, then a whole-character tail.
bool CutBetweenCharacters(const std::string& text, const std::string& result, const std::string& ellipsis)
{
    // A cut may fall at the end of the text or before a byte that starts a character.
    const auto boundary = [&text](size_t at) { return at == text.size() || !UI::IsUtf8Continuation(text[at]); };
    // The text may hold ellipses of its own, so each occurrence in the result is tried as the
    // inserted one, and a single fitting split is enough.
    for (size_t at = result.find(ellipsis); at != std::string::npos; at = result.find(ellipsis, at + 1)) {
        const std::string head = result.substr(0, at);
        const std::string tail = result.substr(at + ellipsis.size());
        // The length test must come first. It keeps head and tail from overlapping in the text,
        // and it stops the unsigned text.size() - tail.size() from wrapping to a position at which
        // compare would throw.
        if (head.size() + tail.size() <= text.size() && text.compare(0, head.size(), head) == 0 &&
            text.compare(text.size() - tail.size(), tail.size(), tail) == 0 && boundary(head.size()) &&
            boundary(text.size() - tail.size()))
            return true;
    }
    return false;
}

TEST_F(Label, ElisionNeverCutsInsideACharacter)
{
    // DejaVu Sans is proportional, so characters differ in width and the sweep below meets uneven
    // cut positions.
    UI::FontDescription sans("", 11.0f, 1);
    sans.filePath = TestFonts::DejaVu("DejaVuSans.ttf").c_str();
    canvas.SetFont(1, std::make_shared<UI::Font>(&canvas, sans));
    auto label = MakeLabel(frame, "");
    ASSERT_TRUE(label->SetFont(1u));
    const std::string ellipsis = "\xE2\x80\xA6";
    // The first text is what the middle walk once cut: its tail began on the head's continuation byte.
    const char* texts[] = {"\x18\xE2\x80\xA6\xE2\x80\xA6",
                           "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x8E\xB9 \xE6\x97\xA5\xE6\x9C\xAC",
                           "a\xF0\x9F\x8E\xB9\xF0\x9F\x8E\xB9\xF0\x9F\x8E\xB9z"};
    for (const char* text : texts) {
        const int full = label->MeasureString(text);
        // Each pixel width is tried in end, middle and start mode, from 0, where nothing fits, to
        // one more than the full width, where the text may come back whole.
        for (int mode = 0; mode <= 2; ++mode)
            for (int width = 0; width <= full + 1; ++width) {
                const std::string result = label->Elide(text, width, mode).CStr();
                SCOPED_TRACE(testing::Message() << "mode " << mode << " width " << width << " gave " << result);
                // An unchanged or an empty result has no cut to examine.
                if (result == text || result.empty())
                    continue;
                EXPECT_TRUE(CutBetweenCharacters(text, result, ellipsis));
                EXPECT_LE(label->MeasureString(result.c_str()), width);
            }
    }
    // The loop passes over empty results. Here the result must contain an ellipsis, so an empty
    // string fails.
    EXPECT_TRUE(CutBetweenCharacters(texts[0], label->Elide(texts[0], 21, 1).CStr(), ellipsis));
}

TEST_F(Label, CharacterIndexSplitsAtCharacterMiddles)
{
    auto label = MakeLabel(frame, "");
    // Without text there is no index at all, which differs from index 0: an optional holding 0
    // would count as true.
    EXPECT_FALSE(label->GetCharIndexAt(0));
    label->SetText("abc");
    const int first = label->MeasureString("a");
    EXPECT_EQ(label->GetCharIndexAt(-5), 0);
    // One pixel to either side of the middle of "a" avoids depending on how the exact middle is
    // rounded.
    EXPECT_EQ(label->GetCharIndexAt(first / 2 - 1), 0);
    EXPECT_EQ(label->GetCharIndexAt(first / 2 + 1), 1);
    EXPECT_EQ(label->GetCharIndexAt(1000), 3);

    // Only character starts: "é" is two bytes.
    label->SetText("\xC3\xA9\xC3\xA9x");
    // The sweep starts left of the text and ends beyond it, so clamping at both ends is covered
    // too. A missing index becomes -1 and fails.
    for (int x = -2; x < label->MeasureString("\xC3\xA9\xC3\xA9x") + 4; ++x) {
        const int at = label->GetCharIndexAt(x).value_or(-1);
        EXPECT_TRUE(at == 0 || at == 2 || at == 4 || at == 5) << x << " " << at;
    }
}

TEST_F(Label, PreRenderedImageCarriesCoverageAsAlphaAndIsDroppedByChanges)
{
    auto label = MakeLabel(frame, "Hg", true, 0xFFC08040u);
    label->SetPreRendered(true);
    // Switching the mode on renders nothing yet; the next Draw makes the image.
    EXPECT_FALSE(label->GetPreRenderedImage());
    TextFixture::Recorder recorder;
    label->Draw(recorder);
    // Holding this pointer keeps the first image alive, so the later comparison really shows that
    // the same image was kept: a new one could not take its address.
    const std::shared_ptr<UI::DIBits> image = label->GetPreRenderedImage();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->HasAlpha());
    EXPECT_EQ(image->Width(), label->Width());
    EXPECT_TRUE(recorder.texts.empty()); // the image is drawn, not the text
    int covered = 0;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x) {
            const uint32_t pixel = image->At(x, y);
            // The colour is the same in every pixel, even where the glyphs do not reach; only the
            // alpha byte varies.
            EXPECT_EQ(pixel & 0xFFFFFFu, 0xC08040u);
            covered += (pixel >> 24) == 255;
        }
    EXPECT_GT(covered, 0);

    // Background and shadow-colour properties keep the image; text, alpha and shadow drop it.
    label->SetProperty<unsigned>("Background Color", 0xFF000000u);
    EXPECT_EQ(label->GetPreRenderedImage(), image);
    label->SetText("Hx");
    EXPECT_FALSE(label->GetPreRenderedImage());
    // The image has to be made again first, or the check after SetAlpha would pass on the one
    // SetText already dropped.
    label->Draw(recorder);
    ASSERT_TRUE(label->GetPreRenderedImage());
    label->SetAlpha(100);
    EXPECT_FALSE(label->GetPreRenderedImage());

    // With a shadow: pixels only the shadow covers take its colour at three quarters.
    label->SetDropShadowColor(0xFF0000FFu, 4, 0);
    label->Draw(recorder);
    const std::shared_ptr<UI::DIBits> shadowed = label->GetPreRenderedImage();
    ASSERT_TRUE(shadowed);
    bool sawShadow = false;
    for (int y = 0; y < shadowed->Height(); ++y)
        for (int x = 0; x < shadowed->Width(); ++x)
            if ((shadowed->At(x, y) & 0xFFFFFFu) == 0x0000FFu) {
                sawShadow = true;
                // Three quarters of full coverage is 191.25, so 192 is the next whole value.
                EXPECT_LE(shadowed->At(x, y) >> 24, 192u);
            }
    EXPECT_TRUE(sawShadow);
}

TEST_F(Label, MouseSignalsOnceEnabled)
{
    auto label = MakeLabel(frame, "x");
    label->SetPosition(10, 20);
    std::vector<std::string> events;
    label->clicked.connect([&] { events.push_back("clicked"); });
    label->released.connect([&] { events.push_back("released"); });
    label->doubleClicked.connect([&] { events.push_back("double"); });
    UI::Point right;
    label->rightClicked.connect([&](const UI::Point& p, unsigned) { right = p; });
    EXPECT_TRUE(label->OnMouseDown(TestMouse::Down({1, 1}, 1)));
    // A mouse-up is not handled until the release signal is switched on, so "released" appears
    // just once in the list.
    EXPECT_FALSE(label->OnMouseUp(TestMouse::Up({1, 1})));
    label->SetReleaseSignal(true);
    EXPECT_TRUE(label->OnMouseUp(TestMouse::Up({1, 1})));
    EXPECT_TRUE(label->OnDoubleClick(TestMouse::DoubleClick({1, 1}, 1)));
    EXPECT_TRUE(label->OnRightMouseDown(TestMouse::RightDown({2, 3}, 4)));
    EXPECT_EQ(events, (std::vector<std::string> {"clicked", "released", "double"}));
    // The handler gets the point in the parent's coordinates: (2, 3) inside the label plus its
    // position (10, 20).
    EXPECT_EQ(right, (UI::Point {12, 23}));
}

// Only one name is defined, and its alpha of 0x7F can be told apart from an opaque default.
struct Skin : UI::Palette {
    Skin() { SetColor("TextColor", 0x7F010203u); }
};

TEST_F(Label, PaletteColourIsFollowedAndReappliedOnPaletteChange)
{
    // The palette must be in place before the label is built, because the constructor already
    // resolves the colour name.
    canvas.SetPalette(std::make_unique<Skin>());
    UI::Text label(&frame, nullptr, "Label", "x", std::nullopt, 3, std::nullopt, std::nullopt, String("TextColor"),
                   false);
    EXPECT_EQ(label.GetColorProperty(), 0x7F010203u);
    EXPECT_EQ(label.GetAlpha(), 0x7F);
    canvas.GetPalette()->SetColor("TextColor", 0xFFAABBCCu);
    // The label keeps the name and looks it up again here, taking the new alpha along with the new
    // colour.
    label.OnPaletteChanged();
    EXPECT_EQ(label.GetColorProperty(), 0xFFAABBCCu);
    EXPECT_EQ(label.GetAlpha(), 0xFF);

    // A name the palette does not know falls back to the explicit colour.
    UI::Text missing(&frame, nullptr, "Missing", "x", std::nullopt, 3, std::nullopt, 0xFF111111u,
                     String("NoSuchColour"), false);
    EXPECT_EQ(missing.GetColorProperty(), 0xFF111111u);
}

} // namespace
