/*
 * Writes small images with PNG::WriteFile and takes the resulting files apart. Planes turns packed
 * pixels into the float rows the writer expects, Read splits the file into chunks, and DecodePng
 * confirms that the pixels survived. The tests cover the choice of colour type and bit depth, the
 * scaling of 16-bit samples, and the progress callback of the longer search with its error codes.
 */
#include "ui/core/PngWriter.h"

#include "ui/controls/PngDecoder.h"
#include "ui/core/DIBits.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// Planes for an image given as 0xAARRGGBB words.
struct Planes {
    // The rows in image are pointers into these vectors, so the vectors must keep their buffers
    // and a copied Planes would still point into the original.
    Planes(int w, int h, const std::vector<uint32_t>& pixels, bool withAlpha) : r(pixels.size()), g(r), b(r), a(r)
    {
        image.width = w;
        image.height = h;
        for (size_t i = 0; i < pixels.size(); ++i) {
            a[i] = float(pixels[i] >> 24);
            r[i] = float((pixels[i] >> 16) & 0xFF);
            g[i] = float((pixels[i] >> 8) & 0xFF);
            b[i] = float(pixels[i] & 0xFF);
        }
        // Without alpha the alpha row list stays empty, although the values themselves were filled
        // in.
        for (int y = 0; y < h; ++y) {
            image.red.push_back(&r[size_t(y * w)]);
            image.green.push_back(&g[size_t(y * w)]);
            image.blue.push_back(&b[size_t(y * w)]);
            if (withAlpha)
                image.alpha.push_back(&a[size_t(y * w)]);
        }
    }
    std::vector<float> r, g, b, a;
    UI::PNG::Bitmap image;
};

struct Chunks {
    int bitDepth = 0;
    int colorType = 0;
    std::map<std::string, std::vector<uint8_t>> data;
};

Chunks Read(const std::string& bytes)
{
    Chunks out;
    // The first eight bytes are the PNG signature, which is skipped unchecked.
    size_t at = 8;
    // Around its data a chunk has 12 bytes: four each for length, type and checksum. The checksums
    // are stepped over, not verified.
    while (at + 12 <= bytes.size()) {
        // The length is big-endian. Going through uint8_t first keeps bytes from 0x80 up from
        // being sign-extended.
        const uint32_t length = uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
                                uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
        const std::string type = bytes.substr(at + 4, 4);
        auto& chunk = out.data[type];
        // Chunks of the same type are joined, so image data split over several IDAT chunks becomes
        // one zlib stream.
        chunk.insert(chunk.end(), bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + length));
        at += 12 + length;
    }
    if (out.data.count("IHDR") != 0) {
        // Width and height take the first eight bytes of IHDR; bit depth and colour type follow at
        // 8 and 9.
        out.bitDepth = out.data["IHDR"][8];
        out.colorType = out.data["IHDR"][9];
    }
    return out;
}

struct PngWriter : ::testing::Test {
    std::string Slurp() const
    {
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Path() const { return (folder / "out.png").string(); }
    ScratchFolder scratch {"pngwriter"};
    const std::filesystem::path& folder = scratch.path;
};

struct FormCase {
    const char* what;
    int width, height;
    std::vector<uint32_t> pixels;
    bool alpha;
    int colorType, bitDepth;
    size_t paletteEntries;
    std::vector<uint8_t> transparentEntry; // PLTE's first entry when there is a tRNS
};

// Steps of 65 keep the colours distinct and spread them over green and blue: entry 4 is 260, or
// 0x000104.
std::vector<uint32_t> Ramp(int count)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(0xFF000000u | uint32_t(i * 65));
    return out;
}

TEST_F(PngWriter, PicksTheSmallestLosslessForm)
{
    // Bit depth follows the palette size: 2 entries fit in 1 bit, 3 need 2, and 5 need 4 because
    // PNG has no 3-bit form. 257 colours exceed a palette's 256 entries and alpha 128 is neither
    // on nor off, so both are stored directly. Transparent pixels share one entry whatever their
    // colour, normally black, but {1, 0, 0} when opaque black is in use.
    const FormCase cases[] = {
        {"one colour", 3, 2, std::vector<uint32_t>(6, 0xFF336699), false, 3, 1, 1, {}},
        {"binary alpha", 2, 2, {0x00FFFFFF, 0xFF336699, 0xFF112233, 0x00000000}, true, 3, 2, 3, {0, 0, 0}},
        {"binary alpha with black", 2, 1, {0x00FFFFFF, 0xFF000000}, true, 3, 1, 2, {1, 0, 0}},
        {"alpha 128", 2, 1, {0x80FFFFFF, 0xFF000000}, true, 6, 8, 0, {}},
        {"five colours", 5, 1, Ramp(5), false, 3, 4, 5, {}},
        {"257 colours", 257, 1, Ramp(257), false, 2, 8, 0, {}},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        Planes planes(c.width, c.height, c.pixels, c.alpha);
        ASSERT_EQ(UI::PNG::WriteFile(Path().c_str(), planes.image, false, false, {}, nullptr, nullptr), 0);
        const std::string bytes = Slurp();
        Chunks chunks = Read(bytes);
        EXPECT_EQ(chunks.colorType, c.colorType);
        EXPECT_EQ(chunks.bitDepth, c.bitDepth);
        EXPECT_EQ(chunks.data["PLTE"].size(), c.paletteEntries * 3);
        if (!c.transparentEntry.empty()) {
            // One byte is enough because the transparent entry comes first in the palette; entries
            // without a tRNS value are opaque.
            EXPECT_EQ(chunks.data["tRNS"], (std::vector<uint8_t> {0}));
            EXPECT_EQ(std::vector<uint8_t>(chunks.data["PLTE"].begin(), chunks.data["PLTE"].begin() + 3),
                      c.transparentEntry);
        }
        // Everything decodes back to its pixels (transparent pixels to the transparent colour).
        const auto decoded = UI::DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(decoded);
        for (int i = 0; i < c.width * c.height; ++i) {
            // Pixels are stored row by row, so i splits into column i % width and row i / width.
            const uint32_t want = c.pixels[size_t(i)], got = decoded->At(i % c.width, i / c.width);
            if ((want >> 24) == 0)
                EXPECT_EQ(got >> 24, 0u) << i;
            else
                EXPECT_EQ(got, want) << i;
        }
    }
}

TEST_F(PngWriter, SixteenBitSamplesAreScaledAndClamped)
{
    Planes planes(3, 1, {0, 0, 0}, false);
    // Each list has as many values as the one it replaces, since the image's rows point into these
    // vectors. Samples are multiplied by 256: 255 gives 0xFF00, 300 is cut to 0xFFFF, and -4
    // becomes 0.
    planes.r = {255.0f, 300.0f, -4.0f};
    planes.g = {0.5f, 1.5f, 2.5f}; // ties to even: 128, 384, 640
    planes.b = {0.0f, 0.0f, 0.0f};
    UI::PNG::WriteSettings unfiltered;
    // Filter 0 stores the samples unchanged, so the unpacked row can be compared byte for byte.
    unfiltered.filter = 0;
    ASSERT_EQ(UI::PNG::WriteFile(Path().c_str(), planes.image, true, false, unfiltered, nullptr, nullptr), 0);
    Chunks chunks = Read(Slurp());
    EXPECT_EQ(chunks.bitDepth, 16);
    EXPECT_EQ(chunks.colorType, 2);
    // One filter byte, then three pixels of three 16-bit samples: 1 + 3 x 6 = 19 bytes.
    std::vector<uint8_t> row(1 + 3 * 6);
    uLongf length = uLongf(row.size());
    ASSERT_EQ(uncompress(row.data(), &length, chunks.data["IDAT"].data(), uLong(chunks.data["IDAT"].size())), Z_OK);
    EXPECT_EQ(row, (std::vector<uint8_t> {0, 0xFF, 0x00, 0x00, 0x80, 0, 0, 0xFF, 0xFF, 0x01, 0x80, 0, 0, 0, 0, 0x02,
                                          0x80, 0, 0}));
}

TEST_F(PngWriter, TheSearchReportsProgressAndCanBeCancelled)
{
    Planes planes(16, 16, Ramp(256), false);
    std::vector<float> seen;
    // The lambda captures nothing, so the vector reaches it through the context pointer. Returning
    // true lets the search go on.
    auto record = [](void* context, float percent) {
        static_cast<std::vector<float>*>(context)->push_back(percent);
        return true;
    };
    ASSERT_EQ(UI::PNG::WriteFile(Path().c_str(), planes.image, false, true, {}, record, &seen), 0);
    ASSERT_EQ(seen.size(), 38u); // 0-17, 18, 19, 20-26, 27-35, 35, 35
    EXPECT_FLOAT_EQ(seen[18], 18 * 100.0f / 37);
    // The last step is repeated, and progress ends at 35 of 37, about 94.6 percent, not at 100.
    EXPECT_FLOAT_EQ(seen.back(), 35 * 100.0f / 37);
    const std::string searched = Slurp();
    EXPECT_TRUE(UI::DecodePng(reinterpret_cast<const uint8_t*>(searched.data()), searched.size()));

    // Removing the earlier result makes sure the file found below was created by the cancelled
    // call.
    std::filesystem::remove(Path());
    auto refuse = [](void*, float) { return false; };
    // Cancelling returns 3 and leaves an empty file behind, so a caller cannot take the file's
    // existence as success.
    EXPECT_EQ(UI::PNG::WriteFile(Path().c_str(), planes.image, false, true, {}, refuse, nullptr), 3);
    EXPECT_TRUE(std::filesystem::exists(Path()));
    EXPECT_EQ(std::filesystem::file_size(Path()), 0u);
    // A path whose folder does not exist gives 1; the writer does not create folders.
    EXPECT_EQ(UI::PNG::WriteFile((folder / "no/such/out.png").string().c_str(), planes.image, false, false, {}, nullptr,
                                 nullptr),
              1);
}

} // namespace
