/*
 * Turns PNG bytes in memory into an image through libpng. DecodePng owns the libpng structures and
 * the C++ objects, and calls two small helpers that do the reading and report failure as false.
 * The header must be read first, because it fixes the size the image is created with and the pixel
 * format of the rows. Rows are then decoded straight into the image's own pixels, and the
 * structures are freed at the end whatever the result.
 */
#include "ui/controls/PngDecoder.h"

#include "ui/core/DIBits.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace UI {

namespace {

// libpng leaves through longjmp: the frames that set the jump hold no C++ objects, and all
// C++ work happens between them.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Borrowed from the caller, and must stay valid until decoding ends.
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Never exceeds size; ReadFromMemory relies on this when it subtracts.
    size_t position = 0;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    PngReader* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    // Comparing with the bytes left, rather than adding count to position, cannot overflow.
    // png_error does not return, so the copy below runs only when enough data remains.
    if (count > reader->size - reader->position)
        png_error(png, "pngReadFunction: Too many bytes requested");
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

void OnError(png_structp png, png_const_charp)
{
    // libpng requires an error handler not to return. The jump lands in whichever helper last
    // called setjmp.
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp)
{
}

// Reads the header and sets up the conversion to B, G, R, A bytes (0xAARRGGBB words).
bool ReadHeader(PngReader* reader)
{
    // Each helper arms its own jump, since jumping into a function that has already returned is
    // undefined.
    if (setjmp(png_jmpbuf(reader->png)))
        return false;
    png_set_read_fn(reader->png, reader, ReadFromMemory);
    png_set_user_limits(reader->png, 1u << 24, 1u << 24);
    png_read_info(reader->png, reader->info);
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(reader->png, reader->info, &reader->width, &reader->height, &bitDepth, &colorType, nullptr, nullptr,
                 nullptr);
    // The product is taken in 64 bits because two sides of 2^24 would overflow 32. An image of
    // 4096 x 4096 is exactly at the limit and passes. The check comes before any pixel memory is
    // allocated.
    if (uint64_t(reader->width) * reader->height > kMaxPngPixels)
        return false;
    png_set_palette_to_rgb(reader->png);
    png_set_expand_gray_1_2_4_to_8(reader->png);
    if (png_get_valid(reader->png, reader->info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(reader->png);
    png_set_scale_16(reader->png);
    png_set_gray_to_rgb(reader->png);
    png_set_bgr(reader->png);
    // Adds an opaque alpha byte to images that have none; those with alpha keep their own.
    png_set_filler(reader->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(reader->png);
    png_read_update_info(reader->png, reader->info);
    // Each row must fill exactly four bytes per pixel, 12 for a width of 3, because libpng will
    // write directly into the image's rows.
    return png_get_rowbytes(reader->png, reader->info) == png_size_t(reader->width) * 4;
}

bool ReadRows(PngReader* reader, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(reader->png)))
        return false;
    png_read_image(reader->png, rows);
    // Reads on to the end chunk, so a file cut off after its last row still counts as failed.
    png_read_end(reader->png, nullptr);
    return true;
}

} // namespace

std::shared_ptr<DIBits> DecodePng(const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return nullptr;
    PngReader reader;
    reader.data = data;
    reader.size = size;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (reader.png == nullptr)
        return nullptr;
    reader.info = png_create_info_struct(reader.png);
    std::shared_ptr<DIBits> image;
    if (reader.info != nullptr && ReadHeader(&reader) && reader.width > 0 && reader.height > 0) {
        image = DIBits::Create(static_cast<int>(reader.width), static_cast<int>(reader.height), 0, false);
        if (image && !image->IsEmpty()) {
            // Held here rather than in ReadRows, so that a longjmp out of libpng skips no
            // destructor.
            std::vector<png_bytep> rows(reader.height);
            for (png_uint_32 y = 0; y < reader.height; ++y)
                rows[y] = reinterpret_cast<png_bytep>(&image->At(0, static_cast<int>(y)));
            if (ReadRows(&reader, rows.data())) {
                bool hasAlpha = false;
                // The scan stops at the first pixel that is not fully opaque.
                for (png_uint_32 y = 0; y < reader.height && !hasAlpha; ++y)
                    for (png_uint_32 x = 0; x < reader.width && !hasAlpha; ++x)
                        hasAlpha = (image->At(int(x), int(y)) >> 24) < 255;
                image->SetHasAlpha(hasAlpha);
            } else {
                // Rows decoded before the error are thrown away with the image.
                image.reset();
            }
        } else {
            image.reset();
        }
    }
    png_destroy_read_struct(&reader.png, reader.info != nullptr ? &reader.info : nullptr, nullptr);
    return image;
}

} // namespace UI
