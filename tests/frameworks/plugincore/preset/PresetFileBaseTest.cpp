/*
 * These tests run a preset file object against a two-element set: values go from parameters into a
 * contents object, out as XML in a scratch folder, and back through Load and Apply. The fixture
 * owns the folder, the set and one initialised file that points at the set's preset interface.
 * Helpers write raw XML, so a test can feed Load text that Save would not produce. A table of
 * broken documents pins down the error type and message of each failure. The last test forks a
 * process and kills it while it is saving.
 */
#include "plugincore/preset/PresetFileBase.h"

#include "frameworks/kvbase/util/io/FileTestSupport.h"
#include "frameworks/plugincore/preset/PresetTestSupport.h"

#include "kvbase/util/Exception.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <variant>

namespace {

using PresetTest::TestPresetFile;
using PresetTest::TestSet;

// Ends inside the open root element, so a body and kTail must follow to make a whole document; one
// failure case leaves them off on purpose.
const std::string kHead = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<TestPreset PresetVer=\"1\" PluginVer=\"2010\">";
const std::string kTail = "</TestPreset>";
// Both categories are enabled in the default contents, so a document without one of these elements
// is refused with "Missing category".
const std::string kCategories = "<Effects Enabled=\"1\"/><Main Enabled=\"1\"/>";

std::string Doc(const std::string& body)
{
    return kHead + body + kTail;
}

// Binary mode keeps line ends as they are on disk, so the result can be compared byte for byte.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces an earlier file of that name. The stream closes on return, so a Load right after sees
// the full text.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Both lookups throw on a mistake, at() on an unknown key and std::get on the wrong kind of entry,
// so a mistyped test fails loudly. The reference points into the contents and lives only as long
// as they do.
template <typename Entry>
const Entry& EntryOf(const Preset::PresetContents& contents, const char* element, const char* param)
{
    return std::get<Entry>(contents.Params().at(Preset::ParamKey(String(element), String(param))));
}

class PresetFileBaseTest : public ::testing::Test {
protected:
    // Categories are assigned first because Init builds the file's contents from them; tests use
    // the entries of "Main" and "Effects" straight afterwards.
    void SetUp() override
    {
        set.AssignDefaultCategories();
        file.Init();
    }

    std::string PathOf(const std::string& name) const { return dir.Std(name); }

    // Loads the text from a file of that name.
    void LoadText(const std::string& text, const std::string& name = "In.xml")
    {
        WriteText(PathOf(name), text);
        file.Load(String(PathOf(name).c_str()));
    }

    // std::get throws if the parameter holds another kind, so this also checks that it is a float.
    float Float(const char* element, const char* param)
    {
        return std::get<float>(set.GetElement(String(element))->GetParamValue(1, String(param)));
    }
    uint32_t Enum(const char* element, const char* param)
    {
        return std::get<uint32_t>(set.GetElement(String(element))->GetParamValue(1, String(param)));
    }
    bool Bool(const char* element, const char* param)
    {
        return std::get<bool>(set.GetElement(String(element))->GetParamValue(1, String(param)));
    }
    // The argument's type picks the variant's alternative, so callers write 3u for an enumeration,
    // 1.5f for a float and true for a switch.
    void Set(const char* element, const char* param, DSP::ElementParamValue value)
    {
        set.GetElement(String(element))->SetParamValue(1, String(param), value);
    }

    // The order matters: file keeps a pointer into set, so set must be constructed before it and
    // destroyed after it.
    FileTestSupport::ScratchFolder dir;
    TestSet set;
    TestPresetFile file {&set.presets};
};

// Saves changed values, resets the set, then loads through a second file object, so only the file
// on disk can bring the values back.
TEST_F(PresetFileBaseTest, RoundTripReproducesEverySavedValueAndTheExtraBytes)
{
    // Each value differs from its default, and the fractions are exact in binary, so they can be
    // compared with == after the trip through text.
    Set("Synth", "Cutoff", 440.25f);
    Set("Synth", "Gain", 1.5f);
    Set("Synth", "Mode", 3u);
    Set("Synth", "On", true);
    Set("Synth", "Scale", 3.0f);
    Set("Fx", "Mix", 0.125f);
    // Zero and bytes above 127 show that the data is carried as binary, not as a C string.
    set.fx->state = {7, 0, 255, 128};
    Preset::PresetContents captured;
    ASSERT_TRUE(set.presets.CaptureContents(captured));
    // With true as the last argument the save stamps LastModified; the exact-document test passes
    // false and gets no such attribute.
    file.Save(String(PathOf("Pad.xml").c_str()), captured, true);
    EXPECT_FALSE(file.GetFileProperty(String("LastModified")).IsEmpty());

    // Back to the defaults, then the file again.
    Preset::PresetContents defaults;
    // Applying the defaults also replaces the extra bytes, by the element's cached ones.
    set.presets.BuildDefaultContents(defaults);
    set.presets.Apply(defaults);
    // Neither the value set before saving (3) nor the default (1), so a preset that touched Scale
    // either way would show.
    Set("Synth", "Scale", 2.0f);
    // Proves the reset took effect; without it the checks after loading could pass on leftover
    // values.
    ASSERT_EQ(Float("Synth", "Gain"), 1.0f);
    ASSERT_EQ(set.fx->state, (std::vector<uint8_t> {9, 9}));

    TestPresetFile loaded(&set.presets);
    loaded.Init();
    loaded.Load(String(PathOf("Pad.xml").c_str()));
    set.presets.Apply(loaded.GetContents());
    // The name is the file name without folder and extension, and the type is the root element's
    // name.
    EXPECT_EQ(loaded.GetName(), "Pad");
    EXPECT_EQ(loaded.GetFileType(), "TestPreset");
    EXPECT_EQ(Float("Synth", "Cutoff"), 440.25f);
    EXPECT_EQ(Float("Synth", "Gain"), 1.5f);
    EXPECT_EQ(Enum("Synth", "Mode"), 3u);
    EXPECT_TRUE(Bool("Synth", "On"));
    EXPECT_EQ(Float("Fx", "Mix"), 0.125f);
    EXPECT_EQ(set.fx->state, (std::vector<uint8_t> {7, 0, 255, 128}));
    // Kept in the settings store, so never in a preset.
    EXPECT_EQ(Float("Synth", "Scale"), 2.0f);
    EXPECT_EQ(loaded.GetFileProperty(String("LastModified")), file.GetFileProperty(String("LastModified")));
}

// Pins the whole text: attribute order, indentation, escaping, number formats, and what is left
// out.
TEST_F(PresetFileBaseTest, WritesTheExactDocument)
{
    // A reference to the file's own contents, so the edits below and the clamping done by Save act
    // on the same object.
    Preset::PresetContents& contents = file.GetContents();
    // Above Gain's maximum of 2, so it is written as 2.00000000.
    std::get<Preset::PresetFloatParam>(contents.Params().at({String("Synth"), String("Gain")})).value = 5.0f;
    std::get<Preset::PresetEnumParam>(contents.Params().at({String("Synth"), String("Mode")})).value = 2u;
    std::get<Preset::PresetBoolParam>(contents.Params().at({String("Synth"), String("On")})).value = true;
    // Within 1e-5 of the default: left out.
    std::get<Preset::PresetFloatParam>(contents.Params().at({String("Fx"), String("Mix")})).value = 0.500001f;
    // Chosen to reach the last two base64 digits: FB FF 00 splits into 62, 63, 60, 0, giving
    // "+/8A", and the single 41 gives "QQ" with two padding signs.
    contents.extraBytes.at(String("Fx")).bytes = {0xFB, 0xFF, 0x00, 0x41};
    // A disabled category still writes its parameters; just the Enabled attribute changes to 0.
    contents.categories.at(String("Main")) = false;
    // The fields run name, ID, scale, minimum, maximum, default, value, direction, so the 2 is the
    // scale, although the file writes Scale after Value. The name holds & and quotes to test
    // escaping.
    contents.sliders.push_back({String("Tone & \"air\""), 3, 2, -1.0f, 1.0f, 0.0f, 0.25f, true});
    contents.checkBoxes.push_back({String("Lock"), 0, true});
    file.SetComments(String("Warm <pad>"));
    file.Save(String(PathOf("Out.xml").c_str()), contents, false);

    // Cutoff is missing because it still has its default of 1000. Effects comes before Main
    // although Main was added to the metadata first.
    EXPECT_EQ(ReadText(PathOf("Out.xml")),
              "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
              "<TestPreset PresetVer=\"1\" PluginVer=\"2010\" PluginBuild=\"363\" Comments=\"Warm &lt;pad&gt;\">\n"
              "    <Sliders>\n"
              "        <Slider Name=\"Tone &amp; &quot;air&quot;\" SliderID=\"3\" Min=\"-1.000000\" Max=\"1.000000\" "
              "Default=\"0.000000\" Value=\"0.250000\" Scale=\"2\" BiDirectional=\"1\"/>\n"
              "    </Sliders>\n"
              "    <CheckBoxes>\n"
              "        <CheckBox Name=\"Lock\" CheckboxID=\"0\" Value=\"1\"/>\n"
              "    </CheckBoxes>\n"
              "    <Effects Enabled=\"1\">\n"
              "        <ExtraBytes ElementID=\"Fx\" Data=\"+/8AQQ==\"/>\n"
              "    </Effects>\n"
              "    <Main Enabled=\"0\">\n"
              "        <Param ElementID=\"Synth\" ParamID=\"Gain\" Value=\"2.00000000\"/>\n"
              "        <Param ElementID=\"Synth\" ParamID=\"Mode\" Value=\"2\"/>\n"
              "        <Param ElementID=\"Synth\" ParamID=\"On\" Value=\"1\"/>\n"
              "    </Main>\n"
              "</TestPreset>\n");
    // The clamped value is the one the contents keep.
    EXPECT_EQ(*EntryOf<Preset::PresetFloatParam>(file.GetContents(), "Synth", "Gain").value, 2.0f);
}

// Nothing is changed before saving, so each parameter found in the text is one that a normal save
// would leave out for being at its default.
TEST_F(PresetFileBaseTest, VerboseWritesEveryParameterWithUnitsAndRange)
{
    file.SetVerbose(true);
    file.Save(String(PathOf("Verbose.xml").c_str()), file.GetContents(), false);
    const std::string text = ReadText(PathOf("Verbose.xml"));
    // The range is printed with six decimals and the value with eight. Units is written even when
    // it is empty.
    EXPECT_NE(text.find("<Param ElementID=\"Fx\" ParamID=\"Mix\" Units=\"\" Min=\"0.000000\" Max=\"1.000000\" "
                        "Value=\"0.50000000\"/>"),
              std::string::npos)
        << text;
    // Enumerations get a range but no units, and switches get neither.
    EXPECT_NE(text.find("<Param ElementID=\"Synth\" ParamID=\"Mode\" Min=\"0\" Max=\"3\" Value=\"1\"/>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Param ElementID=\"Synth\" ParamID=\"On\" Value=\"0\"/>"), std::string::npos) << text;
    // Cached bytes of the defaults.
    EXPECT_NE(text.find("<ExtraBytes ElementID=\"Fx\" Data=\"CQk=\"/>"), std::string::npos) << text;
}

// One row of the failure table. Rows use aggregate initialisation, so the field order must match
// them.
struct FailureCase {
    // Also becomes the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    std::string text;
    // Which of the three exception types Load must throw.
    enum Kind { kFileIO, kParse, kValue } kind;
    std::string message; // for kFileIO: the start of the reader's description
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of a dump
// of its bytes.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

// Gives each table row the same fresh folder, set and initialised file that the plain tests get.
class PresetFileFailureTest : public PresetFileBaseTest, public ::testing::WithParamInterface<FailureCase> {};

// Each handler checks the kind as well as the message, so the right text in the wrong exception
// type still fails. An exception of some other type escapes and is reported by GoogleTest.
TEST_P(PresetFileFailureTest, ThrowsTheListedError)
{
    const FailureCase& c = GetParam();
    WriteText(PathOf("Bad.xml"), c.text);
    try {
        file.Load(String(PathOf("Bad.xml").c_str()));
        // Reached only when Load accepted the document, which no row allows.
        FAIL() << "loaded";
    } catch (const Util::Exception::FileIO& e) {
        EXPECT_EQ(c.kind, FailureCase::kFileIO) << e.Message();
        // rfind with position 0 can match only at the start, so this is a prefix test; the rest of
        // the reader's description is left open.
        EXPECT_EQ(std::string(e.Message().CStr()).rfind(c.message, 0), 0u) << e.Message();
    } catch (const Preset::Exception::Parse& e) {
        EXPECT_EQ(c.kind, FailureCase::kParse) << e.Message();
        EXPECT_EQ(e.Message(), c.message.c_str());
        // Parse errors must name a line in the document; for value errors just the message is
        // checked.
        EXPECT_GT(e.Line(), 0);
    } catch (const Preset::Exception::Value& e) {
        EXPECT_EQ(c.kind, FailureCase::kValue) << e.Message();
        EXPECT_EQ(e.Message(), c.message.c_str());
    }
}

// A complete, valid slider for tests that load successfully. The failure table spells out its own
// attributes, so that each row can drop or spoil one.
const std::string kSlider = "Name=\"S\" SliderID=\"1\" Min=\"0\" Max=\"1\" Default=\"0\" Value=\"0\" Scale=\"0\"";

// The rest of the document is valid, so the slider's attributes are the only possible cause of an
// error.
std::string WithSlider(const std::string& attributes)
{
    return Doc("<Sliders><Slider " + attributes + "/></Sliders>" + kCategories);
}

// The rows follow the document from reader errors through the header, sliders and check boxes to
// categories and parameters. Some fix the order of checks: with both versions bad, the plug-in
// version is reported, since 1000 / 1000 is 1 and not 2. A missing PresetVer is reported as
// version 0. The rows with comments work because a comment's node value is its text, so
// <!--Sliders--> is found under the name Sliders and then refused for not being an element.
INSTANTIATE_TEST_SUITE_P(
    Table, PresetFileFailureTest,
    ::testing::Values(
        FailureCase {"Unparsable", kHead + "<Main", FailureCase::kFileIO, "Error=XML_ERROR"},
        FailureCase {"Empty", "", FailureCase::kFileIO, "Error=XML_ERROR_EMPTY_DOCUMENT"},
        FailureCase {"NoRoot", "<?xml version=\"1.0\"?><!-- nothing -->", FailureCase::kParse, "Missing root element."},
        FailureCase {"NoDeclaration", "<TestPreset PresetVer=\"1\" PluginVer=\"2010\"/>", FailureCase::kParse,
                     "Invalid xml version, . Expected 1.0."},
        FailureCase {"OtherXmlVersion", "<?xml version=\"1.1\"?><TestPreset PresetVer=\"1\" PluginVer=\"2010\"/>",
                     FailureCase::kParse, "Invalid xml version, 1.1. Expected 1.0."},
        FailureCase {"BothVersionsRejected", "<?xml version=\"1.0\"?><X PresetVer=\"7\" PluginVer=\"1000\"/>",
                     FailureCase::kParse, "Invalid plugin version, 1000"},
        FailureCase {"PresetVersionMissing", "<?xml version=\"1.0\"?><X PluginVer=\"2010\"/>", FailureCase::kParse,
                     "Invalid params version, 0"},
        FailureCase {"SlidersComment", Doc("<!--Sliders--><Sliders/>" + kCategories), FailureCase::kParse,
                     "Sliders was not a valid XML element."},
        FailureCase {"SliderComment", Doc("<Sliders><!--Slider--></Sliders>" + kCategories), FailureCase::kParse,
                     "Slider was not a valid XML element."},
        FailureCase {"SliderIdMissing",
                     WithSlider("Name=\"S\" Min=\"0\" Max=\"1\" Default=\"0\" Value=\"0\" Scale=\"0\""),
                     FailureCase::kParse, "Invalid slider ID."},
        FailureCase {"SliderIdNegative",
                     WithSlider("Name=\"S\" SliderID=\"-2\" Min=\"0\" Max=\"1\" Default=\"0\" Value=\"0\" Scale=\"0\""),
                     FailureCase::kParse, "Invalid slider ID."},
        FailureCase {"ScaleMissing",
                     WithSlider("Name=\"S\" SliderID=\"1\" Min=\"0\" Max=\"1\" Default=\"0\" Value=\"0\""),
                     FailureCase::kParse, "Invalid scale type."},
        FailureCase {"ScaleFour",
                     WithSlider("Name=\"S\" SliderID=\"1\" Min=\"0\" Max=\"1\" Default=\"0\" Value=\"0\" Scale=\"4\""),
                     FailureCase::kParse, "Invalid scale type."},
        FailureCase {"ScaleMinusOne",
                     WithSlider("Name=\"S\" SliderID=\"1\" Min=\"0\" Max=\"1\" Default=\"0\" Value=\"0\" Scale=\"-1\""),
                     FailureCase::kParse, "Invalid scale type."},
        FailureCase {"SliderMin",
                     WithSlider("SliderID=\"1\" Min=\"a\" Max=\"1\" Default=\"0\" Value=\"0\" Scale=\"0\""),
                     FailureCase::kValue, "Invalid min."},
        FailureCase {"SliderMax", WithSlider("SliderID=\"1\" Min=\"0\" Max=\"\" Default=\"0\" Value=\"0\" Scale=\"0\""),
                     FailureCase::kValue, "Invalid max."},
        FailureCase {"SliderDefault", WithSlider("SliderID=\"1\" Min=\"0\" Max=\"1\" Value=\"0\" Scale=\"0\""),
                     FailureCase::kValue, "Invalid default."},
        FailureCase {"SliderValue",
                     WithSlider("SliderID=\"1\" Min=\"0\" Max=\"1\" Default=\"0\" Value=\"1x\" Scale=\"0\""),
                     FailureCase::kValue, "Invalid value."},
        FailureCase {"CheckBoxesComment", Doc("<!--CheckBoxes-->" + kCategories), FailureCase::kParse,
                     "CheckBoxes was not a valid XML element."},
        FailureCase {"CheckBoxComment", Doc("<CheckBoxes><!--CheckBox--></CheckBoxes>" + kCategories),
                     FailureCase::kParse, "Checkbox was not a valid XML element."},
        FailureCase {"CheckBoxIdMissing", Doc("<CheckBoxes><CheckBox Value=\"1\"/></CheckBoxes>" + kCategories),
                     FailureCase::kParse, "Invalid checkbox ID."},
        FailureCase {"CheckBoxValue",
                     Doc("<CheckBoxes><CheckBox CheckboxID=\"0\" Value=\"2\"/></CheckBoxes>" + kCategories),
                     FailureCase::kValue, "Invalid boolean value."},
        FailureCase {"CategoryComment", Doc("<!--Main--><Effects Enabled=\"1\"/><Main Enabled=\"1\"/>"),
                     FailureCase::kParse, "Category was not a valid XML element."},
        FailureCase {"CategoryMissing", Doc("<Effects Enabled=\"1\"/>"), FailureCase::kParse, "Missing category: Main"},
        FailureCase {"ParamComment", Doc("<Effects Enabled=\"1\"/><Main Enabled=\"1\"><!--Param--></Main>"),
                     FailureCase::kParse, "Parameter was not a valid XML element."},
        FailureCase {"ExtraBytesComment",
                     Doc("<Effects Enabled=\"1\"><!--ExtraBytes--></Effects><Main Enabled=\"1\"/>"),
                     FailureCase::kParse, "Extra bytes was not a valid XML element."},
        FailureCase {"EnumNotANumber",
                     Doc("<Effects Enabled=\"1\"/><Main Enabled=\"1\"><Param ElementID=\"Synth\" ParamID=\"Mode\" "
                         "Value=\"-1\"/></Main>"),
                     FailureCase::kValue, "Invalid uint value."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Text by the entry's kind: what does not parse leaves floats and bools alone
// and is an error only for enumerations.
TEST_F(PresetFileBaseTest, SetsValuesFromTextByTheEntrysKind)
{
    struct Case {
        const char* param;
        const char* text;
        const char* stored; // null: unchanged; "throw": Invalid uint value.
    };
    // Blanks around a number are dropped and a comma counts as the decimal point, so "1,5" gives
    // 1.5, while trailing letters reject the whole text. Mode stores 7 although its range ends at
    // 3: setting from text does not clamp.
    const Case cases[] = {
        {"Gain", " 1.25 ", "1.25"}, {"Gain", "1,5", "1.5"}, {"Gain", "loud", nullptr}, {"Gain", "", nullptr},
        {"Gain", "1.5x", nullptr},  {"On", "1", "1"},       {"On", "2", nullptr},      {"On", "true", nullptr},
        {"Mode", " 7 ", "7"},       {"Mode", "+7", "7"},    {"Mode", "-7", "throw"},   {"Mode", "x", "throw"},
        {"Mode", "", "throw"},
    };
    for (const Case& c : cases) {
        // Each case starts from the defaults, so "unchanged" cannot be met by a value left from
        // the case before.
        file.ResetToDefaults();
        const auto key = Preset::ParamKey(String("Synth"), String(c.param));
        // A copy, not a reference, because the setter changes the entry in place.
        const Preset::PresetParamVariant before = file.GetContents().Params().at(key);
        if (c.stored && std::string(c.stored) == "throw") {
            EXPECT_THROW(file.SetParamValueText(String("Synth"), String(c.param), String(c.text)),
                         Preset::Exception::Value)
                << c.param << " " << c.text;
            continue;
        }
        file.SetParamValueText(String("Synth"), String(c.param), String(c.text));
        const Preset::PresetParamVariant& after = file.GetContents().Params().at(key);
        // Prints whichever kind the entry holds, so one string comparison serves all cases; a bool
        // prints as 0 or 1.
        const auto show = [](const Preset::PresetParamVariant& entry) {
            return std::visit(
                [](const auto& e) {
                    std::ostringstream out;
                    out << *e.value;
                    return out.str();
                },
                entry);
        };
        EXPECT_EQ(show(after), c.stored ? std::string(c.stored) : show(before)) << c.param << " '" << c.text << "'";
    }

    // A setter of another kind, or an unknown key, changes nothing.
    file.ResetToDefaults();
    // Gain is a float and Mode an enumeration, so both setters meet the wrong kind of entry. The
    // two calls after them use keys that do not exist.
    file.SetBoolParamValue(String("Synth"), String("Gain"), true);
    file.SetFloatParamValue(String("Synth"), String("Mode"), 2.0f);
    file.SetEnumParamValue(String("Synth"), String("Nope"), 2);
    file.SetExtraBytes(String("Nobody"), {1});
    EXPECT_EQ(*EntryOf<Preset::PresetFloatParam>(file.GetContents(), "Synth", "Gain").value, 1.0f);
    EXPECT_EQ(*EntryOf<Preset::PresetEnumParam>(file.GetContents(), "Synth", "Mode").value, 1u);
    // Cutoff, Gain, Mode and On of Synth plus Mix of Fx. Scale is not counted, since it lives in
    // the settings store.
    EXPECT_EQ(file.GetContents().Params().size(), 5u);
    EXPECT_EQ(file.GetContents().extraBytes.count(String("Nobody")), 0u);
}

// The counterpart of the comment rows in the failure table: a comment named like an element is an
// error when it comes first, but is skipped when it follows a real element.
TEST_F(PresetFileBaseTest, FindsNodesByNameOfAnyKindButPassesCommentsAfterTheElement)
{
    // The second Gain sits behind a comment, so reading must carry on past it to reach 0.75.
    LoadText(Doc("<Sliders><Slider " + kSlider +
                 "/><!--Slider--></Sliders>"
                 "<Effects Enabled=\"1\"><ExtraBytes ElementID=\"Fx\" Data=\"AQ==\"/><!--ExtraBytes--></Effects>"
                 "<Main Enabled=\"1\"><Param ElementID=\"Synth\" ParamID=\"Gain\" Value=\"0.5\"/><!--Param-->"
                 "<Param ElementID=\"Synth\" ParamID=\"Gain\" Value=\"0.75\"/></Main><!--Main-->"));
    EXPECT_EQ(file.GetContents().sliders.size(), 1u);
    EXPECT_EQ(file.GetContents().extraBytes.at(String("Fx")).bytes, (std::vector<uint8_t> {1}));
    // A duplicated parameter takes the later value.
    EXPECT_EQ(*EntryOf<Preset::PresetFloatParam>(file.GetContents(), "Synth", "Gain").value, 0.75f);
}

// One document mixes readable, unknown and malformed entries; each is checked in the contents, and
// some again in the text saved from them.
TEST_F(PresetFileBaseTest, ReadsWhatTheContentsHoldAndLeavesTheRest)
{
    // Blanks and the line break inside Data are ignored, leaving "AQI=", which decodes to the
    // bytes 1 and 2.
    LoadText(Doc("<Sliders><Slider " + kSlider +
                 " BiDirectional=\"2\"/></Sliders>"
                 "<Effects Enabled=\"0\"><ExtraBytes ElementID=\"Fx\" Data=\" A Q\nI=\"/>"
                 "<ExtraBytes ElementID=\"Ghost\" Data=\"\"/></Effects>"
                 "<Main Enabled=\"1\"><Param ElementID=\"Synth\" ParamID=\"Gain\" Value=\"0,25\"/>"
                 "<Param ElementID=\"Synth\" ParamID=\"Nope\" Value=\"1\"/>"
                 "<Param ElementID=\"Nobody\" ParamID=\"Gain\" Value=\"1\"/>"
                 "<Param ElementID=\"Synth\" ParamID=\"Cutoff\" Value=\"loud\"/>"
                 "<Param ElementID=\"Synth\" ParamID=\"On\" Value=\"2\"/>"
                 "<Param ElementID=\"Synth\" ParamID=\"Mode\" Value=\" +2 \"/></Main>"));
    const Preset::PresetContents& c = file.GetContents();
    EXPECT_TRUE(c.sliders.at(0).biDirectional);
    // Enabled="0" in the document turns the category off in the contents, yet its bytes are still
    // read.
    EXPECT_FALSE(c.categories.at(String("Effects")));
    EXPECT_EQ(c.extraBytes.at(String("Fx")).bytes, (std::vector<uint8_t> {1, 2}));
    // Extra bytes of an unknown element are kept together with their category, unlike unknown
    // parameters, which are dropped.
    EXPECT_EQ(c.extraBytes.at(String("Ghost")).category, "Effects");
    EXPECT_TRUE(c.extraBytes.at(String("Ghost")).bytes.empty());
    EXPECT_EQ(*EntryOf<Preset::PresetFloatParam>(c, "Synth", "Gain").value, 0.25f);
    // "loud" is not a number, so Cutoff keeps its default; in the same way "2" leaves On at false.
    EXPECT_EQ(*EntryOf<Preset::PresetFloatParam>(c, "Synth", "Cutoff").value, 1000.0f);
    EXPECT_FALSE(*EntryOf<Preset::PresetBoolParam>(c, "Synth", "On").value);
    EXPECT_EQ(*EntryOf<Preset::PresetEnumParam>(c, "Synth", "Mode").value, 2u);
    EXPECT_EQ(c.Params().count({String("Synth"), String("Nope")}), 0u);
    // No LastUsed in the file: none after reading it.
    EXPECT_TRUE(file.GetFileProperty(String("LastUsed")).IsEmpty());

    // A disabled category is written like the others; empty bytes are not.
    file.Save(String(PathOf("Again.xml").c_str()), file.GetContents(), false);
    const std::string text = ReadText(PathOf("Again.xml"));
    EXPECT_NE(text.find("<Effects Enabled=\"0\">\n        <ExtraBytes ElementID=\"Fx\" Data=\"AQI=\"/>"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Ghost"), std::string::npos) << text;
    // The 2 that was read as true is written back as 1.
    EXPECT_NE(text.find("BiDirectional=\"1\""), std::string::npos) << text;
}

// Here the flag is off in the contents before loading. The document has no Main element, which
// would otherwise raise "Missing category: Main".
TEST_F(PresetFileBaseTest, DisabledCategoriesAreNeitherLookedForNorRead)
{
    file.GetContents().categories.at(String("Main")) = false;
    LoadText(Doc("<Effects Enabled=\"1\"/>"));
    EXPECT_FALSE(file.GetContents().categories.at(String("Main")));
}

// Loading keeps out-of-range numbers as they are; the limits take hold when the contents are
// applied to the parameters.
TEST_F(PresetFileBaseTest, OutsideValuesReachTheParametersClamped)
{
    // 1e39 is beyond the largest float, about 3.4e38, and 4294967295 is the largest 32-bit
    // unsigned value, so both test the edges of the conversion.
    LoadText(Doc("<Effects Enabled=\"1\"><Param ElementID=\"Fx\" ParamID=\"Mix\" Value=\"-inf\"/></Effects>"
                 "<Main Enabled=\"1\"><Param ElementID=\"Synth\" ParamID=\"Gain\" Value=\"inf\"/>"
                 "<Param ElementID=\"Synth\" ParamID=\"Cutoff\" Value=\"1e39\"/>"
                 "<Param ElementID=\"Synth\" ParamID=\"Mode\" Value=\"4294967295\"/></Main>"));
    set.presets.Apply(file.GetContents());
    EXPECT_EQ(Float("Synth", "Gain"), 2.0f);
    EXPECT_EQ(Float("Synth", "Cutoff"), 20000.0f);
    EXPECT_EQ(Float("Fx", "Mix"), 0.0f);
    EXPECT_EQ(Enum("Synth", "Mode"), 3u);

    // "nan" is not a number: the value stays.
    LoadText(Doc("<Effects Enabled=\"1\"/><Main Enabled=\"1\"><Param ElementID=\"Synth\" ParamID=\"Gain\" "
                 "Value=\"nan\"/></Main>"));
    // Still infinite from the first load, which shows two things: Apply did not write the clamped
    // 2.0 back into the contents, and a second Load does not reset them first.
    EXPECT_TRUE(std::isinf(*EntryOf<Preset::PresetFloatParam>(file.GetContents(), "Synth", "Gain").value));
}

TEST_F(PresetFileBaseTest, RefusesFilesAboveTheSizeLimitWithoutReadingThem)
{
    {
        // The block closes the new, empty file before its size is changed.
        std::ofstream out(PathOf("Huge.xml"), std::ios::binary);
    }
    // Grows the file to one byte over the limit, the smallest size that must be refused, without
    // writing the data here.
    std::filesystem::resize_file(PathOf("Huge.xml"), Preset::PresetFileBase::kMaxFileBytes + 1);
    EXPECT_THROW(file.Load(String(PathOf("Huge.xml").c_str())), Util::Exception::FileIO);
    EXPECT_THROW(file.Load(String(PathOf("Missing.xml").c_str())), Util::Exception::FileIO);
    // The name is recorded before the failure.
    EXPECT_EQ(file.GetName(), "Missing");
}

TEST_F(PresetFileBaseTest, SaveCreatesFoldersAndSaveAsUsesTheNameAndExtension)
{
    // None of the three folders exists yet.
    const std::string deep = PathOf("a/b/c/Pad.xml");
    file.Save(String(deep.c_str()), file.GetContents(), true);
    EXPECT_TRUE(std::filesystem::exists(deep));

    // The name "Pad" comes from the path of the save above, and the extension is still .xml. The
    // folder F is created too.
    file.SaveAs(dir.Str("F"), false);
    EXPECT_TRUE(std::filesystem::exists(PathOf("F/Pad.xml")));
    file.SetExtension(String(".veskpatch"));
    // A trailing slash must not be doubled, as the path checked below shows.
    file.SaveAs(dir.Str("F/"), false);
    EXPECT_TRUE(std::filesystem::exists(PathOf("F/Pad.veskpatch")));
    EXPECT_EQ(file.GetPath(), dir.Str("F/Pad.veskpatch"));
}

TEST_F(PresetFileBaseTest, SaveAsRefusesNamesThatLeaveTheFolder)
{
    // Both kinds of slash are refused, even where a backslash is an ordinary character in a file
    // name.
    for (const char* name : {"../Escape", "sub/Pad", "sub\\Pad", ".", ".."}) {
        // SetName accepts these names; the refusal comes from SaveAs.
        file.SetName(String(name));
        EXPECT_THROW(file.SaveAs(dir.Str("F"), false), Util::Exception::FileIO) << name;
    }
    // The name is checked before anything is created, so even the target folder is absent.
    EXPECT_FALSE(std::filesystem::exists(PathOf("F")));
    // This is where "../Escape" inside F would have ended up.
    EXPECT_FALSE(std::filesystem::exists(PathOf("Escape.xml")));
}

TEST_F(PresetFileBaseTest, RemoveDeletesOnceAndReportsAFailure)
{
    const String path(PathOf("Pad.xml").c_str());
    file.Save(path, file.GetContents(), false);
    // Deletes the file behind the object's back, so that its own Remove fails.
    std::filesystem::remove(PathOf("Pad.xml"));
    try {
        file.Remove();
        FAIL();
    } catch (const Util::Exception::FileIO& e) {
        EXPECT_EQ(e.Message(), String("Error removing preset ") + path + ": -1");
    }
    // A failed removal keeps the path and the flag, so the object still describes the same preset.
    EXPECT_EQ(file.GetPath(), path);
    EXPECT_FALSE(file.IsRemoved());

    file.Save(path, file.GetContents(), false);
    file.Remove();
    EXPECT_TRUE(file.IsRemoved());
    // Success clears the path, which is why the message of the second attempt below has nothing
    // between "preset " and the colon.
    EXPECT_TRUE(file.GetPath().IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(PathOf("Pad.xml")));
    try {
        file.Remove();
        FAIL();
    } catch (const Util::Exception::FileIO& e) {
        EXPECT_EQ(e.Message(), "Error removing preset : -1");
    }
}

// Both the DSP interface and the metadata are null here, and Init must cope with that by creating
// neither contents nor a legacy reader.
TEST_F(PresetFileBaseTest, InitWithoutDSPLeavesTheFileEmpty)
{
    TestPresetFile bare(nullptr);
    bare.Init();
    EXPECT_FALSE(bare.GetLegacyReader());
    EXPECT_TRUE(bare.GetContents().Params().empty());
    EXPECT_TRUE(bare.GetContents().categories.empty());
    // For contrast, the fixture's file, which has a DSP interface, does get a reader.
    EXPECT_TRUE(file.GetLegacyReader());
}

// A save killed at any moment leaves either the old file or the new one.
TEST_F(PresetFileBaseTest, ASaveKilledHalfwayLeavesAWholeFile)
{
    const String path(PathOf("Pad.xml").c_str());
    // A copy, because the loop below changes it while the fixture's contents stay as they are.
    Preset::PresetContents big = file.GetContents();
    // Thousands of sliders make a save take long enough for the kill to land in the middle of it.
    big.sliders.assign(3000, Preset::PresetSlider {String("Slider"), 1, 0, 0.0f, 1.0f, 0.0f, 0.5f, false});
    // A whole file must exist before the first round, since a kill during the very first save has
    // to leave something loadable.
    file.Save(path, big, false);

    for (int round = 0; round < 10; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // The child works on its own copy of memory and shares just the disk and the pipe with the
        // parent.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // Runs until it is killed, so the child never gets back into the test framework.
            for (int n = 0;; ++n) {
                // A new ID for each save makes its text differ from the one before.
                big.sliders[0].id = n;
                const char byte = 1;
                // Sent before the save, so a byte received by the parent means that a save is
                // about to start.
                if (::write(ready[1], &byte, 1) != 1)
                    ::_exit(1);
                file.Save(path, big, false);
            }
        }
        ::close(ready[1]);
        // Kill it somewhere inside its first, second or third save.
        char byte;
        // Round 0 waits for one byte, round 1 for two, round 2 for three, then it repeats. The
        // parent has closed its write end, so if the child dies early, read returns 0 and the test
        // fails instead of hanging.
        for (int n = 0; n <= round % 3; ++n)
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::kill(child, SIGKILL);
        // Waiting for the child's end means nothing is writing any more when the file is read
        // below.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);

        // A fresh object, so the sliders counted below can come only from the disk.
        TestPresetFile reader(&set.presets);
        reader.Init();
        ASSERT_NO_THROW(reader.Load(path)) << "round " << round;
        // The old and the new file both hold 3000 sliders, so either one passes and a shortened
        // one does not.
        EXPECT_EQ(reader.GetContents().sliders.size(), 3000u);
    }
}

} // namespace
