/*
 * Encodes an image description into the bytes of a PNG file in memory. The outer Write owns the
 * libpng structures, the row pointers and the output, while detail::Write makes the libpng calls
 * that can fail and appends the bytes through a callback. An empty result means that libpng
 * reported an error.
 */
#pragma once

// Tiny PNG files written with libpng for the decoder and image tests: any colour type, depth,
// palette, transparency chunk, gamma and interlacing, rows given as packed bytes (16-bit
// samples big-endian, as in the file).

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace PngFixture {

struct ImageDesc {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency; // palette alphas
    double gamma = 0;                  // written as gAMA when not 0
    // Needs height entries, since png_write_image takes that many row pointers, each long enough
    // for width pixels at the chosen depth.
    std::vector<std::vector<uint8_t>> rows;
};

namespace detail {
inline void Append(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
// Does nothing but must be passed: with a null flush function libpng may fall back to its own,
// which treats the io pointer as a FILE.
inline void Flush(png_structp)
{
}
inline bool Write(png_structp png, png_infop info, const ImageDesc* desc, png_bytepp rows, std::vector<uint8_t>* out)
{
    // libpng reports errors by jumping back here. This function holds no local with a destructor,
    // so the jump skips no cleanup; keep such objects in the caller.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, Append, Flush);
    png_set_IHDR(png, info, png_uint_32(desc->width), png_uint_32(desc->height), desc->bitDepth, desc->colorType,
                 desc->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!desc->palette.empty())
        png_set_PLTE(png, info, desc->palette.data(), int(desc->palette.size()));
    if (!desc->transparency.empty())
        png_set_tRNS(png, info, desc->transparency.data(), int(desc->transparency.size()), nullptr);
    if (desc->gamma != 0)
        png_set_gAMA(png, info, desc->gamma);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}
} // namespace detail

inline std::vector<uint8_t> Write(ImageDesc desc)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    for (auto& row : desc.rows)
        rows.push_back(row.data());
    // Drops the bytes written before the error, so a caller never gets half a file.
    if (!detail::Write(png, info, &desc, rows.data(), &out))
        out.clear();
    png_destroy_write_struct(&png, &info);
    return out;
}

// RGBA bytes of 0xAARRGGBB words.
inline ImageDesc Rgba(int width, int height, const std::vector<uint32_t>& pixels)
{
    ImageDesc desc;
    desc.width = width;
    desc.height = height;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y * width + x)];
            // PNG stores alpha last: 0x80112233 becomes the bytes 11 22 33 80.
            row.insert(row.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
        desc.rows.push_back(row);
    }
    return desc;
}

} // namespace PngFixture
