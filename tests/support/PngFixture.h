#pragma once

// Tiny PNG files written with libpng for the decoder and image tests: any colour type, depth,
// palette, transparency chunk, gamma and interlacing, rows given as packed bytes (16-bit
// samples big-endian, as in the file).

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace PngFixture {

struct Spec {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency; // palette alphas
    double gamma = 0;                  // written as gAMA when not 0
    std::vector<std::vector<uint8_t>> rows;
};

namespace detail {
inline void Append(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
inline void Flush(png_structp) {}
inline bool Write(png_structp png, png_infop info, const Spec* spec, png_bytepp rows, std::vector<uint8_t>* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, Append, Flush);
    png_set_IHDR(png, info, png_uint_32(spec->width), png_uint_32(spec->height), spec->bitDepth, spec->colorType,
                 spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec->palette.empty())
        png_set_PLTE(png, info, spec->palette.data(), int(spec->palette.size()));
    if (!spec->transparency.empty())
        png_set_tRNS(png, info, spec->transparency.data(), int(spec->transparency.size()), nullptr);
    if (spec->gamma != 0)
        png_set_gAMA(png, info, spec->gamma);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}
} // namespace detail

inline std::vector<uint8_t> Write(Spec spec)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    for (auto& row : spec.rows)
        rows.push_back(row.data());
    if (!detail::Write(png, info, &spec, rows.data(), &out))
        out.clear();
    png_destroy_write_struct(&png, &info);
    return out;
}

// RGBA bytes of 0xAARRGGBB words.
inline Spec Rgba(int width, int height, const std::vector<uint32_t>& pixels)
{
    Spec spec;
    spec.width = width;
    spec.height = height;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y * width + x)];
            row.insert(row.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
        spec.rows.push_back(row);
    }
    return spec;
}

} // namespace PngFixture
