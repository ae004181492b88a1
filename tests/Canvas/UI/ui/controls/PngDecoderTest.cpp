/*
 * Checks that PNG data in memory decodes to 32-bit words with alpha in the top byte, or to no
 * image at all. Descriptions of small images are written out as real PNG bytes, decoded, and
 * compared pixel by pixel along with size and alpha flag. Damaged, cut and oversized input must
 * give a null handle.
 */
#include "ui/controls/PngDecoder.h"

#include "ui/core/DIBits.h"

#include "support/PngFixture.h"

#include <gtest/gtest.h>

namespace {

using PngFixture::ImageDesc;

std::shared_ptr<UI::DIBits> Decode(const std::vector<uint8_t>& bytes)
{
    return UI::DecodePng(bytes.data(), bytes.size());
}

// Returns whole words row by row, alpha included, so a lost or premultiplied alpha fails the
// comparison.
std::vector<uint32_t> Pixels(const UI::DIBits& image)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            out.push_back(image.At(x, y));
    return out;
}

// Rows hold packed bytes, so the width has to be given: at depth 1 a single byte covers up to
// eight pixels. The height is read from rows before they are moved away.
ImageDesc Gray(int depth, std::vector<std::vector<uint8_t>> rows, int width)
{
    ImageDesc desc;
    desc.colorType = PNG_COLOR_TYPE_GRAY;
    desc.bitDepth = depth;
    desc.width = width;
    desc.height = int(rows.size());
    desc.rows = std::move(rows);
    return desc;
}

struct DecodeCase {
    const char* what;
    ImageDesc desc;
    std::vector<uint32_t> pixels;
    // Reflects the pixels rather than the file's colour type: an RGBA file or a tRNS table with
    // nothing but 255 gives false.
    bool hasAlpha;
};

// Builds a 2 x 1 image over a red and a blue entry. alphas holds one value per palette entry; left
// empty, the file has no transparency table.
ImageDesc Palette(int depth, std::vector<uint8_t> alphas, std::vector<uint8_t> row)
{
    ImageDesc desc;
    desc.colorType = PNG_COLOR_TYPE_PALETTE;
    desc.bitDepth = depth;
    desc.width = 2;
    desc.height = 1;
    desc.palette = {{255, 0, 0}, {0, 0, 255}};
    desc.transparency = std::move(alphas);
    desc.rows = {std::move(row)};
    return desc;
}

TEST(PngDecoder, EveryColourTypeBecomesStraightArgbWords)
{
    ImageDesc rgb;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    rgb.width = 2;
    rgb.rows = {{1, 2, 3, 250, 251, 252}};
    // The bytes are pairs of gray and alpha: 0x40, 0x80 becomes 0x80404040, the gray not
    // multiplied by the alpha.
    ImageDesc grayAlpha = Gray(8, {{0x40, 0x80, 0xFF, 0xFF}}, 2);
    grayAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    ImageDesc rgb16;
    rgb16.colorType = PNG_COLOR_TYPE_RGB;
    rgb16.bitDepth = 16;
    // Dividing by 257 and rounding takes 0xFF00 to 254, or 0xFE; keeping just the high byte would
    // give 0xFF.
    rgb16.rows = {{0x80, 0xFF, 0x00, 0x7F, 0xFF, 0x00}}; // 0x80FF, 0x007F, 0xFF00: scaled, not cut
    ImageDesc gamma = rgb;
    gamma.gamma = 1.0; // 8-bit files are not gamma-corrected
    // Low depths are spread over the full range: at 2 bits, 0b0110 holds levels 1 and 2 of 3,
    // which become 0x55 and 0xAA. A fully transparent palette entry keeps its colour, as in
    // 0x000000FF.
    const DecodeCase cases[] = {
        {"RGB", rgb, {0xFF010203, 0xFFFAFBFC}, false},
        {"RGB with gAMA", gamma, {0xFF010203, 0xFFFAFBFC}, false},
        {"RGBA", PngFixture::Rgba(2, 1, {0x80102030, 0xFF405060}), {0x80102030, 0xFF405060}, true},
        {"RGBA opaque", PngFixture::Rgba(1, 1, {0xFF102030}), {0xFF102030}, false},
        {"gray 8", Gray(8, {{0x00, 0x7F}}, 2), {0xFF000000, 0xFF7F7F7F}, false},
        {"gray 1", Gray(1, {{0b10000000}}, 2), {0xFFFFFFFF, 0xFF000000}, false},
        {"gray 2", Gray(2, {{0b01100000}}, 2), {0xFF555555, 0xFFAAAAAA}, false},
        {"gray with alpha", grayAlpha, {0x80404040, 0xFFFFFFFF}, true},
        {"palette with tRNS", Palette(8, {255, 0}, {0, 1}), {0xFFFF0000, 0x000000FF}, true},
        {"palette with opaque tRNS", Palette(8, {255, 255}, {0, 1}), {0xFFFF0000, 0xFF0000FF}, false},
        {"1-bit palette without tRNS", Palette(1, {}, {0b01000000}), {0xFFFF0000, 0xFF0000FF}, false},
        {"16-bit RGB reduced to 8", rgb16, {0xFF8000FE}, false},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = PngFixture::Write(c.desc);
        ASSERT_FALSE(bytes.empty());
        const auto image = Decode(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width(), c.desc.width);
        EXPECT_EQ(image->Height(), c.desc.height);
        EXPECT_EQ(Pixels(*image), c.pixels);
        EXPECT_EQ(image->HasAlpha(), c.hasAlpha);
    }
}

TEST(PngDecoder, InterlacedEqualsItsTwin)
{
    std::vector<uint32_t> pixels;
    // The largest product is 116 * 7919 = 918604, which fits in 24 bits, so the alpha stays 0xFF
    // and no two pixels are equal.
    for (int i = 0; i < 13 * 9; ++i)
        pixels.push_back(0xFF000000u | uint32_t(i * 7919));
    ImageDesc plain = PngFixture::Rgba(13, 9, pixels);
    ImageDesc interlaced = plain;
    interlaced.interlaced = true;
    const auto a = Decode(PngFixture::Write(plain));
    const auto b = Decode(PngFixture::Write(interlaced));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Pixels(*a), pixels);
    EXPECT_EQ(Pixels(*b), pixels);
}

TEST(PngDecoder, DamagedOrOversizedFilesGiveNothing)
{
    const std::vector<uint8_t> good = PngFixture::Write(PngFixture::Rgba(4, 4, std::vector<uint32_t>(16, 0xFF112233)));
    // 0 is empty input, 8 leaves the signature alone and 30 ends inside the header chunk. Taking
    // 12 bytes off the end removes the closing IEND chunk, and taking 1 off cuts into its
    // checksum; both fail although the pixel data is there.
    for (size_t cut : {size_t(0), size_t(8), size_t(30), good.size() / 2, good.size() - 12, good.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(UI::DecodePng(good.data(), cut));
    }
    std::vector<uint8_t> noise(good.begin(), good.end());
    noise[40] ^= 0xFF; // breaks the data's checksum
    EXPECT_FALSE(Decode(noise));

    // A header claiming 8192 x 4096 (over the pixel bound) is refused before any allocation.
    ImageDesc wide;
    wide.colorType = PNG_COLOR_TYPE_GRAY;
    wide.bitDepth = 1;
    wide.width = 8192;
    wide.height = 4096;
    // At 1 bit, 8192 pixels take 1024 bytes. The rows are complete, so the claimed size is what
    // gets the file refused.
    wide.rows.assign(4096, std::vector<uint8_t>(1024, 0));
    EXPECT_FALSE(Decode(PngFixture::Write(wide)));
}

} // namespace
