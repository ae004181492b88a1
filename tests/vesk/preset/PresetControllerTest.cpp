/*
 * Checks how the preset controller finds the library folder, lists categories and bundles, opens
 * presets, proposes names, and makes, copies and removes bundles on disk. A test lays out folders
 * below Library/Patches in a scratch folder, points the settings at them, then builds a
 * controller. In the listing tests the order of calls matters: RescanCategories fills the
 * categories and picks the first, and RefreshPresetList then works on that choice. CopyFile,
 * RemoveBundle and IsValidPresetName are static and need no controller.
 */
#include "vesk/preset/PresetController.h"

#include "vesk/preset/PresetFile.h"
#include "vesk/preset/PresetFileFactory.h"

#include "vesk/preset/PresetTestSet.h"
#include "frameworks/kvbase/util/FileTestSupport.h"
#include "support/TestHive.h"

#include "kvbase/util/ConfigFile.h"
#include "kvbase/util/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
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

// The TestHive::Private base is built before the members, so it is in place when settings is
// opened and outlasts it.
class PresetControllerTest : public ::testing::Test, private TestHive::Private {
protected:
    PresetControllerTest()
    {
        // Tests start with no library chosen and no remembered default. InstallPath is not cleared
        // here, so the tests that set it delete it themselves.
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
        // Bundle("Bass", "Pad", "Pad") writes Library/Patches/Bass/Pad.vesk/Pad.veskpatch. The
        // extension is joined as text, so a dot in the name survives.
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

    // Declared first because the environment overrides below take their paths from it; members go
    // in reverse order, so it is also the last to go.
    FileTestSupport::ScratchFolder dir;
    FileTestSupport::ScopedEnv home{"HOME", dir.Std("home")};
    FileTestSupport::ScopedEnv config{"XDG_CONFIG_HOME", dir.Std("config")};
    FileTestSupport::ScopedEnv documents{"XDG_DOCUMENTS_DIR", dir.Std("documents")};
    FileTestSupport::ScopedEnv data{"XDG_DATA_HOME", dir.Std("data")};
    Util::ConfigFile settings{String("SOFTWARE\\Tolvane\\Vesk 2 Test")};
    VeskPresetTest::PresetTestSet set;
    // Takes pointers to set and settings, so it must stay declared after both.
    Preset::PresetFileFactory factory{set.presets.get(), set.metadata.get(), &settings};
};

TEST_F(PresetControllerTest, WithoutALibraryEveryFolderIsEmptyAndTheDefaultIsRemembered)
{
    fs::create_directories(dir.Std("documents"));
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    // The library setting is absent and the default folder was not created, so the getters answer
    // with empty strings; the default path is still written to OriginalLibrary.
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
    // Byte order would put Drums.Old before drums, as capitals sort first. Without case, drums is
    // a prefix of drums.old and comes first.
    for (const char* category : {"pads", "Drums.Old", "Bass", "drums"})
        fs::create_directories(Patches() / category);
    Bundle("Bass", "Sub");
    Bundle("Bass", "acid");
    Bundle("Bass", "Acid");
    Bundle("Bass", "Wobble");
    // An empty folder is enough to count as a bundle: Kit has no content file but is listed and
    // found below.
    fs::create_directories(Patches() / "Drums.Old" / "Kit.vesk");
    UseLibrary();
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    controller.RescanCategories();
    EXPECT_EQ(Names(controller.GetCategories()), (std::vector<std::string>{"Bass", "drums", "Drums.Old", "pads"}));
    EXPECT_EQ(controller.GetSelectedCategoryIndex().ValueOr(9), 0u);

    // Names that differ in case alone keep the listing's order.
    controller.RefreshPresetList({});
    // The empty argument makes the controller read the selected category, Bass. The folder acid
    // was created before Acid, so creation order does not decide the result.
    EXPECT_EQ(Names(controller.GetPresets()), (std::vector<std::string>{"Acid", "acid", "Sub", "Wobble"}));

    EXPECT_EQ(Std(controller.GetCategoryFolder(2, true)), (Patches() / "Drums.Old").string() + "/");
    std::vector<String> old;
    controller.ListCategoryPresets(old, 2);
    EXPECT_EQ(Names(old), (std::vector<std::string>{"Kit"}));
    EXPECT_TRUE(controller.PresetExists(String("Kit"), 2, true));
    // The lookup heeds case although the sort does not. Index 9 is past the four categories and
    // gives false, not an error.
    EXPECT_FALSE(controller.PresetExists(String("kit"), 2, true));
    EXPECT_FALSE(controller.PresetExists(String("Kit"), 9, true));

    controller.SelectPreset(2u);
    // Sub has index 2 in the old list and in this one. Sorting moves it to 1 and puts Wobble at 2,
    // so the last check passes only if the selection follows the preset and not the number.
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
    // Leads lies directly in the library folder, so it can become a category only if that folder
    // stands in for Patches.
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
    // Broken has a content file that fails to load, Empty has none. Both must end in null, so a
    // load error may not escape as an exception.
    EXPECT_EQ(controller.OpenPresetFile(String("Broken")), nullptr);
    EXPECT_EQ(controller.OpenPresetFile(String("Empty")), nullptr);
    // Followed as a path from Bass this leads to the real Sub bundle, so only a check on the name
    // itself can refuse it.
    EXPECT_EQ(controller.OpenPresetFile(String("../Bass/Sub")), nullptr);

    // A category folder that went away opens nothing, not a bundle of the
    // current folder.
    fs::remove_all(Patches() / "Gone");
    // Gone is still listed because no rescan has run since it was removed; sorted after Bass, it
    // has index 1.
    controller.SelectCategory(1u);
    ASSERT_EQ(Std(controller.GetSelectedCategory()), "Gone");
    FileTestSupport::ScopedCurrentFolder here(dir.Std());
    fs::create_directories(Root() / "Sub.vesk");
    // The target is an existing folder, so copy puts the file inside it under its own name. The
    // current folder now holds a complete Sub bundle, which an empty category path joined with the
    // name would reach.
    fs::copy(Patches() / "Bass" / "Sub.vesk" / "Content.veskpatch", Root() / "Sub.vesk");
    EXPECT_EQ(controller.OpenPresetFile(String("Sub")), nullptr);
}

TEST_F(PresetControllerTest, SuggestsANewNameForAnOldLayoutPreset)
{
    Bundle("Bass", "Sub");
    Bundle("Bass", "Old", "Content",
           "<?xml version=\"1.0\"?><Vesk PresetVer=\"1\" PluginVer=\"1100\"><Vesk Enabled=\"1\"/></Vesk>");
    UseLibrary();
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    controller.RescanCategories();
    controller.RefreshPresetList({});
    ASSERT_EQ(Names(controller.GetPresets()), (std::vector<std::string>{"Old", "Sub"}));
    controller.SelectPreset(0u);
    // The suffix depends on the content: neither the name Old nor its folder tells the layout,
    // only the root element in the text.
    EXPECT_EQ(Std(controller.GetSuggestedSaveName()), "Old-Vesk2");
    controller.SelectPreset(1u);
    EXPECT_EQ(Std(controller.GetSuggestedSaveName()), "Sub");
    // Opened once, then kept.
    EXPECT_EQ(controller.GetSelectedPresetFile(), controller.GetSelectedPresetFile());
}

TEST_F(PresetControllerTest, MakesUniqueNamesIgnoringCase)
{
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    struct Case {
        std::vector<String> presets;
        const char* expected;
    };
    // In the second case New Patch is taken and (1) is taken in another case, so (2) is the first
    // free number. In the third only the numbered name is taken, so the plain one is free.
    for (const Case& c : std::vector<Case>{{{}, "New Patch"},
                                           {{String("New Patch"), String("new patch(1)")}, "New Patch(2)"},
                                           {{String("NEW PATCH(1)")}, "New Patch"}}) {
        SCOPED_TRACE(c.expected);
        controller.RefreshPresetList(c.presets); // none: the empty library's list
        // A name of spaces alone counts as no name and falls back to the default.
        EXPECT_EQ(Std(controller.MakeUniqueName(String("  "))), c.expected);
        EXPECT_EQ(Std(controller.GetSelectedPresetName()), c.expected); // nothing selected
    }
}

std::string ReadBytes(const fs::path& path)
{
    // Binary mode keeps CR LF pairs as they are on disk. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(PresetControllerTest, MakesBundlesWithTheExactMarkerFiles)
{
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    const fs::path bundle = Root() / "Out" / "Pad.vesk";
    // Without InstallPath no Desktop.ini is written. The setting is read at the call: the same
    // controller makes the file once the value is there.
    settings.DeleteValue(String("InstallPath"));
    ASSERT_TRUE(controller.CreateBundle(String(bundle.string().c_str()), String((bundle / "Contents").string().c_str())));

    const std::string plist = ReadBytes(bundle / "Contents" / "Info.plist");
    // The total catches a lost or added byte that the fragments below miss. The first 40 bytes are
    // the 38 of the XML declaration plus CR LF, and the last 17 show that no line break follows
    // the closing tag.
    EXPECT_EQ(plist.size(), 568u);
    EXPECT_EQ(plist.substr(0, 40), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    EXPECT_NE(plist.find("\r\n<key>CFBundleSignature</key>\r\n<string>Kvmr</string>\r\n"), std::string::npos);
    EXPECT_EQ(plist.substr(plist.size() - 17), "</dict>\r\n</plist>");
    EXPECT_EQ(ReadBytes(bundle / "Contents" / "PkgInfo"), "VeskKvmr");
    EXPECT_FALSE(fs::exists(bundle / "Desktop.ini"));

    settings.SetString(String("InstallPath"), String("C:\\Program Files\\Tolvane"));
    const fs::path second = Root() / "Out" / "Lead.vesk";
    ASSERT_TRUE(controller.CreateBundle(String(second.string().c_str()), String((second / "Contents").string().c_str())));
    EXPECT_EQ(ReadBytes(second / "Desktop.ini"), "[.ShellClassInfo]\r\nConfirmFileOp=0\r\nNoSharing=0\r\n"
                                                  "IconFile=C:\\Program Files\\Tolvane\\win32\\Tolvane Vesk.exe\r\n"
                                                  "IconIndex=1\r\n");
    // An icon file already there stays as it is.
    std::ofstream(bundle / "Desktop.ini", std::ios::binary) << "mine";
    ASSERT_TRUE(controller.CreateBundle(String(bundle.string().c_str()), String((bundle / "Contents").string().c_str())));
    EXPECT_EQ(ReadBytes(bundle / "Desktop.ini"), "mine");
    settings.DeleteValue(String("InstallPath"));

    // A bundle whose place is taken by a file cannot be made.
    std::ofstream(Root() / "Out" / "File.vesk") << "x";
    EXPECT_FALSE(controller.CreateBundle(String((Root() / "Out" / "File.vesk").string().c_str()),
                                         String((Root() / "Out" / "File.vesk" / "Contents").string().c_str())));
}

TEST_F(PresetControllerTest, CopiesWholeFilesOrNothing)
{
    std::string sample(5000, '\0');
    // The cast keeps the low eight bits: index 36 gives 252, index 37 gives 259, stored as 3. As 7
    // is odd, all 256 byte values occur, zero and line breaks among them, so a copy that treats
    // the data as text would show.
    for (size_t i = 0; i < sample.size(); ++i)
        sample[i] = char(i * 7);
    std::ofstream(Root() / "a.wav", std::ios::binary) << sample;

    // Into a new folder, in more than one chunk.
    const fs::path target = Root() / "Samples" / "a.wav";
    UI::PresetController::CopyFile(dir.Str("a.wav"), String(target.string().c_str()));
    EXPECT_EQ(ReadBytes(target), sample);

    // Onto itself under another spelling: untouched.
    UI::PresetController::CopyFile(dir.Str("a.wav"), String((Root().string() + "//./a.wav").c_str()));
    EXPECT_EQ(ReadBytes(Root() / "a.wav"), sample);

    // A failed copy leaves the old file and no partial one.
    std::ofstream(Root() / "Samples" / "b.wav", std::ios::binary) << "old";
    // The call returns normally although there is no source. The target must not be emptied before
    // the source is known to be readable.
    UI::PresetController::CopyFile(dir.Str("missing.wav"), String((Root() / "Samples" / "b.wav").string().c_str()));
    EXPECT_EQ(ReadBytes(Root() / "Samples" / "b.wav"), "old");
    UI::PresetController::CopyFile(dir.Str("missing.wav"), String((Root() / "Samples" / "c.wav").string().c_str()));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Root() / "Samples"))
        left.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, hence the sort. Comparing the whole list also shows
    // a leftover under a temporary name.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.wav", "b.wav"}));
}

TEST_F(PresetControllerTest, RemovesBundlesButNotWhatItDoesNotKnow)
{
    settings.SetString(String("InstallPath"), String("C:\\Vesk"));
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    for (bool extra : {false, true}) {
        SCOPED_TRACE(extra);
        const fs::path bundle = Root() / "Lib" / (extra ? "Extra.vesk" : "Pad.vesk");
        ASSERT_TRUE(controller.CreateBundle(String(bundle.string().c_str()),
                                            String((bundle / "Contents").string().c_str())));
        fs::create_directories(bundle / "Samples");
        std::ofstream(bundle / "Samples" / "a.wav") << "a";
        if (extra)
            std::ofstream(bundle / "notes.txt") << "mine";
        auto file = factory.CreatePresetFile();
        file->Save(String((bundle / "Content.veskpatch").string().c_str()), file->GetContents(), false);

        if (extra) {
            // Removal is not all or nothing: when the exception arrives, Contents, Samples,
            // Desktop.ini and the content file are already gone, and the bundle folder stays with
            // notes.txt alone.
            EXPECT_THROW(UI::PresetController::RemoveBundle(String(bundle.string().c_str()), *file),
                         Util::Exception::FileIO);
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(bundle))
                left.push_back(entry.path().filename().string());
            EXPECT_EQ(left, (std::vector<std::string>{"notes.txt"}));
        } else {
            UI::PresetController::RemoveBundle(String(bundle.string().c_str()), *file);
            EXPECT_FALSE(fs::exists(bundle));
        }
    }
    settings.DeleteValue(String("InstallPath"));
}

TEST(PresetControllerNames, RefusesNamesThatLeaveTheirFolder)
{
    struct Case {
        const char* name;
        bool valid;
    };
    // Dots are refused only when they are the whole name, so ..Pad passes. A backslash is refused
    // like a slash, even on platforms where it is no separator.
    for (const Case& c : std::vector<Case>{{"Pad", true}, {"Pad.Old", true}, {"..Pad", true}, {"", false},
                                           {".", false}, {"..", false}, {"a/b", false}, {"..\\Pad", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UI::PresetController::IsValidPresetName(String(c.name)), c.valid);
    }
}

} // namespace
