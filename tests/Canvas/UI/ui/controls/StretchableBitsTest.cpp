#include "ui/controls/StretchableBits.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/DIBits.h"

#include "kvbase/util/io/ResourceManager.h"

#include "support/PngFixture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using UI::Rect;

// A skin image whose every pixel tells where it came from: (x, y) in the low two bytes.
std::shared_ptr<UI::DIBits> Numbered(int width, int height)
{
    auto image = UI::DIBits::Create(width, height, 0, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->At(x, y) = 0xFF000000u | static_cast<uint32_t>(x << 8 | y);
    return image;
}

// Skin images are PNG files in an override folder of the test's own.
struct Skins : ::testing::Test {
    Skins() { Register("Plate", Numbered(60, 130)); }
    void Register(const std::string& name, const std::shared_ptr<UI::DIBits>& image)
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x)
                pixels.push_back(image->At(x, y));
        scratch.Put(name, PngFixture::Write(PngFixture::Rgba(image->Width(), image->Height(), pixels)));
    }
    ScratchFolder scratch {"skins", true};
};

TEST_F(Skins, TheMinimumSizeDrawsCornersAndEdgesButNoMiddle)
{
    UI::StretchableBits plate("Plate", 25, 20, 82, 20);
    EXPECT_EQ(plate.GetSize(), (UI::Size {60, 130})); // rendered once at the source size
    EXPECT_EQ(plate.GetMinimumSize(), (UI::Size {45, 102}));
    plate.SetSize(44, 200);
    EXPECT_EQ(plate.GetSize(), (UI::Size {60, 130}));
    plate.SetSize(45, 102);
    ASSERT_EQ(plate.GetSize(), (UI::Size {45, 102}));
    const UI::DIBits& image = *plate.GetImage();
    // Left columns come from the source's left, right columns from its right: none from the
    // source's middle (x 25..39) or rows 82..109.
    for (int y = 0; y < 102; ++y) {
        for (int x = 0; x < 45; ++x) {
            const uint32_t pixel = image.At(x, y);
            const int sx = static_cast<int>((pixel >> 8) & 0xFF), sy = static_cast<int>(pixel & 0xFF);
            EXPECT_TRUE(sx < 25 || sx >= 40) << x << "," << y;
            EXPECT_TRUE(sy < 82 || sy >= 110) << x << "," << y;
        }
    }
    EXPECT_EQ(image.At(44, 101), 0xFF000000u | (59 << 8) | 129);
}

TEST_F(Skins, EdgesStretchAndAHollowCentreIsLeftAlone)
{
    Register("Small", Numbered(3, 3));
    UI::StretchableBits plate("Small", 1, 1, 1, 1);
    plate.SetHollow(true);
    plate.SetSize(5, 4);
    const UI::DIBits& image = *plate.GetImage();
    EXPECT_EQ(image.At(0, 0), 0xFF000000u); // corner (0, 0)
    EXPECT_EQ(image.At(4, 3), 0xFF000202u); // corner (2, 2)
    EXPECT_EQ(image.At(2, 0), 0xFF000100u); // top edge from (1, 0)
    EXPECT_EQ(image.At(0, 2), 0xFF000001u); // left edge from (0, 1)

    UI::StretchableBits missing("None", 1, 1, 1, 1); // no image: stays empty, ignores sizes
    missing.SetSize(10, 10);
    EXPECT_EQ(missing.GetWidth(), -1);
}

// Insets that take the whole source (the editor's top strip has 650 + 2 of 652 columns): the
// widened middle repeats the column next to the right inset, the grown rows the row above the
// bottom inset, so that nothing of the image is left unpainted.
TEST_F(Skins, InsetsWithoutAMiddleStretchTheLastInnerColumnAndRow)
{
    Register("Full", Numbered(6, 4));
    UI::StretchableBits plate("Full", 4, 2, 2, 2);
    plate.SetSize(12, 7);
    ASSERT_EQ(plate.GetSize(), (UI::Size {12, 7}));
    const UI::DIBits& image = *plate.GetImage();
    const auto from = [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x << 8 | y); };
    const struct {
        int x, y;
        int sx, sy;
    } cases[] = {{2, 0, 2, 0},  {3, 0, 3, 0}, {6, 0, 3, 0}, {9, 0, 3, 0},  {10, 0, 4, 0},
                 {11, 6, 5, 3}, {7, 3, 3, 1}, {0, 4, 0, 1}, {11, 3, 5, 1}, {7, 6, 3, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(image.At(c.x, c.y), from(c.sx, c.sy)) << c.x << "," << c.y;
}

} // namespace
