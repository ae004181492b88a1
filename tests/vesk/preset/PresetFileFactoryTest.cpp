/*
 * Checks that the factory hands out separate preset files that share one set of collaborators. The
 * verbose flag is written to the editor settings before the factory is built, and two files are
 * then compared with what the factory itself reports.
 */
#include "vesk/preset/PresetFileFactory.h"

#include "vesk/preset/LegacyPresetFileHandler.h"
#include "vesk/preset/PresetFile.h"

#include "support/TestHive.h"
#include "vesk/preset/PresetTestSet.h"

#include "kvbase/util/io/ConfigFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PresetFileFactoryTest : public ::testing::Test, private TestHive::Private {
protected:
    VeskPresetTest::PresetTestSet set;
    Util::ConfigFile editorSettings {String("SOFTWARE\\Tolvane\\Vesk 2 Test")};
};

TEST_F(PresetFileFactoryTest, FilesShareTheProductSettingsAndReadVerboseFromTheEditorSettings)
{
    editorSettings.SetBool(String("VerbosePreset"), true);
    Preset::PresetFileFactory factory(set.presets.get(), set.metadata.get(), &editorSettings);
    ASSERT_TRUE(factory.GetProductSettings());
    EXPECT_EQ(std::string(factory.GetProductSettings()->GetRoot().CStr()), "SOFTWARE\\Tolvane\\Vesk");

    const auto first = factory.CreatePresetFile();
    const auto second = factory.CreatePresetFile();
    // The files must be two objects, while the loop expects the same settings pointers in both.
    ASSERT_NE(first, second);
    for (const auto& file : {first, second}) {
        EXPECT_EQ(std::string(file->GetRootName().CStr()), "Vesk2");
        EXPECT_TRUE(file->IsVerbose());
        EXPECT_EQ(file->GetSettings(), &editorSettings);
        // The cast gives null for another reader type, and the assertion stops the test before the
        // handler is used.
        const auto* handler = dynamic_cast<Preset::LegacyPresetFileHandler*>(file->GetLegacyReader());
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->GetProductSettings(), factory.GetProductSettings());
        EXPECT_EQ(handler->GetEditorSettings(), &editorSettings);
    }
}

} // namespace
