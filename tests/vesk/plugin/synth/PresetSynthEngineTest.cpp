/*
 * Checks that the preset engine and the preset controller reach the synthesizer element inside a
 * real transform. Values set through the engine are read back from the element itself or through
 * the engine's getters. The controller test starts with folders in the settings, builds the
 * controller on them and looks at what the element received. An engine without a set or transform
 * is covered as well.
 */
#include "vesk/synth/PresetSynthEngine.h"
#include "vesk/plugin/RootEditorObjects.h"

#include "vesk/controllers/PresetController.h"
#include "vesk/preset/PresetFileFactory.h"
#include "vesk/preset/PresetMetadata.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/element/VeskElement.h"

#include "frameworks/kvbase/util/io/FileTestSupport.h"
#include "support/TestHive.h"

#include "plugincore/preset/PresetDSPSetInterface.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using FileTestSupport::Std;

class PresetSynthEngineTest : public ::testing::Test, private TestHive::Private {
protected:
    // Loads the embedded resources once, before the first fixture builds its transform.
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }

    PresetSynthEngineTest() { transform.Configure(44100.0f, 1); }

    // The cast to a reference throws if the element found is of another type, so a test cannot go
    // on with the wrong one.
    DSP::Vesk::VeskElement& Element()
    {
        return dynamic_cast<DSP::Vesk::VeskElement&>(*transform.GetDSPSet()->GetElement(String("Vesk Element")));
    }

    // Declared before the transform, which takes its address: members are built in this order and
    // destroyed in reverse, so the host outlives its user.
    DSP::ReferenceElementHost host;
    DSP::VeskTransform transform {nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects};
};

TEST_F(PresetSynthEngineTest, ReachesTheSynthesizerElementOfTheInstance)
{
    UI::PresetSynthEngine engine(transform.GetDSPSet(), &transform);
    ASSERT_TRUE(engine.HasElement());
    engine.SetLoadMode({0, true});
    EXPECT_EQ(Element().GetLoadMode(), std::make_pair(0u, true));
    const UI::PresetSynth::LoadMode mode = engine.GetLoadMode();
    EXPECT_EQ(mode.mode, 0u);
    EXPECT_TRUE(mode.loading);

    engine.SetPresetName(String("Pad"));
    engine.SetPresetCategory(String("Bass"));
    // An empty value is allowed and reads back as empty further down.
    engine.SetPresetSamplesFolder({});
    EXPECT_EQ(Std(Element().GetPresetName().ValueOr(String())), "Pad");
    EXPECT_EQ(Std(engine.GetPresetCategory().ValueOr(String())), "Bass");
    EXPECT_FALSE(engine.GetPresetSamplesFolder());
    EXPECT_EQ(Std(engine.GetPoolFilePath(0)), "");

    // The bracket and the settle go to the transform and the canopy.
    engine.BeginPresetChange();
    engine.RequestSettle();
    engine.EndPresetChange();

    // With null pointers the setters do nothing and the getters answer empty, so callers need no
    // check of their own.
    UI::PresetSynthEngine none(nullptr, nullptr);
    EXPECT_FALSE(none.HasElement());
    none.BeginPresetChange();
    none.SetPresetName(String("x"));
    EXPECT_FALSE(none.GetPresetName());
}

TEST_F(PresetSynthEngineTest, TheControllerHandsTheElementItsLibraryFolders)
{
    FileTestSupport::ScratchFolder dir;
    std::filesystem::create_directories(dir.Std("Library/Patches"));
    std::filesystem::create_directories(dir.Std("Sub"));
    Util::ConfigFile settings {String("SOFTWARE\\Tolvane\\Vesk 2 Engine Test")};
    // The folders must be in the settings before the controller is built, since the element is
    // expected to have them right after construction.
    settings.SetString(String("Library"), dir.Str("Library"));
    settings.SetString(String("SubPath"), dir.Str("Sub"));
    DSP::DSPSetBase* set = transform.GetDSPSet();
    Preset::PresetFileFactory factory(set->GetPresetInterface(), set->GetPresetMetadata(), &settings);
    UI::PresetController controller(set, &transform, &settings, &factory);
    // The folder is stored without a trailing slash and arrives with one.
    EXPECT_EQ(Std(Element().GetLibraryFolder().ValueOr(String())), dir.Std("Library") + "/");
    EXPECT_EQ(Std(Element().GetLibrarySubPath().ValueOr(String())), dir.Std("Sub") + "/");

    std::filesystem::create_directories(dir.Std("Other/Patches"));
    // A later change reaches the element through the same controller, with no rebuild.
    controller.SetLibraryFolder(dir.Str("Other"));
    EXPECT_EQ(Std(Element().GetLibraryFolder().ValueOr(String())), dir.Std("Other") + "/");
    settings.DeleteValue(String("Library"));
    settings.DeleteValue(String("SubPath"));
}

} // namespace
