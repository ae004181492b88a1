/*
 * Checks how a preset hub makes its default preset and loads presets into the DSP. The hub gets
 * files from a factory and applies contents to a set of test elements, whose Gain value shows what
 * reached the DSP. A load signals AboutToApply, applies the contents, records an event and then
 * signals Applied; the handlers here append to a list to prove that order.
 */
#include "plugincore/editor/PresetHubBase.h"

#include "plugincore/preset/PresetFileFactoryBase.h"

#include "frameworks/plugincore/preset/PresetTestSupport.h"

#include "Canvas/UI/support/AutomationRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

class Factory : public Preset::PresetFileFactoryBase {
public:
    explicit Factory(Preset::PresetDSPInterfaceBase* dsp) : dsp_(dsp) {}
    std::shared_ptr<Preset::PresetFileBase> CreatePresetFile() override
    {
        auto file = std::make_shared<PresetTest::TestPresetFile>(dsp_);
        file->Init();
        return file;
    }

private:
    Preset::PresetDSPInterfaceBase* dsp_;
};

class Hub : public Preset::PresetHubBase {
public:
    using PresetHubBase::PresetHubBase;
    std::map<String, bool> GetCategoryMap() const override { return {{String("Main"), true}}; }
};

class PresetHubBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set.AssignDefaultCategories();
        // Recording is switched through static calls rather than an object of the fixture, so
        // TearDown turns it off again for later tests.
        AutomationTesting::SetActive(true);
    }
    void TearDown() override { AutomationTesting::SetActive(false); }

    float Gain() { return std::get<float>(set.synth->GetParamValue(1, String("Gain"))); }

    PresetTest::TestSet set;
    Factory factory {&set.presets};
};

TEST_F(PresetHubBaseTest, MakesTheDefaultPresetWithoutTouchingTheDSP)
{
    // Gain is moved off its default of 1.0. Default contents that read 1.0 while the DSP keeps 1.5
    // show that the hub neither captured the current value nor applied anything.
    set.synth->SetParamValue(1, String("Gain"), 1.5f);
    Hub hub(&factory, &set.presets);
    ASSERT_TRUE(hub.GetDefaultPreset());
    EXPECT_EQ(hub.GetDefaultPreset()->GetName(), "Default");
    EXPECT_EQ(hub.GetDefaultPreset()->GetFileProperty(String("Comments")), "Factory default settings");
    EXPECT_EQ(hub.GetName(), "PresetHubBase");
    EXPECT_EQ(
        *std::get<Preset::PresetFloatParam>(hub.GetDefaultContents().Params().at({String("Synth"), String("Gain")}))
             .value,
        1.0f);
    EXPECT_EQ(Gain(), 1.5f);
    EXPECT_EQ(set.synth->begun, 0);
}

TEST_F(PresetHubBaseTest, LoadAnnouncesAppliesReportsTheFilesNameAndAnnouncesTheEnd)
{
    Hub hub(&factory, &set.presets);
    std::vector<std::string> order;
    // The first load sees Gain at 1.0 and the second at the 0.5 left by the first. The record
    // count is already 1, then 2, when Applied fires, so the event is recorded before that signal.
    hub.AboutToApply().connect([&] { order.push_back("about " + std::to_string(Gain())); });
    hub.Applied().connect(
        [&] { order.push_back("applied " + std::to_string(AutomationTesting::GetRecords().size())); });

    auto pad = factory.CreatePresetFile();
    pad->SetName(String("Pad"));
    Preset::PresetContents other = hub.GetDefaultContents();
    std::get<Preset::PresetFloatParam>(other.Params().at({String("Synth"), String("Gain")})).value = 0.5f;
    hub.Load(pad, other);
    // Empty contents change no value, so Gain stays 0.5, but the load is still signalled and
    // recorded.
    hub.Load(pad, Preset::PresetContents());

    EXPECT_EQ(order, (std::vector<std::string> {"about 1.000000", "applied 1", "about 0.500000", "applied 2"}));
    const auto& records = AutomationTesting::GetRecords();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& record : records) {
        EXPECT_EQ(record.kind, "PresetLoaded");
        EXPECT_EQ(record.text, "Pad");
        EXPECT_EQ(record.number, 0);
    }
    EXPECT_EQ(Gain(), 0.5f);
}

TEST_F(PresetHubBaseTest, NothingIsRecordedWhileAutomationIsOff)
{
    AutomationTesting::SetActive(false);
    Hub hub(&factory, &set.presets);
    hub.Load(hub.GetDefaultPreset(), hub.GetDefaultContents());
    EXPECT_TRUE(AutomationTesting::GetRecords().empty());
}

} // namespace
