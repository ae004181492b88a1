#include "kvbase/util/text/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Util {
namespace {

std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST(Base64Test, EncodesGroupsWithPadding)
{
    const std::pair<std::string, const char*> cases[] = {
        {"abc", "YWJj"},
        {"ab", "YWI="},
        {"a", "YQ=="},
        {"abcd", "YWJjZA=="},
        {std::string("\0\xff\xfe", 3), "AP/+"},
        {std::string(57, 'x'), "eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(Bytes(plain)), String(encoded)) << encoded;
        EXPECT_EQ(Base64Encode(plain.size(), plain.data()), String(encoded)) << encoded;
    }
    EXPECT_TRUE(Base64Encode(std::vector<uint8_t>()).IsNull());
}

TEST(Base64Test, DecodesSkippingForeignCharactersAndDroppingIncompleteGroups)
{
    const std::pair<const char*, std::string> cases[] = {
        {"YWI=", "ab"},
        {"YQ==", "a"},
        {"YWJj", "abc"},
        {"YW Jj", "abc"},
        {"YW\r\nJj\n", "abc"},
        {"Y-W_J*j", "abc"},
        {"YW", ""},
        {"YWJjZA", "abc"},
        {"YWI", ""},
        {"", ""},
        {"AP/+", std::string("\0\xff\xfe", 3)},
    };
    for (const auto& [encoded, plain] : cases) {
        std::vector<uint8_t> out {1, 2, 3};
        Base64Decode(String(encoded), out);
        EXPECT_EQ(out, Bytes(plain)) << encoded;
    }
}

TEST(Base64Test, RoundTripsEveryLength)
{
    std::vector<uint8_t> data;
    for (int n = 0; n < 70; ++n) {
        std::vector<uint8_t> decoded;
        Base64Decode(Base64Encode(data), decoded);
        EXPECT_EQ(decoded, data) << n;
        data.push_back(uint8_t(n * 37 + 11));
    }
}

} // namespace
} // namespace Util
