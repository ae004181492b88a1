/*
 * Fills a palette through its LoadDefaults override, then replaces, removes and lists entries.
 * Colours and alphas live in separate tables, and setting an integer or flag to nullopt removes
 * it.
 */
#include "ui/core/Palette.h"

#include <gtest/gtest.h>

namespace {

struct Skin : UI::Palette {
    // The qualified call names this class's version, which is also the one a virtual call would
    // reach during construction.
    Skin() { Skin::LoadDefaults(); }
    void LoadDefaults() override
    {
        SetColor("Zeta", 0xFF000001u);
        SetColor("Alpha", 0xFF000002u);
        SetAlpha("OnlyAlpha", 7);
        SetInt("Gap", 4);
        SetBool("Flat", true);
    }
};

TEST(Palette, TablesAreIndependentAndListedInNameOrder)
{
    Skin skin;
    EXPECT_FALSE(skin.GetColor("OnlyAlpha"));
    EXPECT_EQ(skin.GetAlpha("OnlyAlpha"), 7);
    skin.SetColor("Alpha", 0x80000003u); // replaced, not added
    EXPECT_EQ(skin.GetColor("Alpha"), 0x80000003u);

    skin.SetInt("Gap", std::nullopt);
    EXPECT_FALSE(skin.GetInt("Gap"));
    skin.SetInt("Gap", std::nullopt); // absent: no error
    skin.SetBool("Flat", std::nullopt);
    EXPECT_FALSE(skin.GetBool("Flat"));

    std::vector<String> names {"kept"};
    skin.ListColorNames(names);
    skin.ListAlphaNames(names);
    // Names are appended after what the vector already holds, and each table is sorted by itself,
    // so OnlyAlpha follows Zeta.
    EXPECT_EQ(names, (std::vector<String> {"kept", "Alpha", "Zeta", "OnlyAlpha"}));
}

} // namespace
