#include "ui/core/InstalledFonts.h"

#include "Canvas/UI/support/TestFonts.h"

#include <gtest/gtest.h>

namespace {

struct InstalledFontsTest : testing::Test {
    // Files in the private fonts folder, named as the list's data.
    TestFonts::PrivateFolder folder {{"sans.ttf", "DejaVuSans.ttf"},
                                     {"sansbd.ttf", "DejaVuSans-Bold.ttf"},
                                     {"sansbi.ttf", "DejaVuSans-BoldOblique.ttf"},
                                     {"sanso.otf", "DejaVuSans.ttf"},
                                     {"mono.ttf", "DejaVuSansMono.ttf"}};
    String In(const char* file) const { return (folder.root / "fonts" / file).c_str(); }
};

TEST_F(InstalledFontsTest, TwoPassesOverTheList)
{
    const std::vector<UI::InstalledFontEntry> list = {
        {"Vesk Sans Bold Italic (TrueType)", "sansbi.ttf"},
        {"Vesk Sans Bold (TrueType)", "sansbd.ttf"},
        {"vesk sans (truetype)", "sans.ttf"},
        {"Vesk Open (OpenType)", "sanso.otf"},
        {"Vesk Sans Mono (TrueType)", "mono.ttf"},
        {"Vesk Lost (TrueType)", "missing.ttf"},
        {"Vesk Lost (OpenType)", "sans.ttf"},
        {"Vesk Empty (TrueType)", ""},
    };
    struct Case {
        const char* face;
        bool bold, italic;
        const char* file; // null: none
    };
    const Case cases[] = {
        {"Vesk Sans", false, false, "sans.ttf"},  // regular after bold ones, first pass
        {"VESK SANS", true, false, "sansbi.ttf"}, // the first bold value, here bold italic
        {"Vesk Sans", true, true, "sansbi.ttf"},
        {"Vesk Open", false, false, "sanso.otf"}, // only another tag: second pass
        {"Vesk", false, false, "sansbi.ttf"},     // a prefix of other families: second pass, first fit
        {"Vesk Lost", false, false, nullptr},     // first match's file is absent: no later try
        {"Vesk Empty", false, false, nullptr},
        {"Vesk Sans Mono", false, false, "mono.ttf"},
        {"Nothing", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " " << c.bold << c.italic);
        const String found = UI::FindInstalledFontFileIn(list, c.face, c.bold, c.italic);
        EXPECT_EQ(found, c.file ? In(c.file) : String());
    }
    EXPECT_EQ(UI::FindInstalledFontFileIn({}, "Vesk Sans", false, false), String());
}

TEST_F(InstalledFontsTest, AbsoluteDataIsTheFile)
{
    const std::vector<UI::InstalledFontEntry> list = {{"Abs (TrueType)", In("mono.ttf")}};
    EXPECT_EQ(UI::FindInstalledFontFileIn(list, "abs", false, false), In("mono.ttf"));
}

TEST_F(InstalledFontsTest, FontconfigListFindsDejaVu)
{
    EXPECT_EQ(UI::FindInstalledFontFile("DejaVu Sans", false, false), TestFonts::DejaVu("DejaVuSans.ttf").c_str());
    // A bold request takes the first bold value, which may be the bold italic one.
    const String bold = UI::FindInstalledFontFile("DejaVu Serif", true, false);
    EXPECT_TRUE(bold == TestFonts::DejaVu("DejaVuSerif-Bold.ttf").c_str() ||
                bold == TestFonts::DejaVu("DejaVuSerif-BoldItalic.ttf").c_str())
        << bold.CStr();
    EXPECT_EQ(UI::FindInstalledFontFile("DejaVu Serif Condensed", false, false),
              TestFonts::DejaVu("DejaVuSerifCondensed.ttf").c_str());
    EXPECT_EQ(UI::FindInstalledFontFile("DejaVu Sans Mono", false, false),
              TestFonts::DejaVu("DejaVuSansMono.ttf").c_str());
}

} // namespace
