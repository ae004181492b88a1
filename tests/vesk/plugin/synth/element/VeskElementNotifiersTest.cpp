#include "vesk/synth/element/VeskElement.h"

#include "vesk/plugin/synth/element/ElementControlFixture.h"

#include "vesk/envelope/VeskEnvelope.h"
#include "vesk/instrument/Wavetable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ElementControlTest;

constexpr float kGainMax = 1.9952623f; // 10^(6/20)

TEST(VeskElementNotifiersTest, AFreshElementStartsFromItsParameters)
{
    Element e;
    // The default route's slot follows the 0 dB master gain on both sides.
    EXPECT_NEAR(e.Float(kProcessing, "Master_Gain_Target2_Amount"), -1.0f / kGainMax, 1e-6f);
    EXPECT_NEAR(e.Float(kUI, "Master_Gain_Target2_Amount"), -1.0f / kGainMax, 1e-6f);
    EXPECT_NEAR(e.Input("Master", "Gain").GetSlotAmount(2), -1.0f / kGainMax, 1e-6f);
    // Every other slot takes its parameter's 0.5, not the input's own default.
    EXPECT_FLOAT_EQ(e.Input("Master", "Gain").GetSlotAmount(0), 0.5f);
    EXPECT_FLOAT_EQ(e.Input("Pool3", "ReverbSend").GetSlotAmount(1), 0.5f);
    EXPECT_FLOAT_EQ(e.Input("LFO4", "Rate").GetSlotAmount(2), 0.5f);
    EXPECT_EQ(e->GetVoiceController()->GetVoiceLimit(), 10u);
    EXPECT_EQ(e->GetVoiceController()->GetVoiceMode(), 2);
    // LFO rates run at the 0.5 Hz free rate; ENV4 is inverted.
    EXPECT_DOUBLE_EQ(e.VoiceLFO(31, 0).GetFreeRate(), 0.5);
    EXPECT_DOUBLE_EQ(e.GlobalLFO(4).GetFreeRate(), 0.5);
    EXPECT_FLOAT_EQ(e->GetLFOEffectiveRate(2), 0.5f);
    EXPECT_TRUE(e->GetVoices()[0]->GetModulationSources()->GetEnvelope(4)->IsInverted());
    EXPECT_FALSE(e->GetVoices()[0]->GetModulationSources()->GetEnvelope(3)->IsInverted());
}

TEST(VeskElementNotifiersTest, MasterGainSetsTheVoicesAndItsSlotAmount)
{
    struct Case {
        float db;
        float gain;
    };
    const Case cases[] = {
        {-100.0f, 1e-5f}, // the range's bottom
        {-6.0f, 0.50118723f},
        {0.0f, 1.0f},
        {6.0f, kGainMax},
    };
    Element e;
    for (const Case& c : cases) {
        e.Set("Master_Gain", c.db);
        EXPECT_FLOAT_EQ(e->GetVoices()[7]->GetMasterGain(), c.gain) << c.db;
        const float amount = e.Float(kProcessing, "Master_Gain_Target2_Amount");
        EXPECT_FLOAT_EQ(amount, -c.gain / kGainMax) << c.db;
        // The module hears of it once the UI poll finds the processing-side change.
        e->PollParameterChanges();
        EXPECT_FLOAT_EQ(e.Input("Master", "Gain").GetSlotAmount(2), amount) << c.db;
    }
    // Below -400 dB the gain is 0 (and the slot's amount -0.0); at -400 it is not yet.
    EXPECT_EQ(VeskElement::DecibelsToFactor(-400.5f), 0.0f);
    EXPECT_TRUE(std::signbit(-VeskElement::DecibelsToFactor(-400.5f) / kGainMax));
    EXPECT_FLOAT_EQ(VeskElement::DecibelsToFactor(-400.0f), float(std::exp(-400.0 * 0.115129254758358)));
    e.Set("Master_Pan", -40.0f);
    EXPECT_FLOAT_EQ(e->GetVoices()[0]->GetMasterPan(), -40.0f);
}

TEST(VeskElementNotifiersTest, VoiceCountRoundsHalfAwayAndModeFollows)
{
    Element e;
    const std::pair<float, uint32_t> cases[] = {{10.5f, 11}, {10.4f, 10}, {1.0f, 1}, {31.5f, 32}};
    for (const auto& [value, limit] : cases) {
        e.Set("Poly_Num_Voices", value);
        EXPECT_EQ(e->GetVoiceController()->GetVoiceLimit(), limit) << value;
    }
    // Automation reaches the controller with the change itself, not with the UI poll.
    e.SetProcessing("Poly_Mode", 1u);
    EXPECT_EQ(e->GetVoiceController()->GetVoiceMode(), 1);
}

TEST(VeskElementNotifiersTest, SyncedLFORateIgnoresTheFreeRate)
{
    Element e;
    e.Set("LFO1_Sync", true);
    // 1/4 at 120 BPM without a host tempo.
    EXPECT_FLOAT_EQ(e->GetLFOEffectiveRate(1), 2.0f);
    EXPECT_DOUBLE_EQ(e.VoiceLFO(3, 1).GetFreeRate(), 2.0);
    e.Set("LFO1_Rate", 7.0f);
    EXPECT_FLOAT_EQ(e->GetLFOEffectiveRate(1), 2.0f);
    EXPECT_DOUBLE_EQ(e.GlobalLFO(1).GetFreeRate(), 2.0);
    e.Set("LFO1_RateSync", 37.0f);
    EXPECT_FLOAT_EQ(e->GetLFOEffectiveRate(1), 0.5f);
    e.Set("LFO1_Sync", false);
    EXPECT_FLOAT_EQ(e->GetLFOEffectiveRate(1), 7.0f);
    EXPECT_DOUBLE_EQ(e.VoiceLFO(0, 1).GetFreeRate(), 7.0);
    EXPECT_DOUBLE_EQ(e.GlobalLFO(1).GetFreeRate(), 7.0);
    // Other LFOs keep theirs.
    EXPECT_FLOAT_EQ(e->GetLFOEffectiveRate(0), 0.5f);
}

TEST(VeskElementNotifiersTest, SlotSettingsReachTheirModuleInputs)
{
    Element e;
    e.Set("Pool2_DelaySend_Target1_Amount", -0.75f);
    e.Set("LFO3_Depth_Target0_CombineOperation", 3u);
    e.Set("Filter_Cutoff_Target2_Amount", 0.125f);
    EXPECT_FLOAT_EQ(e.Input("Pool2", "DelaySend").GetSlotAmount(1), -0.75f);
    EXPECT_FLOAT_EQ(e.Input("Pool1", "DelaySend").GetSlotAmount(1), 0.5f);
    EXPECT_EQ(e.Input("LFO3", "Depth").GetSlotOperation(0), 3);
    EXPECT_FLOAT_EQ(e.Input("Filter", "Cutoff").GetSlotAmount(2), 0.125f);
    // Automation reaches the module with the UI poll.
    e.SetProcessing("ENV2_Release_Target0_Amount", 0.25f);
    EXPECT_FLOAT_EQ(e.Input("ENV2", "Release").GetSlotAmount(0), 0.5f);
    e->PollParameterChanges();
    EXPECT_FLOAT_EQ(e.Input("ENV2", "Release").GetSlotAmount(0), 0.25f);
}

TEST(VeskElementNotifiersTest, LFOAndEnvelopeSettingsReachEveryVoice)
{
    Element e;
    e.Set("LFO2_Depth", 40.0f);
    e.Set("ENV1_Sustain", 30.0f);
    e.Set("ENV1_Invert", true);
    for (uint32_t v : {0u, 31u}) {
        const auto& sources = *e->GetVoices()[v]->GetModulationSources();
        EXPECT_FLOAT_EQ(sources.GetLFO(2)->GetDepth(), 0.4f) << v;
        EXPECT_FLOAT_EQ(sources.GetEnvelope(1)->GetSustain(), 0.3f) << v;
        EXPECT_TRUE(sources.GetEnvelope(1)->IsInverted()) << v;
    }
    EXPECT_FLOAT_EQ(e.GlobalLFO(2).GetDepth(), 0.4f);
}

// While audio runs a UI edit travels as a command: the voices take the edited value when
// it runs, not the value it replaces when the UI announces the edit.
TEST(VeskElementNotifiersTest, UIEditsWhileAudioRunsReachTheVoicesWithTheirCommand)
{
    Element e;
    e.host.SetForcedRunning(true);
    e.Set("LFO2_Depth", 40.0f);
    e.Set("LFO1_Sync", true);
    e.Set("Poly_Num_Voices", 4.0f);
    // Nothing reached the voices yet: the audio side writes them.
    EXPECT_FLOAT_EQ(e.VoiceLFO(5, 2).GetDepth(), 1.0f);
    EXPECT_EQ(e->GetVoiceController()->GetVoiceLimit(), 10u);

    e.Block();
    EXPECT_FLOAT_EQ(e.VoiceLFO(5, 2).GetDepth(), 0.4f);
    EXPECT_FLOAT_EQ(e.GlobalLFO(2).GetDepth(), 0.4f);
    EXPECT_FLOAT_EQ(e->GetLFOEffectiveRate(1), 2.0f);
    EXPECT_DOUBLE_EQ(e.VoiceLFO(9, 1).GetFreeRate(), 2.0);
    EXPECT_EQ(e->GetVoiceController()->GetVoiceLimit(), 4u);
    e->PollParameterChanges();
    EXPECT_FLOAT_EQ(e.Float(kUI, "LFO2_Depth"), 40.0f);
}

} // namespace
