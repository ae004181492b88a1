/*
 * Writes small preset documents in the old XML format to a scratch folder, loads them through the
 * preset file and compares the resulting parameters with the values expected in the current
 * format. Further tests pin the error messages for malformed documents, the accepted version
 * numbers and the size of the table that maps old parameters to current ones. The file object
 * keeps its contents between loads, so a test that loads more than once and looks at values resets
 * it first.
 */
#include "vesk/preset/LegacyPresetFileHandler.h"

#include "vesk/preset/PresetFile.h"

#include "frameworks/kvbase/util/io/FileTestSupport.h"
#include "vesk/preset/PresetTestSet.h"

#include "kvbase/util/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

namespace {

// The outer element carries the versions and the inner one is the category that holds the
// parameters. Both stay open here and kTail closes them, so a body goes in between.
const std::string kHead = "<?xml version=\"1.0\"?>\n<Vesk PresetVer=\"1\" PluginVer=\"1500\"><Vesk Enabled=\"1\">";
const std::string kTail = "</Vesk></Vesk>";

// Builds one old parameter element. Type and value are inserted without XML escaping, so they must
// not contain quotes or markup.
std::string Param(int element, int id, const char* type, const char* value)
{
    return "<Param ElementID=\"" + std::to_string(element) + "\" ParamID=\"" + std::to_string(id) + "\" Type=\"" +
           type + "\" Value=\"" + value + "\"/>";
}

// The filter envelope amount of the empty file: cutoff 800 Hz, depth 100 %.
const float kDefaultCutoffAmount = float(std::log(25.0) / std::log(20000.0 / 30.0));

// Turns decibels into a linear factor: -100 dB gives 0.00001 and 6 dB gives about 1.995.
float Amplitude(double dB)
{
    return float(std::pow(10.0, dB / 20.0));
}

class LegacyPresetFileHandlerTest : public ::testing::Test {
protected:
    // Replaces the scratch document and loads it. It does not reset the file object, and
    // exceptions from the load pass through to the test.
    void Load(const std::string& body, const std::string& head = kHead, const std::string& tail = kTail)
    {
        const std::string path = dir.Std("Old.xml");
        // The stream is a temporary that closes at the end of this statement, so the text is fully
        // written before the load opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << head << body << tail;
        file.Load(String(path.c_str()));
    }

    // Looks an entry up by element and parameter name. A missing key throws from at(), so a
    // misspelt name stops the test instead of comparing a default.
    Preset::PresetParamVariant Entry(const char* element, const char* id) const
    {
        return file.GetContents().Params().at(Preset::ParamKey(String(element), String(id)));
    }
    float Float(const char* element, const char* id) const
    {
        // The entry must be a float parameter that holds a value. An entry of another kind makes
        // std::get throw, and the two accessors below work the same way for their types.
        return *std::get<Preset::PresetFloatParam>(Entry(element, id)).value;
    }
    bool Bool(const char* element, const char* id) const
    {
        return *std::get<Preset::PresetBoolParam>(Entry(element, id)).value;
    }
    uint32_t Enum(const char* element, const char* id) const
    {
        return *std::get<Preset::PresetEnumParam>(Entry(element, id)).value;
    }

    FileTestSupport::ScratchFolder dir;
    // Declared before the file, which is built from pointers into this set, so that the set is
    // also destroyed after it.
    VeskPresetTest::PresetTestSet set;
    Preset::PresetFile file {set.presets.get(), set.metadata.get(), nullptr, nullptr};
};

struct Expected {
    const char* element;
    const char* id;
    // The alternative held here selects the accessor used for the comparison, so the literal's
    // suffix matters: 2u is checked as an enum and 38.0f as a float.
    std::variant<float, bool, uint32_t> value;
};

struct DocumentCase {
    const char* what;
    std::string body;
    // Lists just the entries that matter for the case. Others that change are not noticed.
    std::vector<Expected> expected;
};

// Element names that form the first half of a parameter key. Most expectations belong to one of
// these two elements.
const char* const V = "Vesk Element";
const char* const C = "EffectCanopy";

TEST_F(LegacyPresetFileHandlerTest, OldDocumentsBecomeTheCurrentValues)
{
    // Gains are converted relative to this floor of 0.00001. The default of 0 dB gives -(1 -
    // floor) / (1.995 - floor), about -0.501, and silence counts as amplitude 0, which leaves
    // floor / (1.995 - floor).
    const float floor = Amplitude(-100.0);
    // Synced values are turned round as 38 - n and held at 0: 10 becomes 28, while 40 becomes 0.
    // Cutoff depth is a share of the way from 800 Hz to a limit, taken as a logarithm over the
    // range from 30 to 20000 Hz: 100 % reaches 20000, a factor of 25, and -50 % goes half of the
    // 770 Hz down to 30, which is 415. The two velocity amounts multiply as percentages: 50 and 80
    // give 40.
    const std::vector<DocumentCase> cases = {
        {"no parameters: the old defaults, converted",
         "",
         {{V, "Filter_Mode", 2u},
          {V, "Pool0_Playback_Mode", 0u},
          {V, "Pool0_Loop_Enabled", true},
          {C, "Delay_TimeSyncedLeft", 38.0f},
          {V, "LFO0_Rate", 3.5f},
          {V, "ENV0_Attack", 1.0f},
          {V, "Mod_Velocity_Amplitude_Amount", 100.0f},
          {C, "FX Mode", 0u},
          {C, "Reverb_MasterEnabled", false},
          {C, "Reverb_SendEnabled", false},
          {C, "Delay_MasterEnabled", false},
          {C, "Chorus_SendEnabled", false},
          {V, "Filter_Cutoff_Target0_Amount", kDefaultCutoffAmount},
          {V, "Glide_Time", 0.0f},
          {V, "ENV0_Invert", true},
          {V, "ENV4_Invert", false},
          {V, "ENV0_AttackCurve", -1.0f},
          {V, "ENV4_AttackCurve", -1.318f},
          {V, "ENV4_ReleaseCurve", 3.909f},
          {V, "Pool0_Gain_Target0_Amount", -(1.0f - floor) / (Amplitude(6.0) - floor)},
          {"Global Element", "Global_Gain", -8.0f},
          {"Maximizer Element", "Amount", 0.0f}}},
        {"seconds become milliseconds",
         Param(1, 24, "Float", "0.25") + Param(1, 106, "Float", "0.5") + Param(1, 37, "Bool", "1"),
         {{V, "ENV0_Attack", 250.0f}, {V, "Glide_Time", 500.0f}}},
        {"sync switch before the sync rate",
         Param(1, 12, "Bool", "1") + Param(1, 8, "UInt", "10") + Param(1, 72, "Float", "9"),
         {{V, "LFO0_Sync", true}, {V, "LFO0_RateSync", 28.0f}, {V, "LFO0_Rate", 3.5f}}},
        {"sync rate before the sync switch",
         Param(1, 8, "UInt", "10") + Param(1, 12, "Bool", "1"),
         {{V, "LFO0_Sync", true}, {V, "LFO0_RateSync", 28.0f}}},
        {"sync switch without a rate",
         Param(1, 12, "Bool", "1"),
         {{V, "LFO0_Sync", true}, {V, "LFO0_RateSync", 35.0f}}},
        {"free LFO keeps its rate and the current sync state",
         Param(1, 73, "Float", "7.5") + Param(1, 9, "UInt", "10"),
         {{V, "LFO1_Rate", 7.5f}, {V, "LFO1_Sync", false}, {V, "LFO1_RateSync", 20.0f}}},
        {"a synced value above 38 lands on the range's low end, not near 4.29e9",
         Param(0, 1, "UInt", "40") + Param(1, 12, "Bool", "1") + Param(1, 8, "UInt", "4000000000"),
         {{C, "Delay_TimeSyncedLeft", 0.0f}, {V, "LFO0_RateSync", 0.0f}}},
        {"loop modes 4 and 7",
         Param(1, 1, "UInt", "4") + Param(1, 0, "UInt", "7"),
         {{V, "Pool1_Playback_Mode", 0u},
          {V, "Pool1_Loop_Enabled", false},
          {V, "Pool0_Playback_Mode", 2u},
          {V, "Pool0_Loop_Enabled", false}}},
        {"filter types map and an unknown one sets nothing", Param(1, 21, "UInt", "9"), {{V, "Filter_Mode", 16u}}},
        {"filter type above 9 keeps the old default", Param(1, 21, "UInt", "10"), {{V, "Filter_Mode", 2u}}},
        {"send mode with reverb on",
         Param(0, 0, "UInt", "1") + Param(0, 6, "Bool", "1"),
         {{C, "FX Mode", 1u},
          {C, "Reverb_SendEnabled", true},
          {C, "Reverb_MasterEnabled", false},
          {C, "Delay_SendEnabled", false}}},
        {"insert mode with delay on",
         Param(0, 0, "Bool", "1") + Param(0, 2, "Bool", "1"),
         {{C, "Delay_MasterEnabled", true}, {C, "Delay_SendEnabled", false}, {C, "Delay Cross Mix", true}}},
        {"velocity amounts multiply",
         Param(1, 91, "Float", "50") + Param(1, 92, "Float", "80"),
         {{V, "Mod_Velocity_Amplitude_Amount", 40.0f}}},
        {"velocity to amplitude off", Param(1, 27, "Bool", "0"), {{V, "Mod_Velocity_Amplitude_Amount", 0.0f}}},
        {"a gain below -400 dB counts as silence",
         Param(1, 0, "Float", "-400.5"),
         {{V, "Pool0_Gain_Target0_Amount", floor / (Amplitude(6.0) - floor)}}},
        {"a filter envelope depth of 0 keeps a tiny amount",
         Param(1, 105, "Float", "0"),
         {{V, "Filter_Cutoff_Target0_Amount", 1e-5f}}},
        {"a negative depth moves down and with the global LFO on goes to slot 1",
         Param(1, 105, "Float", "-50") + Param(1, 25, "Bool", "1"),
         {{V, "Filter_Cutoff_Target1_Amount", float(std::log(415.0 / 800.0) / std::log(20000.0 / 30.0))},
          {V, "Filter_Cutoff_Target0_Amount", 0.0f}}},
        {"dropped and unknown parameters leave the values alone",
         Param(1, 85, "Float", "12") + Param(1, 108, "Float", "1") + Param(3, 0, "Float", "5") +
             Param(4, 1, "Bool", "0"),
         {{V, "Filter_Mode", 2u}}},
        {"text values go in as written",
         Param(1, 0, "Float", "-12.5") + Param(2, 1, "Float", "0.25"),
         {{V, "Pool0_Gain", -12.5f}}},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, values set by the previous case would still be there and could hide a
        // missing default.
        file.ResetToDefaults();
        ASSERT_NO_THROW(Load(c.body));
        EXPECT_TRUE(file.IsFromLegacy());
        for (const Expected& e : c.expected) {
            SCOPED_TRACE(e.id);
            // The tolerance is relative, with a lower bound of 1e-9. An expected 0 would otherwise
            // allow no deviation at all, and for the tiny amount of 0.00001 the relative part
            // alone would be 1e-11.
            if (const float* f = std::get_if<float>(&e.value))
                EXPECT_NEAR(Float(e.element, e.id), *f, std::max(1e-6f * std::fabs(*f), 1e-9f));
            else if (const bool* b = std::get_if<bool>(&e.value))
                EXPECT_EQ(Bool(e.element, e.id), *b);
            else
                EXPECT_EQ(Enum(e.element, e.id), std::get<uint32_t>(e.value));
        }
    }
}

// The old reader gathers switches such as sync and effect mode while it loads. This test makes
// sure that they do not leak into the next document.
TEST_F(LegacyPresetFileHandlerTest, AFreshLoadForgetsThePreviousOne)
{
    // Turns on send mode, the reverb and the sync of the first LFO, each of which affects how
    // other parameters are converted.
    Load(Param(0, 0, "UInt", "1") + Param(0, 6, "Bool", "1") + Param(1, 12, "Bool", "1"));
    ASSERT_TRUE(Bool(C, "Reverb_SendEnabled"));
    file.ResetToDefaults();
    // Supplies the synced rate without its switch. A remembered switch would turn the 10 into 28,
    // where the unsynced default is 20.
    Load(Param(1, 8, "UInt", "10"));
    EXPECT_FALSE(Bool(C, "Reverb_SendEnabled"));
    EXPECT_EQ(Enum(C, "FX Mode"), 0u);
    EXPECT_FLOAT_EQ(Float(V, "LFO0_RateSync"), 20.0f); // not synced this time
}

TEST_F(LegacyPresetFileHandlerTest, RefusesBrokenOldDocuments)
{
    struct Case {
        const char* what;
        std::string head, body, tail;
        const char* message;
    };
    // Has the outer element but no category, so that the last two cases can leave it out or put
    // something else in its place.
    const std::string open = "<?xml version=\"1.0\"?>\n<Vesk PresetVer=\"1\" PluginVer=\"1500\">";
    // The first three cases fail on a single parameter, the last two on the category. In the last
    // one a comment with the text Vesk comes before a real element of that name, and the load is
    // still refused.
    const std::vector<Case> cases = {
        {"type in lower case", kHead, Param(1, 0, "float", "1"), kTail, "Invalid parameter type."},
        {"type missing", kHead, "<Param ElementID=\"1\" ParamID=\"0\" Value=\"1\"/>", kTail, "Invalid parameter type."},
        {"negative element", kHead, Param(-1, 0, "Float", "1"), kTail, "Invalid element ID."},
        {"no category", open, "", "</Vesk>", "Missing category: Vesk"},
        {"category is a comment", open, "<!--Vesk--><Vesk/>", "</Vesk>", "Category was not a valid XML element."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Load(c.body, c.head, c.tail);
            // Reached when the load raises nothing. An exception of a type other than Parse is not
            // caught below and fails the test as well.
            ADD_FAILURE() << "loaded";
        } catch (const Preset::Exception::Parse& e) {
            EXPECT_EQ(FileTestSupport::Std(e.Message()), c.message);
        }
    }
}

// Each row changes just the version attributes around an empty category. Preset version 1 loads
// with plugin versions 1000 and 1999, the two ends tried here, and is refused with 2500. Preset
// version 2 is refused even with a plugin version that would pass.
TEST_F(LegacyPresetFileHandlerTest, AcceptsOnlyTheOldVersions)
{
    struct Case {
        const char* versions;
        bool loads;
    };
    for (const Case& c : std::vector<Case> {{"PresetVer=\"1\" PluginVer=\"1000\"", true},
                                            {"PresetVer=\"1\" PluginVer=\"1999\"", true},
                                            {"PresetVer=\"2\" PluginVer=\"1500\"", false},
                                            {"PresetVer=\"1\" PluginVer=\"2500\"", false}}) {
        SCOPED_TRACE(c.versions);
        const std::string head = std::string("<?xml version=\"1.0\"?>\n<Vesk ") + c.versions + "><Vesk Enabled=\"1\">";
        bool loaded = true;
        // A refusal of any kind derived from the library's base exception counts. The message is
        // not checked here.
        try {
            Load("", head);
        } catch (const Exception::Base&) {
            loaded = false;
        }
        EXPECT_EQ(loaded, c.loads);
    }
}

// Walks the mapping table through its two steps: a type, element and id triple is first looked up
// as an old parameter, and that is then mapped to a current one, or to none if it was dropped.
TEST_F(LegacyPresetFileHandlerTest, TheTableMapsTheOldTriplesOnce)
{
    // The cast is unchecked, so the file's legacy reader has to be of exactly this class or one
    // derived from it.
    Preset::LegacyPresetFileHandler& handler = *static_cast<Preset::LegacyPresetFileHandler*>(file.GetLegacyReader());
    uint32_t mapped = 0;
    uint32_t converted = 0;
    // Tries 3 * 5 * 120 = 1800 triples. Most match no old parameter and are passed over, so an
    // entry outside these ranges would be missing from the totals.
    for (uint32_t type : {0u, 1u, 3u})
        for (int32_t element = 0; element < 5; ++element)
            for (int32_t id = 0; id < 120; ++id)
                if (const checked_value<uint32_t> legacy = handler.FindLegacyParam(type, element, id)) {
                    // Starts as true so that the check in the else branch proves the call cleared
                    // it for a parameter without a counterpart.
                    bool needsConversion = true;
                    if (handler.MapLegacyParam(*legacy, needsConversion)) {
                        ++mapped;
                        converted += needsConversion;
                    } else {
                        EXPECT_FALSE(needsConversion);
                    }
                }
    // Exact totals: a table entry added, removed or given a different conversion flag changes
    // them, so an intended change to the table has to update these numbers too.
    EXPECT_EQ(mapped, 158u);
    EXPECT_EQ(converted, 42u);

    // The same numbers under another type are another parameter.
    bool needsConversion = false;
    // Both results are dereferenced without a test, so the triples used from here on must exist in
    // the table. Element 1 with id 0 is a gain that is copied as it is under type 0, and a
    // playback mode that needs conversion under type 1.
    const checked_value<uint32_t> gain = handler.MapLegacyParam(*handler.FindLegacyParam(0, 1, 0), needsConversion);
    EXPECT_EQ(FileTestSupport::Std(handler.GetTargetParamId(*gain)), "Pool0_Gain");
    EXPECT_FALSE(needsConversion);
    const checked_value<uint32_t> loop = handler.MapLegacyParam(*handler.FindLegacyParam(1, 1, 0), needsConversion);
    EXPECT_EQ(FileTestSupport::Std(handler.GetTargetParamId(*loop)), "Pool0_Playback_Mode");
    EXPECT_TRUE(needsConversion);
    EXPECT_EQ(FileTestSupport::Std(handler.GetTargetParamId(
                  *handler.MapLegacyParam(*handler.FindLegacyParam(0, 1, 39), needsConversion))),
              "ENV3_Release");
}

} // namespace
