#include "vesk/controller/VeskController.h"

#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/ConfigFile.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A configured element set on a settings store of this test's own hive.
class VeskControllerTest : public ::testing::Test, protected TestHive::Private {
protected:
    void Build()
    {
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &host, nullptr, 0);
        set->Configure(44100.0f, 1);
    }
    DSP::Vesk::VeskDSPSetContents& Contents()
    {
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents());
    }
    DSP::Vesk::VeskElement& Element() { return *Contents().GetVeskElement(); }
    UI::VeskController& Controller() { return *Contents().GetRootController(); }

    void SetUp() override
    {
        for (const char* key : {"VennicRTInstances", "VennicRTOctaves", "VennicRTHighQuality"})
            store.DeleteValue(String(key));
    }

    Util::ConfigFile store{String("SOFTWARE/Tolvane/VeskControllerTest")};
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set;
};

TEST_F(VeskControllerTest, StoredSettingsReachTheElementClamped)
{
    const struct {
        checked_value<int32_t> instances, octaves;
        checked_value<bool> highQuality;
        uint32_t expectedInstances;
        int32_t expectedOctaves;
        bool expectedReduced;
    } cases[] = {
        {{}, {}, {}, 4, 2, true},
        {7, 3, true, 7, 3, false},
        {12, 0, false, 10, 1, true},
        {-5, 9, true, 4, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedInstances);
        SetUp();
        if (c.instances)
            store.SetInt(String("VennicRTInstances"), *c.instances);
        if (c.octaves)
            store.SetInt(String("VennicRTOctaves"), *c.octaves);
        if (c.highQuality)
            store.SetBool(String("VennicRTHighQuality"), *c.highQuality);
        Build();
        EXPECT_EQ(Element().GetVennicRTInstances(), c.expectedInstances);
        EXPECT_EQ(Element().GetVennicRTOctaves(), c.expectedOctaves);
        EXPECT_EQ(Element().IsVennicRTReducedRate(), c.expectedReduced);
    }
}

TEST_F(VeskControllerTest, SettersStoreTheClampedValues)
{
    Build();
    Controller().SetVennicRTInstances(3);
    Controller().SetVennicRTOctaves(6);
    EXPECT_EQ(store.GetInt(String("VennicRTInstances"), 0), 4);
    EXPECT_EQ(store.GetInt(String("VennicRTOctaves"), 0), 5);
    EXPECT_EQ(Element().GetVennicRTInstances(), 4u);
    EXPECT_EQ(Element().GetVennicRTOctaves(), 5);
    Controller().SetVennicRTInstances(10);
    EXPECT_EQ(Element().GetVennicRTInstances(), 10u);
}

TEST_F(VeskControllerTest, HighQualitySignalsOnlyARateChange)
{
    Build();
    int changes = 0;
    Controller().GetChangedSignal().connect([&] { ++changes; });
    Controller().SetVennicRTHighQuality(false);
    EXPECT_EQ(changes, 0) << "already at the reduced rate";
    Controller().SetVennicRTHighQuality(true);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(Element().IsVennicRTReducedRate());
    EXPECT_TRUE(store.GetBool(String("VennicRTHighQuality"), false));
    Controller().SetVennicRTHighQuality(true);
    EXPECT_EQ(changes, 1);
}

TEST_F(VeskControllerTest, QualityChangeRendersTimeStretchedPoolsAgain)
{
    Build();
    FileTestSupport::ScratchFolder folder;
    DSP::Vesk::VeskElement& e = Element();
    for (uint32_t pool : {0u, 1u}) {
        const auto clip = SampleTest::MakeClip(folder, {std::vector<float>(4410, 0.25f)}, 44100,
                                               "pool" + std::to_string(pool) + ".wav");
        ASSERT_NE(clip, nullptr);
        e.SetPoolClip(pool, clip);
        e.SetPoolSample(pool, e.MakePoolSample(pool, clip, nullptr));
    }
    e.SetParamValue(1, String("Pool1_Pitch_Mode"), DSP::ElementParamValue(DSP::Vesk::Sample::kPitchVennicRT));
    const auto plain = e.GetPoolSample(0);
    const auto stretched = e.GetPoolSample(1);
    ASSERT_EQ(stretched->GetTimeStretchRate(), 22050.0f);

    Controller().SetVennicRTHighQuality(true);
    EXPECT_EQ(e.GetPoolSample(0), plain);
    ASSERT_NE(e.GetPoolSample(1), stretched);
    EXPECT_EQ(e.GetPoolSample(1)->GetTimeStretchRate(), 44100.0f);

    // The same quality again renders nothing.
    const auto again = e.GetPoolSample(1);
    Controller().SetVennicRTHighQuality(true);
    EXPECT_EQ(e.GetPoolSample(1), again);
}

} // namespace
