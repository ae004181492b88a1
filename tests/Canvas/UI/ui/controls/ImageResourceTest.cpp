/*
 * Checks image loading by resource name against PNG files written to a scratch folder. Callers
 * asking for the same name share one decoded image while somebody holds it, and a later request
 * decodes the file again. Names that are absent or undecodable yield an empty pointer.
 */
#include "ui/controls/ImageResource.h"

#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/DIBits.h"

#include "support/PngFixture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

struct ImageResource : ::testing::Test {
    ImageResource() { std::filesystem::create_directories(folder / "UI/png"); }
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) { scratch.Put(name, bytes); }
    ScratchFolder scratch {"images", true};
    // This refers into scratch, so it must stay declared after it.
    const std::filesystem::path& folder = scratch.path;
};

TEST_F(ImageResource, OneDecodeWhileHeldThenDecodedAgain)
{
    Put("UI/png/a.png", PngFixture::Write(PngFixture::Rgba(2, 1, {0xFF000001, 0xFF000002})));
    auto first = UI::GetImageResource("UI/png/a.png");
    auto second = UI::GetImageResource("UI/png/a.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    // A weak pointer observes the image without holding it, so expiry after both resets proves no
    // other owner remains.
    std::weak_ptr<UI::DIBits> watch = first;
    first.reset();
    second.reset();
    EXPECT_TRUE(watch.expired()); // the cache kept nothing alive
    // A changed file (the override keys versions by modification time) is decoded afresh.
    const auto stamp = std::filesystem::last_write_time(folder / "UI/png/a.png");
    Put("UI/png/a.png", PngFixture::Write(PngFixture::Rgba(3, 1, {0xFF000001, 0xFF000002, 0xFF000003})));
    std::filesystem::last_write_time(folder / "UI/png/a.png", stamp + std::chrono::seconds(10));
    auto third = UI::GetImageResource("UI/png/a.png");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->Width(), 3);
}

TEST_F(ImageResource, MissingOrBrokenGivesNothing)
{
    EXPECT_FALSE(UI::GetImageResource("UI/png/none.png"));
    Put("UI/png/broken.png", {0x89, 'P', 'N', 'G'});
    EXPECT_FALSE(UI::GetImageResource("UI/png/broken.png"));
    // The second request shows that a failed decode leaves nothing behind that a repeat would
    // return.
    EXPECT_FALSE(UI::GetImageResource("UI/png/broken.png"));
}

} // namespace
