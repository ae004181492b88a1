/*
 * Checks how a NAME=VALUE setting is turned into a parameter index and a value in that parameter's
 * own units. Both tests walk a table of settings against the same parameter list: one expects an
 * index and value, the other a refusal and its exact message. Nothing is loaded or rendered, so
 * the list alone decides the names, ranges and value names that count.
 */
#include "Parameters.h"

#include <gtest/gtest.h>

namespace {

using PluginHost::ParameterInfo;
using PluginHost::ParameterValue;

// A few records as an instance describes them: a gain in dB, a bool, an enumeration with its
// names, one without, and two names that differ only in case.
const std::vector<ParameterInfo> kParameters = {
    {"Vesk Pool0_Gain", 0, -100.0f, 6.0f, {}},
    {"Vesk Pool1_Gain", 0, -100.0f, 6.0f, {}},
    {"Vesk Pool0_Loop_Enabled", 1, 0.0f, 1.0f, {}},
    {"Vesk Pool0_Pitch_Mode", 2, 0.0f, 2.0f, {"Resample", "Vennic RT", "Fixed"}},
    {"Vesk Octave", 2, -2.0f, 2.0f, {}},
    {"Fx Mix", 0, 0.0f, 1.0f, {}},
    {"Fx MIX", 0, 0.0f, 100.0f, {}},
};

// An exact name wins over one that matches without case: "Fx Mix=1" is in range for both Fx
// records, so only index 5 shows that the right one was taken.
TEST(ParametersTest, ValuesReadInTheirOwnUnitsByNameOrAsAFractionOfTheRange)
{
    // A trailing n gives a fraction of the range, min + f * (max - min): 0.5n of -100 to 6 is -100
    // + 53 = -47, and 0.75n of -2 to 2 is 1. For the bool, 0.6n has to land on a whole step, 1.
    const struct {
        const char* setting;
        // Position in kParameters, counted from 0, so reordering that list breaks these rows.
        uint32_t index;
        float value;
    } cases[] = {
        {"Vesk Pool1_Gain=-6", 1, -6.0f},
        {"vesk pool1_gain=6", 1, 6.0f}, // case aside, one name is left
        {"Vesk Pool0_Gain=0n", 0, -100.0f},
        {"Vesk Pool0_Gain=1n", 0, 6.0f},
        {"Vesk Pool0_Gain=0.5n", 0, -47.0f},
        {"Vesk Pool0_Loop_Enabled=0", 2, 0.0f},
        {"Vesk Pool0_Loop_Enabled=0.6n", 2, 1.0f},
        {"Vesk Pool0_Pitch_Mode=Vennic RT", 3, 1.0f},
        {"Vesk Pool0_Pitch_Mode=Fixed", 3, 2.0f},
        {"Vesk Pool0_Pitch_Mode=1", 3, 1.0f},
        {"Vesk Pool0_Pitch_Mode=0.5n", 3, 1.0f},
        {"Vesk Octave=-2", 4, -2.0f},
        {"Vesk Octave=0.75n", 4, 1.0f},
        {"Fx MIX=50", 6, 50.0f},
        {"Fx Mix=1", 5, 1.0f},
    };
    for (const auto& c : cases) {
        ParameterValue resolved;
        std::string error;
        ASSERT_TRUE(PluginHost::ResolveParameter(kParameters, c.setting, resolved, error))
            << c.setting << ": " << error;
        EXPECT_EQ(resolved.index, c.index) << c.setting;
        // Exact float comparison works because the expected values are whole numbers, which a
        // float holds exactly.
        EXPECT_EQ(resolved.value, c.value) << c.setting;
    }
}

TEST(ParametersTest, RefusedSettingsSayWhy)
{
    // Parameter names may differ in case, but value names may not: "vennic rt" is refused.
    // Messages are compared whole, so the order of the suggested names counts too.
    const struct {
        const char* setting;
        std::string message;
    } cases[] = {
        {"Vesk Pool0_Gain", "param: give NAME=VALUE, not \"Vesk Pool0_Gain\""},
        {"=3", "param: give NAME=VALUE, not \"=3\""},
        {"Vesk Pool0_Gain=7", "param: Vesk Pool0_Gain: 7 is outside -100 to 6"},
        {"Vesk Pool0_Gain=-6dB", "param: Vesk Pool0_Gain: \"-6dB\" is no value"},
        {"Vesk Pool0_Gain=", "param: Vesk Pool0_Gain: \"\" is no value"},
        {"Vesk Pool0_Gain=nan", "param: Vesk Pool0_Gain: \"nan\" is no value"},
        {"Vesk Pool0_Gain=1.5n", "param: Vesk Pool0_Gain: a normalised value is 0n to 1n, not \"1.5n\""},
        {"Vesk Pool0_Pitch_Mode=vennic rt",
         "param: Vesk Pool0_Pitch_Mode: \"vennic rt\" is no value; its values: \"Resample\" \"Vennic RT\" \"Fixed\""},
        {"Vesk Pool0_Pitch_Mode=3", "param: Vesk Pool0_Pitch_Mode: 3 is outside 0 to 2"},
        // Two names match without case: neither is taken.
        {"fx mix=0", "param: unknown parameter \"fx mix\"; did you mean: Fx Mix, Fx MIX, Vesk Octave, "
                     "Vesk Pool0_Gain, Vesk Pool1_Gain"},
        {"Pool0_Gain=-6", "param: unknown parameter \"Pool0_Gain\"; did you mean: Vesk Pool0_Gain, "
                          "Vesk Pool1_Gain, Fx Mix, Fx MIX, Vesk Octave"},
    };
    for (const auto& c : cases) {
        ParameterValue resolved;
        std::string error;
        // Unlike the ASSERT above, a failure here lets the message check and the remaining rows
        // run.
        EXPECT_FALSE(PluginHost::ResolveParameter(kParameters, c.setting, resolved, error)) << c.setting;
        EXPECT_EQ(error, c.message) << c.setting;
    }
}

} // namespace
