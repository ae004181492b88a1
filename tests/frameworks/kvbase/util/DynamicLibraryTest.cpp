/*
 * Loads the system maths library by bare name, by absolute path and by relative path, and checks
 * that lookups give null before loading, after unloading and for unknown names. MappedPath
 * supplies the real file for the path cases, so a load by name has to come first.
 */
#include "kvbase/util/DynamicLibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Util {
namespace {

// The file the loader mapped for a library of this process, from /proc/self/maps.
std::string MappedPath(const std::string& fileName)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // The columns before the path hold no slash, so the first one starts the path.
        const size_t slash = line.find('/');
        // The length is tested first, since the subtraction would wrap around on a shorter line.
        if (slash != std::string::npos && line.size() >= fileName.size() &&
            line.compare(line.size() - fileName.size(), fileName.size(), fileName) == 0)
            return line.substr(slash);
    }
    return {};
}

using CosFunction = double (*)(double);

TEST(DynamicLibraryTest, EmptyOrMissingNamesLoadNothing)
{
    DynamicLibrary empty {String()};
    EXPECT_FALSE(empty.Load());
    EXPECT_FALSE(empty.IsLoaded());
    EXPECT_EQ(empty.GetProcAddress(String("cos")), nullptr);

    DynamicLibrary missing {String("libvesk-no-such-library.so.9")};
    EXPECT_FALSE(missing.Load());
    // A failed load can be repeated and fails the same way.
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.GetProcAddress(String("cos")), nullptr);
}

TEST(DynamicLibraryTest, LoadsByBareNameAndFindsExports)
{
    DynamicLibrary library {String("libm.so.6")};
    EXPECT_EQ(library.GetProcAddress(String("cos")), nullptr);
    ASSERT_TRUE(library.Load());
    EXPECT_TRUE(library.Load());
    auto cosine = reinterpret_cast<CosFunction>(library.GetProcAddress(String("cos")));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library.GetProcAddress(String("vesk_not_exported")), nullptr);
    // The cosine pointer must not be called from here on.
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetProcAddress(String("cos")), nullptr);
}

TEST(DynamicLibraryTest, APathIsTakenAgainstTheCurrentFolder)
{
    // Has to stay loaded while the process map is read, or the file would not be listed.
    DynamicLibrary byName {String("libm.so.6")};
    ASSERT_TRUE(byName.Load());
    const std::filesystem::path file = MappedPath("libm.so.6");
    ASSERT_FALSE(file.empty());

    DynamicLibrary absolute {String(file.c_str())};
    EXPECT_TRUE(absolute.Load());

    const auto previous = std::filesystem::current_path();
    // For a file /usr/lib/x/libm.so.6 the current folder becomes /usr/lib and the name
    // x/libm.so.6. From "/" the same name leads nowhere, although the library is already loaded
    // under other names.
    std::filesystem::current_path(file.parent_path().parent_path());
    DynamicLibrary relative {String((file.parent_path().filename() / file.filename()).c_str())};
    EXPECT_TRUE(relative.Load());
    std::filesystem::current_path("/");
    DynamicLibrary elsewhere {String((file.parent_path().filename() / file.filename()).c_str())};
    EXPECT_FALSE(elsewhere.Load());
    std::filesystem::current_path(previous);
}

} // namespace
} // namespace Util
