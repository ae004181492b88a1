/*
 * Checks pixel images of 32-bit ARGB words: creation and its size limits, shared and cloned
 * buffers, tinting, and block copies that shrink or stretch. One-row images built from a list and
 * read back as a list let most cases state whole pixel rows. Rectangles are given as left, right,
 * top, bottom with inclusive edges, so {0, 1, 0, 0} is two pixels wide and one high.
 */
#include "ui/core/DIBits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using UI::DIBits;
using UI::Rect;

std::shared_ptr<DIBits> Row(const std::vector<uint32_t>& pixels)
{
    auto image = DIBits::Create(static_cast<int>(pixels.size()), 1, 0, false);
    std::copy(pixels.begin(), pixels.end(), image->Pixels());
    return image;
}

std::vector<uint32_t> RowOf(const DIBits& image)
{
    // Reads one row only, which is the whole of an image made by Row.
    return std::vector<uint32_t>(image.Pixels(), image.Pixels() + image.Width());
}

TEST(DIBits, CreateGivesTheEmptyImageForNegativeOrHugeSizes)
{
    // 2^15 x 2^15 is 2^30 pixels, or 2^32 bytes, and 2^30 x 4 is 2^32 pixels: both wrap to 0 in 32
    // bits, so a size check done there would let them through.
    for (const auto& [w, h] : std::vector<std::pair<int, int>> {{-5, 3}, {3, -1}, {1 << 15, 1 << 15}, {1 << 30, 4}}) {
        auto image = DIBits::Create(w, h, 0, true);
        EXPECT_EQ(image->Width(), -1);
        EXPECT_EQ(image->Height(), -1);
        EXPECT_EQ(image->Stride(), -1);
        EXPECT_TRUE(image->IsEmpty());
        image->Tint(0xFF00FF00u, true); // nothing to do, nothing to crash
        DIBits::CopyRect(image.get(), {0, 9, 0, 9}, image.get(), {0, 9, 0, 9});
    }
    auto filled = DIBits::Create(3, 2, 0x12345678u, true);
    EXPECT_EQ(filled->Stride(), 3);
    // The true passed to Create goes with the fill colour and does not turn the alpha flag on.
    EXPECT_FALSE(filled->HasAlpha());
    EXPECT_EQ(filled->At(2, 1), 0x12345678u);
}

TEST(DIBits, CloneCopiesThePixelsAndAdoptionChecksTheLength)
{
    auto image = DIBits::Create(2, 2, 7, true);
    // Copying the object shares its buffer, so the 9 written through the image shows here, while
    // the clone keeps its 7.
    const DIBits shared = *image;
    DIBits clone = image->Clone();
    image->At(0, 0) = 9;
    EXPECT_EQ(shared.At(0, 0), 9u);
    EXPECT_EQ(clone.At(0, 0), 7u);
    // 2 x 2 needs 4 words. A buffer of 3 is refused and the old pixels stay; one of 4 replaces
    // them, and its zeros show the swap.
    EXPECT_FALSE(clone.AdoptBuffer(std::make_unique<uint32_t[]>(3), 3));
    EXPECT_EQ(clone.At(0, 0), 7u);
    EXPECT_TRUE(clone.AdoptBuffer(std::make_unique<uint32_t[]>(4), 4));
    EXPECT_EQ(clone.At(1, 1), 0u);
}

TEST(DIBits, TintTakesTheColourAndScalesAlpha)
{
    auto image = Row({0xFF102030u, 0x80405060u, 0x00000000u});
    image->Tint(0xFFAABBCCu, true);
    EXPECT_EQ(RowOf(*image), (std::vector<uint32_t> {0xFFAABBCCu, 0x80AABBCCu, 0x00AABBCCu})); // alpha kept
    image = Row({0xFF102030u, 0x80405060u});
    image->Tint(0x80AABBCCu, true);
    EXPECT_EQ(RowOf(*image), (std::vector<uint32_t> {0x80AABBCCu, 0x40AABBCCu})); // x 0.50196, truncated
    image = Row({0x80405060u});
    // With false the tint's alpha is ignored: even 0 leaves the pixel's 0x80 as it was.
    image->Tint(0x00AABBCCu, false);
    EXPECT_EQ(RowOf(*image), (std::vector<uint32_t> {0x80AABBCCu}));
}

TEST(DIBits, CopyRectCopiesOrAveragesBlocks)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> source;
        Rect sourceRect;
        int width;
        std::vector<uint32_t> expected;
    };
    // In 4 to 2 the blues of columns 1 and 2 give (255 + 1) / 2 = 128 = 0x80, and column 3 is
    // never read. Alphas 255 and 0 give 127.5, rounded to 128. In the last case columns 1..5 are
    // cut to column 1 alone, which then fills both destination pixels.
    const Case cases[] = {
        {"same size copies words, translucent included",
         {0x00010203u, 0x80FFFFFFu},
         {0, 1, 0, 0},
         2,
         {0x00010203u, 0x80FFFFFFu}},
        {"4 to 2: column 0 alone, then 1 and 2",
         {0xFF000000u, 0xFF0000FFu, 0xFF000001u, 0xFFFFFFFFu},
         {0, 3, 0, 0},
         2,
         {0xFF000000u, 0xFF000080u}},
        {"2 to 4: each source column twice",
         {0xFF111111u, 0xFF222222u},
         {0, 1, 0, 0},
         4,
         {0xFF111111u, 0xFF111111u, 0xFF222222u, 0xFF222222u}},
        {"alphas 255 and 0 average to 128",
         {0x00000000u, 0xFF000000u, 0x00000000u, 0x00000000u},
         {0, 3, 0, 0},
         2,
         {0x00000000u, 0x80000000u}},
        {"a source past the image is cut first",
         {0xFF111111u, 0xFF222222u},
         {1, 5, 0, 0},
         2,
         {0xFF222222u, 0xFF222222u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = Row(c.source);
        source->SetHasAlpha(true);
        // The odd start value shows up any pixel left unwritten. The alpha flag starts off and
        // must come over from the source.
        auto destination = DIBits::Create(c.width, 1, 0xDEADBEEFu, true);
        DIBits::CopyRect(source, c.sourceRect, destination, {0, c.width - 1, 0, 0});
        EXPECT_EQ(RowOf(*destination), c.expected);
        EXPECT_TRUE(destination->HasAlpha());
    }
}

TEST(DIBits, CopyRectAveragesRowsAndColumnsTogether)
{
    // 4 x 4 into 2 x 2: destination (1, 1) averages source (1..2, 1..2), whose channels hold
    // 0, 1, 2 and 3: 6 / 4 = 1.5 rounds to the even 2.
    auto source = DIBits::Create(4, 4, 0xFFFFFFFFu, true);
    source->At(1, 1) = 0;
    source->At(2, 1) = 0x01010101u;
    source->At(1, 2) = 0x02020202u;
    source->At(2, 2) = 0x03030303u;
    auto destination = DIBits::Create(2, 2, 0, true);
    DIBits::CopyRect(source, source->Bounds(), destination, destination->Bounds());
    EXPECT_EQ(destination->At(1, 1), 0x02020202u);
    EXPECT_EQ(destination->At(0, 0), 0xFFFFFFFFu); // the single source pixel (0, 0)
}

} // namespace
