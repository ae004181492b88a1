/*
 * Checks conversions between clipboard data and exchange formats, all as byte vectors: packed
 * bitmaps to bitmap files and back, and terminated 8-bit or UTF-16 text to and from UTF-8. Small
 * builders lay out the input by hand, so a test can make the header fields disagree with the data
 * behind them. Sound bitmaps must survive the round trip byte for byte, while the refused ones
 * give an empty optional in both directions. Malformed text is not refused: its bad bytes become
 * U+FFFD.
 */
#include "platform/window/ClipboardConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Convert = Platform::Window::ClipboardConversion;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v with the low byte first, as bitmap headers store it: 54 becomes 36 00 00 00 in hex.
void Put32(Bytes& out, uint32_t v)
{
    for (int s = 0; s < 32; s += 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

// A packed bitmap: the 40-byte header, palette entries, then pixelBytes of pixels.
Bytes Dib(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t colorsUsed,
          size_t paletteEntries, size_t pixelBytes)
{
    Bytes out;
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    out.insert(out.end(), {1, 0, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8)});
    Put32(out, compression);
    // These five fields complete the 40 bytes: 12 up to the height, 4 for planes and depth, 4 for
    // the compression, 20 here.
    for (uint32_t v : {0u, 2835u, 2835u, colorsUsed, 0u})
        Put32(out, v);
    out.resize(out.size() + paletteEntries * 4, 0x11);
    // Counting bytes instead of one fill value, so that pixels shifted by a few bytes do not
    // compare equal.
    for (size_t i = 0; i < pixelBytes; ++i)
        out.push_back(static_cast<uint8_t>(i));
    return out;
}

Bytes Of(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace

TEST(ClipboardConversion, BitmapsTravelAsBitmapFilesAndBackWhenTheirHeadersHoldTrue)
{
    const Bytes dib = Dib(2, 2, 32, 0, 0, 0, 16);
    const auto file = Convert::BmpFromDib(dib);
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->size(), 14 + dib.size());
    EXPECT_EQ(std::string(file->begin(), file->begin() + 2), "BM");
    EXPECT_EQ((*file)[10], 54); // pixels right after the header
    EXPECT_EQ(Convert::DibFromBmp(*file), dib);

    // A palette moves the pixels; a gap after it in the file is dropped.
    const Bytes paletted = Dib(3, -1, 8, 0, 2, 2, 4);
    // Three 8-bit pixels are padded to a row of 4 bytes, and the height of -1 means one row stored
    // top down.
    auto withGap = *Convert::BmpFromDib(paletted);
    EXPECT_EQ(withGap[10], 14 + 40 + 8);
    // Byte 62 is where the pixels began, so the offset has to grow by the same 4 bytes, to 66.
    withGap.insert(withGap.begin() + 62, {9, 9, 9, 9});
    withGap[10] = 66;
    EXPECT_EQ(Convert::DibFromBmp(withGap), paletted);

    struct Case {
        const char* what;
        Bytes dib;
    };
    // A 2 x 2 bitmap at 32 bits needs 16 pixel bytes, so 15 is one short; a depth of 1 bit allows
    // 2 colours, not 3.
    const Case refused[] = {
        {"pixels cut short", Dib(2, 2, 32, 0, 0, 0, 15)},
        {"no width", Dib(0, 2, 32, 0, 0, 0, 16)},
        {"odd depth", Dib(2, 2, 7, 0, 0, 0, 16)},
        {"run-length coded", Dib(2, 2, 8, 1, 0, 256, 16)},
        {"palette larger than the depth", Dib(2, 2, 1, 0, 3, 3, 16)},
        {"beyond 16 MiB", Dib(4096, 4096, 32, 0, 0, 0, 16)},
        {"header cut short",
         [] {
             Bytes cut = Dib(2, 2, 32, 0, 0, 0, 16);
             cut.resize(20);
             return cut;
         }()},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(Convert::BmpFromDib(c.dib).has_value()) << c.what;
        // BmpFromDib makes no file from these, so the 14-byte file header is written by hand: two
        // letters and three 32-bit fields.
        Bytes file {'B', 'M'};
        Put32(file, static_cast<uint32_t>(14 + c.dib.size()));
        Put32(file, 0);
        Put32(file, 54);
        file.insert(file.end(), c.dib.begin(), c.dib.end());
        EXPECT_FALSE(Convert::DibFromBmp(file).has_value()) << c.what;
    }
    auto pointsPast = *file;
    // The file has 14 + 40 + 16 = 70 bytes, so starting at 60 leaves 10 of the 16 needed.
    pointsPast[10] = 60; // pixels said to start where too few bytes are left
    EXPECT_FALSE(Convert::DibFromBmp(pointsPast).has_value());
}

TEST(ClipboardConversion, TextFromOtherProgramsIsCleanedAndTerminated)
{
    struct Case {
        std::string utf8;
        std::string text; // our 8-bit text, without its terminator
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"Gr\xc3\xbc\xc3\x9f"
         "e",
         "Gr\xc3\xbc\xc3\x9f"
         "e"},
        {"a\xff"
         "b",
         "a\xef\xbf\xbd"
         "b"},                                                    // stray byte
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                 // overlong
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // a surrogate written out
        {std::string("cut\0here", 8), "cut"},
        {"\xe2\x82", "\xef\xbf\xbd\xef\xbf\xbd"}, // truncated at the end
    };
    for (const Case& c : cases) {
        Bytes expected = Of(c.text);
        // Compared before the zero is appended to expected, because the way back drops the
        // terminator.
        EXPECT_EQ(Convert::Utf8FromText(Convert::TextFromUtf8(Of(c.utf8))), expected) << c.utf8;
        expected.push_back(0);
        EXPECT_EQ(Convert::TextFromUtf8(Of(c.utf8)), expected) << c.utf8;
        EXPECT_EQ(Convert::Utf8FromUnicodeText(Convert::UnicodeTextFromUtf8(Of(c.utf8))), Of(c.text)) << c.utf8;
    }
    // Beyond the basic plane: a surrogate pair, and a lone one becomes U+FFFD.
    const Bytes wide = Convert::UnicodeTextFromUtf8(Of("\xf0\x9f\x98\x80"));
    // U+1F600 is the pair D83D DE00, each unit low byte first, then a 16-bit terminator.
    EXPECT_EQ(wide, (Bytes {0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
    // Only the lone half is replaced; the letter after it is kept, and the text may end without a
    // terminator.
    EXPECT_EQ(Convert::Utf8FromUnicodeText(Bytes {0x3D, 0xD8, 'a', 0}), Of("\xef\xbf\xbd"
                                                                           "a"));
}
