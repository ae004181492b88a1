/*
 * Drives the preset library on a scratch folder tree, with environment, settings and parameters of
 * its own. One fixture builds the controller without a synthesizer and covers folders, listings,
 * names and file work. A second, derived from it, adds a fake that logs the calls made around a
 * preset change, so tests can check their order along with the resulting values. The settings and
 * the library's folders have to be in place before a controller is built, as it takes its library
 * from them. Bundles are folders ending in .vesk that hold a .veskpatch content file.
 */
#include "vesk/controllers/PresetController.h"

#include "vesk/preset/PresetFile.h"
#include "vesk/preset/PresetFileFactory.h"

#include "frameworks/kvbase/util/io/FileTestSupport.h"
#include "support/TestHive.h"
#include "vesk/preset/PresetTestSet.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ConfigFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using FileTestSupport::Std;

// Keeps the order, since the order is what the callers compare.
std::vector<std::string> Names(const std::vector<String>& names)
{
    std::vector<std::string> out;
    for (const String& name : names)
        out.push_back(Std(name));
    return out;
}

class PresetControllerTest : public ::testing::Test, private TestHive::Private {
protected:
    // Starts each test with no library set; a test that wants one calls UseLibrary().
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
        // The bundle is a folder named after the preset; the content file inside may have another
        // name.
        const fs::path bundle = Patches() / category / (name + ".vesk");
        fs::create_directories(bundle);
        const fs::path path = bundle / (content + ".veskpatch");
        if (text.empty()) {
            auto file = factory.CreatePresetFile();
            file->Save(String(path.string().c_str()), file->GetContents(), false);
        } else {
            // Binary mode and no added line end, so the file holds exactly the given text.
            std::ofstream(path, std::ios::binary) << text;
        }
    }

    // Sets the path alone. The folders come from the test itself, so a library that is set but not
    // there can be tested too.
    PresetControllerTest& UseLibrary()
    {
        settings.SetString(String("Library"), String((Root() / "Library").string().c_str()));
        return *this;
    }

    // Declared first because the members below take their paths from it while they are being
    // built.
    FileTestSupport::ScratchFolder dir;
    FileTestSupport::ScopedEnv home {"HOME", dir.Std("home")};
    FileTestSupport::ScopedEnv config {"XDG_CONFIG_HOME", dir.Std("config")};
    FileTestSupport::ScopedEnv documents {"XDG_DOCUMENTS_DIR", dir.Std("documents")};
    FileTestSupport::ScopedEnv data {"XDG_DATA_HOME", dir.Std("data")};
    Util::ConfigFile settings {String("SOFTWARE\\Tolvane\\Vesk 2 Test")};
    VeskPresetTest::PresetTestSet set;
    // Holds pointers into `set` and `settings`, so it has to be declared after both.
    Preset::PresetFileFactory factory {set.presets.get(), set.metadata.get(), &settings};
};

// With no setting, each folder answer is empty and the category shown is a placeholder. The
// default path, worked out from the documents folder, goes into a setting of its own,
// "OriginalLibrary", and is not used as the library.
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

// Covers three rules of the listing: order without regard to case, names with dots kept whole, and
// a selected preset that stays selected while the list is sorted around it.
TEST_F(PresetControllerTest, ListsCategoriesAndPresetsInCaselessOrderKeepingDottedNames)
{
    // "Drums.Old" would lose its second half if the name were cut at the last dot.
    for (const char* category : {"pads", "Drums.Old", "Bass", "drums"})
        fs::create_directories(Patches() / category);
    Bundle("Bass", "Sub");
    Bundle("Bass", "acid");
    Bundle("Bass", "Acid");
    Bundle("Bass", "Wobble");
    // A bundle folder without a content file: listing and existence go by the folder alone.
    fs::create_directories(Patches() / "Drums.Old" / "Kit.vesk");
    UseLibrary();
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    controller.RescanCategories();
    // Plain byte order would put "Drums.Old" before "drums".
    EXPECT_EQ(Names(controller.GetCategories()), (std::vector<std::string> {"Bass", "drums", "Drums.Old", "pads"}));
    // 9 is past the list, so having no selection fails here instead of passing as 0.
    EXPECT_EQ(controller.GetSelectedCategoryIndex().ValueOr(9), 0u);

    // Names that differ in case alone keep the listing's order.
    controller.RefreshPresetList({});
    // An empty list passed in means the names are read from the selected category's folder.
    EXPECT_EQ(Names(controller.GetPresets()), (std::vector<std::string> {"Acid", "acid", "Sub", "Wobble"}));

    EXPECT_EQ(Std(controller.GetCategoryFolder(2, true)), (Patches() / "Drums.Old").string() + "/");
    std::vector<String> old;
    controller.ListCategoryPresets(old, 2);
    EXPECT_EQ(Names(old), (std::vector<std::string> {"Kit"}));
    EXPECT_TRUE(controller.PresetExists(String("Kit"), 2, true));
    // Sorting ignores case, but looking a preset up does not.
    EXPECT_FALSE(controller.PresetExists(String("kit"), 2, true));
    EXPECT_FALSE(controller.PresetExists(String("Kit"), 9, true));

    // Index 2 is "Sub" in both the old list and the new one. Sorting moves it to index 1 and the
    // selection moves along, so the name stays "Sub".
    controller.SelectPreset(2u);
    controller.RefreshPresetList({String("Wobble"), String("acid"), String("Sub")});
    controller.SortPresets();
    EXPECT_EQ(Names(controller.GetPresets()), (std::vector<std::string> {"acid", "Sub", "Wobble"}));
    EXPECT_EQ(Std(controller.GetSelectedPresetName()), "Sub");
    // A selected preset whose file does not open leaves the order alone.
    controller.RefreshPresetList({String("Wobble"), String("Missing"), String("acid")});
    // Selects "Missing", which has no bundle.
    controller.SelectPreset(1u);
    controller.SortPresets();
    EXPECT_EQ(Names(controller.GetPresets()), (std::vector<std::string> {"Wobble", "Missing", "acid"}));
}

// Without a "Patches" folder inside it, the library's own subfolders are the categories.
TEST_F(PresetControllerTest, ALibraryWithoutPatchesIsItsOwnPatchesFolder)
{
    fs::create_directories(Root() / "Library" / "Leads");
    UseLibrary();
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    EXPECT_EQ(Std(controller.GetPatchesFolder()), Std(controller.GetLibraryFolder()));
    controller.RescanCategories();
    EXPECT_EQ(Names(controller.GetCategories()), (std::vector<std::string> {"Leads"}));
}

// A bundle opens whatever its content file is called. Unknown versions, empty bundles and names
// that lead out of the category all answer null, as does a category whose folder has gone.
TEST_F(PresetControllerTest, OpensBundlesByAnyContentNameAndRefusesWhatItCannotRead)
{
    Bundle("Bass", "Sub");
    Bundle("Bass", "Pad", "Pad");
    // A well-formed file with a preset version that the reader refuses.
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
    // The path does lead to a bundle that opens by its plain name, so it is the name that is
    // refused.
    EXPECT_EQ(controller.OpenPresetFile(String("../Bass/Sub")), nullptr);

    // A category folder that went away opens nothing, not a bundle of the
    // current folder.
    fs::remove_all(Patches() / "Gone");
    // The categories were listed before the folder was removed, so "Gone" can still be selected at
    // index 1.
    controller.SelectCategory(1u);
    ASSERT_EQ(Std(controller.GetSelectedCategory()), "Gone");
    // If the missing folder became an empty path, "Sub.vesk" would be looked up here, where the
    // next lines put a readable bundle.
    FileTestSupport::ScopedCurrentFolder here(dir.Std());
    fs::create_directories(Root() / "Sub.vesk");
    fs::copy(Patches() / "Bass" / "Sub.vesk" / "Content.veskpatch", Root() / "Sub.vesk");
    EXPECT_EQ(controller.OpenPresetFile(String("Sub")), nullptr);
}

// The content file's extension is matched exactly: a file that differs in letter case is another file.
TEST_F(PresetControllerTest, FindsTheContentFileByItsExactExtension)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string found; // empty: nothing
    } const cases[] = {
        {"no folder", {}, ""},
        {"another case only", {"Sound.VeskPatch", "Loud.VESKPATCH"}, ""},
        {"beside another case", {"A.VESKPATCH", "Pad.veskpatch"}, "Pad.veskpatch"},
        {"another extension", {"Pad.veskpatch.bak", "Pad.vesk"}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case, so files of one case cannot answer for another.
        const fs::path folder = Root() / ("bundle" + std::to_string(n++));
        // The first case leaves the folder out, to check that a missing folder gives an empty
        // answer.
        if (!c.files.empty())
            fs::create_directories(folder);
        for (const std::string& file : c.files)
            std::ofstream(folder / file) << "x";
        const String found = UI::PresetController::FindContentFile(String(folder.string().c_str()));
        // The answer is the whole path, not the bare file name.
        EXPECT_EQ(Std(found), c.found.empty() ? std::string() : (folder / c.found).string());
    }
}

// A preset in the old layout is offered under its name plus "-Vesk2", while one in the present
// layout keeps its name.
TEST_F(PresetControllerTest, SuggestsANewNameForAnOldLayoutPreset)
{
    Bundle("Bass", "Sub");
    // Version 1 with an outer "Vesk" element is what marks the old layout here.
    Bundle("Bass", "Old", "Content",
           "<?xml version=\"1.0\"?><Vesk PresetVer=\"1\" PluginVer=\"1100\"><Vesk Enabled=\"1\"/></Vesk>");
    UseLibrary();
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    controller.RescanCategories();
    controller.RefreshPresetList({});
    ASSERT_EQ(Names(controller.GetPresets()), (std::vector<std::string> {"Old", "Sub"}));
    controller.SelectPreset(0u);
    EXPECT_EQ(Std(controller.GetSuggestedSaveName()), "Old-Vesk2");
    controller.SelectPreset(1u);
    EXPECT_EQ(Std(controller.GetSuggestedSaveName()), "Sub");
    // Opened once, then kept.
    EXPECT_EQ(controller.GetSelectedPresetFile(), controller.GetSelectedPresetFile());
}

// A name of blanks falls back to "New Patch". With "New Patch" and "new patch(1)" taken the next
// free number is 2; with just "NEW PATCH(1)" taken the plain name is still free.
TEST_F(PresetControllerTest, MakesUniqueNamesIgnoringCase)
{
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    struct Case {
        std::vector<String> presets;
        const char* expected;
    };
    for (const Case& c : std::vector<Case> {{{}, "New Patch"},
                                            {{String("New Patch"), String("new patch(1)")}, "New Patch(2)"},
                                            {{String("NEW PATCH(1)")}, "New Patch"}}) {
        SCOPED_TRACE(c.expected);
        controller.RefreshPresetList(c.presets); // none: the empty library's list
        EXPECT_EQ(Std(controller.MakeUniqueName(String("  "))), c.expected);
        EXPECT_EQ(Std(controller.GetSelectedPresetName()), c.expected); // nothing selected
    }
}

// Gives an empty string for a missing file as well as for an empty one, so where the difference
// matters a test checks existence separately.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The marker files are compared byte for byte, line ends included. Desktop.ini depends on the
// "InstallPath" setting, so the test makes bundles with and without it.
TEST_F(PresetControllerTest, MakesBundlesWithTheExactMarkerFiles)
{
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    // Neither "Out" nor the bundle exists yet; making the bundle has to create the folders above
    // it too.
    const fs::path bundle = Root() / "Out" / "Pad.vesk";
    settings.DeleteValue(String("InstallPath"));
    ASSERT_TRUE(
        controller.CreateBundle(String(bundle.string().c_str()), String((bundle / "Contents").string().c_str())));

    const std::string plist = ReadBytes(bundle / "Contents" / "Info.plist");
    // The exact size catches a changed line end that the partial checks below would miss.
    EXPECT_EQ(plist.size(), 568u);
    // 38 characters of declaration and the two of the line end.
    EXPECT_EQ(plist.substr(0, 40), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    EXPECT_NE(plist.find("\r\n<key>CFBundleSignature</key>\r\n<string>Kvmr</string>\r\n"), std::string::npos);
    // The last 17 bytes: the text ends with the closing tag and no line end after it.
    EXPECT_EQ(plist.substr(plist.size() - 17), "</dict>\r\n</plist>");
    EXPECT_EQ(ReadBytes(bundle / "Contents" / "PkgInfo"), "VeskKvmr");
    EXPECT_FALSE(fs::exists(bundle / "Desktop.ini"));

    settings.SetString(String("InstallPath"), String("C:\\Program Files\\Tolvane"));
    const fs::path second = Root() / "Out" / "Lead.vesk";
    ASSERT_TRUE(
        controller.CreateBundle(String(second.string().c_str()), String((second / "Contents").string().c_str())));
    EXPECT_EQ(ReadBytes(second / "Desktop.ini"), "[.ShellClassInfo]\r\nConfirmFileOp=0\r\nNoSharing=0\r\n"
                                                 "IconFile=C:\\Program Files\\Tolvane\\win32\\Tolvane Vesk.exe\r\n"
                                                 "IconIndex=1\r\n");
    // An icon file already there stays as it is.
    std::ofstream(bundle / "Desktop.ini", std::ios::binary) << "mine";
    // Making a bundle that exists already succeeds. "InstallPath" is set by now, so a Desktop.ini
    // would be written if none were there.
    ASSERT_TRUE(
        controller.CreateBundle(String(bundle.string().c_str()), String((bundle / "Contents").string().c_str())));
    EXPECT_EQ(ReadBytes(bundle / "Desktop.ini"), "mine");
    settings.DeleteValue(String("InstallPath"));

    // A bundle whose place is taken by a file cannot be made.
    std::ofstream(Root() / "Out" / "File.vesk") << "x";
    EXPECT_FALSE(controller.CreateBundle(String((Root() / "Out" / "File.vesk").string().c_str()),
                                         String((Root() / "Out" / "File.vesk" / "Contents").string().c_str())));
}

TEST_F(PresetControllerTest, CopiesWholeFilesOrNothing)
{
    // 5000 bytes that run through all 256 values, zero included, as 7 and 256 have no common
    // factor. A copy that treats the file as text or stops at a zero byte would differ.
    std::string sample(5000, '\0');
    for (size_t i = 0; i < sample.size(); ++i)
        sample[i] = char(i * 7);
    std::ofstream(Root() / "a.wav", std::ios::binary) << sample;

    // Into a new folder, in more than one chunk.
    const fs::path target = Root() / "Samples" / "a.wav";
    // "Samples" does not exist yet, so the copy has to make it.
    UI::PresetController::CopyFile(dir.Str("a.wav"), String(target.string().c_str()));
    EXPECT_EQ(ReadBytes(target), sample);

    // Onto itself under another spelling: untouched.
    UI::PresetController::CopyFile(dir.Str("a.wav"), String((Root().string() + "//./a.wav").c_str()));
    EXPECT_EQ(ReadBytes(Root() / "a.wav"), sample);

    // A failed copy leaves the old file and no partial one.
    std::ofstream(Root() / "Samples" / "b.wav", std::ios::binary) << "old";
    // The source is missing. The old target must survive, which rules out truncating it before the
    // source is known to open.
    UI::PresetController::CopyFile(dir.Str("missing.wav"), String((Root() / "Samples" / "b.wav").string().c_str()));
    EXPECT_EQ(ReadBytes(Root() / "Samples" / "b.wav"), "old");
    UI::PresetController::CopyFile(dir.Str("missing.wav"), String((Root() / "Samples" / "c.wav").string().c_str()));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Root() / "Samples"))
        left.push_back(entry.path().filename().string());
    // Folder iteration has no set order.
    std::sort(left.begin(), left.end());
    // Neither c.wav nor a temporary file was left by the failed copies.
    EXPECT_EQ(left, (std::vector<std::string> {"a.wav", "b.wav"}));
}

// Writes that stop at a file size limit fail part way, as on a full disk.
struct FileSizeLimit {
    // Sets the limit for the whole process, so keep the object's scope down to the one write that
    // should fail.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ ends the process. With it ignored, a write past the limit fails with
        // an error that the code under test can report.
        previousSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit goes back first and the signal second, so the limit is not in force while the
    // signal would end the process.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, previousSignal);
    }
    rlimit saved {};
    sighandler_t previousSignal = nullptr;
};

// A write either replaces the whole file or leaves the old one, with no partial or temporary file
// beside it. The failure is forced part way: 65536 bytes against a limit of 1000.
TEST_F(PresetControllerTest, WritesTextFilesWholeOrLeavesTheOldOne)
{
    const fs::path target = Root() / "Info.plist";
    const String path(target.string().c_str());
    ASSERT_TRUE(UI::PresetController::WriteTextFile(path, String()));
    // Checked apart from the contents, because ReadBytes() cannot tell an empty file from a
    // missing one.
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(ReadBytes(target), "");
    ASSERT_TRUE(UI::PresetController::WriteTextFile(path, String("old text")));
    EXPECT_EQ(ReadBytes(target), "old text");

    const std::string large(64 * 1024, 'x');
    {
        // The inner scope lifts the limit before the checks and the later write.
        const FileSizeLimit limit(1000);
        EXPECT_FALSE(UI::PresetController::WriteTextFile(path, String(large.c_str())));
    }
    EXPECT_EQ(ReadBytes(target), "old text");
    // Into a folder that is not there: nothing is made.
    EXPECT_FALSE(UI::PresetController::WriteTextFile(String((Root() / "none" / "PkgInfo").string().c_str()),
                                                     String("VeskKvmr")));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Root()))
        if (entry.is_regular_file())
            left.push_back(entry.path().filename().string());
    // The failed writes left nothing behind, neither a temporary file nor a "none" folder turned
    // into a file.
    EXPECT_EQ(left, (std::vector<std::string> {"Info.plist"}));

    // The same text goes through once the limit is lifted, so it was the limit that stopped it
    // before.
    ASSERT_TRUE(UI::PresetController::WriteTextFile(path, String(large.c_str())));
    EXPECT_EQ(ReadBytes(target), large);
}

// Removes a bundle twice, once holding just the pieces the library knows and once with a
// stranger's file. The stranger's file survives and the removal reports it by throwing.
TEST_F(PresetControllerTest, RemovesBundlesButNotWhatItDoesNotKnow)
{
    // Makes the bundle include a Desktop.ini, one more piece that the removal has to know.
    settings.SetString(String("InstallPath"), String("C:\\Vesk"));
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    for (bool extra : {false, true}) {
        SCOPED_TRACE(extra);
        const fs::path bundle = Root() / "Lib" / (extra ? "Extra.vesk" : "Pad.vesk");
        ASSERT_TRUE(
            controller.CreateBundle(String(bundle.string().c_str()), String((bundle / "Contents").string().c_str())));
        fs::create_directories(bundle / "Samples");
        std::ofstream(bundle / "Samples" / "a.wav") << "a";
        if (extra)
            std::ofstream(bundle / "notes.txt") << "mine";
        auto file = factory.CreatePresetFile();
        file->Save(String((bundle / "Content.veskpatch").string().c_str()), file->GetContents(), false);

        if (extra) {
            // The bundle's folder cannot be removed while an unknown file is in it.
            EXPECT_THROW(UI::PresetController::RemoveBundle(String(bundle.string().c_str()), *file),
                         Util::Exception::FileIO);
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(bundle))
                left.push_back(entry.path().filename().string());
            // Removal is not all or nothing: the known pieces are gone by the time it throws, and
            // notes.txt alone is left.
            EXPECT_EQ(left, (std::vector<std::string> {"notes.txt"}));
        } else {
            UI::PresetController::RemoveBundle(String(bundle.string().c_str()), *file);
            EXPECT_FALSE(fs::exists(bundle));
        }
    }
    settings.DeleteValue(String("InstallPath"));
}

// A name must be a single path component. "..Pad" passes because it merely starts with dots; a
// backslash is refused just like a slash, whatever the platform.
TEST(PresetControllerNames, RefusesNamesThatLeaveTheirFolder)
{
    struct Case {
        const char* name;
        bool valid;
    };
    for (const Case& c : std::vector<Case> {{"Pad", true},
                                            {"Pad.Old", true},
                                            {"..Pad", true},
                                            {"", false},
                                            {".", false},
                                            {"..", false},
                                            {"a/b", false},
                                            {"..\\Pad", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UI::PresetController::IsValidPresetName(String(c.name)), c.valid);
    }
}

// The synthesizer as the library sees it: what it was asked, in order.
class FakeSynth : public UI::PresetSynth {
public:
    // Writes into the fixture's log, which must outlive this object.
    explicit FakeSynth(std::vector<std::string>& log) : log_(log) {}

    bool HasElement() const override { return true; }
    void BeginPresetChange() override { log_.push_back("begin"); }
    void EndPresetChange() override { log_.push_back("end"); }
    void RequestSettle() override { log_.push_back("settle"); }
    LoadMode GetLoadMode() const override { return mode_; }
    void SetLoadMode(LoadMode mode) override
    {
        mode_ = mode;
        // The mode changes share the log with the bracket calls, so one comparison covers the
        // order of both.
        log_.push_back("mode " + std::to_string(mode.mode) + (mode.loading ? " loading" : ""));
    }
    // The folder and name setters keep the value and log nothing, so the log holds just the order
    // of the change.
    void SetLibraryFolder(const String& folder) override { library = Std(folder); }
    void SetLibrarySubPath(const String& folder) override { subPath = Std(folder); }
    // at() throws for a pool past the fourth instead of reading beyond the array.
    String GetPoolFilePath(uint32_t pool) const override { return String(pools.at(pool).c_str()); }
    checked_value<String> GetPresetName() const override { return name; }
    void SetPresetName(const checked_value<String>& value) override { name = value; }
    checked_value<String> GetPresetCategory() const override { return category; }
    void SetPresetCategory(const checked_value<String>& value) override { category = value; }
    checked_value<String> GetPresetSamplesFolder() const override { return samples; }
    void SetPresetSamplesFolder(const checked_value<String>& value) override { samples = value; }

    std::string library, subPath;
    std::array<std::string, 4> pools;
    checked_value<String> name, category, samples;

private:
    std::vector<std::string>& log_;
    // Starts at 1000 and not loading, so "mode 1000" in a log means the earlier mode has been put
    // back.
    LoadMode mode_ {1000, false};
};

// Shows an unset value as "(none)", which keeps it apart from an empty string.
std::string Text(const checked_value<String>& value)
{
    return value ? Std(*value) : "(none)";
}

// Adds the fake synthesizer and the signals to the library fixture. A test writes its presets
// first, calls Controller() and then compares the log, the live parameters and the files.
class PresetLibraryTest : public PresetControllerTest {
protected:
    // Forgets the remembered selection before a controller starts, so a choice from an earlier run
    // cannot become the starting point.
    PresetLibraryTest()
    {
        settings.DeleteValue(String("PresetLastSelected"));
        settings.DeleteValue(String("CategoryLastSelected"));
        UseLibrary();
    }

    // A preset whose "Filter_Cutoff" is cutoff; without one it lacks the parameter.
    void Preset(const std::string& category, const std::string& name, std::optional<float> cutoff,
                const std::string& readOnly = "0")
    {
        const fs::path bundle = Patches() / category / (name + ".vesk");
        fs::create_directories(bundle);
        auto file = factory.CreatePresetFile();
        // Fills in the defaults, so one missing parameter is a deliberate gap in an otherwise
        // whole preset.
        file->ResetToDefaults();
        // A reference into the file's own contents, so erasing the parameter below changes what is
        // saved.
        Preset::PresetParamMap& params = file->GetContents().Params();
        if (cutoff)
            file->SetFloatParamValue(String("Vesk Element"), String("Filter_Cutoff"), *cutoff);
        else
            params.erase(Preset::ParamKey(String("Vesk Element"), String("Filter_Cutoff")));
        file->SetFileProperty(String("ReadOnly"), String(readOnly.c_str()));
        file->Save(String((bundle / "Content.veskpatch").string().c_str()), file->GetContents(), false);
    }

    // Presets have to be on disk before this is called, as the controller lists them while it
    // starts up. The log is emptied at the end, so a test sees only what its own calls cause.
    std::unique_ptr<UI::PresetController> Controller()
    {
        auto fake = std::make_unique<FakeSynth>(log);
        // Kept before the fake is moved into the controller. The pointer is valid only as long as
        // that controller lives.
        synth = fake.get();
        auto controller = std::make_unique<UI::PresetController>(&set, &settings, &factory, std::move(fake));
        // The signals go into the same log as the synthesizer's calls, which shows that they come
        // after the bracket has closed.
        controller->PresetChanged.connect([this] { log.push_back("preset changed"); });
        controller->SelectionChanged.connect([this] { log.push_back("selection changed"); });
        controller->Initialize();
        log.clear();
        return controller;
    }

    // Reads the live parameter from a fresh capture, not from a preset file, so it shows what
    // loading really set. at() throws when the parameter is missing.
    float Current(const char* id)
    {
        Preset::PresetContents now;
        EXPECT_TRUE(set.presets->CaptureContents(now));
        return *std::get<Preset::PresetFloatParam>(
                    now.Params().at(Preset::ParamKey(String("Vesk Element"), String(id))))
                    .value;
    }
    // Captures everything, changes one value and applies it all, so the other parameters stay. It
    // bypasses the controller, as a turn of a knob would, and no baseline changes.
    void SetCurrent(const char* id, float value)
    {
        Preset::PresetContents now;
        ASSERT_TRUE(set.presets->CaptureContents(now));
        std::get<Preset::PresetFloatParam>(now.Params().at(Preset::ParamKey(String("Vesk Element"), String(id))))
            .value = value;
        set.presets->Apply(now);
    }
    // Writes the selection as "category/preset", with "-" when no preset is selected. at() throws
    // if the index points past the list.
    std::string Selection(const UI::PresetController& c) const
    {
        return Std(c.GetSelectedCategory()) + "/" +
               (c.GetSelectedPresetIndex() ? Std(c.GetPresets().at(*c.GetSelectedPresetIndex())) : "-");
    }

    std::vector<std::string> log;
    FakeSynth* synth = nullptr;
};

// Follows one load from start to end. The file is read in load mode 0, the mode is put back, the
// values go in between "begin" and "end", and the signals follow last. What a preset lacks must
// come from the baseline and not from the sound before it.
TEST_F(PresetLibraryTest, LoadsOverTheBaselineInsideTheBracket)
{
    Preset("Bass", "Full", 500.0f);
    Preset("Bass", "Lacking", {});
    // Only "Full" gets a samples folder, so the second load has to clear the folder set by the
    // first.
    fs::create_directories(Patches() / "Bass" / "Full.vesk" / "Samples");
    auto controller = Controller();
    EXPECT_EQ(synth->library, (Root() / "Library").string() + "/");
    ASSERT_EQ(Names(controller->GetPresets()), (std::vector<std::string> {"Full", "Lacking"}));

    ASSERT_TRUE(controller->SelectByIndices(0u, 0u));
    EXPECT_FLOAT_EQ(Current("Filter_Cutoff"), 500.0f);
    // Reading the file ends with "mode 1000" before the bracket opens, so the synthesizer is not
    // held in a change while the disk is read.
    EXPECT_EQ(log, (std::vector<std::string> {"mode 0 loading", "mode 1000", "begin", "settle", "end", "preset changed",
                                              "selection changed"}));
    EXPECT_EQ(Text(synth->name), "Full");
    EXPECT_EQ(Text(synth->category), "Bass");
    EXPECT_EQ(Text(synth->samples), (Patches() / "Bass" / "Full.vesk" / "Samples").string() + "/");

    // What the preset lacks is laid over from the baseline's defaults.
    ASSERT_TRUE(controller->SelectByIndices(0u, 1u));
    // 1000 is the default. A value of 500 here would mean that the previous preset showed through.
    EXPECT_FLOAT_EQ(Current("Filter_Cutoff"), 1000.0f);
    EXPECT_EQ(Text(synth->samples), "(none)");
    // A save makes what was captured the baseline.
    SetCurrent("Filter_Cutoff", 700.0f);
    // Saving captures the live value of 700, and the baseline read back below must hold that same
    // number.
    ASSERT_TRUE(controller->SaveAsNew(String("Saved")));
    EXPECT_FLOAT_EQ(
        *std::get<Preset::PresetFloatParam>(controller->GetBaseline()->GetContents().Params().at(
                                                Preset::ParamKey(String("Vesk Element"), String("Filter_Cutoff"))))
             .value,
        700.0f);

    // Nothing selected, or past the list: no bracket at all.
    log.clear();
    // The category is valid and preset 9 is past its list, so the request is refused before a
    // bracket opens.
    EXPECT_FALSE(controller->SelectByIndices(0u, 9u));
    controller->SelectPreset({});
    EXPECT_FALSE(controller->LoadSelectedPreset());
    EXPECT_TRUE(log.empty());
}

// A refusal half way through must not leave the synthesizer inside an open change: "end" is logged
// though the load fails. "settle" and both signals are missing.
TEST_F(PresetLibraryTest, ADamagedStateClosesTheBracketAndAnswersFalse)
{
    // Set before the preset is saved, so its file carries a state that can be refused later.
    set.Vesk().state = {1, 2, 3};
    Preset("Bass", "Broken", 500.0f);
    Bundle("Bass", "Unreadable", "Content", "<?xml version=\"1.0\"?><Vesk2 PresetVer=\"7\"/>");
    auto controller = Controller();
    // Turned on after the controller has started, so starting up is not affected.
    set.Vesk().refuseState = true;
    EXPECT_FALSE(controller->SelectByIndices(0u, 0u));
    EXPECT_EQ(log, (std::vector<std::string> {"mode 0 loading", "mode 1000", "begin", "end"}));

    // A file that does not read answers null, and the load mode is put back.
    log.clear();
    // This fails while the file is read, before any change begins, so there is no bracket in the
    // log.
    EXPECT_EQ(controller->OpenPresetFile(String("Unreadable")), nullptr);
    EXPECT_EQ(log, (std::vector<std::string> {"mode 0 loading", "mode 1000"}));
}

// "New Patch" and "New Patch(1)" exist, so the name becomes "New Patch(2)". The new patch is not
// in the list: no index is selected, and the selected file is the controller's own new patch.
TEST_F(PresetLibraryTest, StartsNewPatchesAtTheDefaults)
{
    Preset("Bass", "New Patch", 500.0f);
    Preset("Bass", "New Patch(1)", 500.0f);
    auto controller = Controller();
    ASSERT_TRUE(controller->SelectByIndices(0u, 0u));
    // Set beforehand to show that a new patch forgets it.
    controller->SetSnapshotMarker(7);
    log.clear();
    controller->NewPatch();
    EXPECT_FLOAT_EQ(Current("Filter_Cutoff"), 1000.0f);
    EXPECT_EQ(Text(synth->name), "New Patch(2)");
    EXPECT_FALSE(controller->GetSelectedPresetIndex());
    EXPECT_EQ(controller->GetSelectedPresetFile(), controller->GetNewPatch());
    EXPECT_FALSE(controller->GetSnapshotMarker());
    // No "mode" entries, since no file is read for this.
    EXPECT_EQ(log, (std::vector<std::string> {"begin", "settle", "end", "preset changed", "selection changed"}));
}

// Saving over a preset takes the parameter values from the live sound but the sliders and the
// category switches from the file being replaced. A read-only target is refused before anything is
// captured.
TEST_F(PresetLibraryTest, SavesOverAPresetKeepingItsCategoriesAndSliders)
{
    Preset("Bass", "Pad", 500.0f);
    {
        // The preset carries a slider and leaves the effects out.
        const String path((Patches() / "Bass" / "Pad.vesk" / "Content.veskpatch").string().c_str());
        auto file = factory.CreatePresetFile();
        file->Load(path);
        file->GetContents().sliders.push_back({String("Tone"), 3, 0, 0.0f, 1.0f, 0.5f, 0.25f, false});
        file->GetContents().categories[String("EffectCanopy")] = false;
        file->Save(path, file->GetContents(), false);
    }
    Preset("Bass", "Locked", 500.0f, "1");
    auto controller = Controller();
    // The sorted list is "Locked", "Pad", so index 1 is "Pad".
    ASSERT_TRUE(controller->SelectByIndices(0u, 1u));
    SetCurrent("Filter_Cutoff", 800.0f);
    ASSERT_TRUE(controller->SavePreset(String("Pad"), 0, true));

    // Read back through a new file object, so the values come from disk and not from what the
    // controller keeps in memory.
    auto saved = factory.CreatePresetFile();
    saved->Load(String((Patches() / "Bass" / "Pad.vesk" / "Content.veskpatch").string().c_str()));
    EXPECT_FLOAT_EQ(*std::get<Preset::PresetFloatParam>(saved->GetContents().Params().at(Preset::ParamKey(
                                                            String("Vesk Element"), String("Filter_Cutoff"))))
                         .value,
                    800.0f);
    ASSERT_EQ(saved->GetContents().sliders.size(), 1u);
    EXPECT_FLOAT_EQ(saved->GetContents().sliders[0].value, 0.25f);
    // Switched off in the old file and still off after the save, while a category it did not
    // mention is on.
    EXPECT_FALSE(saved->GetContents().categories.at(String("EffectCanopy")));
    EXPECT_TRUE(saved->GetContents().categories.at(String("VeskElement")));

    // A read-only preset is refused before anything changes, the baseline included.
    const std::string before = ReadBytes(Patches() / "Bass" / "Locked.vesk" / "Content.veskpatch");
    // A copy and not a reference, or the comparison below would set the baseline against itself.
    const Preset::PresetContents baseline = controller->GetBaseline()->GetContents();
    // Differs from the 800 captured before, so a baseline changed by the refused save would show.
    SetCurrent("Filter_Cutoff", 900.0f);
    EXPECT_FALSE(controller->SavePreset(String("Locked"), 0, true));
    EXPECT_EQ(ReadBytes(Patches() / "Bass" / "Locked.vesk" / "Content.veskpatch"), before);
    EXPECT_FLOAT_EQ(
        *std::get<Preset::PresetFloatParam>(controller->GetBaseline()->GetContents().Params().at(
                                                Preset::ParamKey(String("Vesk Element"), String("Filter_Cutoff"))))
             .value,
        *std::get<Preset::PresetFloatParam>(
             baseline.Params().at(Preset::ParamKey(String("Vesk Element"), String("Filter_Cutoff"))))
             .value);
}

// A new preset goes into its sorted place in the list at once and becomes the selection, with no
// rescan. Names that are not a single path component, or a category index past the list, are
// refused.
TEST_F(PresetLibraryTest, SavesNewBundlesInTheirSortedPlace)
{
    Preset("Bass", "Acid", 500.0f);
    Preset("Bass", "Wobble", 500.0f);
    auto controller = Controller();
    ASSERT_TRUE(controller->SavePreset(String("Mid"), 0, true));
    EXPECT_EQ(Names(controller->GetPresets()), (std::vector<std::string> {"Acid", "Mid", "Wobble"}));
    EXPECT_EQ(Selection(*controller), "Bass/Mid");
    // Saving a preset that was not there makes the whole bundle, marker files included.
    EXPECT_EQ(ReadBytes(Patches() / "Bass" / "Mid.vesk" / "Contents" / "PkgInfo"), "VeskKvmr");
    EXPECT_TRUE(fs::exists(Patches() / "Bass" / "Mid.vesk" / "Content.veskpatch"));

    for (const char* refused : {"..", "a/b", "..\\Bass"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(controller->SavePreset(String(refused), 0, true));
    }
    EXPECT_FALSE(controller->SavePreset(String("Far"), 5, true));
    // An invalid category does not fall back to the selected one.
    EXPECT_FALSE(fs::exists(Patches() / "Bass" / "Far.vesk"));
    EXPECT_EQ(Names(controller->GetCategories()), (std::vector<std::string> {"Bass"}));
}

// "B" has no presets and must be passed over. From A/Two forwards comes C/Three, then round to
// A/One; backwards from there C/Three again and then A/Two, the last preset of its category and
// not the first.
TEST_F(PresetLibraryTest, StepsAcrossEmptyCategoriesAndStopsAfterOneRound)
{
    Preset("A", "One", 100.0f);
    Preset("A", "Two", 200.0f);
    fs::create_directories(Patches() / "B");
    Preset("C", "Three", 300.0f);
    auto controller = Controller();
    ASSERT_TRUE(controller->SelectByIndices(0u, 1u));

    struct Step {
        bool next;
        const char* selection;
    };
    for (const Step& step : std::vector<Step> {
             {true, "C/Three"}, {true, "A/One"}, {false, "C/Three"}, {false, "A/Two"}, {false, "A/One"}}) {
        SCOPED_TRACE(step.selection);
        ASSERT_TRUE(step.next ? controller->NextPreset() : controller->PreviousPreset());
        EXPECT_EQ(Selection(*controller), step.selection);
    }

    // Every folder empty: one round, then false.
    fs::remove_all(Patches() / "A" / "One.vesk");
    fs::remove_all(Patches() / "A" / "Two.vesk");
    fs::remove_all(Patches() / "C" / "Three.vesk");
    controller->BrowseCategory({});
    // With nothing to find, the search has to end after each category was visited once instead of
    // going round for good.
    EXPECT_FALSE(controller->NextPreset());
    EXPECT_FALSE(controller->PreviousPreset());

    // No category selected: the patches folder once.
    controller->SelectCategory({});
    synth->name = String("Kept");
    EXPECT_FALSE(controller->NextPreset());
}

// With one preset there is no other choice, so it comes back each time. With two, each pick must
// differ from the one before.
TEST_F(PresetLibraryTest, PicksRandomPresetsButNeverTheCurrentOneAgain)
{
    Preset("A", "One", 100.0f);
    auto controller = Controller();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(controller->RandomPreset());
        EXPECT_EQ(Selection(*controller), "A/One");
    }
    Preset("A", "Two", 200.0f);
    // Reads the category again; "Two" was written after the controller had made its list.
    controller->BrowseCategory(0u);
    std::string last = Selection(*controller);
    // A pick that ignored the current preset would repeat it half the time, so four draws catch
    // that in 15 of 16 runs.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(controller->RandomPreset());
        EXPECT_NE(Selection(*controller), last);
        last = Selection(*controller);
    }
    fs::remove_all(Patches() / "A" / "One.vesk");
    fs::remove_all(Patches() / "A" / "Two.vesk");
    // Both bundles were removed without telling the controller, so there is nothing left that it
    // could load.
    EXPECT_FALSE(controller->RandomPreset());
}

// Deleting the last entry moves to the one before it and loads that. Deleting the only entry
// succeeds too but loads nothing, which the out parameter tells apart from the return value.
TEST_F(PresetLibraryTest, DeletesAndLoadsWhatTakesThePlace)
{
    Preset("A", "One", 100.0f);
    Preset("A", "Two", 200.0f);
    auto controller = Controller();
    ASSERT_TRUE(controller->SelectByIndices(0u, 1u));
    bool loadedNext = false;
    ASSERT_TRUE(controller->DeleteSelectedPreset(loadedNext));
    EXPECT_TRUE(loadedNext);
    EXPECT_FALSE(fs::exists(Patches() / "A" / "Two.vesk"));
    EXPECT_EQ(Selection(*controller), "A/One");
    // The live value shows that "One" was really loaded, not just marked in the list.
    EXPECT_FLOAT_EQ(Current("Filter_Cutoff"), 100.0f);

    ASSERT_TRUE(controller->DeleteSelectedPreset(loadedNext));
    EXPECT_FALSE(loadedNext);
    EXPECT_EQ(Selection(*controller), "A/-");
    // Nothing is selected any more, so there is nothing to delete.
    EXPECT_FALSE(controller->DeleteSelectedPreset(loadedNext));
}

// A plain folder with a content file and samples becomes a bundle in the "Imported" category and
// is selected and loaded. Its content file is renamed to Content.veskpatch.
TEST_F(PresetLibraryTest, ImportsABundleFolderOnceWithItsPlainSamples)
{
    Preset("A", "One", 100.0f);
    const fs::path pad = Root() / "Downloads" / "Pad";
    fs::create_directories(pad / "Samples" / "Nested");
    {
        auto file = factory.CreatePresetFile();
        file->ResetToDefaults();
        file->SetFloatParamValue(String("Vesk Element"), String("Filter_Cutoff"), 1234.0f);
        file->Save(String((pad / "Pad.veskpatch").string().c_str()), file->GetContents(), false);
    }
    std::ofstream(pad / "Samples" / "a.wav") << "a";
    std::ofstream(Root() / "secret.txt") << "secret";
    // A link to a file outside the folder; the import must not follow it.
    fs::create_symlink(Root() / "secret.txt", pad / "Samples" / "link.wav");
    auto controller = Controller();

    ASSERT_TRUE(controller->ImportPatch(String(pad.string().c_str())));
    const fs::path bundle = Patches() / "Imported" / "Pad.vesk";
    EXPECT_TRUE(fs::exists(bundle / "Content.veskpatch"));
    EXPECT_EQ(ReadBytes(bundle / "Contents" / "PkgInfo"), "VeskKvmr");
    std::vector<std::string> samples;
    for (const auto& entry : fs::directory_iterator(bundle / "Samples"))
        samples.push_back(entry.path().filename().string());
    // Only the plain file came over. The link and the nested folder were left out.
    EXPECT_EQ(samples, (std::vector<std::string> {"a.wav"}));
    EXPECT_EQ(Selection(*controller), "Imported/Pad");
    EXPECT_FLOAT_EQ(Current("Filter_Cutoff"), 1234.0f);

    // The bundle is there from the first import, so a second one is refused and does not overwrite
    // it.
    EXPECT_FALSE(controller->ImportPatch(String(pad.string().c_str())));
    EXPECT_FALSE(controller->ImportPatch(String()));
    // The folder exists, but the last part of its path is "..", which is no preset name.
    EXPECT_FALSE(controller->ImportPatch(String((Root() / "Downloads" / "..").string().c_str())));
}

// An export writes the live sound, not a saved preset, together with the pools' files.
TEST_F(PresetLibraryTest, ExportsTheSoundWithTheSamplesThatAreThere)
{
    fs::create_directories(Root() / "Sounds");
    std::ofstream(Root() / "Sounds" / "kick.wav") << "kick";
    std::ofstream(Root() / "Sounds" / "snare.wav") << "snare";
    auto controller = Controller();
    // Pool 1 names a file that does not exist and pool 3 none at all. Both are passed over and the
    // other two are still copied.
    synth->pools = {(Root() / "Sounds" / "kick.wav").string(), (Root() / "Gone" / "hat.wav").string(),
                    (Root() / "Sounds" / "snare.wav").string(), ""};
    // Set live and saved nowhere, so 640 in the exported file can only come from a capture.
    SetCurrent("Filter_Cutoff", 640.0f);
    const fs::path out = Root() / "Export" / "Mine.vesk";
    controller->ExportPatch(String(out.string().c_str()));

    std::vector<std::string> samples;
    for (const auto& entry : fs::directory_iterator(out / "Samples"))
        samples.push_back(entry.path().filename().string());
    std::sort(samples.begin(), samples.end());
    EXPECT_EQ(samples, (std::vector<std::string> {"kick.wav", "snare.wav"}));
    EXPECT_EQ(ReadBytes(out / "Samples" / "snare.wav"), "snare");
    auto file = factory.CreatePresetFile();
    file->Load(String((out / "Content.veskpatch").string().c_str()));
    EXPECT_FLOAT_EQ(*std::get<Preset::PresetFloatParam>(file->GetContents().Params().at(Preset::ParamKey(
                                                            String("Vesk Element"), String("Filter_Cutoff"))))
                         .value,
                    640.0f);
}

// When a content file is chosen, that very file is imported. Its name comes from the .vesk folder
// around it, or from the file itself when it lies in an ordinary folder.
TEST_F(PresetLibraryTest, ImportsAChosenContentFileUnderItsBundlesNameOrItsOwn)
{
    Preset("A", "One", 100.0f);
    const auto save = [&](const fs::path& path, float cutoff) {
        fs::create_directories(path.parent_path());
        auto file = factory.CreatePresetFile();
        file->ResetToDefaults();
        file->SetFloatParamValue(String("Vesk Element"), String("Filter_Cutoff"), cutoff);
        file->Save(String(path.string().c_str()), file->GetContents(), false);
    };
    // The folder's first content file is another patch than the chosen one.
    save(Root() / "Downloads" / "Acid.veskpatch", 111.0f);
    save(Root() / "Downloads" / "Pad.veskpatch", 222.0f);
    // Samples beside a loose content file do not belong to it and must stay behind.
    fs::create_directories(Root() / "Downloads" / "Samples");
    std::ofstream(Root() / "Downloads" / "Samples" / "stray.wav") << "stray";
    save(Root() / "Export" / "Mine.vesk" / "Content.veskpatch", 333.0f);
    auto controller = Controller();

    ASSERT_TRUE(controller->ImportPatch(String((Root() / "Downloads" / "Pad.veskpatch").string().c_str())));
    EXPECT_EQ(Selection(*controller), "Imported/Pad");
    // 222 is the chosen file's value; 111 would mean that the folder's first content file was
    // taken.
    EXPECT_FLOAT_EQ(Current("Filter_Cutoff"), 222.0f);
    EXPECT_FALSE(fs::exists(Patches() / "Imported" / "Pad.vesk" / "Samples"));
    // The ordinary folder did not lend its name to a bundle.
    EXPECT_FALSE(fs::exists(Patches() / "Imported" / "Downloads.vesk"));

    ASSERT_TRUE(
        controller->ImportPatch(String((Root() / "Export" / "Mine.vesk" / "Content.veskpatch").string().c_str())));
    // The file is called "Content", so the name has to come from its bundle.
    EXPECT_EQ(Selection(*controller), "Imported/Mine");
    EXPECT_FLOAT_EQ(Current("Filter_Cutoff"), 333.0f);

    // A folder without a content file makes no bundle.
    fs::create_directories(Root() / "Empty");
    EXPECT_FALSE(controller->ImportPatch(String((Root() / "Empty").string().c_str())));
    // The refusal comes before the bundle's folder is made.
    EXPECT_FALSE(fs::exists(Patches() / "Imported" / "Empty.vesk"));
}

// An export may create a bundle or replace one, but it refuses any other file or folder in its
// place and leaves that unchanged.
TEST_F(PresetLibraryTest, ExportsOverABundleOnlyAndSaysWhenItCannot)
{
    auto controller = Controller();
    fs::create_directories(Root() / "Out" / "Folder.vesk");
    // The folder's name ends in .vesk but it has no content file, so it does not count as a
    // bundle.
    std::ofstream(Root() / "Out" / "Folder.vesk" / "notes.txt") << "notes";
    std::ofstream(Root() / "Out" / "File.vesk") << "file";
    std::ofstream(Root() / "Out" / "Plain") << "plain";
    const auto path = [&](const fs::path& p) { return String(p.string().c_str()); };

    EXPECT_FALSE(controller->ExportPatch(path(Root() / "Out" / "File.vesk")));
    EXPECT_EQ(ReadBytes(Root() / "Out" / "File.vesk"), "file");
    EXPECT_FALSE(controller->ExportPatch(path(Root() / "Out" / "Folder.vesk")));
    EXPECT_FALSE(fs::exists(Root() / "Out" / "Folder.vesk" / "Content.veskpatch"));
    // "Plain" is a file, so no folder can be made below it.
    EXPECT_FALSE(controller->ExportPatch(path(Root() / "Out" / "Plain" / "Below.vesk")));
    EXPECT_FALSE(controller->ExportPatch(String()));

    SetCurrent("Filter_Cutoff", 300.0f);
    ASSERT_TRUE(controller->ExportPatch(path(Root() / "Out" / "Mine.vesk")));
    SetCurrent("Filter_Cutoff", 900.0f);
    // The second export finds the bundle written by the first and replaces its contents: 900 is
    // read back, not 300.
    ASSERT_TRUE(controller->ExportPatch(path(Root() / "Out" / "Mine.vesk")));
    auto file = factory.CreatePresetFile();
    file->Load(path(Root() / "Out" / "Mine.vesk" / "Content.veskpatch"));
    EXPECT_FLOAT_EQ(*std::get<Preset::PresetFloatParam>(file->GetContents().Params().at(Preset::ParamKey(
                                                            String("Vesk Element"), String("Filter_Cutoff"))))
                         .value,
                    900.0f);
}

// With the last argument true, the index names the category. With false the index is ignored and
// the selected category counts: index 0 finds "Kit" while "Bass" is selected and no longer does
// once "Keys" is.
TEST_F(PresetLibraryTest, TheExistenceTestLooksWhereTheSaveWrites)
{
    Preset("Bass", "Kit", 100.0f);
    Preset("Keys", "Other", 100.0f);
    auto controller = Controller();
    controller->SelectCategory(0u);
    EXPECT_TRUE(controller->PresetExists(String("Kit"), 0, false));
    EXPECT_TRUE(controller->PresetExists(String("Kit"), 0, true));
    EXPECT_FALSE(controller->PresetExists(String("Kit"), 1, true));
    // Index 2 is past the two categories.
    EXPECT_FALSE(controller->PresetExists(String("Kit"), 2, true));
    controller->SelectCategory(1u);
    EXPECT_FALSE(controller->PresetExists(String("Kit"), 0, false));
    controller->SelectCategory({});
    EXPECT_FALSE(controller->PresetExists(String("Kit"), 0, false));
}

// The new folders shift the indices: "Keys" goes from 0 to 1 and "Wurli" from 1 to 2. The
// selection is found again by name.
TEST_F(PresetLibraryTest, ARescanKeepsTheSelectionByName)
{
    Preset("Keys", "Rhodes", 100.0f);
    Preset("Keys", "Wurli", 100.0f);
    auto controller = Controller();
    ASSERT_TRUE(controller->SelectByIndices(0u, 1u));
    log.clear();
    Preset("Bass", "Sub", 100.0f); // sorts before "Keys"
    Preset("Keys", "Clav", 100.0f);
    controller->RescanLibrary();
    EXPECT_EQ(Names(controller->GetCategories()), (std::vector<std::string> {"Bass", "Keys"}));
    EXPECT_EQ(Names(controller->GetPresets()), (std::vector<std::string> {"Clav", "Rhodes", "Wurli"}));
    EXPECT_EQ(Selection(*controller), "Keys/Wurli");
    // Nothing was loaded and no signal sent, so a rescan does not disturb the sound that is
    // playing.
    EXPECT_TRUE(log.empty());

    fs::remove_all(Patches() / "Keys");
    controller->RescanLibrary();
    // The selected category has gone, so neither index may point at whatever took its place.
    EXPECT_FALSE(controller->GetSelectedCategoryIndex());
    EXPECT_FALSE(controller->GetSelectedPresetIndex());
}

// The folder in the "Library" setting counts only if it exists; otherwise the factory library is
// used in its place.
TEST_F(PresetControllerTest, FallsBackToTheFactoryLibraryWhenNoneIsFound)
{
    settings.SetString(String("Library"), String((Root() / "Gone").string().c_str()));
    fs::create_directories(Root() / "Factory" / "Patches" / "Bass");
    UI::PresetController controller(&set, nullptr, &settings, &factory);
    // Beside the module that holds the library code.
    EXPECT_EQ(fs::path(Std(controller.GetFactoryLibraryFolder())).parent_path().filename(), "Vesk 2 Library");
    controller.SetFactoryLibraryFolder(String((Root() / "Factory").string().c_str()));
    EXPECT_EQ(Std(controller.GetLibraryFolder()), (Root() / "Factory").string() + "/");
    controller.RescanCategories();
    EXPECT_EQ(Names(controller.GetCategories()), (std::vector<std::string> {"Bass"}));

    // A library that is there wins.
    fs::create_directories(Root() / "Mine" / "Patches" / "Pads");
    settings.SetString(String("Library"), String((Root() / "Mine").string().c_str()));
    // A second controller, built after the setting was changed. It gets the same factory folder,
    // so the result shows which of the two has priority.
    UI::PresetController mine(&set, nullptr, &settings, &factory);
    mine.SetFactoryLibraryFolder(String((Root() / "Factory").string().c_str()));
    EXPECT_EQ(Std(mine.GetLibraryFolder()), (Root() / "Mine").string() + "/");
}

// The synthesizer may hold another preset than the library shows, as when the host restores a
// state. Syncing takes category and name from it and moves the selection there.
TEST_F(PresetLibraryTest, RemembersTheSelectionAndRestoresItFromTheElement)
{
    Preset("A", "One", 100.0f);
    Preset("B", "Two", 200.0f);
    {
        // The controller ends with this scope, so the settings read below are what it leaves
        // behind.
        auto controller = Controller();
        controller->BrowseCategory(1u);
        ASSERT_TRUE(controller->SelectByIndices(1u, 0u));
        // Differs from the selected B/Two in both category and name.
        synth->category = String("A");
        synth->name = String("One");
        controller->SyncSelectionFromElement();
        EXPECT_EQ(Selection(*controller), "A/One");
        EXPECT_EQ(log.back(), "selection changed");
    }
    // The synced choice is remembered, not the B/Two selected before it.
    EXPECT_EQ(Std(settings.GetString(String("PresetLastSelected"), String())), "One");
    EXPECT_EQ(Std(settings.GetString(String("CategoryLastSelected"), String())), "A");
}

} // namespace
