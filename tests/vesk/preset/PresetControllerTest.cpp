#include "vesk/preset/PresetController.h"

#include "vesk/preset/PresetFile.h"
#include "vesk/preset/PresetFileFactory.h"

#include "vesk/preset/PresetTestSet.h"
#include "frameworks/kvbase/util/FileTestSupport.h"
#include "support/TestHive.h"

#include "kvbase/util/ConfigFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using FileTestSupport::Std;

std::vector<std::string> Names(const std::vector<String>& names)
{
    std::vector<std::string> out;
    for (const String& name : names)
        out.push_back(Std(name));
    return out;
}

class PresetControllerTest : public ::testing::Test, private TestHive::Private {
protected:
    PresetControllerTest()
    {
        settings.DeleteValue(String("Library"));
        settings.DeleteValue(String("OriginalLibrary"));
        settings.DeleteValue(String("SubPath"));
    }

    fs::path Root() const { return fs::path(dir.Std()); }
    fs::path Patches() const { return Root() / "Library" / "Patches"; }

    // A bundle whose content file has the given name; text written as is, or a
    // preset of this product when empty.
    void Bundle(const std::string& category, const std::string& name, const std::string& content = "Content",
                const std::string& text = std::string())
    {
        const fs::path bundle = Patches() / category / (name + ".vesk");
        fs::create_directories(bundle);
        const fs::path path = bundle / (content + ".veskpatch");
        if (text.empty()) {
            auto file = factory.CreatePresetFile();
            file->Save(String(path.string().c_str()), file->GetContents(), false);
        } else {
            std::ofstream(path, std::ios::binary) << text;
        }
    }

    PresetControllerTest& UseLibrary()
    {
        settings.SetString(String("Library"), String((Root() / "Library").string().c_str()));
        return *this;
    }

    FileTestSupport::ScratchFolder dir;
    FileTestSupport::ScopedEnv home{"HOME", dir.Std("home")};
    FileTestSupport::ScopedEnv config{"XDG_CONFIG_HOME", dir.Std("config")};
    FileTestSupport::ScopedEnv documents{"XDG_DOCUMENTS_DIR", dir.Std("documents")};
    FileTestSupport::ScopedEnv data{"XDG_DATA_HOME", dir.Std("data")};
    Util::ConfigFile settings{String("SOFTWARE\\Tolvane\\Vesk 2 Test")};
    VeskPresetTest::PresetTestSet set;
    Preset::PresetFileFactory factory{set.presets.get(), set.metadata.get(), &settings};
};

TEST_F(PresetControllerTest, WithoutALibraryEveryFolderIsEmptyAndTheDefaultIsRemembered)
{
    fs::create_directories(dir.Std("documents"));
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    EXPECT_EQ(Std(controller.GetLibraryFolder()), "");
    EXPECT_EQ(Std(controller.GetPatchesFolder()), "");
    EXPECT_EQ(Std(controller.GetSamplesFolder()), "");
    controller.RescanCategories();
    EXPECT_TRUE(controller.GetCategories().empty());
    EXPECT_FALSE(controller.GetSelectedCategoryIndex());
    EXPECT_EQ(Std(controller.GetSelectedCategory()), "(Uncategorized)");
    EXPECT_EQ(Std(settings.GetString(String("OriginalLibrary"), String())),
              dir.Std("documents") + "/Tolvane/Vesk 2/Vesk 2 Library");
    EXPECT_EQ(controller.OpenPresetFile(String("Pad")), nullptr);
}

TEST_F(PresetControllerTest, ListsCategoriesAndPresetsInCaselessOrderKeepingDottedNames)
{
    for (const char* category : {"pads", "Drums.Old", "Bass", "drums"})
        fs::create_directories(Patches() / category);
    Bundle("Bass", "Sub");
    Bundle("Bass", "acid");
    Bundle("Bass", "Acid");
    Bundle("Bass", "Wobble");
    fs::create_directories(Patches() / "Drums.Old" / "Kit.vesk");
    UseLibrary();
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    controller.RescanCategories();
    EXPECT_EQ(Names(controller.GetCategories()), (std::vector<std::string>{"Bass", "drums", "Drums.Old", "pads"}));
    EXPECT_EQ(controller.GetSelectedCategoryIndex().ValueOr(9), 0u);

    // Names that differ in case alone keep the listing's order.
    controller.RefreshPresetList({});
    EXPECT_EQ(Names(controller.GetPresets()), (std::vector<std::string>{"Acid", "acid", "Sub", "Wobble"}));

    EXPECT_EQ(Std(controller.GetCategoryFolder(2, true)), (Patches() / "Drums.Old").string() + "/");
    std::vector<String> old;
    controller.ListCategoryPresets(old, 2);
    EXPECT_EQ(Names(old), (std::vector<std::string>{"Kit"}));
    EXPECT_TRUE(controller.PresetExists(String("Kit"), 2, true));
    EXPECT_FALSE(controller.PresetExists(String("kit"), 2, true));
    EXPECT_FALSE(controller.PresetExists(String("Kit"), 9, true));

    controller.SelectPreset(2u);
    controller.RefreshPresetList({String("Wobble"), String("acid"), String("Sub")});
    controller.SortPresets();
    EXPECT_EQ(Names(controller.GetPresets()), (std::vector<std::string>{"acid", "Sub", "Wobble"}));
    EXPECT_EQ(Std(controller.GetSelectedPresetName()), "Sub");
}

TEST_F(PresetControllerTest, ALibraryWithoutPatchesIsItsOwnPatchesFolder)
{
    fs::create_directories(Root() / "Library" / "Leads");
    UseLibrary();
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    EXPECT_EQ(Std(controller.GetPatchesFolder()), Std(controller.GetLibraryFolder()));
    controller.RescanCategories();
    EXPECT_EQ(Names(controller.GetCategories()), (std::vector<std::string>{"Leads"}));
}

TEST_F(PresetControllerTest, OpensBundlesByAnyContentNameAndRefusesWhatItCannotRead)
{
    Bundle("Bass", "Sub");
    Bundle("Bass", "Pad", "Pad");
    Bundle("Bass", "Broken", "Content", "<?xml version=\"1.0\"?><Vesk2 PresetVer=\"7\"/>");
    fs::create_directories(Patches() / "Bass" / "Empty.vesk");
    fs::create_directories(Patches() / "Gone");
    UseLibrary();
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    controller.RescanCategories();
    controller.RefreshPresetList({});

    EXPECT_NE(controller.OpenPresetFile(String("Sub")), nullptr);
    EXPECT_NE(controller.OpenPresetFile(String("Pad")), nullptr);
    EXPECT_EQ(controller.OpenPresetFile(String("Broken")), nullptr);
    EXPECT_EQ(controller.OpenPresetFile(String("Empty")), nullptr);

    // A category folder that went away opens nothing, not a bundle of the
    // current folder.
    fs::remove_all(Patches() / "Gone");
    controller.SelectCategory(1u);
    ASSERT_EQ(Std(controller.GetSelectedCategory()), "Gone");
    FileTestSupport::ScopedCurrentFolder here(dir.Std());
    fs::create_directories(Root() / "Sub.vesk");
    fs::copy(Patches() / "Bass" / "Sub.vesk" / "Content.veskpatch", Root() / "Sub.vesk");
    EXPECT_EQ(controller.OpenPresetFile(String("Sub")), nullptr);
}

TEST_F(PresetControllerTest, MakesUniqueNamesIgnoringCase)
{
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    struct Case {
        std::vector<String> presets;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{{{}, "New Patch"},
                                           {{String("New Patch"), String("new patch(1)")}, "New Patch(2)"},
                                           {{String("NEW PATCH(1)")}, "New Patch"}}) {
        SCOPED_TRACE(c.expected);
        controller.RefreshPresetList(c.presets); // none: the empty library's list
        EXPECT_EQ(Std(controller.MakeUniqueName(String("  "))), c.expected);
        EXPECT_EQ(Std(controller.GetSelectedPresetName()), c.expected); // nothing selected
    }
}

} // namespace
