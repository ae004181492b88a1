/*
 * Checks text measuring and drawing through UI::Font's FreeType renderer by setting it beside
 * plain FreeType calls on the same font files. The fixtures supply a canvas and a private font
 * folder, and the drawing fixture adds a 20-pixel font and a 100 by 40 surface. A drawing test
 * fills the surface with a known colour, draws, then inspects the pixels, so it must refill before
 * each new measurement. Expected widths and heights are read from the font files at run time,
 * which keeps the tests independent of a particular release of the fonts.
 */
#include "ui/core/FreeTypeFont.h"

#include "Canvas/UI/support/TestFonts.h"
#include "platform/fonts/Fonts.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/TextImageCache.h"
#include "ui/core/Window.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The family name stays empty and the file is named directly, so the test decides which face is
// opened.
UI::FontDescription FromFile(const char* file, float size = 12.0f)
{
    UI::FontDescription d("", size, 1);
    d.filePath = TestFonts::DejaVu(file).c_str();
    return d;
}

const std::string kCjkFile = std::string(TestFonts::kCjkFolder) + "wqy-microhei.ttc";

// FreeType on its own, to compare with: a DejaVu file, or a path.
struct PlainFace {
    // The argument's type selects the constructor: a string literal is looked up among the DejaVu
    // files, while a std::string is taken as a finished path.
    explicit PlainFace(const char* file, float size = 12.0f) : PlainFace(TestFonts::DejaVu(file), size) {}
    explicit PlainFace(const std::string& path, float size)
    {
        FT_Init_FreeType(&library);
        // The results are not checked. A file that can't be opened leaves face null, which callers
        // have to test for if the file may be absent; FreeType answers a null face with an error
        // code in the calls that follow.
        FT_New_Face(library, path.c_str(), 0, &face);
        // FreeType takes sizes in 64ths of a point. At 72 dpi a point is a pixel, so 12.0 becomes
        // 768 and gives 12 pixels per em; the zero width means "same as the height".
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
    }
    ~PlainFace()
    {
        // The face goes first, because closing the library also destroys its faces and would leave
        // this handle dangling.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Members are built in declaration order, so the private folder is in place before the canvas
// exists and outlives it on the way out.
struct FreeTypeFontTest : testing::Test {
    // The default fonts are what fontconfig gives for their names; "Foo" exists only in bold.
    TestFonts::PrivateFolder folder {{"Foobd.ttf", "DejaVuSans-Bold.ttf"}};
    UI::Canvas canvas {"FontTest"};
};

// The width a single glyph of the face measures: its ink box.
int InkWidth(FT_Face face, FT_UInt index)
{
    // Index 0 is valid here and loads the face's missing-glyph box. FT_LOAD_DEFAULT hints the
    // outline, so a font compared with this width needs matching hinting.
    FT_Load_Glyph(face, index, FT_LOAD_DEFAULT);
    FT_Glyph glyph;
    FT_Get_Glyph(face->glyph, &glyph);
    FT_BBox box;
    // The pixel mode rounds the box outwards to whole pixels, so the difference of its edges is a
    // pixel count. The advance width plays no part.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
    // FT_Get_Glyph made a copy apart from the face's slot, so it has to be released here.
    FT_Done_Glyph(glyph);
    return static_cast<int>(box.xMax - box.xMin);
}

// Draws white on opaque black and reports whether a single pixel changed. It proves that something
// appeared, not that the shape is right.
bool DrawsSomething(UI::Font& font, const String& text)
{
    UI::Native::DIBSection surface(80, 30);
    std::fill_n(surface.Pixels(), 80 * 30, 0xFF000000u);
    // The clip is given as left, right, top, bottom with inclusive edges, so {0, 79, 0, 29} is the
    // whole 80 by 30 surface.
    font.DrawText({5, 5}, text, 0xFFFFFFFF, 255, {0, 79, 0, 29}, surface, 0, 0, UI::Rect());
    return std::any_of(surface.Pixels(), surface.Pixels() + 80 * 30, [](uint32_t p) { return p != 0xFF000000u; });
}

// Hinting 2 is what makes the font's glyph widths comparable with InkWidth, which loads with
// FreeType's default flags.
UI::FontDescription Hinted(UI::FontDescription d)
{
    d.hinting = 2;
    return d;
}

TEST(FreeTypeFontTables, LoadFlagsBlendFactorsAndCharSize)
{
    // The height is the size times 64 with the fraction dropped, not rounded: 11.99 * 64 is 767.36
    // and gives 767.
    EXPECT_EQ(UI::FreeTypeFont::CharHeightFor(12.0f), 768);
    EXPECT_EQ(UI::FreeTypeFont::CharHeightFor(12.5f), 800);
    EXPECT_EQ(UI::FreeTypeFont::CharHeightFor(11.99f), 767);

    struct Flags {
        int hinting;
        bool autoHint;
        uint32_t expected;
    };
    // In these rows hinting 0 contributes 0x21000 and auto-hinting adds 0x20 independently of it,
    // so both together give 0x21020. Hinting 1 without auto-hinting leaves no flag set.
    for (const Flags& f :
         {Flags {0, false, 0x21000}, Flags {0, true, 0x21020}, Flags {2, true, 0x20}, Flags {1, false, 0}})
        EXPECT_EQ(UI::FreeTypeFont::LoadFlagsFor(f.hinting, f.autoHint), f.expected) << f.hinting << f.autoHint;

    struct Blend {
        int antiAlias, hinting;
        float size, expected;
    };
    // Anti-aliasing off gives 0, and hinting 1 gives 1 at both sizes tried. The other hinting
    // values follow size steps whose lower bound belongs to the step: 10.9 is still 0.6 but 11 is
    // 0.65, and 15.9 is 0.85 but 16 is 0.9.
    const Blend blends[] = {{0, 1, 12, 0.0f},     {1, 1, 8, 1.0f},   {1, 1, 40, 1.0f},
                            {1, 2, 10.9f, 0.6f},  {1, 2, 11, 0.65f}, {1, 2, 12.5f, 0.7f},
                            {1, 0, 15.9f, 0.85f}, {1, 2, 16, 0.9f},  {1, 2, 90, 0.9f}};
    for (const Blend& b : blends)
        EXPECT_FLOAT_EQ(UI::FreeTypeFont::BlendFactorFor(b.antiAlias, b.hinting, b.size), b.expected) << b.size;
}

TEST_F(FreeTypeFontTest, MetricsFollowTheFaceSize)
{
    UI::Font font(&canvas, FromFile("DejaVuSans.ttf"));
    ASSERT_NE(font.GetFreeTypeRenderer(), nullptr);
    PlainFace plain("DejaVuSans.ttf");
    // Both metrics are in 64ths of a pixel and round up. An ascender of 705 gives (705 + 63) / 64
    // = 12; the descender is negative below the baseline, so -182 gives (63 + 182) / 64 = 3. The
    // line height would then be 12 + 3 + 1 = 16.
    const int ascent = static_cast<int>((plain.face->size->metrics.ascender + 63) / 64);
    const int descent = static_cast<int>((63 - plain.face->size->metrics.descender) / 64);
    EXPECT_EQ(font.GetAscent(), ascent);
    EXPECT_EQ(font.GetDescent(), descent);
    EXPECT_EQ(font.GetLineHeight(), ascent + descent + 1);
}

TEST_F(FreeTypeFontTest, OneGlyphMeasuresItsInkBox)
{
    for (const char* text : {"W", "1", "g"}) {
        SCOPED_TRACE(text);
        UI::FontDescription d = FromFile("DejaVuSans.ttf");
        // Without this the font's outlines need not match the FT_LOAD_DEFAULT ones measured below.
        d.hinting = 2;
        UI::Font font(&canvas, d);
        PlainFace plain("DejaVuSans.ttf");
        // The cast to unsigned char keeps a character above 127 from being sign-extended into a
        // huge code point.
        FT_Load_Glyph(plain.face, FT_Get_Char_Index(plain.face, static_cast<unsigned char>(text[0])), FT_LOAD_DEFAULT);
        FT_Glyph glyph;
        FT_Get_Glyph(plain.face->glyph, &glyph);
        FT_BBox box;
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
        FT_Done_Glyph(glyph);
        // A lone glyph is measured by its ink, not by its advance, so the two differ wherever the
        // face leaves space at the sides.
        EXPECT_EQ(font.MeasureString(text), box.xMax - box.xMin);
    }
    UI::Font font(&canvas, FromFile("DejaVuSans.ttf"));
    EXPECT_EQ(font.MeasureString(""), 0);
    // For longer text only the order is checked, since the exact sum depends on advances and on
    // the hinting in use.
    EXPECT_GT(font.MeasureString("ab"), font.MeasureString("a"));
}

TEST_F(FreeTypeFontTest, MissingCharactersComeFromDefaultFontZero)
{
    PlainFace mono("DejaVuSansMono.ttf");
    PlainFace sans("DejaVuSans.ttf");
    char16_t unit = 0;
    // Finds the first character that the sans face has and the mono face lacks. The search stops
    // before the surrogates at 0xD800, so the result is a complete character in a single UTF-16
    // unit.
    for (char16_t c = 0x100; c < 0xD800 && unit == 0; ++c) {
        if (FT_Get_Char_Index(mono.face, c) == 0 && FT_Get_Char_Index(sans.face, c) != 0)
            unit = c;
    }
    // Zero means the two faces differ nowhere in the range, and the rest of the test would then
    // prove nothing.
    ASSERT_NE(unit, 0);
    const char16_t wide[] = {unit, 0};
    const String text = String::FromWide(wide);

    UI::Font font(&canvas, FromFile("DejaVuSansMono.ttf"));
    // The renderer must exist on the default font, otherwise the glyph could not come from a
    // FreeType face at all.
    ASSERT_NE(canvas.GetDefaultFont(UI::DefaultFont::kUnicode)->GetFreeTypeRenderer(), nullptr);
    EXPECT_GT(font.MeasureString(text), 0);

    UI::Native::DIBSection surface(60, 30);
    std::fill_n(surface.Pixels(), 60 * 30, 0xFF000000u);
    font.DrawText({5, 5}, text, 0xFFFFFFFF, 255, {0, 59, 0, 29}, surface, 0, 0, UI::Rect());
    EXPECT_TRUE(std::any_of(surface.Pixels(), surface.Pixels() + 60 * 30, [](uint32_t p) { return p != 0xFF000000u; }));
}

TEST_F(FreeTypeFontTest, TheDefaultFontsAreTheFacesFontconfigGivesForTheirLanguages)
{
    struct Case {
        UI::DefaultFont which;
        const char* folder;
    };
    const Case cases[] = {{UI::DefaultFont::kUnicode, TestFonts::kFolder},
                          {UI::DefaultFont::kKorean, TestFonts::kCjkFolder},
                          {UI::DefaultFont::kChinese, TestFonts::kCjkFolder}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.which));
        const auto font = canvas.GetDefaultFont(c.which);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->GetFreeTypeRenderer(), nullptr);
        const std::string file = font->GetFreeTypeRenderer()->GetDescription().filePath.CStr();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "begins with" test on the path.
        EXPECT_EQ(file.rfind(c.folder, 0), 0u) << file;
    }
}

TEST_F(FreeTypeFontTest, CjkTextDrawsWithTheGlyphsOfTheCjkFace)
{
    PlainFace mono("DejaVuSansMono.ttf");
    PlainFace cjk(kCjkFile, 12.0f);
    UI::Font font(&canvas, Hinted(FromFile("DejaVuSansMono.ttf")));
    // Hangul, Han, kana.
    for (const char16_t c : {u'\uD55C', u'\u6F22', u'\u304B'}) {
        SCOPED_TRACE(static_cast<int>(c));
        // If the mono face had the character, the font would use its own glyph and the default
        // fonts would go untested.
        ASSERT_EQ(FT_Get_Char_Index(mono.face, c), 0u);
        const FT_UInt index = FT_Get_Char_Index(cjk.face, c);
        ASSERT_NE(index, 0u);
        const char16_t wide[] = {c, 0};
        const String text = String::FromWide(wide);
        // Equal widths tie the glyph to the CJK face at the same 12-pixel size; a glyph box from
        // the mono face would normally measure differently.
        EXPECT_EQ(font.MeasureString(text), InkWidth(cjk.face, index));
        EXPECT_TRUE(DrawsSomething(font, text));
    }
}

TEST_F(FreeTypeFontTest, WhatNoFaceHasDrawsTheMissingGlyphBoxOncePerCharacter)
{
    PlainFace mono("DejaVuSansMono.ttf");
    PlainFace sans("DejaVuSans.ttf");
    PlainFace cjk(kCjkFile, 12.0f);
    // Returns the first code point in [from, to) that none of the three faces maps, or 0 if they
    // cover the whole range.
    const auto uncovered = [&](char32_t from, char32_t to) {
        for (char32_t c = from; c < to; ++c)
            if (FT_Get_Char_Index(mono.face, c) == 0 && FT_Get_Char_Index(sans.face, c) == 0 &&
                FT_Get_Char_Index(cjk.face, c) == 0)
                return c;
        // The explicit char32_t is needed because both return statements must deduce the same
        // type.
        return char32_t {0};
    };
    const char32_t bmp = uncovered(0x0900, 0xD800);
    const char32_t astral = uncovered(0x10000, 0x20000);
    ASSERT_NE(bmp, 0u);
    ASSERT_NE(astral, 0u);
    const char16_t one[] = {static_cast<char16_t>(bmp), 0};
    // Splits the code point into a surrogate pair: ten high bits on 0xD800, ten low bits on
    // 0xDC00. For U+10400 the offset is 0x400, giving 0xD801 and 0xDC00.
    const char16_t pair[] = {static_cast<char16_t>(0xD800 + ((astral - 0x10000) >> 10)),
                             static_cast<char16_t>(0xDC00 + ((astral - 0x10000) & 0x3FF)), 0};
    const char16_t twice[] = {one[0], one[0], 0};

    UI::Font font(&canvas, Hinted(FromFile("DejaVuSansMono.ttf")));
    // The box is glyph 0 of the font's own face, not one from a default font.
    const int box = InkWidth(mono.face, 0);
    ASSERT_GT(box, 0);
    EXPECT_EQ(font.MeasureString(String::FromWide(one)), box);
    // Two UTF-16 units still measure as one box, so the pair has to be decoded before lookup; a
    // box for each half would come out wider, as the doubled character does on the next line.
    EXPECT_EQ(font.MeasureString(String::FromWide(pair)), box);
    EXPECT_GT(font.MeasureString(String::FromWide(twice)), box);
    EXPECT_TRUE(DrawsSomething(font, String::FromWide(one)));
    EXPECT_TRUE(DrawsSomething(font, String::FromWide(pair)));
}

TEST_F(FreeTypeFontTest, BoldComesFromTheSuffixedFile)
{
    UI::FontDescription d("Foo", 12.0f, 0);
    d.bold = true;
    UI::Font bold(&canvas, d);
    ASSERT_NE(bold.GetFreeTypeRenderer(), nullptr);
    // The description held by the renderer names the file really opened, which shows that "bd" was
    // added to the family name.
    EXPECT_TRUE(bold.GetFreeTypeRenderer()->GetDescription().filePath.EndsWith("/fonts/Foobd.ttf"));
    d.bold = false;
    UI::Font regular(&canvas, d); // no "Foo.ttf": the system path
    EXPECT_EQ(regular.GetFreeTypeRenderer(), nullptr);
}

struct FreeTypeDrawing : FreeTypeFontTest {
    // The body runs after all members are initialised, so the surface already exists although it
    // is declared further down.
    FreeTypeDrawing() { std::fill_n(surface.Pixels(), 100 * 40, 0xFF203040u); }
    UI::Font font {&canvas, FromFile("DejaVuSans.ttf", 20.0f)};
    UI::Native::DIBSection surface {100, 40};
};

TEST_F(FreeTypeDrawing, ReturnsTheWholeTextRectangleEvenWhenClipped)
{
    const int w = font.MeasureString("Hello");
    // The clip ends at column 20, well inside the word, yet the returned rectangle describes the
    // full text. Edges are inclusive: w columns starting at 10 end at 10 + w - 1.
    const UI::Rect drawn = font.DrawText({10, 5}, "Hello", 0xFFFFFFFF, 255, {0, 20, 0, 39}, surface, 0, 0, UI::Rect());
    EXPECT_EQ(drawn, (UI::Rect {10, 10 + w - 1, 5, 5 + font.GetLineHeight() - 1}));
    for (int y = 0; y < 40; ++y)
        for (int x = 21; x < 100; ++x)
            ASSERT_EQ(surface.Pixels()[y * 100 + x], 0xFF203040u) << x << "," << y;
    // Entirely outside: nothing, and the empty rectangle.
    EXPECT_TRUE(font.DrawText({200, 5}, "Hello", 0xFFFFFFFF, 255, {0, 99, 0, 39}, surface, 0, 0, UI::Rect()).IsEmpty());
}

TEST_F(FreeTypeDrawing, FullyCoveredPixelsTakeTheColourExactly)
{
    // The last background has zero alpha. Pixels fully inside a stroke must come out as the opaque
    // text colour there too, with no trace of what lay beneath.
    for (uint32_t background : {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0x00000000u}) {
        SCOPED_TRACE(testing::Message() << std::hex << background);
        std::fill_n(surface.Pixels(), 100 * 40, background);
        font.DrawText({2, 2}, "IIII", 0xFF3366CC, 255, {0, 99, 0, 39}, surface, 0, 0, UI::Rect());
        EXPECT_TRUE(std::count(surface.Pixels(), surface.Pixels() + 100 * 40, 0xFF3366CCu) > 20);
    }
}

TEST_F(FreeTypeDrawing, UnderlineOnlyInsideTheArea)
{
    UI::FontDescription d = FromFile("DejaVuSans.ttf", 20.0f);
    d.underline = true;
    UI::Font underlined(&canvas, d);
    // The underline lies one row below the ascent, counted from the draw position's y, which is 0
    // here.
    const int row = 0 + underlined.GetAscent() + 1;
    underlined.DrawText({0, 0}, "ab", 0xFFFF0000, 255, {0, 99, 0, 39}, surface, 0, 0, UI::Rect());
    EXPECT_EQ(surface.Pixels()[row * 100 + 1], 0xFFFF0000u);

    // The first draw left its underline on the surface, so without this refill the check below
    // would find it.
    std::fill_n(surface.Pixels(), 100 * 40, 0xFF203040u);
    // The clip ends above the underline row.
    underlined.DrawText({0, 0}, "ab", 0xFFFF0000, 255, {0, 99, 0, row - 1}, surface, 0, 0, UI::Rect());
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(surface.Pixels()[row * 100 + x], 0xFF203040u) << x;
}

// A font keeps its glyphs' renderings and its alpha tables from one draw to the next; what it
// draws from them is what a font drawing them for the first time draws, whatever background
// (and so gamma) came before, for glyphs of the default fonts too and without hinting.
TEST_F(FreeTypeDrawing, RepeatedDrawsMatchAFreshFontsOnAnyBackground)
{
    // As in the fallback test above, a character is sought that only the sans face has, so that
    // one string mixes the font's own glyphs with a default font's.
    PlainFace mono("DejaVuSansMono.ttf");
    PlainFace sans("DejaVuSans.ttf");
    char16_t unit = 0;
    for (char16_t c = 0x100; c < 0xD800 && unit == 0; ++c)
        if (FT_Get_Char_Index(mono.face, c) == 0 && FT_Get_Char_Index(sans.face, c) != 0)
            unit = c;
    ASSERT_NE(unit, 0);
    const char16_t wide[] = {u'W', u'a', unit, u'7', 0};
    // The first text returns in third place, so it is drawn again after other glyphs have been
    // kept.
    const String texts[] = {"Hello 12:34", String::FromWide(wide), "Hello 12:34"};
    // Black comes back after lighter backgrounds, which would expose alpha tables left over from
    // another background.
    const uint32_t backgrounds[] = {0xFF000000u, 0xFFE0E0E0u, 0xFF203040u, 0xFF000000u, 0x00000000u};
    for (int32_t hinting : {0, 1, 2}) {
        SCOPED_TRACE(hinting);
        UI::FontDescription d = FromFile("DejaVuSansMono.ttf", 15.0f);
        d.hinting = hinting;
        // This one font lives through all 15 draws of a hinting value, five backgrounds by three
        // texts, while its counterpart is rebuilt for each.
        UI::Font kept(&canvas, d);
        for (const uint32_t background : backgrounds)
            for (const String& text : texts) {
                SCOPED_TRACE(testing::Message() << std::hex << background << " " << text.CStr());
                std::fill_n(surface.Pixels(), 100 * 40, background);
                kept.DrawText({3, 4}, text, 0xFFF0D080u, 200, {0, 99, 0, 39}, surface, 0, 0, UI::Rect());
                // The pixels are copied out because the fresh font draws on the same surface.
                const std::vector<uint32_t> again(surface.Pixels(), surface.Pixels() + 100 * 40);
                std::fill_n(surface.Pixels(), 100 * 40, background);
                // A canvas of its own, so that the default fonts start afresh as well.
                UI::Canvas freshCanvas("FreshFontTest");
                UI::Font fresh(&freshCanvas, d);
                fresh.DrawText({3, 4}, text, 0xFFF0D080u, 200, {0, 99, 0, 39}, surface, 0, 0, UI::Rect());
                ASSERT_TRUE(std::equal(again.begin(), again.end(), surface.Pixels()));
                EXPECT_EQ(kept.MeasureString(text), fresh.MeasureString(text));
            }
    }
}

// A face with embedded bitmap strikes hands over bits where an anti-aliased rendering was asked
// for: at each strike's size the text draws crisp, in whole text colour or none, and reads no
// further than the strike's bits.
TEST_F(FreeTypeDrawing, EmbeddedBitmapStrikesDrawCrisp)
{
    const std::string file = std::string(Platform::Fonts::kTahomaFolder) + "/tahoma.ttf";
    PlainFace plain(file, 11.0f);
    // The face is machine-dependent: the test is skipped when the file is missing or holds no
    // strikes. The null check has to come first, as the macro reads through the pointer.
    if (plain.face == nullptr || !FT_HAS_FIXED_SIZES(plain.face))
        GTEST_SKIP() << "no face with embedded strikes at " << file;
    for (int strike = 0; strike < plain.face->num_fixed_sizes; ++strike) {
        // The strike's size is stored in 64ths of a pixel, so 704 stands for 11.0. Asking for
        // exactly this size is what lets the embedded bitmap be picked.
        const float size = static_cast<float>(plain.face->available_sizes[strike].y_ppem) / 64.0f;
        for (int32_t hinting : {0, 2}) {
            SCOPED_TRACE(testing::Message() << size << " hinting " << hinting);
            UI::FontDescription d("", size, 1);
            d.filePath = file.c_str();
            d.hinting = hinting;
            UI::Font strikeFont(&canvas, d);
            std::fill_n(surface.Pixels(), 100 * 40, 0xFF000000u);
            strikeFont.DrawText({2, 2}, "Hello 12", 0xFFFFFFFF, 255, {0, 99, 0, 39}, surface, 0, 0, UI::Rect());
            const uint32_t* pixels = surface.Pixels();
            EXPECT_GT(std::count(pixels, pixels + 100 * 40, 0xFFFFFFFFu), 20);
            // White and black together must account for all 4000 pixels, so a single in-between
            // shade makes the test fail.
            EXPECT_EQ(std::count(pixels, pixels + 100 * 40, 0xFFFFFFFFu) +
                          std::count(pixels, pixels + 100 * 40, 0xFF000000u),
                      100 * 40);
        }
    }
}

TEST_F(FreeTypeDrawing, TextCachingWindowsDrawFromTheImageCache)
{
    UI::Frame frame(&canvas);
    auto* root = new UI::Window(&frame, nullptr, "Root");
    auto* child = new UI::Window(&frame, root, "Child");
    // Caching is requested for the root while the child is the one being drawn, so the setting has
    // to be found through the parent.
    canvas.AddTextCachingWindow(root);
    canvas.PushDrawingWindow(child);
    const UI::Rect drawn = font.DrawText({4, 4}, "Hi", 0xFFFFFFFF, 255, {0, 99, 0, 39}, surface, 0, 0, UI::Rect());
    // Text that goes through the image cache reports an empty rectangle even though pixels are
    // written, so callers can't use the result as the drawn area.
    EXPECT_TRUE(drawn.IsEmpty());
    // The entry is filed under the caching window, not the drawing child, together with the font
    // key, the text and the colour.
    EXPECT_NE(canvas.GetTextImageCache().Lookup(root, font.GetDescription().GetKey(), "Hi", 0xFFFFFFFF), nullptr);
    // Saved before the refill below, which wipes the surface.
    std::vector<uint32_t> cached(surface.Pixels(), surface.Pixels() + 100 * 40);
    canvas.PopDrawingWindow(child);

    std::fill_n(surface.Pixels(), 100 * 40, 0xFF203040u);
    font.DrawText({4, 4}, "Hi", 0xFFFFFFFF, 255, {0, 99, 0, 39}, surface, 0, 0, UI::Rect());
    EXPECT_NE(std::count(cached.begin(), cached.end(), 0xFF203040u), 100 * 40); // something was drawn
    // The windows were built on the frame, so they have to go before it leaves scope.
    delete root;
}

} // namespace
