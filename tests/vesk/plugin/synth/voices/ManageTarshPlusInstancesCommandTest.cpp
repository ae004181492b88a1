/*
 * Checks how time-stretch instances are shared out among pools and handed to voices. A test marks
 * pools ready or changes a setting on the element, then calls Run so that the resulting command
 * takes effect. The fake voices keep the instances they receive and log the stops and limits they
 * are told, which the tests read back. RunProcessSide and ServiceUI run the two halves of Run's
 * work separately where it matters which side releases an instance.
 */
#include "TarshVoicesFake.h"

#include "vesk/synth/voices/ManageTarshPlusInstancesCommand.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace TarshTest;
using DSP::Vesk::ManageTarshPlusInstancesCommand;

// The budget is divided by the number of ready pools and rounded down: 10 over three pools gives 3
// each and leaves one unused. The quotient is also the voice limit, and with no ready pool the
// limit is lifted.
TEST(ManageTarshPlusInstances, TheBudgetIsSharedAmongTheReadyPoolsAndLimitsTheVoices)
{
    const struct {
        uint32_t budget;
        std::vector<uint32_t> ready;
        uint32_t perPool;
        const char* limit;
    } cases[] = {
        {10, {0, 1, 3}, 3, "limit 3"}, {4, {2}, 4, "limit 4"},  {10, {0, 1, 2, 3}, 2, "limit 2"},
        {10, {1}, 10, "limit 10"},     {4, {}, 0, "unlimited"},
    };
    for (const auto& c : cases) {
        Synth synth;
        for (uint32_t p : c.ready)
            synth.Ready(p);
        synth.Run();
        // Drops what was logged while the pools became ready, so the last entry below comes from
        // the budget change.
        synth.voices.log.clear();
        synth.element->SetVennicRTInstances(c.budget);
        synth.Run();
        ASSERT_FALSE(synth.voices.log.empty()) << c.budget;
        EXPECT_EQ(synth.voices.log.back(), c.limit) << c.budget;
        // Collects raw pointers, so an instance shared by two voices or two pools would make the
        // set too small.
        std::set<TarshPlusData*> distinct;
        for (uint32_t p = 0; p < 4; ++p) {
            const bool ready = std::find(c.ready.begin(), c.ready.end(), p) != c.ready.end();
            EXPECT_EQ(synth.voices.HoldingVoices(p), ready ? c.perPool : 0u) << c.budget << " pool " << p;
            for (uint32_t v = 0; v < c.perPool && ready; ++v) {
                ASSERT_TRUE(synth.voices.Instance(v, p)) << "the first voices hold them";
                distinct.insert(synth.voices.Instance(v, p).get());
                // The notes a hand-over finds sounding join the stretch one a chunk.
                EXPECT_EQ(synth.voices.Instance(v, p)->joinDelay, v) << c.budget << " pool " << p;
            }
        }
        EXPECT_EQ(distinct.size(), c.perPool * c.ready.size()) << "one instance per voice and pool";
    }
}

// At the reduced rate 96000 is divided by 4 and 44100 by 2, while 32000 stays as it is, although
// the flag is still set on the instance.
TEST(ManageTarshPlusInstances, InstancesFollowTheOctaveRangeTheRateAndThePoolsSample)
{
    const struct {
        float rate;
        bool reduced;
        float internalRate;
    } rates[] = {{96000, true, 24000}, {44100, true, 22050}, {32000, true, 32000}, {96000, false, 96000}};
    for (const auto& r : rates) {
        Synth synth(r.rate);
        synth.element->SetVennicRTReducedRate(r.reduced);
        // The second argument is the sample's channel count, which the pool's instances take over.
        synth.Ready(0, 1);
        synth.Ready(1, 2);
        synth.Run();
        const auto mono = synth.voices.Instance(0, 0), stereo = synth.voices.Instance(0, 1);
        ASSERT_TRUE(mono && stereo) << r.rate;
        EXPECT_EQ(mono->internalRate, r.internalRate) << r.rate;
        EXPECT_EQ(mono->reducedRate, r.reduced) << r.rate;
        EXPECT_EQ(mono->channels, 1);
        EXPECT_EQ(stereo->channels, 2);
        // The range is a power of two in both directions: two octaves by default give 1/4 to 4,
        // and one octave gives 1/2 to 2.
        EXPECT_NEAR(mono->minimumRatio, 0.25, 1e-12);
        EXPECT_NEAR(mono->maximumRatio, 4.0, 1e-12);
        EXPECT_TRUE(mono->prime);
    }
    Synth synth;
    synth.Ready(0);
    synth.element->SetVennicRTOctaves(1);
    synth.Run();
    EXPECT_NEAR(synth.voices.Instance(0, 0)->maximumRatio, 2.0, 1e-12);
    EXPECT_NEAR(synth.voices.Instance(0, 0)->minimumRatio, 0.5, 1e-12);
}

TEST(ManageTarshPlusInstances, ABudgetChangeStopsTheVoicesFirstOnlyWhenAPoolIsReady)
{
    Synth synth;
    int signals = 0;
    // Counts the settings signal, which fires for the two budget changes and the octave change but
    // not for the reduced rate, so the count stays at 3.
    synth.element->GetTimeStretchSettingsChangedSignal().connect([&] { ++signals; });
    synth.element->SetVennicRTInstances(6);
    synth.Run();
    // No pool is ready, so the budget change logs no stop.
    EXPECT_EQ(synth.voices.log, std::vector<std::string> {"unlimited"});

    synth.Ready(0);
    synth.Run();
    synth.voices.log.clear();
    synth.element->SetVennicRTInstances(4);
    synth.Run();
    // The order matters: voices stop before the new limit applies.
    EXPECT_EQ(synth.voices.log, (std::vector<std::string> {"stop", "limit 4"}));
    EXPECT_EQ(synth.element->GetVennicRTInstances(), 4u);

    synth.voices.log.clear();
    synth.element->SetVennicRTOctaves(3);
    synth.Run();
    EXPECT_EQ(synth.voices.log, std::vector<std::string> {"limit 4"}) << "octaves rebuild without stopping";
    EXPECT_EQ(signals, 3);

    synth.voices.log.clear();
    // The reduced rate is on by default, so setting it to true changes nothing.
    synth.element->SetVennicRTReducedRate(true);
    synth.Run();
    EXPECT_TRUE(synth.voices.log.empty()) << "an unchanged flag rebuilds nothing";
    synth.element->SetVennicRTReducedRate(false);
    synth.Run();
    EXPECT_EQ(synth.voices.log, std::vector<std::string> {"limit 4"});
    EXPECT_EQ(signals, 3);
}

TEST(ManageTarshPlusInstances, APoolWithoutASampleDoesNotCountUntilItGetsOne)
{
    Synth synth;
    // The pool gets its mode but no sample, so it takes no share of the budget and the voices stay
    // unlimited.
    synth.SetMode(2, 1);
    synth.element->ManageTarshInstances();
    synth.Run();
    EXPECT_EQ(synth.voices.HoldingVoices(2), 0u);
    EXPECT_EQ(synth.voices.log.back(), "unlimited");
    synth.Ready(2);
    synth.Run();
    EXPECT_EQ(synth.voices.HoldingVoices(2), 4u);
    EXPECT_EQ(synth.voices.log.back(), "limit 4");
}

TEST(ManageTarshPlusInstances, ARebuildStripsEveryVoiceAndTheOldInstancesDieOnTheUISide)
{
    Synth synth;
    synth.Ready(0);
    synth.Ready(1);
    synth.Run();
    // A weak pointer watches the instance without keeping it alive.
    const std::weak_ptr<TarshPlusData> old = synth.voices.Instance(1, 0);
    ASSERT_FALSE(old.expired());
    // Leaving pool 1 halves nothing away from pool 0: it now gets the whole budget.
    synth.SetMode(1, 0);
    // Changing the mode is followed by an explicit request to share out the instances again.
    synth.element->ManageTarshInstances();
    // Runs only the processing half. The voices already hold new instances, but the replaced ones
    // must stay alive, since freeing memory does not belong on the audio side.
    synth.RunProcessSide();
    EXPECT_FALSE(old.expired()) << "retired in the command";
    EXPECT_NE(synth.voices.Instance(1, 0).get(), old.lock().get());
    EXPECT_EQ(synth.voices.HoldingVoices(0), 4u);
    EXPECT_EQ(synth.voices.HoldingVoices(1), 0u);
    // The UI half lets go of the finished command, and the old instances go with it.
    synth.ServiceUI();
    EXPECT_TRUE(old.expired());
}

TEST(ManageTarshPlusInstances, TheTableHoldsTenPerPoolAndAVoiceWithoutAPlayerStopsTheStep)
{
    Synth synth;
    synth.Ready(3);
    // Built directly with a budget of 25 and one ready pool, so the share is 25 while the table
    // has only positions 0 to 9 for the pool.
    ManageTarshPlusInstancesCommand wide(synth.element.get(), &synth.voices, 25);
    EXPECT_EQ(wide.GetInstancesPerPool(), 25u);
    EXPECT_TRUE(wide.GetInstance(3, 9));
    EXPECT_FALSE(wide.GetInstance(3, 10));
    EXPECT_FALSE(wide.GetInstance(2, 0));
    EXPECT_FALSE(wide.ExecuteOnProcessing());
    EXPECT_EQ(synth.voices.HoldingVoices(3), 10u) << "positions past the table are empty";

    // With a player missing, the step ends before a single voice receives an instance, so the
    // voices are not left partly supplied.
    Synth partial(44100.0f, 4, 2);
    partial.Ready(0);
    partial.Run();
    EXPECT_TRUE(partial.voices.log.empty()) << "stopped before the limit";
    EXPECT_EQ(partial.voices.HoldingVoices(0), 0u);
}

} // namespace
