#include "platform/fonts/Fonts.h"

#include "Canvas/UI/support/TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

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
    };
    const Case cases[] = {
        {"Arial", "sans-serif", "", true},
        {"arial  unicode MS", "sans-serif", "", true},
        {"Tahoma", "sans-serif", "", true},
        {"MS Shell Dlg", "sans-serif", "", true},
        {"New Gulim", "sans-serif", "ko", true},
        {"Microsoft JhengHei", "sans-serif", "zh-tw", true},
        {"DejaVu Sans", "DejaVu Sans", "", false},
        {"Arial Black", "Arial Black", "", false},
    };
    for (const Case& c : cases) {
        const auto pattern = Platform::Fonts::PatternForFace(c.face);
        EXPECT_EQ(pattern.family, c.family) << c.face;
        EXPECT_EQ(pattern.language, c.language) << c.face;
        EXPECT_EQ(pattern.generic, c.generic) << c.face;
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
    EXPECT_EQ(arial->file.rfind(TestFonts::kFolder, 0), 0u);
}

TEST_F(FontsTest, InstalledListIsInTheRegistryForm)
{
    const auto fonts = Platform::Fonts::ListInstalledFonts();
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
