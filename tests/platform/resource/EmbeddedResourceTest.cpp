#include "platform/resource/EmbeddedResource.h"

#include <gtest/gtest.h>

namespace {

// This program links no resource blobs: the lookup finds nothing, and the
// program links at all.
TEST(EmbeddedResourceTest, ABinaryWithoutBlobsFindsNothing)
{
    EXPECT_FALSE(Platform::Resource::FindEmbedded("KvResEmbed"));
    EXPECT_FALSE(Platform::Resource::FindEmbedded(""));
}

} // namespace
