/*
 * Checks the built-in table of UI::VeskPalette and the loading of user overrides from a settings
 * store into a canvas's palette. The first test reads a fresh palette directly. The others use the
 * CustomPalette fixture, which empties the settings folder, gives the canvas a default palette and
 * calls UI::LoadCustomPalette. They write their values to the store before they load, then read
 * the outcome back through the canvas getters.
 */
#include "vesk/ui/VeskPalette.h"

#include "ui/design/PalettePersistence.h"

#include "support/TestHive.h"

#include "kvbase/util/io/ConfigFile.h"
#include "ui/core/Canvas.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

TEST(VeskPalette, FreshPaletteHoldsTheProductTableAndIsFilled)
{
    const UI::VeskPalette palette;
    struct ColorProbe {
        const char* name;
        uint32_t value;
    };
    // GetColor gives an optional, so a name absent from the table fails the comparison just as a
    // wrong value does.
    for (const ColorProbe& probe : std::vector<ColorProbe> {
             {"BackgroundColor", 0xFF212121u},
             {"TextColor", 0xFFD8D8D8u},
             {"ComboBoxButtonPressedAlpha", 0xFFFFFFFFu},
             {"PianoRollBlackKeyColor", 0x00333333u}, // alpha 00 kept
             {"RulerTickColor", 0xFF838383u},
             {"DialogBackgroundColor", 0xEC16233Cu},
             {"ModKnobTypeNoneColor", 0xFF53BCD2u}, // the last of the table
         })
        EXPECT_EQ(palette.GetColor(probe.name), probe.value) << probe.name;
    // The same name is found as a colour and as an alpha: the colour lookup above gave 0xFFFFFFFF,
    // this one gives 255. The types keep separate tables.
    EXPECT_EQ(palette.GetAlpha("ComboBoxButtonPressedAlpha"), 255);
    EXPECT_EQ(palette.GetAlpha("ComboBoxButtonUnpressedAlpha"), 170);
    EXPECT_EQ(palette.GetInt("SliderHHandleWidthInt"), 7);
    EXPECT_EQ(palette.GetInt("SliderHReadoutHeightInt"), 12);
    EXPECT_EQ(palette.GetInt("CheckBoxLabelYOffsetInt"), -1);
    EXPECT_EQ(palette.GetBool("SliderAutoLabelColorBool"), true);
    // An integer's name asked for as a colour gives no value, not a converted 7.
    EXPECT_FALSE(palette.GetColor("SliderHHandleWidthInt"));

    std::vector<String> colors, alphas, flags, ints;
    palette.ListColorNames(colors);
    palette.ListAlphaNames(alphas);
    palette.ListBoolNames(flags);
    palette.ListIntNames(ints);
    EXPECT_EQ(colors.size(), 221u); // a repeated name would show as a shorter table
    EXPECT_EQ(alphas.size(), 23u);
    EXPECT_EQ(flags.size(), 2u);
    EXPECT_EQ(ints.size(), 12u);

    EXPECT_TRUE(palette.IsFilled());
    const UI::VeskPalette copy = palette;
    // Being filled travels with a copy, while a plain UI::Palette starts without it.
    EXPECT_TRUE(copy.IsFilled());
    EXPECT_FALSE(UI::Palette().IsFilled());
}

// The switch lies inside the folder it governs, so a listing of the folder includes it once it is
// written.
const String kEnable("Palette/CustomPaletteEnable");
const String kFolder("Palette");

// Bases are constructed before members, so the private hive is in place before settings opens its
// root.
struct CustomPalette : TestHive::Private, testing::Test {
    CustomPalette()
    {
        settings.DeleteValue(kEnable);
        std::vector<String> names;
        // The names are gathered first and deleted afterwards, so the folder does not change while
        // it is being listed. They come back relative to the folder, hence the prefix added for
        // the delete.
        settings.ListValues(names, kFolder);
        for (const String& name : names)
            settings.DeleteValue(kFolder + "/" + name);
        canvas.SetPalette(std::make_unique<UI::VeskPalette>());
    }

    bool Load() { return UI::LoadCustomPalette(canvas, settings, kEnable, kFolder); }

    Util::ConfigFile settings {String("SOFTWARE\\Tolvane\\Vesk 2 Palette Test")};
    UI::Canvas canvas {"CustomPalette"};
};

TEST_F(CustomPalette, ValuesApplyOnlyWhenEnabled)
{
    settings.SetString(kFolder + "/Color.BackgroundColor", "#102030");
    // The first pass runs with no switch in the store, the second with a switch set to false; both
    // must leave the stored colour unused.
    for (const bool written : {false, true}) {
        if (written)
            settings.SetBool(kEnable, false);
        EXPECT_FALSE(Load());
        EXPECT_EQ(canvas.GetPaletteColor("BackgroundColor"), 0xFF212121u);
    }
    settings.SetBool(kEnable, true);
    EXPECT_TRUE(Load());
    // Six hex digits carry no alpha, so the colour is made opaque: "#102030" becomes 0xFF102030.
    EXPECT_EQ(canvas.GetPaletteColor("BackgroundColor"), 0xFF102030u);
}

TEST_F(CustomPalette, EachPrefixReadsItsTypeAndBadValuesAreHandled)
{
    settings.SetBool(kEnable, true);
    settings.SetInt(kFolder + "/Alpha.VeskDisabledAlpha", 300); // low 8 bits: 44
    settings.SetInt(kFolder + "/Int.SliderHHandleWidthInt", 9);
    settings.SetString(kFolder + "/Color.TextColor", "#GG0000"); // does not parse: kept
    settings.SetInt(kFolder + "/Color.SeparatorColor", 5);       // not text: kept
    settings.SetString(kFolder + "/Color.NewColor", " 838383 "); // added
    settings.SetBool(kFolder + "/Bool.CheckBoxFillWhenCheckedBool", false);
    settings.SetString(kFolder + "/Bool.SliderAutoLabelColorBool", "1"); // unreadable flag: false
    settings.SetInt(kFolder + "/color.BackgroundColor", 0);              // prefixes are case-sensitive
    settings.SetInt(kFolder + "/Other.SliderVHandleHeightInt", 1);

    // Unusable entries among good ones do not turn the result false.
    EXPECT_TRUE(Load());
    EXPECT_EQ(canvas.GetPaletteAlpha("VeskDisabledAlpha"), 44);
    EXPECT_EQ(canvas.GetPaletteInt("SliderHHandleWidthInt"), 9);
    EXPECT_EQ(canvas.GetPaletteColor("TextColor"), 0xFFD8D8D8u);
    EXPECT_EQ(canvas.GetPaletteColor("SeparatorColor"), 0xFFC3C3E0u);
    // The blanks around the text and the missing # are accepted, and a name the table lacks is
    // created.
    EXPECT_EQ(canvas.GetPaletteColor("NewColor"), 0xFF838383u);
    EXPECT_EQ(canvas.GetPaletteBool("CheckBoxFillWhenCheckedBool"), false);
    EXPECT_EQ(canvas.GetPaletteBool("SliderAutoLabelColorBool"), false);
    EXPECT_EQ(canvas.GetPaletteColor("BackgroundColor"), 0xFF212121u);
    EXPECT_EQ(canvas.GetPaletteInt("SliderVHandleHeightInt"), 4);
    EXPECT_FALSE(canvas.GetPaletteColor("color.BackgroundColor"));
}

TEST_F(CustomPalette, OnlyUnknownPrefixesOrAnEmptyFolderReportNothingFound)
{
    settings.SetBool(kEnable, true);
    // The folder already holds the switch itself here, which has no type prefix and so does not
    // count as a find.
    EXPECT_FALSE(Load());
    settings.SetInt(kFolder + "/Ints.SliderHHandleWidthInt", 9);
    EXPECT_FALSE(Load());
    EXPECT_EQ(canvas.GetPaletteInt("SliderHHandleWidthInt"), 7);
}

// A store whose listing fails part-way through reading.
struct FailingStore : Util::ConfigFile {
    using Util::ConfigFile::ConfigFile;
    void ListValues(std::vector<String>&, const String&) const override
    {
        // Records the cursor in force during the listing, which is the only moment the test can
        // observe it from inside the load.
        seen = UI::Native::PlatformSupportFactory::Instance().GetCurrentCursor();
        throw std::runtime_error("store gone");
    }
    // Mutable because ListValues is const.
    mutable UI::Native::NativeCursor seen = 0;
};

TEST_F(CustomPalette, TheCursorComesBackOnEveryWayOut)
{
    auto& platform = UI::Native::PlatformSupportFactory::Instance();
    const UI::Native::NativeCursor wait = platform.LoadStandardCursor(UI::Native::StandardCursor::Wait);
    // A cross as the earlier cursor lets a true restore be told from a reset to some default.
    const UI::Native::NativeCursor before = platform.LoadStandardCursor(UI::Native::StandardCursor::Cross);
    platform.SetCurrentCursor(before);

    settings.SetBool(kEnable, true);
    settings.SetInt(kFolder + "/Int.X", 1);
    EXPECT_TRUE(Load());
    EXPECT_EQ(platform.GetCurrentCursor(), before);

    // Opened on the same root, so the switch set above holds here too and the load gets as far as
    // the listing.
    FailingStore failing {settings.GetRoot()};
    EXPECT_THROW(UI::LoadCustomPalette(canvas, failing, kEnable, kFolder), std::runtime_error);
    EXPECT_EQ(failing.seen, wait);
    // If both cursors had the same handle, the checks around this one would prove nothing.
    EXPECT_NE(wait, before);
    EXPECT_EQ(platform.GetCurrentCursor(), before);
}

} // namespace
