/*
 * Builds the binary state an old synthesizer element would have saved, embeds it as Base64 in an
 * old preset document, loads that and parses the converted bytes with a reader of its own.
 * OldState writes the old layout, Current reads the new one, and the fixture's Load joins the two,
 * so most tests set a few fields and compare the parsed result. Writer and reader spell out each
 * field in order, which makes them the description of both formats here. The last test hands the
 * converted bytes to the real element to show that it accepts them too.
 */
#include "vesk/preset/LegacyStateConverter.h"
#include "vesk/plugin/RootEditorObjects.h"

#include "vesk/preset/PresetFile.h"

#include "frameworks/kvbase/util/io/FileTestSupport.h"
#include "support/TestHive.h"
#include "vesk/preset/PresetTestSet.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "dsp/selection/Region.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/text/Base64.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace {

using FileTestSupport::Std;

// One old route record: who drives it and the old parameter it pointed at.
struct OldRoute {
    // In the cases below 0 comes out as ModWheel, 2 and 3 as Macro2 and Macro3, while 9 and -1 are
    // dropped.
    int32_t source;
    int32_t param;
    // The tests use 0 for continuous amounts and 1 for switches.
    int32_t typeCode;
    // 0 goes with the synthesizer's parameters and 1 with an effect switch. This is not the
    // numbering of the XML attribute, where the synthesizer is element 1 and the effects are
    // element 0.
    int32_t elementCode;
};

// The old state of the synthesizer element, written field by field.
struct OldState {
    // One path per layer. The fourth is the old oscillator layer, whose files start with a
    // placeholder of their own.
    std::array<std::string, 4> paths {"VESKLIBRARY/Samples/Pad.wav", "", "", "SUBPATH"};
    bool selection = false; // layer 0 carries a region
    // Left empty, the state has no route block at all and so no macro names either. An empty
    // vector would still write the block, with a count of 0.
    std::optional<std::vector<OldRoute>> routes;
    bool bareRoutes = false; // route records without their two optional floats
    bool flag = true;
    bool namePair = true;
    uint32_t uiEntries = 1;

    // Serializes the fields in the order of the old format. The test with damaged states computes
    // byte offsets into this result, so a change to the layout or to a field's width has to be
    // carried over there.
    std::vector<uint8_t> Bytes() const
    {
        Util::ByteStream out;
        out.SetByteOrder(Util::DataStream::LittleEndian);
        for (uint32_t word : {0xD00DCFDEu, 1500u, 7u, 1u})
            out << word;
        for (size_t n = 0; n < 4; ++n) {
            out.WriteString(String(paths[n].c_str()));
            const bool region = selection && n == 0;
            out << region;
            if (region) {
                // The region's leading fields, then one polygon with two points. The four doubles
                // that follow are the coordinates of those points.
                out << int32_t(DSP::Region::kStreamMagic) << uint8_t(0) << 0.5f << uint32_t(1) << uint32_t(2);
                for (double v : {0.0, 100.0, 1.5, 2000.0})
                    out << v;
                // One group with the number 0 and no members.
                out << uint32_t(1) << int32_t(0) << uint32_t(0);
            }
            // Two positions per layer that differ everywhere, 0 and 5, then 10 and 15, up to 30
            // and 35, so that swapped or shifted layers show up.
            out << int64_t(10 * n) << int64_t(10 * n + 5);
        }
        out << routes.has_value();
        if (routes) {
            out << uint32_t(routes->size());
            for (const OldRoute& r : *routes) {
                // The fixed part takes 29 bytes. Each optional float is a flag byte that its value
                // follows if set, so a record has 31 bytes when bare and 39 when full.
                out << r.source << int32_t(0) << 1.0f << 2.0f << true << r.param << r.typeCode << r.elementCode;
                if (bareRoutes)
                    out << false << false;
                else
                    out << true << 3.0f << true << 4.0f;
            }
            // The names come with the routes: one string that is not carried over, the eight macro
            // names, then four more that are not carried over.
            out.WriteString(String("dropped"));
            for (int m = 1; m <= 8; ++m)
                out.WriteString(String("Knob %1").ArgInt(m));
            for (int i = 0; i < 4; ++i)
                out.WriteString(String("dropped"));
        }
        out << flag << namePair;
        if (namePair)
            out.WriteString(String("Bass")).WriteString(String("Sub"));
        // Without entries just a false flag is written, and no count follows it.
        out << (uiEntries > 0);
        if (uiEntries > 0) {
            // Each entry has 11 bytes: a key, the payload size of 3 and the three payload bytes.
            // Keys start at 40.
            out << uiEntries;
            for (uint32_t e = 0; e < uiEntries; ++e)
                out << uint32_t(40 + e) << uint32_t(3) << uint8_t(1) << uint8_t(2) << uint8_t(3);
        }
        return out.GetBytes();
    }
};

using Route = std::tuple<std::string, std::string, std::string, std::string, uint32_t>;

// The layout the synthesizer element reads, parsed on its own terms.
struct Current {
    std::array<uint32_t, 4> header {};
    std::array<std::string, 4> paths;
    bool region = false;
    // Coordinates of all polygons in one flat list, two numbers per point.
    std::vector<double> points;
    std::array<int64_t, 8> loops {};
    std::vector<std::string> wavetables;
    std::vector<std::string> macros;
    bool flag = false;
    std::vector<std::string> namePair;
    // Just the keys are kept, because the payload is skipped.
    std::vector<uint32_t> uiKeys;
    // Kept in stream order, which the tests compare as well.
    std::vector<Route> routes;

    // Reads the whole stream front to back and ends with a check that nothing is left over. An
    // added or missing field therefore shows up even when the parsed values look right.
    explicit Current(const std::vector<uint8_t>& bytes)
    {
        Util::ByteStream in(bytes.size(), bytes.data());
        in.SetByteOrder(Util::DataStream::LittleEndian);
        const auto text = [&in] {
            String s;
            in.ReadString(s);
            return Std(s);
        };
        for (uint32_t& word : header)
            in >> word;
        for (size_t n = 0; n < 4; ++n) {
            paths[n] = text();
            bool has = false;
            in >> has;
            if (has) {
                region = true;
                // Read to move past them. Of the region's data just the coordinates are kept for
                // comparison.
                int32_t a = 0, g = 0, member = 0;
                uint8_t b = 0;
                float c = 0;
                uint32_t polygons = 0, count = 0, groups = 0;
                in >> a >> b >> c >> polygons;
                for (uint32_t p = 0; p < polygons; ++p) {
                    in >> count;
                    // The count is in points, and each has two coordinates.
                    for (uint32_t i = 0; i < 2 * count; ++i)
                        points.push_back(in.ReadValue(double()));
                }
                in >> groups;
                for (uint32_t i = 0; i < groups; ++i) {
                    in >> g >> count;
                    for (uint32_t k = 0; k < count; ++k)
                        in >> member;
                }
            }
            in >> loops[2 * n] >> loops[2 * n + 1];
        }
        // Five wavetable names and eight macro names are stored unconditionally here. The old
        // layout has no wavetable names and holds macro names just inside its route block.
        for (int i = 0; i < 5; ++i)
            wavetables.push_back(text());
        for (int i = 0; i < 8; ++i)
            macros.push_back(text());
        bool has = false;
        in >> flag >> has;
        // The elements of a braced list are evaluated from left to right, so the first name in the
        // stream becomes the first entry.
        if (has)
            namePair = {text(), text()};
        in >> has;
        if (has) {
            uint32_t count = 0, key = 0, size = 0;
            in >> count;
            for (uint32_t e = 0; e < count; ++e) {
                in >> key >> size;
                // The size comes from the stream, and exactly that many bytes must be consumed to
                // reach the next key.
                std::vector<uint8_t> skipped(size);
                in.ReadBytes(skipped);
                uiKeys.push_back(key);
            }
        }
        uint32_t marker = 0;
        in >> marker;
        EXPECT_EQ(marker, 0xDEADFEEDu);
        // The routes have no count. Each one starts with a string, so the word read here is either
        // that string's length or the end marker in its place.
        for (;;) {
            uint32_t length = 0;
            in >> length;
            if (length == 0xDEADBABE)
                break;
            // Steps back over the length just read, since reading the string expects to find it
            // again.
            in.SetPosition(in.GetPosition() - 4);
            Route r;
            // A route reads as source, its output, target, target parameter and slot, for example
            // LFO0, Output, Pool0, Gain, 0.
            std::get<0>(r) = text();
            std::get<1>(r) = text();
            std::get<2>(r) = text();
            std::get<3>(r) = text();
            in >> std::get<4>(r);
            routes.push_back(r);
        }
        EXPECT_TRUE(in.AtEnd());
    }
};

const std::string kHead = "<?xml version=\"1.0\"?>\n<Vesk PresetVer=\"1\" PluginVer=\"1500\"><Vesk Enabled=\"1\">";

std::string Param(int element, int id, const char* type, const char* value)
{
    return "<Param ElementID=\"" + std::to_string(element) + "\" ParamID=\"" + std::to_string(id) + "\" Type=\"" +
           type + "\" Value=\"" + value + "\"/>";
}

// Wraps a state as the document stores it. Element 1 is the synthesizer, and a state under another
// number must be left alone.
std::string Extra(const std::vector<uint8_t>& bytes, int element = 1)
{
    return "<ExtraBytes ElementID=\"" + std::to_string(element) + "\" Data=\"" + Std(Util::Base64Encode(bytes)) +
           "\"/>";
}

// The four routes that each conversion is expected to add, from envelope n to the gain of layer n.
// The argument moves just the first envelope to another slot, for cases where something else
// already holds slot 0 of that gain.
std::vector<Route> EnvelopesToGain(uint32_t slot0 = 0)
{
    std::vector<Route> routes;
    for (uint32_t n = 0; n < 4; ++n)
        routes.emplace_back("ENV" + std::to_string(n), "Output", "Pool" + std::to_string(n), "Gain",
                            n == 0 ? slot0 : 0);
    return routes;
}

class LegacyStateConverterTest : public ::testing::Test, private TestHive::Private {
protected:
    // Clears the library folder in both stores, so that a path is resolved just where a test sets
    // one.
    LegacyStateConverterTest()
    {
        editorSettings.DeleteValue(String("Library"));
        productSettings->DeleteValue(String("Library"));
    }

    // The converted state the file now holds for the synthesizer element.
    Current Load(const std::string& body)
    {
        const std::string path = dir.Std("Old.xml");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << kHead << body << "</Vesk></Vesk>";
        // The reset makes repeated loads in one test independent of each other.
        file.ResetToDefaults();
        file.Load(String(path.c_str()));
        // The converted state is filed under the element's name, so several states for one element
        // leave a single entry. If there is none, at() throws.
        return Current(file.GetContents().extraBytes.at(String("Vesk Element")).bytes);
    }

    // Reads one of the effect switches, which are parameters of the file and not part of the
    // converted bytes.
    bool Canopy(const char* id) const
    {
        return *std::get<Preset::PresetBoolParam>(
                    file.GetContents().Params().at(Preset::ParamKey(String("EffectCanopy"), String(id))))
                    .value;
    }

    FileTestSupport::ScratchFolder dir;
    Util::ConfigFile editorSettings {String("SOFTWARE\\Tolvane\\Vesk 2 Converter Test")};
    std::shared_ptr<Util::ConfigFile> productSettings = std::make_shared<Util::ConfigFile>(
        String("SOFTWARE\\Tolvane\\Vesk Converter Test"));
    VeskPresetTest::PresetTestSet set;
    // Uses the preset set and both settings stores, and comes last so that they exist before it
    // and outlive it.
    Preset::PresetFile file {set.presets.get(), set.metadata.get(), &editorSettings, productSettings};
};

TEST_F(LegacyStateConverterTest, CopiesTheLayersAndEditorStateAndAddsTheCurrentFields)
{
    OldState old;
    old.selection = true;
    const Current state = Load(Extra(old.Bytes()));
    EXPECT_EQ(state.header, (std::array<uint32_t, 4> {0xD00DCFDE, 1500, 7, 1}));
    EXPECT_EQ(state.paths[0], "VESKLIBRARY/Samples/Pad.wav");
    EXPECT_TRUE(state.region);
    EXPECT_EQ(state.points, (std::vector<double> {0.0, 100.0, 1.5, 2000.0}));
    EXPECT_EQ(state.loops, (std::array<int64_t, 8> {0, 5, 10, 15, 20, 25, 30, 35}));
    // No shape parameter is in the document, so all five LFOs get the sine, the entry for shape 0.
    EXPECT_EQ(state.wavetables, std::vector<std::string>(5, "Vesk 1/Sine.wavetable"));
    // Placeholder names, because a state without a route block brings none of its own.
    EXPECT_EQ(state.macros, std::vector<std::string>(8, "Macro"));
    EXPECT_TRUE(state.flag);
    EXPECT_EQ(state.namePair, (std::vector<std::string> {"Bass", "Sub"}));
    EXPECT_EQ(state.uiKeys, (std::vector<uint32_t> {40}));
    // Every switch off: the envelopes on the layer gains and nothing else.
    EXPECT_EQ(state.routes, EnvelopesToGain());
}

TEST_F(LegacyStateConverterTest, NamesTheWavetablesOfTheOldShapes)
{
    const std::vector<const char*> names = {
        "Vesk 1/Sine.wavetable",   "Vesk 1/Square.wavetable",   "Vesk 1/Triangle.wavetable",
        "Vesk 1/Saw up.wavetable", "Vesk 1/Saw down.wavetable", "Analog/Sample & Hold.wavetable",
        "Vesk 1/Noise.wavetable",  "Analog/Sines.wavetable",    "Analog/Sines.wavetable"};
    // Shapes 0 to 6 each have their own table. Index 7 is one past them and index 8 stands for
    // 4000000000, and both must fall back to the same name instead of reading past the end of a
    // list.
    for (uint32_t shape = 0; shape < names.size(); ++shape) {
        SCOPED_TRACE(shape);
        const std::string value = std::to_string(shape == 8 ? 4000000000u : shape);
        // Gives the last LFO a different shape from the first, so that a mix-up of the two is
        // seen: shape 6 pairs with 0, and shape 7 with 1.
        const std::string other = std::to_string((shape + 1) % 7);
        const Current state = Load(Param(1, 12, "UInt", value.c_str()) + Param(1, 23, "UInt", other.c_str()) +
                                   Extra(OldState {}.Bytes()));
        EXPECT_EQ(state.wavetables[0], names[shape]);
        EXPECT_EQ(state.wavetables[4], names[(shape + 1) % 7]);
        // The second LFO has no shape parameter here and must not take over its neighbour's.
        EXPECT_EQ(state.wavetables[1], names[0]);
    }
}

TEST_F(LegacyStateConverterTest, PicksTheCurrentFileOfTheOldOscillatorLayer)
{
    struct Case {
        const char* old;
        const char* current;
    };
    // The whole name after the placeholder decides. Sine and Sine Clean 2 lead to different files,
    // as do White Noise and White Noise Filtered, so a match on the beginning would pick the wrong
    // one. A name without an entry stays as it was.
    for (const Case& c : std::vector<Case> {
             {"SUBPATHSine Clean 2.vess", "SUBPATH01-Sine/Sine Clean.wav"},
             {"SUBPATHSine.vess", "SUBPATH01-Sine/Sine Moog Modular.wav"},
             {"SUBPATHWhite Noise Filtered.vess", "SUBPATH06-Noise/Noise White Filtered Vesk 1.wav"},
             {"SUBPATHWhite Noise.vess", "SUBPATH06-Noise/Noise White Moog.wav"},
             {"SUBPATHPink Noise.vess", "SUBPATH06-Noise/Noise Pink Vesk 1.wav"},
             {"SUBPATHOrgan.vess", "SUBPATHOrgan.vess"},
             // The name is what follows the placeholder: these hold none.
             {"Sine", "Sine"},
             {"", ""},
         }) {
        SCOPED_TRACE(c.old);
        OldState old;
        old.paths[3] = c.old;
        EXPECT_EQ(Load(Extra(old.Bytes())).paths[3], c.current);
    }
}

TEST_F(LegacyStateConverterTest, ResolvesOldSampleFilesAgainstTheLibrary)
{
    namespace fs = std::filesystem;
    const fs::path library = fs::path(dir.Std()) / "Library";
    fs::create_directories(library / "Samples");
    // Just these two files exist: one in the old format, and one that has the old name with the
    // new extension.
    std::ofstream(library / "Samples" / "Pad.vess") << "v";
    std::ofstream(library / "Samples" / "Lead.wav") << "w";
    OldState old;
    // One path for each outcome: the file exists, just its .wav twin exists, and a path without
    // the placeholder.
    old.paths = {"VESKLIBRARYSamples/Pad.vess", "VESKLIBRARYSamples/Lead.vess", "/elsewhere/Bass.vess", "SUBPATH"};

    // No library in either store: as they were.
    Current state = Load(Extra(old.Bytes()));
    EXPECT_EQ(state.paths[0], old.paths[0]);
    EXPECT_EQ(state.paths[1], old.paths[1]);

    const String folder(library.string().c_str());
    // Both stores get the same folder, so the test does not depend on which of them is asked
    // first.
    productSettings->SetString(String("Library"), folder);
    editorSettings.SetString(String("Library"), folder);
    state = Load(Extra(old.Bytes()));
    // A file that exists becomes a full path, while the twin below keeps its placeholder and
    // changes just the extension.
    EXPECT_EQ(state.paths[0], (library / "Samples" / "Pad.vess").string());
    EXPECT_EQ(state.paths[1], "VESKLIBRARYSamples/Lead.wav"); // only the twin exists
    EXPECT_EQ(state.paths[2], "/elsewhere/Bass.vess");
}

// Each case gives old switches, old routes or both, and lists the complete set of routes expected
// from them. LFO routes come first, then the envelopes, then the remaining sources.
TEST_F(LegacyStateConverterTest, TurnsOldSwitchesAndRoutesIntoRoutes)
{
    const auto P = [](int id, const char* type, const char* value) { return Param(1, id, type, value); };
    struct Case {
        const char* what;
        std::string params;
        std::optional<std::vector<OldRoute>> routes;
        std::vector<Route> expected;
    };
    // Switches 8 to 11 turn on a layer's LFO, and 16 to 19 choose its target: 0 gain, 1 pitch, 2
    // pan, while 3 has no counterpart. An LFO on the gain takes slot 0 and pushes that layer's
    // envelope to slot 1. In these rows the later sources fill free slots from the top, so on the
    // resonance velocity gets slot 2 and aftertouch slot 1. With the cutoff's three slots taken,
    // further sources are left out. A route to switch 8 turns that LFO on and yields no route of
    // its own.
    const std::vector<Case> cases = {
        {"a macro on the resonance, a mod wheel on the first gain; unknown sources dropped", "",
         std::vector<OldRoute> {{3, 87, 0, 0}, {0, 0, 0, 0}, {9, 87, 0, 0}, {-1, 87, 0, 0}, {1, 999, 0, 0}},
         [] {
             auto r = EnvelopesToGain();
             r.emplace_back("Macro3", "Output", "Filter", "Resonance", 2);
             r.emplace_back("ModWheel", "Output", "Pool0", "Gain", 2);
             return r;
         }()},
        {"the layer LFO on its gain, with the envelope on the LFO depth",
         P(8, "Bool", "1") + P(16, "UInt", "0"),
         {},
         [] {
             std::vector<Route> r = {{"LFO0", "Output", "Pool0", "Gain", 0}, {"ENV0", "Output", "LFO0", "Depth", 0}};
             for (const Route& e : EnvelopesToGain(1))
                 r.push_back(e);
             return r;
         }()},
        {"layer LFOs on pitch and pan; one with no counterpart left out",
         P(9, "Bool", "1") + P(17, "UInt", "1") + P(10, "Bool", "1") + P(18, "UInt", "2") + P(11, "Bool", "1") +
             P(19, "UInt", "3"),
         {},
         [] {
             std::vector<Route> r = {{"LFO1", "Output", "Pool1", "CoarseTune", 0},
                                     {"LFO2", "Output", "Pool2", "Pan", 0}};
             for (const Route& e : EnvelopesToGain())
                 r.push_back(e);
             return r;
         }()},
        {"three cutoff sources take the three slots; velocity and aftertouch find none",
         P(25, "Bool", "1") + P(24, "UInt", "1") + P(36, "Bool", "1") + P(29, "Bool", "1") + P(32, "Bool", "1"),
         std::vector<OldRoute> {{2, 86, 0, 0}},
         [] {
             std::vector<Route> r = {{"LFO4", "Output", "Filter", "Cutoff", 0},
                                     {"ENV4", "Output", "Filter", "Cutoff", 1}};
             for (const Route& e : EnvelopesToGain())
                 r.push_back(e);
             r.emplace_back("Macro2", "Output", "Filter", "Cutoff", 2);
             return r;
         }()},
        {"velocity and aftertouch on the resonance and the LFO depth",
         P(30, "Bool", "1") + P(33, "Bool", "1") + P(34, "Bool", "1") + P(25, "Bool", "1") + P(24, "UInt", "2"),
         {},
         [] {
             std::vector<Route> r = {{"LFO4", "Output", "Master", "Pan", 0}};
             for (const Route& e : EnvelopesToGain())
                 r.push_back(e);
             r.emplace_back("Aftertouch", "Output", "LFO4", "Depth", 2);
             r.emplace_back("Velocity", "Output", "Filter", "Resonance", 2);
             r.emplace_back("Aftertouch", "Output", "Filter", "Resonance", 1);
             return r;
         }()},
        {"a route that switched a layer LFO on routes that LFO", P(16, "UInt", "2"),
         std::vector<OldRoute> {{4, 8, 1, 0}},
         [] {
             std::vector<Route> r = {{"LFO0", "Output", "Pool0", "Pan", 0}};
             for (const Route& e : EnvelopesToGain())
                 r.push_back(e);
             return r;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OldState old;
        old.routes = c.routes;
        const Current state = Load(c.params + Extra(old.Bytes()));
        EXPECT_EQ(state.routes, c.expected);
        // Macro names are stored with the routes, so they are checked just for cases that have
        // them. Index 2 holds the third name.
        if (c.routes) {
            EXPECT_EQ(state.macros[2], "Knob 3");
        }
    }
}

TEST_F(LegacyStateConverterTest, ReadsManyShortRouteRecords)
{
    // The shortest records with little after them still fit the bytes left.
    OldState old;
    // Parameter 999 is unknown, so all 40 records are read and then dropped. At 31 bytes each they
    // take 1240, with 138 bytes after them. A check that assumed full records of 39 bytes would
    // ask for 1560 and wrongly refuse the state.
    old.routes = std::vector<OldRoute>(40, OldRoute {1, 999, 0, 0});
    old.bareRoutes = true;
    old.namePair = false;
    old.uiEntries = 0;
    const Current state = Load(Extra(old.Bytes()));
    EXPECT_EQ(state.macros[7], "Knob 8");
    EXPECT_EQ(state.routes, EnvelopesToGain());
}

TEST_F(LegacyStateConverterTest, ARouteToAnEffectSwitchTurnsTheEffectOnInTheCurrentMode)
{
    OldState old;
    old.routes = std::vector<OldRoute> {{1, 0, 1, 1}}; // "Delay Enabled"
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        const Current state = Load(Param(0, 0, "UInt", mode) + Extra(old.Bytes()));
        // Mode 0 is insert, where the route has to turn on the master switch. Mode 1 is send,
        // where it has to turn on the send switch and leave the master off.
        const bool insert = std::string(mode) == "0";
        EXPECT_EQ(Canopy("Delay_MasterEnabled"), insert);
        EXPECT_EQ(Canopy("Delay_SendEnabled"), !insert);
        EXPECT_FALSE(Canopy("Reverb_MasterEnabled"));
        EXPECT_EQ(state.routes, EnvelopesToGain()); // no current parameter: no route
    }
}

TEST_F(LegacyStateConverterTest, ConvertsEveryStateOfTheSynthesizerAndNoOther)
{
    OldState first;
    OldState second;
    second.paths[0] = "/second.wav";
    // The first state belongs to element 3 and is ignored. The other two are both the
    // synthesizer's, and the later one is what remains.
    const Current state = Load(Extra(first.Bytes(), 3) + Extra(first.Bytes()) + Extra(second.Bytes()));
    EXPECT_EQ(state.paths[0], "/second.wav");
    // The second state's cutoff sources find the slots the first one used.
    const Current cutoff = Load(Param(1, 36, "Bool", "1") + Extra(first.Bytes()) + Extra(first.Bytes()) +
                                Extra(first.Bytes()) + Extra(second.Bytes()));
    // Parameter 36 puts an envelope on the cutoff, which has three slots. The first three states
    // use them up, so the fourth, the one that remains, gets no cutoff route. Its gain routes are
    // still complete and in slot 0.
    std::vector<Route> none = EnvelopesToGain();
    EXPECT_EQ(cutoff.routes, none);
}

// Three kinds of damage, a huge entry count, a cut end and a huge point count, must each surface
// as a stream error from the load.
TEST_F(LegacyStateConverterTest, ADamagedOldStateFailsTheLoad)
{
    OldState many;
    many.uiEntries = 2;
    std::vector<uint8_t> hugeCount = many.Bytes();
    // The UI-state count sits after the name pair; make it claim 2^32 - 1 entries.
    const size_t count = hugeCount.size() - 2 * 11 - 4;
    // Guards the offset. The low byte comes first, so the count of 2 must show up exactly here.
    ASSERT_EQ(hugeCount[count], 2);
    std::fill(hugeCount.begin() + long(count), hugeCount.begin() + long(count) + 4, uint8_t(0xFF));

    std::vector<uint8_t> cut = OldState {}.Bytes();
    // Takes away the three payload bytes of the single entry, while its size field still promises
    // them.
    cut.resize(cut.size() - 3);

    OldState selection;
    selection.selection = true;
    std::vector<uint8_t> points = selection.Bytes();
    // The polygon's point count: far more points than bytes.
    const size_t polygon = 16 + 4 + std::string("VESKLIBRARY/Samples/Pad.wav").size() + 1 + 4 + 1 + 4 + 4;
    ASSERT_EQ(points[polygon], 2);
    // Sets the highest byte, which makes the count 0x40000002. In 32 bits that number times 16
    // bytes per point wraps round to 32, the size of the two real points, so a check on the
    // product has to use a wider type.
    points[polygon + 3] = 0x40;

    for (const auto& bytes : {hugeCount, cut, points}) {
        EXPECT_THROW(Load(Extra(bytes)), Util::Exception::DataStreamIO);
    }
}

TEST_F(LegacyStateConverterTest, TheSynthesizerElementReadsTheConvertedState)
{
    OldState old;
    old.selection = true;
    old.routes = std::vector<OldRoute> {{3, 87, 0, 0}};
    // Load is called for its effect on the file, and its parsed result is dropped. The raw bytes
    // are copied out to be read by the element itself.
    const std::vector<uint8_t> converted = [&] {
        Load(Param(1, 8, "Bool", "1") + Param(1, 16, "UInt", "0") + Param(1, 12, "UInt", "3") + Extra(old.Bytes()));
        return file.GetContents().extraBytes.at(String("Vesk Element")).bytes;
    }();

    // The element as the instance builds and configures it.
    Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
    DSP::ReferenceElementHost host;
    DSP::VeskTransform transform(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects);
    transform.Configure(44100.0f, 1);
    // A cast to a reference throws if the element is of another type, so a wrong setup ends the
    // test here.
    auto& element = dynamic_cast<DSP::Vesk::VeskElement&>(*transform.GetDSPSet()->GetElement(String("Vesk Element")));
    Util::ByteStream stream(converted.data(), converted.size());
    ASSERT_TRUE(element.ReadState(stream));

    // Shape 3 was given for the first LFO and nothing for the last, which therefore reports the
    // sine.
    EXPECT_EQ(Std(element.GetLFOWavetableName(0)), "Vesk 1/Saw up.wavetable");
    EXPECT_EQ(Std(element.GetLFOWavetableName(4)), "Vesk 1/Sine.wavetable");
    EXPECT_EQ(Std(element.GetMacroName(2)), "Knob 3");
    // The routes' frame is read to its end marker; what they say is checked above, on the layout's terms.
    EXPECT_TRUE(stream.AtEnd());
}

} // namespace
