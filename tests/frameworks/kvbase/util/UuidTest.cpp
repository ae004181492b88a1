#include "kvbase/util/Uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace Util {
namespace {

TEST(UuidTest, TextFollowsMemoryOrder)
{
    Uuid bytes;
    for (int i = 0; i < 16; ++i)
        bytes[size_t(i)] = uint8_t(i * 17);
    EXPECT_EQ(UuidToString(bytes), String("00112233-4455-6677-8899-aabbccddeeff"));
}

TEST(UuidTest, IdentifiersAreUniqueAndTimeBasedInStructuredLayout)
{
    std::set<Uuid> seen;
    for (int i = 0; i < 2000; ++i) {
        const Uuid id = CreateUuid();
        ASSERT_TRUE(seen.insert(id).second) << i;
        // The version field is the third, little-endian: its high nibble lies in byte 7.
        EXPECT_EQ(id[7] >> 4, 1) << UuidToString(id);
        // RFC 4122 variant in byte 8.
        EXPECT_EQ(id[8] & 0xC0, 0x80) << UuidToString(id);
    }
}

} // namespace
} // namespace Util
