/*
 * Checks the helpers that create, copy, turn, mirror and tint pixel images, plus a point distance.
 * A small image with numbered pixels goes through a transform, and its result is read back row by
 * row, so a misplaced pixel shows as a number out of order. The transforms return new images and
 * leave their input alone, and a null handle gives a null result or a size of -1.
 */
#include "ui/controls/PixelTransforms.h"

#include "ui/core/DIBits.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

namespace PI = UI::PixelImage;

// 3 x 2, every pixel distinct: 1 2 3 / 4 5 6.
std::shared_ptr<UI::DIBits> ThreeByTwo()
{
    // Index i becomes column i % 3 and row i / 3: i = 4 lands at (1, 1) and holds 5. The top byte
    // stays 0xFF, so the number sits in the low byte.
    auto image = UI::DIBits::Create(3, 2, 0, true);
    for (int i = 0; i < 6; ++i)
        image->At(i % 3, i / 3) = 0xFF000000u | static_cast<uint32_t>(i + 1);
    return image;
}

// Keeps just the low byte, which holds the pixel's number, and reads through At so that the stride
// plays no part.
std::vector<uint32_t> Rows(const UI::DIBits& image)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            out.push_back(image.At(x, y) & 0xFFu);
    return out;
}

TEST(PixelTransforms, CreateFilledNeverGivesAnEmptyImage)
{
    // One side of zero or less collapses the whole image to 1 x 1, not just that side: {0, 5}
    // gives 1 x 1, not 1 x 5.
    struct Case {
        UI::Size size;
        int width, height;
    } cases[] = {{{4, 3}, 4, 3}, {{0, 5}, 1, 1}, {{5, 0}, 1, 1}, {{-2, 7}, 1, 1}, {{-2, -2}, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
        auto image = PI::CreateFilled(c.size, 0x80112233u);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width(), c.width);
        EXPECT_EQ(image->Height(), c.height);
        EXPECT_EQ(image->Stride(), c.width);
        EXPECT_EQ(image->At(c.width - 1, c.height - 1), 0x80112233u);
        EXPECT_TRUE(image->HasAlpha());
    }
    // A fill colour with zero alpha leaves the alpha flag off, while 0x80 above turns it on.
    EXPECT_FALSE(PI::CreateFilled({2, 2}, 0x00FFFFFFu)->HasAlpha());
}

TEST(PixelTransforms, TurnsAndMirrors)
{
    const auto source = ThreeByTwo();
    // The pixels are all opaque, so the flag cannot be worked out from them; the transforms have
    // to carry it over.
    source->SetHasAlpha(true);
    struct Case {
        const char* what;
        std::shared_ptr<UI::DIBits> image;
        int width, height;
        std::vector<uint32_t> rows;
    } cases[] = {
        // The top-right source pixel (3) lands at the top-left.
        {"counter-clockwise", PI::RotateQuarter(source, true), 2, 3, {3, 6, 2, 5, 1, 4}},
        {"clockwise", PI::RotateQuarter(source, false), 2, 3, {4, 1, 5, 2, 6, 3}},
        {"left-right", PI::Flip(source, true, false), 3, 2, {3, 2, 1, 6, 5, 4}},
        {"top-bottom", PI::Flip(source, false, true), 3, 2, {4, 5, 6, 1, 2, 3}},
        {"both is a half turn", PI::Flip(source, true, true), 3, 2,
         Rows(*PI::RotateQuarter(PI::RotateQuarter(source, true), true))},
        {"neither copies", PI::Flip(source, false, false), 3, 2, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.image);
        // Holds for the case with neither mirror too: the result has its own buffer, so writing to
        // it cannot alter the source.
        EXPECT_NE(c.image->Pixels(), source->Pixels());
        EXPECT_EQ(c.image->Width(), c.width);
        EXPECT_EQ(c.image->Height(), c.height);
        EXPECT_EQ(Rows(*c.image), c.rows);
        EXPECT_TRUE(c.image->HasAlpha());
    }
    EXPECT_EQ(Rows(*source), (std::vector<uint32_t> {1, 2, 3, 4, 5, 6})); // input untouched
}

TEST(PixelTransforms, EmptyHandlesStayEmpty)
{
    const std::shared_ptr<UI::DIBits> none;
    EXPECT_FALSE(PI::CloneHandle(none));
    EXPECT_FALSE(PI::Flip(none, true, true));
    EXPECT_FALSE(PI::RotateQuarter(none, true));
    EXPECT_FALSE(PI::ApplyMaskColor(none, 0xFFFFFFFFu));
    // -1 keeps a missing image apart from real sizes, which start at 1 here.
    EXPECT_EQ(PI::WidthOf(none), -1);
    EXPECT_EQ(PI::HeightOf(none), -1);
    const auto copy = PI::CloneHandle(ThreeByTwo());
    EXPECT_EQ(PI::WidthOf(copy), 3);
    EXPECT_EQ(PI::HeightOf(copy), 2);
}

// White-on-black text becomes the colour with its coverage as alpha; the colour's alpha is ignored.
TEST(PixelTransforms, MaskColorTakesAlphaFromRed)
{
    auto text = UI::DIBits::Create(3, 1, 0xFF000000u, true);
    text->At(0, 0) = 0xFFFFFFFFu;
    text->At(1, 0) = 0xFF808080u;
    // The red byte becomes the alpha and the colour's own 0x20 is dropped: 0xFF808080 gives
    // 0x80C08040. Black keeps the colour too, at alpha 0.
    const auto masked = PI::ApplyMaskColor(text, 0x20C08040u);
    EXPECT_EQ(masked->At(0, 0), 0xFFC08040u);
    EXPECT_EQ(masked->At(1, 0), 0x80C08040u);
    EXPECT_EQ(masked->At(2, 0), 0x00C08040u);
    EXPECT_EQ(text->At(0, 0), 0xFFFFFFFFu);
}

TEST(PixelTransforms, Distance)
{
    // Differences of 3 and 4 give the square root of 9 + 16, which is 5.
    EXPECT_FLOAT_EQ(UI::Distance({1, 1}, {4, 5}), 5.0f);
    EXPECT_FLOAT_EQ(UI::Distance({-3, 0}, {-3, 0}), 0.0f);
}

} // namespace
