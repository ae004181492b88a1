/*
 * Checks which version stamps a preset file writes and accepts, and that it also reads the old
 * layout. The tests save a preset, swap the stamps in its text, and load the result again, so the
 * rest of the document stays valid and only the versions can cause a refusal.
 */
#include "vesk/preset/PresetFile.h"

#include "frameworks/kvbase/util/io/FileTestSupport.h"
#include "vesk/preset/PresetTestSet.h"

#include "kvbase/util/Exception.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PresetFileTest : public ::testing::Test {
protected:
    // A preset this file wrote, its version stamps replaced.
    std::string Saved(const std::string& versions)
    {
        file.Save(dir.Str("Out.vesk"), file.GetContents(), false);
        std::string text = ReadText(dir.Std("Out.vesk"));
        const std::string stamps = "PresetVer=\"1\" PluginVer=\"2010\"";
        // The search resumes after the inserted text. Without that step, replacing the stamps with
        // the same stamps, as StampsWhatItWrites does, would find the same place for ever.
        for (size_t at = text.find(stamps); at != std::string::npos; at = text.find(stamps, at + versions.size()))
            text.replace(at, stamps.size(), versions);
        return text;
    }

    FileTestSupport::ScratchFolder dir;
    VeskPresetTest::PresetTestSet set;
    Preset::PresetFile file {set.presets.get(), set.metadata.get(), nullptr, nullptr};
};

TEST_F(PresetFileTest, StampsWhatItWrites)
{
    const std::string text = Saved("PresetVer=\"1\" PluginVer=\"2010\"");
    EXPECT_NE(text.find("<Vesk2 PresetVer=\"1\" PluginVer=\"2010\" PluginBuild=\"363\""), std::string::npos) << text;
}

TEST_F(PresetFileTest, AcceptsItsOwnVersionsOnly)
{
    struct Case {
        const char* versions;
        const char* error; // null: loads
    };
    // Plugin versions 2000 and 2010 load, while 1999 and 2011 just outside them fail. A missing
    // PresetVer is reported as 0 yet refused, although a written 0 loads.
    const std::vector<Case> cases = {
        {"PresetVer=\"1\" PluginVer=\"2000\"", nullptr},
        {"PresetVer=\"0\" PluginVer=\"2010\"", nullptr},
        {"PresetVer=\"1\" PluginVer=\"1999\"", "Invalid plugin version, 1999"},
        {"PresetVer=\"1\" PluginVer=\"2011\"", "Invalid plugin version, 2011"},
        {"PresetVer=\"2\" PluginVer=\"2010\"", "Invalid params version, 2"},
        {"PluginVer=\"2010\"", "Invalid params version, 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versions);
        const std::string text = Saved(c.versions);
        std::ofstream(dir.Std("In.vesk"), std::ios::binary | std::ios::trunc) << text;
        try {
            file.Load(dir.Str("In.vesk"));
            // Reached only when Load did not throw, so a case that names an error fails here.
            EXPECT_EQ(c.error, nullptr);
            EXPECT_FALSE(file.IsFromLegacy());
        } catch (const Preset::Exception::Parse& e) {
            ASSERT_NE(c.error, nullptr) << FileTestSupport::Std(e.Message());
            EXPECT_EQ(FileTestSupport::Std(e.Message()), c.error);
        }
    }
}

TEST_F(PresetFileTest, ReadsTheOldLayoutWithTheProductsHandler)
{
    std::ofstream(dir.Std("Old.xml"), std::ios::binary)
        << "<?xml version=\"1.0\"?>\n<Vesk PresetVer=\"1\" PluginVer=\"1200\"><Vesk Enabled=\"1\">"
           "<Param ElementID=\"1\" ParamID=\"21\" Type=\"UInt\" Value=\"3\"/></Vesk></Vesk>";
    file.Load(dir.Str("Old.xml"));
    EXPECT_TRUE(file.IsFromLegacy());
    const auto& mode = file.GetContents().Params().at(Preset::ParamKey(String("Vesk Element"), String("Filter_Mode")));
    // The old text holds 3 and the new enum must read 6, so the handler has to translate the
    // value, not copy it. A missing key or another parameter type would throw before the
    // comparison.
    EXPECT_EQ(*std::get<Preset::PresetEnumParam>(mode).value, 6u);
}

} // namespace
