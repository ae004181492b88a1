#include "kvbase/util/SystemInfo.h"

#include "support/TextForm.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cctype>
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
    TestSupport::TextForm form(s);
    const bool words = form.TakeRun([](char c) { return !std::isspace(static_cast<unsigned char>(c)); }) > 0 &&
                       form.Take(" ") && form.TakeDigits() > 0 && form.Take(".") && form.TakeDigits() > 0 &&
                       form.Take("|");
    EXPECT_TRUE(words && (form.Rest() == "64" || form.Rest() == "32" || form.Rest() == "32/64?")) << s;
}

} // namespace
} // namespace Util
