/*
 * Checks how preset metadata maps elements and their parameters to categories, and how exclusions
 * and direct settings change that mapping.
 */
#include "plugincore/preset/PresetMetadataBase.h"

#include "frameworks/plugincore/preset/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(PresetMetadataBaseTest, AssignsSessionParametersAndHonoursExclusions)
{
    PresetTest::TestSet set;
    Preset::PresetMetadataBase& m = set.metadata;
    m.AddCategory(String("Main"));
    // Adding a category twice keeps one entry.
    m.AddCategory(String("Main"));
    EXPECT_EQ(m.GetCategories().size(), 1u);

    // Without an element nothing is recorded, not even the name.
    m.AssignElementToCategory(nullptr, String("Ghost"), String("Main"));
    EXPECT_FALSE(m.HasElementCategory(String("Ghost")));
    m.AssignElementToCategory(set.synth.get(), String("Synth"), String("Main"));
    // Excluding after the assignment takes Gain out again and leaves the other parameters alone.
    m.ExcludeParam(String("Synth"), String("Gain"));
    EXPECT_EQ(*m.GetParamCategory(String("Synth"), String("Cutoff")), "Main");
    EXPECT_EQ(*m.GetParamCategory(String("Synth"), String("On")), "Main");
    EXPECT_FALSE(m.GetParamCategory(String("Synth"), String("Gain")));
    EXPECT_FALSE(m.HasParamCategory(String("Synth"), String("Scale"))) << "kept in the settings store";
    EXPECT_FALSE(m.GetParamCategory(String("Fx"), String("Mix"))) << "never assigned";
    EXPECT_EQ(*m.GetElementCategory(String("Synth")), "Main");

    // An empty category still counts as an entry, so Has answers true while Get returns nothing.
    m.SetElementCategory(String("Synth"), {});
    EXPECT_TRUE(m.HasElementCategory(String("Synth")));
    EXPECT_FALSE(m.GetElementCategory(String("Synth")));
    // A single parameter can be given a category without its element being assigned, even a
    // category that was not added before.
    m.SetParamCategory(String("Fx"), String("Mix"), String("Fx"));
    EXPECT_EQ(*m.GetParamCategory(String("Fx"), String("Mix")), "Fx");
}

} // namespace
