/*
 * Checks where the special folders are found, mostly by pointing environment variables at a
 * scratch folder and comparing the answer. Each folder has an order of sources: a variable or
 * configuration entry first, then a fallback, with relative values passed over where they are
 * tried. The last two tests ask for the folder of the program or library that contains a given
 * address, and change the current folder to show that the answer does not depend on it.
 */
#include "kvbase/util/io/SpecialFolders.h"

#include "kvbase/util/io/Dir.h"

#include "FileTestSupport.h"

#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace Util;
using FileTestSupport::ScopedCurrentFolder;
using FileTestSupport::ScopedEnv;
using FileTestSupport::ScratchFolder;
using FileTestSupport::Std;
using FileTestSupport::WriteFileBytes;

// Builds the expected form of a folder, with one closing separator. The path passed in must not
// end in one already.
String Folder(const std::string& path)
{
    return String((path + "/").c_str());
}

TEST(SpecialFoldersTest, TempComesFromTmpdirElseTmp)
{
    ScratchFolder scratch;
    {
        ScopedEnv tmp("TMPDIR", scratch.Std());
        EXPECT_EQ(SpecialFolders::GetTemp(), Folder(scratch.Std()));
    }
    {
        // Two trailing separators must shrink to one.
        ScopedEnv tmp("TMPDIR", std::string(scratch.Std() + "//"));
        EXPECT_EQ(SpecialFolders::GetTemp(), Folder(scratch.Std()));
    }
    // An unset variable and a relative value are treated alike: both lead to "/tmp/".
    for (const auto& value : {std::optional<std::string>(), std::optional<std::string>("relative/tmp")}) {
        ScopedEnv tmp("TMPDIR", value);
        EXPECT_EQ(SpecialFolders::GetTemp(), "/tmp/");
    }
}

TEST(SpecialFoldersTest, AppDataAndCacheAreTheirXdgBases)
{
    // Pairs each variable with the function that reads it and with the folder below home that
    // stands in when it is unset.
    const struct {
        const char* variable;
        String (*folder)();
        const char* underHome;
    } cases[] = {{"XDG_DATA_HOME", &SpecialFolders::GetAppData, ".local/share/"},
                 {"XDG_CACHE_HOME", &SpecialFolders::GetCache, ".cache/"}};
    for (const auto& c : cases) {
        {
            ScopedEnv base(c.variable, std::string("/srv/base"));
            EXPECT_EQ(c.folder(), "/srv/base/") << c.variable;
        }
        // Stays unset for the rest of this round, so both checks below go through the fallback
        // under HOME.
        ScopedEnv base(c.variable, std::nullopt);
        {
            ScopedEnv home("HOME", std::string("/home/me"));
            EXPECT_EQ(c.folder(), String("/home/me/") + c.underHome) << c.variable;
        }
        // Without HOME the fallback hangs below the root, for example "/.local/share/".
        ScopedEnv home("HOME", std::nullopt);
        EXPECT_EQ(c.folder(), String("/") + c.underHome) << c.variable;
    }
}

TEST(SpecialFoldersTest, DocumentsFromUserDirsThenFallbacks)
{
    ScratchFolder scratch;
    const std::string home = scratch.Std("home");
    std::filesystem::create_directories(home);
    // Home and configuration both point into the scratch folder, and the documents variable is
    // cleared, so nothing from the real account can answer.
    ScopedEnv homeEnv("HOME", home);
    ScopedEnv config("XDG_CONFIG_HOME", scratch.Std("config"));
    ScopedEnv documentsEnv("XDG_DOCUMENTS_DIR", std::nullopt);
    std::filesystem::create_directories(scratch.Std("config"));
    const std::string userDirs = scratch.Std("config/user-dirs.dirs");

    struct Case {
        const char* name;
        const char* userDirsText; // null: no file
        const char* expected;     // relative to home; null: no folder
    };
    // "$HOME" is expanded and an escaping backslash removed. An entry that names the home folder
    // itself counts as no documents folder.
    const Case cases[] = {
        {"home-relative entry", "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/Docs/"},
        {"escaped entry", "XDG_DOCUMENTS_DIR=\"$HOME/My\\ Papers\"\n", "/My Papers/"},
        {"entry naming home means none", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", nullptr},
        {"no file", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Removes the file of the previous case, so the row without a text really runs without
        // one. Removing a missing file is no error.
        std::filesystem::remove(userDirs);
        if (c.userDirsText)
            WriteFileBytes(userDirs, c.userDirsText);
        // The folders named by the entries are not created here: an entry is taken as written,
        // without a check that it exists.
        String documents = SpecialFolders::GetDocuments();
        if (c.expected) {
            EXPECT_EQ(documents, String((home + c.expected).c_str())) << c.name;
        } else {
            EXPECT_TRUE(documents.IsNull()) << c.name << ": " << documents;
        }
    }

    WriteFileBytes(userDirs, "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n");
    EXPECT_EQ(SpecialFolders::GetDocuments(), "/srv/papers/");

    // Without an entry: the home's "My Documents", else its "Documents", when one exists.
    std::filesystem::remove(userDirs);
    // Unlike an entry, the fallbacks count once they exist. "Documents" is made first and found;
    // adding "My Documents" then takes precedence over it.
    std::filesystem::create_directories(home + "/Documents");
    EXPECT_EQ(SpecialFolders::GetDocuments(), Folder(home + "/Documents"));
    std::filesystem::create_directories(home + "/My Documents");
    EXPECT_EQ(SpecialFolders::GetDocuments(), Folder(home + "/My Documents"));
}

TEST(SpecialFoldersTest, DocumentsFileEntryWinsOverTheEnvironment)
{
    ScratchFolder scratch;
    const std::string home = scratch.Std("home");
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(scratch.Std("config"));
    ScopedEnv homeEnv("HOME", home);
    ScopedEnv config("XDG_CONFIG_HOME", scratch.Std("config"));
    ScopedEnv documentsEnv("XDG_DOCUMENTS_DIR", std::string("/srv/from-env"));

    // No user-dirs.dirs has been written yet, so the variable answers. Once the file exists, its
    // entry comes first.
    EXPECT_EQ(SpecialFolders::GetDocuments(), "/srv/from-env/");
    WriteFileBytes(scratch.Std("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"/srv/from-file\"\n");
    EXPECT_EQ(SpecialFolders::GetDocuments(), "/srv/from-file/");
    {
        // The inner override hides the outer value until the block ends. With the file removed and
        // no documents folder in this home, no source is left and the result is null.
        ScopedEnv relative("XDG_DOCUMENTS_DIR", std::string("relative/docs"));
        std::filesystem::remove(scratch.Std("config/user-dirs.dirs"));
        EXPECT_TRUE(SpecialFolders::GetDocuments().IsNull()); // neither source names an absolute folder
    }
}

TEST(SpecialFoldersTest, FontsListsTheExistingXdgFontFolders)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.Std("user/fonts"));
    std::filesystem::create_directories(scratch.Std("system1/fonts"));
    // Exists but has no "fonts" inside, so it must be left out of the list.
    std::filesystem::create_directories(scratch.Std("system2"));
    ScopedEnv home("HOME", scratch.Std("home"));
    ScopedEnv data("XDG_DATA_HOME", scratch.Std("user"));
    {
        // The user's folder comes first, then the system ones in the order of the variable;
        // system2 has no fonts and "relative" is not absolute, so both are skipped.
        ScopedEnv dirs("XDG_DATA_DIRS", scratch.Std("system2") + ":" + scratch.Std("system1") + ":relative");
        const std::vector<String> expected = {Folder(scratch.Std("user/fonts")), Folder(scratch.Std("system1/fonts"))};
        EXPECT_EQ(SpecialFolders::GetFonts(), expected);
    }
    std::filesystem::remove_all(scratch.Std("user/fonts"));
    std::filesystem::remove_all(scratch.Std("system1/fonts"));
    ScopedEnv dirs("XDG_DATA_DIRS", scratch.Std("system2"));
    // With no font folder found, the list holds the usual system folder instead of being empty.
    EXPECT_EQ(SpecialFolders::GetFonts(), std::vector<String> {String("/usr/share/fonts/")});
}

TEST(SpecialFoldersTest, ModuleFolderOfTheExecutableAndOfALibrary)
{
    const String exe = SpecialFolders::GetModuleFolder();
    ASSERT_TRUE(exe.EndsWith(String("/"))) << exe;
    EXPECT_EQ(exe.CStr()[0], '/');
    // Looks for the test program by its file name, so renaming the program means changing this
    // text too.
    EXPECT_TRUE(std::filesystem::exists(Std(exe) + "test_frameworks_kvbase_util_io_SpecialFoldersTest")) << exe;

    // Code of the executable itself, even when started through a relative name.
    static int marker;
    {
        // The address of a static variable lies in the executable, so the answer must equal the
        // one without an argument, whatever the current folder.
        ScopedCurrentFolder elsewhere("/");
        EXPECT_EQ(SpecialFolders::GetModuleFolder(&marker), exe);
    }
    // The C library lives in a shared object of its own. A function no sanitizer replaces: clang's
    // AddressSanitizer links its own strlen (and the like) into the program.
    const String libc = SpecialFolders::GetModuleFolder(reinterpret_cast<const void*>(&::gnu_get_libc_version));
    EXPECT_NE(libc, exe);
    EXPECT_TRUE(Dir::Exists(libc)) << libc;
}

// A host may open a plug-in library by a name relative to its working folder, and move on from
// that folder: the library's own folder is still where it lies.
TEST(SpecialFoldersTest, ModuleFolderOfALibraryOpenedByARelativeName)
{
    ScratchFolder scratch;
    // Made canonical because the result is compared as text, and a link in the path would spell
    // the same folder differently.
    const std::filesystem::path folder = std::filesystem::canonical(scratch.Std()) / "plug-ins";
    std::filesystem::create_directories(folder);
    // A copy of its own: the loader would hand back a zlib the process holds already by its full name.
    std::filesystem::copy_file("/usr/lib/x86_64-linux-gnu/libz.so.1", folder / "libzcopy.so");
    void* library = nullptr;
    {
        // The library is opened by its relative name inside this block alone. Afterwards that name
        // leads nowhere from the restored current folder, so the lookup cannot simply complete it
        // from there.
        ScopedCurrentFolder there(folder.parent_path());
        library = ::dlopen("plug-ins/libzcopy.so", RTLD_NOW | RTLD_LOCAL);
    }
    ASSERT_NE(library, nullptr) << ::dlerror();
    // An address inside the copy is what identifies it; asking through its handle keeps a zlib
    // loaded elsewhere in the process from answering.
    const void* code = ::dlsym(library, "zlibVersion");
    ASSERT_NE(code, nullptr);
    // Has to run before dlclose, since the address belongs to the library only while it is loaded.
    EXPECT_EQ(SpecialFolders::GetModuleFolder(code), Folder(folder.string()));
    ::dlclose(library);
}

} // namespace
