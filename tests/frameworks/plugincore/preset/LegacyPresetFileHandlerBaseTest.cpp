/*
 * Checks how an old XML preset layout is read into current preset contents through a handler's
 * overrides. The base class walks the file and asks the handler which old parameters and extra
 * bytes it knows, where they go now and whether they need converting; the test handler logs most
 * of these calls, so their order can be compared. Each test writes Old.xml to a scratch folder and
 * loads it through a preset file that owns such a handler. A table of broken files pins the
 * message of each parse error, and a last test uses the base handler with no overrides.
 */
#include "plugincore/preset/LegacyPresetFileHandlerBase.h"

#include "frameworks/kvbase/util/io/FileTestSupport.h"
#include "frameworks/plugincore/preset/PresetTestSupport.h"

#include "kvbase/util/Exception.h"

#include <tinyxml2.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>
#include <vector>

namespace {

// Old layout "OldPreset", params version 3, plug-in 1xxx. Old element 1's
// parameters 0-2: 0 is Synth Gain as text, 1 is Synth Mode converted (doubled),
// 2 has no counterpart. Extra bytes of old element 5 go to Fx, 7 to Synth
// (converted here), 6 has no name.
class TestLegacyHandler : public Preset::LegacyPresetFileHandlerBase {
public:
    TestLegacyHandler(Preset::PresetFileBase* file, std::vector<std::string>* log)
        : LegacyPresetFileHandlerBase(file), log_(log)
    {
    }

    String GetRootElementName() const override { return String("OldPreset"); }
    bool IsParamsVersionSupported(uint32_t version) const override { return version == 3; }
    uint32_t GetPluginVersion() const override { return 1500; }
    bool IsCategoryRequired(const String& category) const override { return category != "Effects"; }
    void BeginRead(const tinyxml2::XMLElement&, uint32_t pluginVersion) override
    {
        Log("begin " + std::to_string(pluginVersion));
    }
    void EndRead(uint32_t) override { Log("end"); }
    checked_value<uint32_t> FindLegacyParam(uint32_t type, int32_t elementId, int32_t paramId) const override
    {
        if (elementId != 1 || paramId > 2)
            return {};
        Log("find " + std::to_string(type) + " " + std::to_string(paramId));
        return static_cast<uint32_t>(paramId);
    }
    // The flag sends old parameter 1 through ConvertParam, while 0 is taken over as it stands; 2
    // gives an empty result and ends up in OnUnmappedParam.
    checked_value<uint32_t> MapLegacyParam(uint32_t legacy, bool& needsConversion) const override
    {
        needsConversion = legacy == 1;
        return legacy < 2 ? checked_value<uint32_t>(legacy) : checked_value<uint32_t>();
    }
    void ConvertParam(uint32_t target, float f, bool b, uint32_t u) override
    {
        Log("convert " + std::to_string(f) + " " + std::to_string(b) + " " + std::to_string(u));
        // Only the integer reading is stored, doubled; the float and bool readings are just
        // logged.
        SetParamUInt(target, u * 2);
    }
    void OnUnmappedParam(uint32_t legacy) override { Log("unmapped " + std::to_string(legacy)); }
    String GetTargetElement(uint32_t) const override { return String("Synth"); }
    String GetTargetParamId(uint32_t target) const override { return String(target == 0 ? "Gain" : "Mode"); }
    checked_value<String> GetExtraBytesElement(int32_t elementId) const override
    {
        if (elementId == 5)
            return String("Fx");
        if (elementId == 7)
            return String("Synth");
        return {};
    }
    bool ConvertExtraBytes(const String& element, std::vector<uint8_t>& bytes) override
    {
        Log(std::string("bytes ") + element.CStr() + " " + std::to_string(bytes.size()));
        return element == "Synth";
    }

private:
    void Log(const std::string& line) const { log_->push_back(line); }
    std::vector<std::string>* log_;
};

class LegacyPresetFileHandlerBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set.AssignDefaultCategories();
        // Set before Init, so the file already knows how to make its legacy reader when it
        // initialises.
        file.makeLegacyReader = [this](Preset::PresetFileBase* f) {
            return std::make_unique<TestLegacyHandler>(f, &log);
        };
        file.Init();
    }

    void LoadText(const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load opens the file.
        std::ofstream(dir.Std("Old.xml"), std::ios::binary) << text;
        file.Load(dir.Str("Old.xml"));
    }

    template <typename Entry> const Entry& EntryOf(const char* element, const char* param)
    {
        return std::get<Entry>(file.GetContents().Params().at({String(element), String(param)}));
    }

    FileTestSupport::ScratchFolder dir;
    // Declared before file and so destroyed after it: the handler made for file writes here
    // through a plain pointer.
    std::vector<std::string> log;
    PresetTest::TestSet set;
    PresetTest::TestPresetFile file {&set.presets};
};

// The root element is left open; each body built on this adds its content and the closing tag.
const std::string kOld = "<?xml version=\"1.0\"?><OldPreset PresetVer=\"3\" PluginVer=\"1999\" Comments=\"old\">";

TEST_F(LegacyPresetFileHandlerBaseTest, ReadsParamsThenExtraBytesOfEachCategoryBetweenTheBrackets)
{
    LoadText(kOld + "<Main Enabled=\"0\">"
                    "<ExtraBytes ElementID=\"7\" Data=\"AQID\"/>"
                    "<Param ElementID=\"1\" ParamID=\"0\" Value=\" 0.5\"/>"
                    "<Param ElementID=\"1\" ParamID=\"1\" Value=\"abc\"/>"
                    "<Param ElementID=\"1\" ParamID=\"2\" Value=\"1\"/>"
                    "<Param ElementID=\"9\" ParamID=\"0\" Value=\"1\"/>"
                    "<Param ParamID=\"1\" Value=\"1\"/>"
                    "<ExtraBytes ElementID=\"6\" Data=\"AQ==\"/>"
                    "<ExtraBytes ElementID=\"5\" Data=\"BAU=\"/>"
                    "</Main></OldPreset>");
    // The bytes of element 7 come first in the XML but are logged after the params. The text abc
    // reads as 0 in all three forms, so Mode becomes 0 * 2 = 0. Parameter 2 is looked up a second
    // time before it is reported as unmapped. Element 9 and the param without an element ID leave
    // no log line.
    EXPECT_EQ(log, (std::vector<std::string> {"begin 1999", "find 0 0", "find 0 1", "convert 0.000000 0 0", "find 0 2",
                                              "find 0 2", "unmapped 2", "bytes Synth 3", "bytes Fx 2", "end"}));
    EXPECT_TRUE(file.IsFromLegacy());
    EXPECT_EQ(file.GetFileType(), "OldPreset");
    EXPECT_EQ(file.GetFileProperty(String("Comments")), "old");
    EXPECT_FALSE(file.GetContents().categories.at(String("Main")));
    // The blank before 0.5 in the file does not stop it from being read.
    EXPECT_EQ(*EntryOf<Preset::PresetFloatParam>("Synth", "Gain").value, 0.5f);
    EXPECT_EQ(*EntryOf<Preset::PresetEnumParam>("Synth", "Mode").value, 0u);
    // The nameless element 6 is passed over; element 5 after it still lands.
    EXPECT_EQ(file.GetContents().extraBytes.at(String("Fx")).bytes, (std::vector<uint8_t> {4, 5}));
}

TEST_F(LegacyPresetFileHandlerBaseTest, SaveInPlaceWaitsUntilTheLegacyFlagIsCleared)
{
    LoadText(kOld + "<Main Enabled=\"1\"/></OldPreset>");
    // While the file still counts as legacy, this leaves the old layout on disk. Once the flag is
    // cleared, the same call writes the current layout, which the second file object reads back as
    // TestPreset.
    file.SaveInPlace(false);
    std::ifstream old(dir.Std("Old.xml"));
    std::string text((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<OldPreset"), std::string::npos);

    file.SetFromLegacy(false);
    file.SaveInPlace(false);
    PresetTest::TestPresetFile reread(&set.presets);
    reread.Init();
    reread.Load(dir.Str("Old.xml"));
    EXPECT_EQ(reread.GetFileType(), "TestPreset");
}

struct LegacyFailure {
    const char* name;
    std::string body;
    std::string message;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const LegacyFailure& c, std::ostream* out)
{
    *out << c.name;
}

class LegacyFailureTest : public LegacyPresetFileHandlerBaseTest,
                          public ::testing::WithParamInterface<LegacyFailure> {};

TEST_P(LegacyFailureTest, ThrowsTheListedParseError)
{
    // Caught by hand rather than with EXPECT_THROW because the message is compared too; an
    // exception of another type still fails the test.
    try {
        LoadText(GetParam().body);
        FAIL() << "loaded";
    } catch (const Preset::Exception::Parse& e) {
        EXPECT_EQ(e.Message(), GetParam().message.c_str());
    }
}

// The comment cases use an XML comment whose text equals the expected element name, so checking
// the node's value alone would let it through. ElementIdNegative has both IDs negative and expects
// the element's message, which fixes the order of the two checks. ParamIdNegative has no ElementID
// at all, so a missing one is no error by itself, and its value -7x counts as negative despite the
// trailing letter.
INSTANTIATE_TEST_SUITE_P(
    Table, LegacyFailureTest,
    ::testing::Values(
        LegacyFailure {"ParamsVersion", "<?xml version=\"1.0\"?><OldPreset PresetVer=\"2\" PluginVer=\"1500\"/>",
                       "Invalid params version, 2"},
        LegacyFailure {"PluginVersion", "<?xml version=\"1.0\"?><OldPreset PresetVer=\"3\" PluginVer=\"999\"/>",
                       "Invalid plugin version, 999"},
        LegacyFailure {"MissingRequiredCategory", kOld + "</OldPreset>", "Missing category: Main"},
        LegacyFailure {"CategoryComment", kOld + "<!--Main--><Main Enabled=\"1\"/></OldPreset>",
                       "Category was not a valid XML element."},
        LegacyFailure {"ParamComment", kOld + "<Main Enabled=\"1\"><!--Param--></Main></OldPreset>",
                       "Param was not a valid XML element."},
        LegacyFailure {"ExtraBytesComment", kOld + "<Main Enabled=\"1\"><!--ExtraBytes--></Main></OldPreset>",
                       "ExtraBytes was not a valid XML element."},
        LegacyFailure {"ElementIdNegative",
                       kOld + "<Main Enabled=\"1\"><Param ElementID=\"-1\" ParamID=\"-1\"/></Main></OldPreset>",
                       "Invalid element ID."},
        LegacyFailure {"ParamIdNegative", kOld + "<Main Enabled=\"1\"><Param ParamID=\"-7x\"/></Main></OldPreset>",
                       "Invalid parameter ID."},
        LegacyFailure {"ExtraBytesElementNegative",
                       kOld + "<Main Enabled=\"1\"><ExtraBytes ElementID=\"-3\"/></Main></OldPreset>",
                       "Invalid element ID."}),
    [](const ::testing::TestParamInfo<LegacyFailure>& info) { return std::string(info.param.name); });

// Without a reader factory the file still has a legacy reader, but one with no root name that
// accepts no version. Neither params version 3 nor plug-in version 1500 is accepted here, and the
// plug-in version is the one reported.
TEST(LegacyPresetFileHandlerBaseAloneTest, RefusesEveryLegacyFile)
{
    PresetTest::TestSet set;
    PresetTest::TestPresetFile file(&set.presets);
    file.Init();
    ASSERT_TRUE(file.GetLegacyReader());
    EXPECT_TRUE(file.GetLegacyRootName().IsEmpty());
    EXPECT_FALSE(file.IsValidLegacyPresetVersion(3));
    FileTestSupport::ScratchFolder dir;
    std::ofstream(dir.Std("Old.xml")) << "<?xml version=\"1.0\"?><OldPreset PresetVer=\"3\" PluginVer=\"1500\"/>";
    try {
        file.Load(dir.Str("Old.xml"));
        FAIL();
    } catch (const Preset::Exception::Parse& e) {
        EXPECT_EQ(e.Message(), "Invalid plugin version, 1500");
    }
}

} // namespace
