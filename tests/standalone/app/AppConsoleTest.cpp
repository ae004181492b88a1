// What the program's console tells "cv" and "bug" about the program: the product's name and
// version first, also where the program file carries no version record.
#include "standalone/app/AppConsole.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const String& text)
{
    std::vector<std::string> lines;
    std::string all(text.CStr(), text.Length());
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find("\r\n", at);
        lines.push_back(all.substr(at, end - at));
        at = end == std::string::npos ? all.size() : end + 2;
    }
    return lines;
}

TEST(AppConsole, TheVersionTextAndTheBugFieldsCarryTheProductVersion)
{
    UI::AppConsole console(nullptr, nullptr, nullptr, nullptr);
    const std::vector<std::string> lines = Lines(console.GetVersionDescription());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Tolvane Vesk 2 2.01");
    // The program's line: its name and a version, never a bare name.
    EXPECT_NE(lines[1].find(' '), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].back(), ' ') << lines[1];
    EXPECT_FALSE(lines[2].empty());

    std::map<String, String> fields;
    console.GetBuildInfo(fields);
    EXPECT_EQ(fields[String("version")], String("2.01"));
    EXPECT_EQ(fields[String("build")], String("363"));
    EXPECT_EQ(fields[String("format")], String("standalone"));
    EXPECT_FALSE(fields[String("host")].IsEmpty());
}

} // namespace
