// The persisted editor state and options through the root controller.
#include "ControllerFixture.h"

#include "vesk/controllers/ExtractionThread.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/pools/Sample.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Extends the base clean-up with the layout and prompt values these tests store, so each test
// starts without them.
class EditorOptionsTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        for (const char* key : {"LastMixerDocked", "LastPresetBrowserDocked", "LastModViewDocked",
                                "LastMacroViewVisible", "PromptForUnsavedPresetChanges"})
            store.DeleteValue(String(key));
    }
};

// Pool 7 does not exist and becomes 0. Docked panel 2 cannot go with an undocked mixer, so the
// panel is kept and the mixer is docked.
TEST_F(EditorOptionsTest, StoredLayoutIsCorrectedAndWrittenBackByTheNextRoot)
{
    store.SetInt(String("LastSelectedPool"), 7);
    store.SetInt(String("LastSelectedDockedPanel"), 2);
    store.SetBool(String("LastMixerDocked"), false);
    Build();
    EXPECT_EQ(Controller().GetSelectedPool(), 0u);
    EXPECT_EQ(Controller().GetDockedPanel(), 2);
    EXPECT_TRUE(Controller().IsMixerDocked());
    Controller().SelectPool(3);
    Controller().SetMacroViewVisible(true);
    // A reconfigure: the old root writes, the new one reads.
    Build(48000.0f);
    EXPECT_EQ(Controller().GetSelectedPool(), 3u);
    EXPECT_TRUE(Controller().IsMacroViewVisible());
    // The fallback is false and the test itself stored false, so true shows that the corrected
    // value was written back.
    EXPECT_TRUE(store.GetBool(String("LastMixerDocked"), false));
}

TEST_F(EditorOptionsTest, RealTimeStretchOptionsAreClampedStoredAndApplied)
{
    Build();
    const struct {
        int64_t given;
        uint32_t instances;
        // Instances are held to 4 to 10 and octaves to 1 to 5, each on its own: 12 gives 10 and 5,
        // while 3 gives 4 and 3.
        int32_t octaves;
    } cases[] = {{0, 4, 1}, {12, 10, 5}, {9, 9, 5}, {3, 4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        Controller().SetVennicRTInstances(c.given);
        Controller().SetVennicRTOctaves(c.given);
        EXPECT_EQ(Controller().GetVennicRTInstances(), c.instances);
        // The fallback of -1 lies outside both ranges, so a value that was never stored fails the
        // comparison.
        EXPECT_EQ(store.GetInt(String("VennicRTInstances"), -1), int32_t(c.instances));
        EXPECT_EQ(Controller().GetVennicRTOctaves(), c.octaves);
        EXPECT_EQ(store.GetInt(String("VennicRTOctaves"), -1), c.octaves);
    }
    Controller().SetPromptForUnsavedPresetChanges(false);
    EXPECT_FALSE(store.GetBool(String("PromptForUnsavedPresetChanges"), true));
}

// Pool 0 has a sample but is not given the stretch mode, and pool 2 has the mode but no sample.
// That leaves pools 1 and 3, hence two builds per change.
TEST_F(EditorOptionsTest, AQualityChangeRebuildsOnlyTheReadyPoolsOnce)
{
    Build();
    // Atomic because the builder runs on the extraction worker while the test reads the count.
    std::atomic<int> builds {0};
    // The replacement only counts, then hands over to the real build, so the samples checked below
    // are really rebuilt.
    Controller().ReplaceExtractionBuilder([&](UI::ExtractionThreadData& job, const std::atomic<bool>* cancel) {
        ++builds;
        return UI::ExtractionThread::BuildSample(job, cancel);
    });
    FileTestSupport::ScratchFolder folder;
    DSP::Vesk::VeskElement& e = Element();
    for (uint32_t pool = 0; pool < 4; ++pool) {
        const auto clip = SampleTest::MakeClip(folder, {std::vector<float>(4410, 0.25f)}, 44100,
                                               "pool" + std::to_string(pool) + ".wav");
        e.SetPoolClip(pool, clip);
        if (pool != 2)
            e.SetPoolSample(pool, e.MakePoolSample(pool, clip, nullptr));
    }
    // Ready: the real-time stretch pitch mode and a sample. Pool 2 has no sample.
    for (const char* id : {"Pool1_Pitch_Mode", "Pool2_Pitch_Mode", "Pool3_Pitch_Mode"})
        e.SetParamValue(1, String(id), DSP::ElementParamValue(DSP::Vesk::Sample::kPitchVennicRT));
    int signals = 0;
    Controller().VennicRTQualityChanged.connect([&] { ++signals; });

    // Quality starts out reduced, so the first true is a change, the second true is not, and false
    // is a change again.
    for (const bool high : {true, true, false}) {
        SCOPED_TRACE(high);
        builds = 0;
        const int before = signals;
        // Has to be worked out before the setter runs, as the setter changes the value it compares
        // with.
        const bool changes = high != Controller().IsVennicRTHighQuality();
        Controller().SetVennicRTHighQuality(high);
        // The fallback is the opposite of the expected value, so a missing entry cannot pass.
        EXPECT_EQ(store.GetBool(String("VennicRTHighQuality"), !high), high);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polling by hand takes the place of the timer ticks. The loop ends when the controller
        // drops its timer, or after 30 seconds so that a stuck build fails the test instead of
        // hanging it.
        while (Controller().HasExtractionTimer() && std::chrono::steady_clock::now() < deadline) {
            Controller().PollExtraction();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(builds.load(), changes ? 2 : 0);
        EXPECT_EQ(signals - before, changes ? 1 : 0);
        // Reduced quality halves the 44100 Hz clip rate to 22050 for analysis; high quality keeps
        // it whole.
        EXPECT_EQ(e.GetPoolSample(3)->GetTimeStretchRate(), high ? 44100.0f : 22050.0f);
    }
}

// The three stored values differ from the defaults, so the reset has exactly three views to
// change, and the already docked mixer reports nothing.
TEST_F(EditorOptionsTest, AWindowLayoutResetDocksTheViewsAndForgetsTheStoredLayout)
{
    store.SetBool(String("LastPresetBrowserDocked"), false);
    store.SetBool(String("LastModViewDocked"), false);
    store.SetBool(String("LastMacroViewVisible"), true);
    store.SetInt(String("HostWindowGeometry/Main.Left"), 5);
    Build();
    AttachView();
    // Drops whatever registering the view may have logged, so only the reset's own calls are
    // compared.
    log.clear();
    Controller().ResetWindowLayout();
    EXPECT_EQ(log, (std::vector<std::string> {"preset browser docking", "mod view", "macro view"}));
    EXPECT_TRUE(Controller().IsPresetBrowserDocked());
    EXPECT_TRUE(Controller().IsModViewDocked());
    EXPECT_FALSE(Controller().IsMacroViewVisible());
    // The controller now holds false, so true can only be the fallback, which shows that the reset
    // deleted the value without writing a new one.
    EXPECT_TRUE(store.GetBool(String("LastMacroViewVisible"), true)) << "absent until the root goes";
    EXPECT_EQ(store.GetInt(String("HostWindowGeometry/Main.Left"), -1), -1);
    // Nothing to change the second time.
    log.clear();
    Controller().ResetWindowLayout();
    EXPECT_TRUE(log.empty());
}

} // namespace
