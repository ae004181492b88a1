#include "kvbase/util/SystemInfo.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <regex>
#include <string>

namespace Util {
namespace {

TEST(SystemInfoTest, NamesKernelReleaseAndWordSize)
{
    const String text = GetOSVersionString();
    ASSERT_FALSE(text.IsEmpty());
    const std::string s(text.Data(), text.Length());

    utsname names {};
    ASSERT_EQ(uname(&names), 0);
    const std::string release = names.release;
    const std::string majorMinor = release.substr(0, release.find('.', release.find('.') + 1));
    EXPECT_EQ(s, std::string(names.sysname) + " " + majorMinor + (sizeof(void*) == 8 ? "|64" : "|32"));
    EXPECT_TRUE(std::regex_match(s, std::regex(R"(\S+ \d+\.\d+\|(64|32|32/64\?))"))) << s;
}

} // namespace
} // namespace Util
