/*
 * Checks the passage of preset contents between a set of DSP elements and a preset. Contents are
 * built empty, with defaults or from the current state, applied back to the elements, or merged
 * into other contents. The metadata of the set decides which parameters and extra bytes take part,
 * so default categories are assigned before each test. The test elements count their begin and end
 * calls and can change or throw in mid-operation, which shows how failures are handled.
 */
#include "plugincore/preset/PresetDSPInterfaceBase.h"

#include "frameworks/plugincore/preset/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <variant>

namespace {

using Preset::ParamKey;
using Preset::PresetContents;

ParamKey Key(const char* element, const char* param)
{
    return ParamKey(String(element), String(param));
}

class PresetDSPInterfaceBaseTest : public ::testing::Test {
protected:
    void SetUp() override { set.AssignDefaultCategories(); }

    void Set(const char* element, const char* param, DSP::ElementParamValue value)
    {
        set.GetElement(String(element))->SetParamValue(1, String(param), value);
    }
    // Throws if the parameter is not a float, so a wrong kind fails the test instead of being
    // converted.
    float Float(const char* element, const char* param)
    {
        return std::get<float>(set.GetElement(String(element))->GetParamValue(1, String(param)));
    }

    PresetTest::TestSet set;
};

TEST_F(PresetDSPInterfaceBaseTest, BuildsEntriesForCategorisedSessionParametersOnly)
{
    set.metadata.ExcludeParam(String("Synth"), String("On"));
    PresetContents contents;
    set.presets.BuildContents(contents);
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& [key, entry] : contents.Params()) {
        keys.emplace_back(key.first.CStr(), key.second.CStr());
        // Building only lays out the entries; their values stay unset until defaults or a capture
        // fill them.
        EXPECT_FALSE(std::visit([](const auto& e) { return e.value.IsValid(); }, entry));
    }
    // Scale lives in the settings store; On was excluded.
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, std::string>> {
                        {"Fx", "Mix"}, {"Synth", "Cutoff"}, {"Synth", "Gain"}, {"Synth", "Mode"}}));
    // Mode is an enum parameter, held as the third alternative of the entry variant.
    EXPECT_EQ(contents.Params().at(Key("Synth", "Mode")).index(), 2u);
    EXPECT_EQ(contents.extraBytes.at(String("Fx")).bytes.size(), 3u);
    EXPECT_EQ(contents.extraBytes.count(String("Synth")), 0u) << "assigned with no category";
    EXPECT_EQ(contents.categories, (std::map<String, bool> {{String("Effects"), true}, {String("Main"), true}}));
}

TEST_F(PresetDSPInterfaceBaseTest, DefaultsComeFromTheParametersAndTheCachedBytes)
{
    // The current value differs from the default, so reading 1.0 below proves that the defaults do
    // not come from the live state.
    Set("Synth", "Gain", 1.75f);
    PresetContents contents;
    set.presets.BuildDefaultContents(contents);
    EXPECT_EQ(*std::get<Preset::PresetFloatParam>(contents.Params().at(Key("Synth", "Gain"))).value, 1.0f);
    EXPECT_EQ(*std::get<Preset::PresetEnumParam>(contents.Params().at(Key("Synth", "Mode"))).value, 1u);
    EXPECT_EQ(contents.extraBytes.at(String("Fx")).bytes, (std::vector<uint8_t> {9, 9}));
    // The same contents are filled again: the earlier bytes 9, 9 must be gone and not left over.
    set.fx->cached.clear();
    set.presets.BuildDefaultContents(contents);
    EXPECT_TRUE(contents.extraBytes.at(String("Fx")).bytes.empty());
}

TEST_F(PresetDSPInterfaceBaseTest, CaptureSizesAndFillsTheBytesFromOneState)
{
    PresetContents contents;
    // The state grows between building and capturing: all of it is captured.
    set.fx->state = {1, 2, 3, 4, 5};
    ASSERT_TRUE(set.presets.CaptureContents(contents));
    EXPECT_EQ(contents.extraBytes.at(String("Fx")).bytes, (std::vector<uint8_t> {1, 2, 3, 4, 5}));

    // A state that changes while it is written is not saved half filled.
    set.fx->onWrite = [this] { set.fx->state.push_back(6); };
    EXPECT_FALSE(set.presets.CaptureContents(contents));
    EXPECT_TRUE(contents.extraBytes.at(String("Fx")).bytes.empty());
}

TEST_F(PresetDSPInterfaceBaseTest, ApplyWritesEveryCategorisedValueEvenOfDisabledCategories)
{
    PresetContents contents;
    ASSERT_TRUE(set.presets.CaptureContents(contents));
    std::get<Preset::PresetFloatParam>(contents.Params().at(Key("Synth", "Gain"))).value = 0.5f;
    std::get<Preset::PresetFloatParam>(contents.Params().at(Key("Fx", "Mix"))).value = 0.75f;
    // No category: not applied. No value: skipped.
    auto& cutoff = std::get<Preset::PresetFloatParam>(contents.Params().at(Key("Synth", "Cutoff")));
    cutoff.value = 100.0f;
    // An empty category shuts the value out, so Cutoff stays at 1000 although 100 is stored in the
    // entry.
    cutoff.category = String();
    std::get<Preset::PresetEnumParam>(contents.Params().at(Key("Synth", "Mode"))).value = {};
    // Apply ignores these flags: Gain and Mix are still written with both categories off. Merge is
    // where they count.
    for (auto& [name, enabled] : contents.categories)
        enabled = false;
    contents.extraBytes.at(String("Fx")).bytes = {4, 4};
    set.presets.Apply(contents);
    EXPECT_EQ(Float("Synth", "Gain"), 0.5f);
    EXPECT_EQ(Float("Fx", "Mix"), 0.75f);
    EXPECT_EQ(Float("Synth", "Cutoff"), 1000.0f);
    EXPECT_EQ(set.fx->state, (std::vector<uint8_t> {4, 4}));
    // Fx receives a parameter and extra bytes, yet both fall within one begin and end pair.
    EXPECT_EQ(set.fx->begun, 1);
    EXPECT_EQ(set.fx->ended, 1);

    // Empty bytes leave the element's own.
    contents.extraBytes.at(String("Fx")).bytes.clear();
    set.presets.Apply(contents);
    EXPECT_EQ(set.fx->state, (std::vector<uint8_t> {4, 4}));
}

TEST_F(PresetDSPInterfaceBaseTest, ApplyClosesEveryUpdateWhenAnElementThrows)
{
    PresetContents contents;
    ASSERT_TRUE(set.presets.CaptureContents(contents));
    // Fx throws while it takes its bytes, after the updates have begun. Synth does not throw
    // itself, but its update must be closed too, or it would stay open after the exception has
    // left Apply.
    set.fx->throwOnRead = true;
    EXPECT_THROW(set.presets.Apply(contents), std::runtime_error);
    EXPECT_EQ(set.fx->begun, 1);
    EXPECT_EQ(set.fx->ended, 1);
    EXPECT_EQ(set.synth->begun, 1);
    EXPECT_EQ(set.synth->ended, 1);
}

TEST_F(PresetDSPInterfaceBaseTest, FindsElementsByName)
{
    EXPECT_EQ(set.presets.FindElement(String("Fx")), set.fx);
    // The lookup is case-sensitive, and an unknown name gives a null result.
    EXPECT_FALSE(set.presets.FindElement(String("fx")));
}

// Merging copies values only of the source's enabled categories, extra bytes of
// any category the source knows, and never changes the target's own tables.
TEST_F(PresetDSPInterfaceBaseTest, MergeFollowsTheSourcesCategories)
{
    PresetContents source;
    set.presets.BuildDefaultContents(source);
    PresetContents target = source;
    std::get<Preset::PresetFloatParam>(source.Params().at(Key("Synth", "Gain"))).value = 0.25f;
    std::get<Preset::PresetFloatParam>(source.Params().at(Key("Fx", "Mix"))).value = 0.75f;
    source.extraBytes.at(String("Fx")).bytes = {5};
    source.extraBytes[String("New")] = Preset::ExtraBytesEntry {{6}, String("Effects")};
    source.extraBytes[String("Stray")] = Preset::ExtraBytesEntry {{7}, String("Unknown")};
    // With Effects off, the source's Mix of 0.75 must not reach the target, which keeps its 0.5.
    // The bytes of Fx and New are still copied, because for them the category only has to be
    // listed. Stray is dropped, since Unknown is not in the source's table.
    source.categories.at(String("Effects")) = false;
    // Same key, another kind: skipped.
    target.Params().at(Key("Synth", "Mode")) = Preset::PresetFloatParam {3.0f, String("Main"), {}};
    // The source holds an enum of 2 where the target holds a float of 3.0; the target's entry
    // survives with both its kind and its value.
    std::get<Preset::PresetEnumParam>(source.Params().at(Key("Synth", "Mode"))).value = 2u;
    target.sliders.push_back({});

    // Merging changes its second argument, so it works on a copy and target stays as the starting
    // point for the second merge.
    PresetContents merged = target;
    Preset::PresetDSPInterfaceBase::Merge(source, merged, 1);
    EXPECT_EQ(*std::get<Preset::PresetFloatParam>(merged.Params().at(Key("Synth", "Gain"))).value, 0.25f);
    EXPECT_EQ(*std::get<Preset::PresetFloatParam>(merged.Params().at(Key("Fx", "Mix"))).value, 0.5f);
    EXPECT_EQ(*std::get<Preset::PresetFloatParam>(merged.Params().at(Key("Synth", "Mode"))).value, 3.0f);
    EXPECT_EQ(merged.extraBytes.at(String("Fx")).bytes, (std::vector<uint8_t> {5}));
    EXPECT_EQ(merged.extraBytes.at(String("New")).bytes, (std::vector<uint8_t> {6}));
    EXPECT_EQ(merged.extraBytes.count(String("Stray")), 0u);
    EXPECT_TRUE(merged.categories.at(String("Effects")));
    EXPECT_EQ(merged.sliders.size(), 1u);

    // Without categories in the source every matching value is copied.
    source.categories.clear();
    merged = target;
    Preset::PresetDSPInterfaceBase::Merge(source, merged, 1);
    // Mix now becomes 0.75: with no categories listed, the flag that held it back in the first
    // merge is gone.
    EXPECT_EQ(*std::get<Preset::PresetFloatParam>(merged.Params().at(Key("Fx", "Mix"))).value, 0.75f);
}

} // namespace
