/*
 * Checks how preset metadata maps elements and their parameters to category names, and which
 * parameters it leaves out of presets. A set without two of the known elements shows that the
 * category list does not depend on what the set contains.
 */
#include "vesk/preset/PresetMetadata.h"

#include "vesk/preset/PresetTestSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PresetMetadataTest, GroupsEachElementUnderItsCategoryWithoutTheEditorState)
{
    VeskPresetTest::PresetTestSet set; // no preview or spectrum meter element
    const Preset::PresetMetadata& metadata = *set.metadata;

    std::vector<std::string> categories;
    for (const String& name : metadata.GetCategories())
        categories.emplace_back(name.CStr());
    // PreviewElement and SpectrumMeterElement are listed though the set has no such elements;
    // asking for the category of the absent Preview Element gives false further down.
    EXPECT_EQ(categories, (std::vector<std::string> {"EffectCanopy", "Global", "MaximizerElement", "PreviewElement",
                                                     "SpectrumMeterElement", "VeskElement"}));

    struct Case {
        const char* element;
        const char* param;
        const char* category; // null: not in presets
    };
    for (const Case& c : std::vector<Case> {{"Vesk Element", "Filter_Mode", "VeskElement"},
                                            {"EffectCanopy", "FX Mode", "EffectCanopy"},
                                            {"Global Element", "Global_Gain", "Global"},
                                            {"Maximizer Element", "Amount", "MaximizerElement"},
                                            {"Global Element", "ToolSelected", nullptr},
                                            {"Vesk Element", "Selected_LFO", nullptr},
                                            {"Vesk Element", "Selected_ENV", nullptr},
                                            {"Vesk Element", "Selected_Mod_View", nullptr}}) {
        SCOPED_TRACE(c.param);
        // An absent category means the parameter is not stored in presets. ValueOr turns it into
        // an empty string, so an expected name that is missing fails the comparison.
        const checked_value<String> category = metadata.GetParamCategory(String(c.element), String(c.param));
        if (c.category)
            EXPECT_EQ(std::string(category.ValueOr(String()).CStr()), c.category);
        else
            EXPECT_FALSE(category);
    }
    EXPECT_FALSE(metadata.HasElementCategory(String("Preview Element")));
    EXPECT_EQ(metadata.GetDSPSet(), &set);
}

} // namespace
