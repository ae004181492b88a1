#include "ui/core/Font.h"

#include "Canvas/UI/support/TestFonts.h"
#include "kvbase/util/io/ConfigFile.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

UI::FontDescription Mono(float size = 12.0f)
{
    UI::FontDescription d("", size, 1);
    d.filePath = TestFonts::DejaVu("DejaVuSansMono.ttf").c_str();
    return d;
}

struct FontTest : testing::Test {
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"FontTest"};
};

// Every prefix's width from the one pass is the width of that prefix measured on its own:
// kerned pairs, accents, a character outside the basic plane and one no face has, and the texts
// that take the prefix-by-prefix path (a tab, malformed UTF-8, a text filter).
TEST_F(FontTest, PrefixWidthsAreThoseOfEachPrefixAlone)
{
    UI::FontDescription sans("", 13.0f, 1);
    sans.filePath = TestFonts::DejaVu("DejaVuSans.ttf").c_str();
    UI::Font proportional(&canvas, sans);
    UI::Font mono(&canvas, Mono());
    const char* const texts[] = {
        "",
        "AVAWAT To Ty Yo LT",
        "Vesk 2 has detected an error.  ",
        "caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC"
        "9",
        "a\xF0\x9F\x8E\xB9"
        "b\xF0\x9F\x8E\xB9",
        "x\xEE\x80\x80y",
        "1.\taa bb",
        "bad \xC3( and \xED\xA0\x80 cut \xE2\x82",
    };
    const auto check = [](UI::Font& font, const String& text) {
        const std::vector<int> widths = font.MeasurePrefixes(text);
        ASSERT_EQ(widths.size(), text.Length() + 1u);
        for (unsigned b = 0; b <= text.Length(); ++b) {
            if (b < text.Length() && (static_cast<unsigned char>(text.CStr()[b]) & 0xC0u) == 0x80u)
                continue;
            EXPECT_EQ(widths[b], font.MeasureString(text.Left(b))) << b;
        }
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        check(proportional, text);
        check(mono, text);
    }
    canvas.textFilter = [](const String& text) { return text.ToUpper(); };
    check(proportional, "filtered text");
}

TEST_F(FontTest, ElisionTable)
{
    UI::Font font(&canvas, Mono());
    ASSERT_NE(font.GetFreeTypeRenderer(), nullptr);
    const String text = "abcdefghijklmnop";
    const int full = font.GetStringWidth(text);
    const int dots = font.GetStringWidth("...");
    struct Case {
        int width;
        int mode;
        const char* expected;
    };
    const Case cases[] = {
        {full + 1, 0, "abcdefghijklmnop"},
        {full + 1, 1, "abcdefghijklmnop"},
        {dots - 1, 0, ""},
        {dots - 1, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font.ElideText(text, c.width, c.mode), c.expected) << c.width << " " << c.mode;

    // Exactly as wide as the text: elided, and what comes back fits.
    for (int mode : {0, 1}) {
        const String elided = font.ElideText(text, full, mode);
        EXPECT_TRUE(static_cast<bool>(elided.IndexOfString("..."))) << mode;
        EXPECT_LE(font.GetStringWidth(elided), full) << mode;
    }
    const String end = font.ElideText(text, full / 2, 0);
    EXPECT_TRUE(end.StartsWith("abc"));
    EXPECT_TRUE(end.EndsWith("..."));

    const String middle = font.ElideText(text, full / 2, 1);
    const unsigned at = middle.IndexOfString("...").ValueOr(0);
    ASSERT_GT(at, 0u);
    const unsigned kept = middle.Length() - at - 3;
    EXPECT_LE(kept, at); // never more at the end than at the start
    EXPECT_GE(kept + 1, at);
    EXPECT_TRUE(middle.EndsWith("p"));
}

TEST_F(FontTest, ElisionKeepsMultiByteCharactersWhole)
{
    UI::Font font(&canvas, Mono());
    const String text = "\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    for (int width = 0; width < font.GetStringWidth(text) + 2; ++width) {
        for (int mode : {0, 1}) {
            const String elided = font.ElideText(text, width, mode);
            // Every byte sequence in the result is a whole character.
            auto wide = elided.ToWide();
            EXPECT_EQ(String::FromWide(wide.get()), elided) << width << " " << mode;
        }
    }
}

TEST_F(FontTest, ElisionOfInvalidBytesEnds)
{
    UI::Font font(&canvas, Mono());
    const char bytes[] = "\x80\x80\xC3\xFF\xE2\x82\x41\x42\xC3";
    const String text(bytes, sizeof(bytes) - 1);
    for (int width = 0; width < 120; width += 7)
        for (int mode : {0, 1})
            EXPECT_LE(font.ElideText(text, width, mode).Length(), text.Length() + 3);
}

TEST_F(FontTest, SystemRendererRoutes)
{
    UI::FontDescription asked = Mono();
    asked.systemRenderer = 1;
    UI::Font system(&canvas, asked);
    EXPECT_EQ(system.GetFreeTypeRenderer(), nullptr);

    UI::FontDescription missing("No Such Face Anywhere", 12.0f, 0);
    UI::Font none(&canvas, missing);
    EXPECT_EQ(none.GetFreeTypeRenderer(), nullptr);
    EXPECT_EQ(none.MeasureString("anything"), 10);
    EXPECT_EQ(none.MeasureString(""), 0);

    Util::ConfigFile("SOFTWARE/Tolvane").SetBool("ForceSystemFontRenderer", true);
    UI::Font forced(&canvas, Mono());
    Util::ConfigFile("SOFTWARE/Tolvane").DeleteValue("ForceSystemFontRenderer");
    EXPECT_EQ(forced.GetFreeTypeRenderer(), nullptr);
    EXPECT_NE(UI::Font(&canvas, Mono()).GetFreeTypeRenderer(), nullptr);
}

TEST_F(FontTest, TextFilterAppliesToMeasuringAndSkipsTheWidthCache)
{
    UI::Font font(&canvas, Mono());
    const int one = font.MeasureString("a");
    canvas.textFilter = [](const String& text) { return text + text; };
    EXPECT_EQ(font.GetStringWidth("aa"), font.MeasureString("aa"));
    EXPECT_GT(font.MeasureString("a"), one);
    canvas.textFilter = nullptr;
}

} // namespace

namespace {

TEST_F(FontTest, SystemPathUsesTheFontconfigFace)
{
    UI::FontDescription d("DejaVu  sans", 14.0f, 1);
    d.systemRenderer = 1;
    UI::Font font(&canvas, d);
    EXPECT_GT(font.MeasureString("Hello"), 20);
    EXPECT_GT(font.GetLineHeight(), 14);
    EXPECT_EQ(font.GetLineHeight(), font.GetAscent() + font.GetDescent());

    UI::Native::DIBSection surface(80, 30);
    std::fill_n(surface.Pixels(), 80 * 30, 0xFF000000u);
    const UI::Rect drawn = font.DrawText({0, 0}, "Hello", 0xFFFFFFFF, 255, {0, 79, 0, 29}, surface, 0, 0, UI::Rect());
    const UI::Rect expected {0, font.MeasureString("Hello") - 1, 1, font.GetLineHeight()};
    EXPECT_EQ(drawn, expected); // moved down one
    EXPECT_TRUE(std::any_of(surface.Pixels(), surface.Pixels() + 80 * 30, [](uint32_t p) { return p != 0xFF000000u; }));

    // A file whose family is not the face name gives no face from the file; the name then decides.
    UI::FontDescription wrongFile("Not DejaVu", 12.0f, 0);
    wrongFile.systemRenderer = 1;
    wrongFile.filePath = TestFonts::DejaVu("DejaVuSans.ttf").c_str();
    EXPECT_EQ(UI::Font(&canvas, wrongFile).MeasureString("x"), 10);
    UI::FontDescription rightFile("dejavu sans", 12.0f, 0);
    rightFile.systemRenderer = 1;
    rightFile.filePath = TestFonts::DejaVu("DejaVuSans.ttf").c_str();
    EXPECT_NE(UI::Font(&canvas, rightFile).MeasureString("xxxxxxxxxx"), 10);
}

// Each character is rendered once and kept: a later draw, clipped or not, lays the same pixels as a
// font that renders the characters afresh, smoothed or one bit per pixel.
TEST_F(FontTest, SystemFaceDrawsTheSameFromItsKeptCharacters)
{
    for (const int antiAlias : {1, 0}) {
        SCOPED_TRACE(antiAlias);
        UI::FontDescription d("DejaVu Sans", 14.0f, antiAlias);
        d.systemRenderer = 1;
        const auto draw = [](UI::Font& font, const UI::Rect& clip) {
            UI::Native::DIBSection surface(90, 30);
            std::fill_n(surface.Pixels(), 90 * 30, 0xFF102030u);
            font.DrawText({2, 3}, "Hewy Q", 0xFFF0E0D0, 200, clip, surface, 0, 0, UI::Rect());
            return std::vector<uint32_t>(surface.Pixels(), surface.Pixels() + 90 * 30);
        };
        for (const UI::Rect clip : {UI::Rect {0, 89, 0, 29}, UI::Rect {10, 40, 6, 14}}) {
            UI::Font fresh(&canvas, d), kept(&canvas, d);
            draw(kept, {0, 89, 0, 29});
            EXPECT_EQ(kept.MeasureString("Hewy Q"), fresh.MeasureString("Hewy Q"));
            EXPECT_EQ(draw(kept, clip), draw(fresh, clip));
        }
    }
}

// A face has no glyph for a tab: drawn as one it was a missing-glyph box. Both renderers indent it as
// four spaces, measured and drawn alike.
TEST_F(FontTest, ATabIndentsAsFourSpaces)
{
    UI::FontDescription system("DejaVu Sans", 14.0f, 1);
    system.systemRenderer = 1;
    for (const UI::FontDescription& d : {Mono(14.0f), system}) {
        SCOPED_TRACE(d.systemRenderer);
        UI::Font font(&canvas, d);
        const auto draw = [&font](const String& text) {
            UI::Native::DIBSection surface(160, 30);
            std::fill_n(surface.Pixels(), 160 * 30, 0xFF102030u);
            font.DrawText({2, 3}, text, 0xFFF0E0D0, 255, {0, 159, 0, 29}, surface, 0, 0, UI::Rect());
            return std::vector<uint32_t>(surface.Pixels(), surface.Pixels() + 160 * 30);
        };
        EXPECT_EQ(font.GetStringWidth("\t\tab"), font.GetStringWidth("        ab"));
        EXPECT_EQ(draw("\t\tab"), draw("        ab"));
        EXPECT_NE(draw("\t\tab"), draw("ab"));
    }
}

TEST_F(FontTest, FirstFrameFaceHasASystemFace)
{
    UI::FontDescription arial("Arial", 11.0f, 0);
    arial.systemRenderer = 1;
    UI::Font font(&canvas, arial);
    EXPECT_NE(font.MeasureString("Arial text"), 10);
    EXPECT_GT(font.GetLineHeight(), 1);
}

} // namespace

namespace {

// Trials that always fit (here every text with "..." measures 0): the middle walk meets the
// tail and stops there.
TEST_F(FontTest, MiddleElisionNeverRepeatsCharacters)
{
    UI::Font font(&canvas, Mono());
    canvas.textFilter = [](const String& text) { return text.IndexOfString("...") ? String() : text; };
    const String text = "abcdefgh";
    EXPECT_EQ(font.ElideText(text, font.GetStringWidth(text), 1), "abcd...efgh");
    EXPECT_EQ(font.ElideText("abc", font.GetStringWidth("abc"), 1), "ab...c");
    canvas.textFilter = nullptr;
}

} // namespace
