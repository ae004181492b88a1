/*
 * Converts clipboard data held in memory: bitmap files to packed bitmaps and back, and UTF-8 to
 * UTF-16 or cleaned UTF-8 and back. Both bitmap directions pass the header through ReadLayout,
 * which yields where the pixels start and how long they are, then compare that with their own
 * buffer before copying. Text from UTF-8 is decoded into code points handed to a sink, which
 * encodes them for the target. An oversized bitmap is refused, while oversized text is cut. No
 * state is kept between calls.
 */
#include "platform/window/ClipboardConversion.h"

#include <algorithm>

namespace Platform::Window::ClipboardConversion {

namespace {

constexpr std::size_t kFileHeader = 14;

// Little endian and unchecked: the caller makes sure that four bytes exist from the given
// position.
uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return uint32_t {bytes[at]} | uint32_t {bytes[at + 1]} << 8 | uint32_t {bytes[at + 2]} << 16 |
           uint32_t {bytes[at + 3]} << 24;
}

uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void Put32(std::vector<std::uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Where a packed bitmap's pixels begin and how many bytes they take; none when the header does
// not describe a bitmap this side reads.
struct Layout {
    std::size_t pixelsAt = 0;
    std::size_t pixelBytes = 0;
};

std::optional<Layout> ReadLayout(std::span<const std::uint8_t> dib)
{
    // 40 bytes cover every field read below; the last one ends at byte 36.
    if (dib.size() < 40)
        return std::nullopt;
    const uint32_t headerSize = Read32(dib, 0);
    if (headerSize != 40 && headerSize != 108 && headerSize != 124)
        return std::nullopt;
    // A longer header must be present whole, since the palette position is counted from its end.
    if (dib.size() < headerSize)
        return std::nullopt;
    const int32_t width = static_cast<int32_t>(Read32(dib, 4));
    const int32_t height = static_cast<int32_t>(Read32(dib, 8));
    const uint16_t planes = Read16(dib, 12);
    const uint16_t bits = Read16(dib, 14);
    const uint32_t compression = Read32(dib, 16);
    const uint32_t colorsUsed = Read32(dib, 32);
    // A negative height means rows stored top to bottom. INT32_MIN is refused because it has no
    // positive counterpart in 32 bits.
    if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::nullopt;
    // 0 is uncompressed and 3 is bit fields, which only 16 and 32 bits per pixel may use.
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32)))
        return std::nullopt;
    if (colorsUsed > 256 || (bits <= 8 && colorsUsed > (1u << bits)))
        return std::nullopt;
    // At 8 bits or fewer, a count of 0 stands for the full table: 8 bits give 256 entries, or 1024
    // bytes.
    const uint64_t palette = bits <= 8 && colorsUsed == 0 ? (uint64_t {1} << bits) : colorsUsed;
    // Bit-field masks follow the short header; the longer ones hold them.
    const uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    const uint64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    const uint64_t pixels = stride * rows;
    const uint64_t pixelsAt = headerSize + masks + palette * 4;
    // The pixel size is tested alone first, so the sum after it cannot wrap.
    if (pixels > kMaximumBytes || pixelsAt + pixels > kMaximumBytes)
        return std::nullopt;
    // The extent is not compared with the span here: a file may leave a gap before its pixels, so
    // each caller checks its own bytes.
    return Layout {static_cast<std::size_t>(pixelsAt), static_cast<std::size_t>(pixels)};
}

// Appends the code point as UTF-8.
void PutUtf8(std::vector<std::uint8_t>& out, uint32_t c)
{
    // The lead byte carries the top bits and each following byte six more: U+00E9 becomes C3 A9.
    if (c < 0x80) {
        out.push_back(static_cast<std::uint8_t>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | c >> 6));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<std::uint8_t>(0xE0 | c >> 12));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xF0 | c >> 18));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    }
}

// The code points of UTF-8 up to its first 0 byte, malformed sequences as U+FFFD.
template <class Sink> void DecodeUtf8(std::span<const std::uint8_t> in, Sink sink)
{
    std::size_t i = 0;
    while (i < in.size() && in[i] != 0) {
        const std::uint8_t lead = in[i];
        // The top bits of the lead byte give the length; 0 marks a stray continuation byte or a
        // lead of F8 and above.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        uint32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // A sequence cut off by the end fails here, so the loop below never reads past the input.
        bool ok = length != 0 && i + length <= in.size();
        for (int k = 1; ok && k < length; ++k) {
            ok = (in[i + k] & 0xC0) == 0x80;
            c = c << 6 | (in[i + k] & 0x3F);
        }
        // The smallest code point each length may carry; this rejects overlong forms such as C0
        // 80, which would decode to 0.
        static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            ok = false;
        // Only one byte is skipped, so decoding resumes at the next possible lead: E2 41 gives
        // U+FFFD and then the letter A.
        if (!ok) {
            sink(0xFFFD);
            ++i;
            continue;
        }
        sink(c);
        i += static_cast<std::size_t>(length);
    }
}

std::span<const std::uint8_t> Bounded(std::span<const std::uint8_t> bytes)
{
    // The cut may split a sequence, whose remaining bytes then decode as U+FFFD.
    return bytes.first(std::min(bytes.size(), kMaximumBytes));
}

} // namespace

std::optional<std::vector<std::uint8_t>> DibFromBmp(std::span<const std::uint8_t> file)
{
    if (file.size() < kFileHeader + 40 || file.size() > kMaximumBytes + kFileHeader || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    const std::span<const std::uint8_t> dib = file.subspan(kFileHeader);
    const auto layout = ReadLayout(dib);
    if (!layout)
        return std::nullopt;
    const uint64_t offset = Read32(file, 10);
    // The pixels may start later than the headers require, but not inside them, and must end
    // within the file.
    if (offset < kFileHeader + layout->pixelsAt || offset + layout->pixelBytes > file.size())
        return std::nullopt;
    std::vector<std::uint8_t> packed(dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(layout->pixelsAt));
    const auto pixels = file.subspan(static_cast<std::size_t>(offset), layout->pixelBytes);
    // Any gap before the pixels is dropped, because a packed bitmap has them directly after its
    // palette.
    packed.insert(packed.end(), pixels.begin(), pixels.end());
    return packed;
}

std::optional<std::vector<std::uint8_t>> BmpFromDib(std::span<const std::uint8_t> dib)
{
    const auto layout = ReadLayout(dib);
    if (!layout || layout->pixelsAt + layout->pixelBytes > dib.size())
        return std::nullopt;
    // Bytes beyond the pixels are left out of the file.
    const std::size_t used = layout->pixelsAt + layout->pixelBytes;
    std::vector<std::uint8_t> file {'B', 'M'};
    // File size, reserved field and pixel offset, after the two letters. With a 40-byte header and
    // 256 colours the offset is 14 + 40 + 1024 = 1078.
    Put32(file, static_cast<uint32_t>(kFileHeader + used));
    Put32(file, 0);
    Put32(file, static_cast<uint32_t>(kFileHeader + layout->pixelsAt));
    file.insert(file.end(), dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(used));
    return file;
}

std::vector<std::uint8_t> TextFromUtf8(std::span<const std::uint8_t> utf8)
{
    std::vector<std::uint8_t> out;
    DecodeUtf8(Bounded(utf8), [&out](uint32_t c) { PutUtf8(out, c); });
    out.push_back(0);
    return out;
}

std::vector<std::uint8_t> UnicodeTextFromUtf8(std::span<const std::uint8_t> utf8)
{
    std::vector<std::uint8_t> out;
    const auto unit = [&out](uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    DecodeUtf8(Bounded(utf8), [&unit](uint32_t c) {
        if (c < 0x10000) {
            unit(c);
        } else {
            // A surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper part 0x3D gives D83D
            // and lower part 0x200 gives DE00.
            unit(0xD800 | (c - 0x10000) >> 10);
            unit(0xDC00 | ((c - 0x10000) & 0x3FF));
        }
    });
    unit(0);
    return out;
}

std::vector<std::uint8_t> Utf8FromText(std::span<const std::uint8_t> text)
{
    // Our 8-bit text is UTF-8 already: cleaned of what is malformed, without the terminator.
    std::vector<std::uint8_t> out = TextFromUtf8(text);
    // TextFromUtf8 ends with a 0 even for empty input, so there is always a byte to remove.
    out.pop_back();
    return out;
}

std::vector<std::uint8_t> Utf8FromUnicodeText(std::span<const std::uint8_t> text)
{
    std::vector<std::uint8_t> out;
    const std::span<const std::uint8_t> bounded = Bounded(text);
    // An odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < bounded.size(); i += 2) {
        uint32_t c = Read16(bounded, i);
        if (c == 0)
            break;
        // If no low surrogate follows, only this unit is consumed; it becomes U+FFFD below and the
        // next unit is read on its own.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bounded.size()) {
            const uint32_t low = Read16(bounded, i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        PutUtf8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
    return out;
}

} // namespace Platform::Window::ClipboardConversion
