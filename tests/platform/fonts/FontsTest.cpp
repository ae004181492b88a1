/*
 * Checks the path from a face name to a font file: the name is simplified and turned into a
 * pattern, and the lookup returns a matching installed file or nothing. It also checks the list of
 * installed fonts. Expected files depend on the DejaVu fonts that the test fontconfig offers, so
 * tests that look up or list fonts use the fixture, while the pattern table is tested without it.
 */
#include "platform/fonts/Fonts.h"

#include "Canvas/UI/support/TestFonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// The constructor runs before each test's body, so the test configuration is chosen before that
// test looks up a font.
struct FontsTest : testing::Test {
    FontsTest() { TestFonts::UseTestFontconfig(); }
};

TEST(FontsTables, KnownWindowsFacesAskForGenericFamilies)
{
    struct Case {
        const char* face;
        const char* family;
        const char* language;
        bool generic;
        int width;
    };
    // Names match whole, ignoring case and repeated spaces: "arial  unicode MS" is recognised, but
    // "Arial Black" is not taken for Arial and keeps its own name with generic false. A width of 0
    // means that no width is asked for.
    const Case cases[] = {
        {"Arial", "Arial", "", true, 0},
        {"arial  unicode MS", "sans-serif", "", true, 0},
        {"Tahoma", "sans-serif", "", true, FC_WIDTH_SEMICONDENSED},
        {"MS Shell Dlg", "sans-serif", "", true, 0},
        {"New Gulim", "sans-serif", "ko", true, 0},
        {"Microsoft JhengHei", "sans-serif", "zh-tw", true, 0},
        {"DejaVu Sans", "DejaVu Sans", "", false, 0},
        {"Arial Black", "Arial Black", "", false, 0},
    };
    for (const Case& c : cases) {
        const auto pattern = Platform::Fonts::PatternForFace(c.face);
        EXPECT_EQ(pattern.family, c.family) << c.face;
        EXPECT_EQ(pattern.language, c.language) << c.face;
        EXPECT_EQ(pattern.generic, c.generic) << c.face;
        EXPECT_EQ(pattern.width, c.width) << c.face;
    }
    EXPECT_EQ(Platform::Fonts::SimplifiedLower("  DejaVu \t Sans  MONO "), "dejavu sans mono");
}

TEST_F(FontsTest, TheNamedFamilyOrNothing)
{
    const auto sans = Platform::Fonts::FindFace("dejavu  SANS", false, false);
    ASSERT_TRUE(sans.has_value());
    EXPECT_EQ(sans->file, TestFonts::DejaVu("DejaVuSans.ttf"));
    const auto bold = Platform::Fonts::FindFace("DejaVu Sans Mono", true, false);
    ASSERT_TRUE(bold.has_value());
    EXPECT_EQ(bold->file, TestFonts::DejaVu("DejaVuSansMono-Bold.ttf"));
    // fontconfig answers some font for anything; a name it does not have gives none here.
    EXPECT_FALSE(Platform::Fonts::FindFace("No Such Face", false, false).has_value());
    // The product's own faces come from the table.
    const auto arial = Platform::Fonts::FindFace("Arial", false, false);
    ASSERT_TRUE(arial.has_value());
    // rfind with position 0 can match only at the start, so this asks whether the path begins with
    // the test font folder.
    EXPECT_EQ(arial->file.rfind(TestFonts::kFolder, 0), 0u);
    // The editor's layouts were drawn for Tahoma: its metric-compatible face where installed, else
    // the condensed sans, a narrow face too.
    const bool ownTahoma = std::filesystem::exists(std::string(Platform::Fonts::kTahomaFolder) + "/tahoma.ttf");
    struct Narrow {
        bool bold;
        const char* own;
        const char* file;
    };
    // The presence of tahoma.ttf decides for both weights, so the bold file is then expected in
    // the same folder.
    for (const Narrow& n : {Narrow {false, "tahoma.ttf", "DejaVuSansCondensed.ttf"},
                            Narrow {true, "tahomabd.ttf", "DejaVuSansCondensed-Bold.ttf"}}) {
        const auto tahoma = Platform::Fonts::FindFace("Tahoma", n.bold, false);
        ASSERT_TRUE(tahoma.has_value());
        EXPECT_EQ(tahoma->file,
                  ownTahoma ? std::string(Platform::Fonts::kTahomaFolder) + "/" + n.own : TestFonts::DejaVu(n.file));
    }
}

TEST_F(FontsTest, InstalledListIsInTheRegistryForm)
{
    const auto fonts = Platform::Fonts::ListInstalledFonts();
    // Name and file must match within one entry, so a right name attached to another face's file
    // does not pass.
    auto has = [&](const char* name, const char* file) {
        return std::any_of(fonts.begin(), fonts.end(), [&](const Platform::Fonts::InstalledFont& f) {
            return f.name == name && f.file == TestFonts::DejaVu(file);
        });
    };
    EXPECT_TRUE(has("DejaVu Sans (TrueType)", "DejaVuSans.ttf"));
    EXPECT_TRUE(has("DejaVu Sans Bold (TrueType)", "DejaVuSans-Bold.ttf"));
    EXPECT_TRUE(has("DejaVu Serif Bold Italic (TrueType)", "DejaVuSerif-BoldItalic.ttf"));
    EXPECT_TRUE(has("DejaVu Sans Mono (TrueType)", "DejaVuSansMono.ttf"));
    EXPECT_TRUE(has("DejaVu Serif Condensed Italic (TrueType)", "DejaVuSerifCondensed-Italic.ttf"));
}

} // namespace
