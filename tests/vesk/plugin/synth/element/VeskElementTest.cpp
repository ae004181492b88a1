/*
 * Checks the element's parameter table and the effect of pool parameters on the synth data. The
 * fixture shares one SynthData with the element, so a test can write a parameter through the
 * element and read the resulting factor or silenced flag straight from the pools. The other tests
 * compare the registered indices, ranges, defaults, persistence and host codes with fixed
 * expectations, which makes a shifted index or a renamed id show up here.
 */
#include "vesk/synth/element/VeskElement.h"

#include "vesk/synth/SynthData.h"

#include "dsp/element/ElementParamAttributes.h"
#include "dsp/element/ReferenceElementHost.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <variant>

namespace {

class VeskElementTest : public ::testing::Test {
protected:
    VeskElementTest()
        : data(std::make_shared<DSP::Vesk::SynthData>()),
          element(std::make_shared<DSP::Vesk::VeskElement>(&host, 44100.0f, 1, data))
    {
    }

    void Set(const char* id, DSP::ElementParamValue value) { element->SetParamValue(1, String(id), value); }
    const DSP::ElementParamAttributes& Info(const char* id) { return element->GetParamInfo(String(id)); }

    // Construction follows this order, and the element takes the host's address and the data, so
    // both must stay declared before it. Destruction runs the other way and drops this reference
    // to the element first.
    DSP::ReferenceElementHost host;
    std::shared_ptr<DSP::Vesk::SynthData> data;
    std::shared_ptr<DSP::Vesk::VeskElement> element;
};

// A modulated parameter takes seven indices: itself, then an amount and a combine operation for
// each of three targets. Pool1_Gain is therefore at 7, and Pool0_Pan follows the four pools at 4 x
// 7 = 28. Matching parameter and map counts also rule out two parameters sharing an id.
TEST_F(VeskElementTest, RegistersSevenHundredParametersAtTheirIndices)
{
    EXPECT_EQ(element->GetParamCount(), 700u);
    EXPECT_EQ(element->GetParamMap().size(), 700u);
    EXPECT_TRUE(element->GetRegistrationDiagnostics().empty());

    // One row per block of the index space: a value set by index reads back by id.
    const std::pair<uint32_t, const char*> rows[] = {
        {0, "Pool0_Gain"},
        {1, "Pool0_Gain_Target0_Amount"},
        {6, "Pool0_Gain_Target2_CombineOperation"},
        {7, "Pool1_Gain"},
        {28, "Pool0_Pan"},
        {56, "Pool0_DelaySend"},
        {84, "Pool0_ChorusSend"},
        {161, "Pool3_ReverbSend"},
        {168, "Pool0_XFade_Length"},
        {191, "Pool3_High_MIDI"},
        {192, "Pool0_CoarseTune"},
        {247, "Pool3_FineTune_Target2_CombineOperation"},
        {248, "Poly_Num_Voices"},
        {256, "Filter_Cutoff_Target2_CombineOperation"},
        {276, "Mod Wheel"},
        {284, "Macro_Knob_8"},
        {285, "Pool_0_Solo"},
        {292, "Pool_3_Mute"},
        {296, "Pool3_Retrigger"},
        {304, "Mod_Aftertouch_FIlter_res_Enabled"},
        {307, "Glide_Enabled"},
        {319, "Pool3_Pitch_Mode"},
        {322, "Selected_Pool"},
        {323, "LFO0_Rate"},
        {512, "LFO4_Invert"},
        {517, "LFO4_RateSync"},
        {518, "Selected_LFO"},
        {519, "ENV0_Attack"},
        {678, "ENV4_Invert"},
        {680, "Selected_Mod_View"},
        {681, "Pitch_Bend_Down"},
        {682, "Master_Gain"},
        {695, "Master_Pan_Target2_CombineOperation"},
        {699, "Pool 3 Balance"},
    };
    for (const auto& [index, id] : rows) {
        // The lookup throws for an id not registered letter for letter, so spaces, underscores and
        // unusual capitals are part of what is checked.
        const auto& entry = element->GetParamMap().at(String(id));
        // The variant's alternatives are float, bool and enum parameters, in that order.
        switch (entry.index()) {
        case 0: {
            const auto range = std::get<0>(entry).GetRange();
            // A quarter of the way up stays inside the range. A range of 18 to 47 gives 25.25,
            // which must read back exactly and so unrounded.
            const float value = range.first + (range.last - range.first) * 0.25f;
            element->SetFloatParamValue(1, index, value);
            EXPECT_EQ(std::get<float>(element->GetParamValue(1, String(id))), value) << index << " " << id;
            break;
        }
        case 1: {
            // The opposite of the default, so a write that goes to another parameter cannot pass
            // unnoticed.
            const bool value = !std::get<1>(entry).GetDefaultValue();
            element->SetBoolParamValue(1, index, value);
            EXPECT_EQ(std::get<bool>(element->GetParamValue(1, String(id))), value) << index << " " << id;
            break;
        }
        default: {
            // Picks 0 when the default is 1 and otherwise 1, which differs from the default in
            // either case.
            const uint32_t value = std::get<2>(entry).GetDefaultValue() == 1 ? 0 : 1;
            element->SetEnumParamValue(1, index, value);
            EXPECT_EQ(std::get<uint32_t>(element->GetParamValue(1, String(id))), value) << index << " " << id;
        }
        }
    }
}

TEST_F(VeskElementTest, CarriesTheSpecifiedRangesPersistenceAndHostCodes)
{
    const auto& rateSync = std::get<0>(element->GetParamMap().at(String("LFO0_RateSync")));
    EXPECT_EQ(rateSync.GetRange().first, 18.0f);
    EXPECT_EQ(rateSync.GetRange().last, 47.0f);
    // Index 31 is a length of one beat, so a synced LFO left at its default runs once per beat.
    EXPECT_EQ(rateSync.GetDefaultValue(), 31.0f);
    for (uint32_t n = 0; n < 5; ++n) {
        const auto& invert = std::get<1>(element->GetParamMap().at(String("ENV%1_Invert").ArgUInt(n)));
        // Of the five envelopes, just the last starts inverted.
        EXPECT_EQ(invert.GetDefaultValue(), n == 4) << n;
    }
    // Saved nowhere: solo, mute, MIDI learn and the mod wheel; everything else in presets and state.
    uint32_t transient = 0;
    for (const auto& [id, entry] : element->GetParamMap()) {
        // The generic lambda works for the three parameter types because each offers GetInfo.
        const int32_t persistence = std::visit([](const auto& p) { return p.GetInfo().persistence; }, entry);
        if (persistence == DSP::ElementParamAttributes::kTransient)
            ++transient;
        else
            EXPECT_EQ(persistence, DSP::ElementParamAttributes::kSavedInState) << id;
    }
    // Four solos, four mutes, MIDI learn and the mod wheel make ten. A newly added transient
    // parameter changes this count.
    EXPECT_EQ(transient, 10u);
    for (const char* id : {"Pool_0_Solo", "Pool_3_Mute", "MIDI_Learn_Enabled", "Mod Wheel"})
        EXPECT_EQ(Info(id).persistence, DSP::ElementParamAttributes::kTransient) << id;

    EXPECT_EQ(Info("Filter_Cutoff").hostKind, 16);
    EXPECT_EQ(Info("LFO3_Rate").hostKind, 16);
    EXPECT_EQ(Info("Pool2_ReverbSend").hostKind, 26);
    EXPECT_TRUE(Info("Pool2_ReverbSend").infoFlag);
    EXPECT_EQ(Info("Pool2_Gain").hostKind, 25);
    EXPECT_FALSE(Info("Pool2_Gain").infoFlag);
    // Pool 2 with target 1 keeps the two numbers distinct, so storing the target's number as the
    // pool index would fail.
    const auto pool = Info("Pool2_Gain_Target1_Amount").properties->GetProperty<uint32_t>(String("Pool Index"));
    ASSERT_TRUE(pool);
    EXPECT_EQ(*pool, 2u);

    // The fourth combine code shows a name of its own instead of reading past the list.
    const auto& combine = std::get<2>(element->GetParamMap().at(String("Filter_Cutoff_Target0_CombineOperation")));
    // The names agree with the arithmetic BasicModuleTest expects for the same codes: 0 adds and 3
    // takes the smaller value.
    EXPECT_EQ(combine.GetValueName(0), "Sum");
    EXPECT_EQ(combine.GetValueName(3), "Minimum");
}

// Gain, balance and send values are in decibels and are stored as linear factors, 10^(dB / 20):
// -12 gives 0.2512 and 6 gives 1.9953. The silenced flag is derived from the solo and mute states
// of the four pools together.
TEST_F(VeskElementTest, PoolHandlersKeepTheFactorsAndTheSilencedState)
{
    for (const auto& pool : data->pools) {
        EXPECT_EQ(pool.gainFactor, 1.0f);
        EXPECT_EQ(pool.balanceFactor, 1.0f);
        for (float send : pool.sendFactors)
            EXPECT_EQ(send, 0.0f);
        EXPECT_FALSE(pool.silenced);
    }
    Set("Pool 0 Balance", -12.0f);
    EXPECT_NEAR(data->pools[0].balanceFactor, 0.2512, 1e-4);
    Set("Pool1_DelaySend", -89.9f);
    EXPECT_NEAR(data->pools[1].sendFactors[0], 0.000032, 1e-6);
    // The bottom of the send range means off. The formula would give about 0.0000316 here, yet the
    // stored factor must be exactly 0.
    Set("Pool1_DelaySend", -90.0f);
    EXPECT_EQ(data->pools[1].sendFactors[0], 0.0f);
    Set("Pool3_Gain", 6.0f);
    EXPECT_NEAR(data->pools[3].gainFactor, 1.9953, 1e-4);

    struct Case {
        std::array<bool, 4> solo;
        std::array<bool, 4> mute;
        std::array<bool, 4> silenced;
    };
    // A pool is silenced when it is muted, or when some pool is soloed and it is not. In the third
    // row pool 1 is both soloed and muted: mute wins for it, and its solo still silences the
    // others.
    const Case cases[] = {
        {{false, false, false, false}, {false, true, false, true}, {false, true, false, true}},
        {{false, true, false, false}, {false, false, false, false}, {true, false, true, true}},
        {{false, true, false, false}, {true, true, false, false}, {true, true, true, true}},
        {{true, false, true, false}, {false, false, false, false}, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        // The cases share one element, so each sets all eight flags and leaves nothing over from
        // the case before.
        for (uint32_t n = 0; n < 4; ++n) {
            Set(String("Pool_%1_Solo").ArgUInt(n).CStr(), c.solo[n]);
            Set(String("Pool_%1_Mute").ArgUInt(n).CStr(), c.mute[n]);
        }
        // Checked in a loop of its own because a later pool's solo can still change an earlier
        // pool's flag.
        for (uint32_t n = 0; n < 4; ++n)
            EXPECT_EQ(data->pools[n].silenced, c.silenced[n]) << n;
    }
}

} // namespace
