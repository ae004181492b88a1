/*
 * Turns a planar float image into a PNG in memory, then puts that in place of the target file.
 * EncodeToMemory runs one complete encode: Prepare picks the sample layout, Encode feeds the rows
 * to libpng, and Append collects the output in a vector. WriteFile does this once or, when
 * optimising, many times with varied settings, remembering the best settings but not their bytes.
 * The winner is therefore encoded again at the end, and an existing target keeps its contents
 * until that succeeds. Prepare may recolour transparent pixels in the caller's image, and later
 * trials see the new colours.
 */
#include "ui/core/PngWriter.h"

#include "ui/core/ReplaceFile.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <fstream>
#include <string>

namespace UI::PNG {

namespace {

// What the encoder is given: rows ready in the file's sample layout.
struct Prepared {
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    // With a palette this holds one index per byte whatever the bit depth; libpng packs them while
    // writing.
    std::vector<uint8_t> bytes;
    size_t rowBytes = 0;
    std::vector<png_color> palette;
    // True when palette entry 0 is the fully transparent one.
    bool transparentEntry = false;
};

uint8_t Byte(float value)
{
    // Only NaN differs from itself. It has to be caught here because clamp would let it through
    // and converting NaN to an integer is undefined.
    if (!(value == value))
        return 0;
    return static_cast<uint8_t>(std::clamp(std::nearbyint(value), 0.0f, 255.0f));
}

uint16_t Word(float value)
{
    if (!(value == value))
        return 0;
    // Scaling by 256 puts a whole value in the high byte: 200 becomes 51200, or 0xC800. Values
    // from 256 up would overflow 16 bits and are held at 65535.
    return static_cast<uint16_t>(std::clamp(std::nearbyint(value * 256.0f), 0.0f, 65535.0f));
}

uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

int PaletteDepth(size_t entries)
{
    // PNG allows palette indices of 1, 2, 4 or 8 bits, so the smallest that can number all entries
    // is taken: 2 entries need 1 bit, 3 need 2, 5 need 4 and 17 need 8.
    return entries < 3 ? 1 : entries < 5 ? 2 : entries < 17 ? 4 : 8;
}

// Tries the layouts from the most specific to the most general: 16-bit RGB if asked, then a
// palette, then 8-bit RGB or RGBA. The width must be above zero, since positions are split with i
// / w and i % w, and each plane needs a row pointer for every line; EncodeToMemory checks both
// beforehand.
Prepared Prepare(Bitmap& image, bool sixteenBit, bool paletteAllowed, bool paletteSorted)
{
    const int w = image.width, h = image.height;
    Prepared out;
    // The 16-bit form ignores the alpha plane and the palette settings, and keeps the default RGB
    // colour type.
    if (sixteenBit) {
        out.bitDepth = 16;
        out.rowBytes = size_t(w) * 6;
        out.bytes.reserve(out.rowBytes * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (const float* plane : {image.red[y], image.green[y], image.blue[y]}) {
                    const uint16_t v = Word(plane[x]);
                    // PNG stores 16-bit samples with the high byte first.
                    out.bytes.push_back(uint8_t(v >> 8));
                    out.bytes.push_back(uint8_t(v));
                }
        return out;
    }
    const bool hasAlpha = !image.alpha.empty();
    // An alpha plane that is 255 throughout leaves transparency false, so the file gets no alpha
    // at all. binary stays true while each alpha is 0 or 255, the only case one transparent
    // palette entry can express.
    bool transparency = false, binary = true;
    for (int y = 0; hasAlpha && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float a = image.alpha[y][x];
            transparency = transparency || a != 255.0f;
            binary = binary && (a == 0.0f || a == 255.0f);
        }
    std::vector<uint32_t> rgb(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgb[size_t(y) * w + x] = Rgb(Byte(image.red[y][x]), Byte(image.green[y][x]), Byte(image.blue[y][x]));
    // transparency is tested first so that an empty alpha plane is never indexed.
    auto transparentAt = [&](size_t i) { return transparency && image.alpha[i / w][i % w] == 0.0f; };

    if (paletteAllowed && (!transparency || binary)) {
        if (transparency) {
            // Invisible pixels take the colour of the first visible one, so their hidden colours
            // use up no palette entries. White is used when no pixel is visible.
            uint32_t replacement = 0xFFFFFF;
            for (size_t i = 0; i < rgb.size(); ++i)
                if (!transparentAt(i)) {
                    replacement = rgb[i];
                    break;
                }
            for (size_t i = 0; i < rgb.size(); ++i)
                if (transparentAt(i)) {
                    rgb[i] = replacement;
                    // The planes are changed as well, so a later encode without a palette also
                    // writes the replacement colour.
                    image.red[i / w][i % w] = float(replacement >> 16);
                    image.green[i / w][i % w] = float((replacement >> 8) & 0xFF);
                    image.blue[i / w][i % w] = float(replacement & 0xFF);
                }
        }
        std::vector<uint32_t> entries;
        std::vector<uint16_t> index(rgb.size());
        bool fits = true;
        for (size_t i = 0; i < rgb.size() && fits; ++i) {
            // Neighbouring pixels are often equal, so the previous pixel's entry is tried before
            // the linear search. A row's first pixel tries entry 0, and the size test below covers
            // the very first pixel, when there are no entries yet.
            const size_t previous = i % w == 0 ? 0 : index[i - 1];
            if (previous < entries.size() && entries[previous] == rgb[i]) {
                index[i] = uint16_t(previous);
                continue;
            }
            const auto found = std::find(entries.begin(), entries.end(), rgb[i]);
            if (found != entries.end()) {
                index[i] = uint16_t(found - entries.begin());
            } else if (entries.size() == 256) {
                // A 257th colour ends the loop and leads to the RGB or RGBA form below.
                fits = false;
            } else {
                index[i] = uint16_t(entries.size());
                entries.push_back(rgb[i]);
            }
        }
        if (fits && transparency) {
            // Finds a colour for the transparent entry that no visible pixel uses, trying pure
            // reds from 0 up: if 0x000000 and 0x010000 are taken, it becomes 0x020000. v reaches
            // 256 only when 256 reds fill the palette, and then the insertion makes 257 entries
            // and the palette is dropped.
            uint32_t v = 0;
            while (v < 256 && std::find(entries.begin(), entries.end(), v << 16) != entries.end())
                ++v;
            // The transparent entry goes first because Encode writes a single alpha value, which
            // applies to entry 0. All other indices therefore move up by one.
            entries.insert(entries.begin(), (v & 0xFF) << 16);
            for (size_t i = 0; i < rgb.size(); ++i)
                index[i] = transparentAt(i) ? 0 : uint16_t(index[i] + 1);
        }
        if (fits && entries.size() <= 256) {
            const size_t first = transparency ? 1 : 0;
            if (paletteSorted) {
                // The transparent entry stays out of the sort so that it keeps index 0.
                std::vector<uint32_t> sorted(entries.begin() + long(first), entries.end());
                std::sort(sorted.begin(), sorted.end(), LuminanceLess);
                // Maps old indices to new ones. The entries are distinct, so each is found at
                // exactly one place: white, black sorts to black, white, giving remap[0] = 1 and
                // remap[1] = 0.
                std::vector<uint16_t> remap(entries.size());
                for (size_t e = first; e < entries.size(); ++e)
                    remap[e] = uint16_t(first +
                                        size_t(std::find(sorted.begin(), sorted.end(), entries[e]) - sorted.begin()));
                std::copy(sorted.begin(), sorted.end(), entries.begin() + long(first));
                for (size_t i = 0; i < rgb.size(); ++i)
                    if (index[i] >= first)
                        index[i] = remap[index[i]];
            }
            out.colorType = PNG_COLOR_TYPE_PALETTE;
            // The transparent entry counts too: two visible colours plus transparency make 3
            // entries and need 2 bits.
            out.bitDepth = PaletteDepth(entries.size());
            out.transparentEntry = transparency;
            for (uint32_t e : entries)
                out.palette.push_back({uint8_t(e >> 16), uint8_t(e >> 8), uint8_t(e)});
            out.rowBytes = size_t(w);
            out.bytes.assign(index.begin(), index.end());
            return out;
        }
    }
    // Reached when a palette is not allowed, does not fit, or cannot express partly transparent
    // pixels.
    out.colorType = transparency ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    out.rowBytes = size_t(w) * (transparency ? 4 : 3);
    out.bytes.reserve(out.rowBytes * size_t(h));
    for (size_t i = 0; i < rgb.size(); ++i) {
        out.bytes.insert(out.bytes.end(), {uint8_t(rgb[i] >> 16), uint8_t(rgb[i] >> 8), uint8_t(rgb[i])});
        if (transparency)
            out.bytes.push_back(Byte(image.alpha[i / w][i % w]));
    }
    return out;
}

uint32_t FilterMask(uint32_t filter)
{
    static constexpr std::array<uint32_t, 6> kMasks {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                                                     PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    // Numbers from 6 up are taken as ready masks, which lets WriteFile combine two filters. There
    // is no clash, since libpng's filter masks start at 0x08.
    return filter < kMasks.size() ? kMasks[filter] : filter;
}

int Strategy(uint32_t index)
{
    static constexpr std::array<int, 3> kStrategies {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE};
    // An index past the end selects the last strategy, Z_RLE.
    return kStrategies[std::min<size_t>(index, kStrategies.size() - 1)];
}

// Everything Encode needs, as plain pointers and numbers owned by EncodeToMemory's frame. Objects
// with destructors stay there, out of the way of longjmp.
struct EncodeJob {
    png_structp png;
    png_infop info;
    const Prepared* prepared;
    png_bytepp rows;
    int width;
    int height;
    int filterMask;
    int strategy;
    int memoryLevel;
    std::vector<uint8_t>* out;
};

void Append(png_structp png, png_bytep data, png_size_t size)
{
    // The vector arrives as the I/O pointer that Encode passed to png_set_write_fn.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void Flush(png_structp)
{
}
void OnError(png_structp png, png_const_charp)
{
    // libpng requires its error handler not to return; this jumps to the setjmp in Encode, which
    // then returns false.
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp)
{
}

// libpng leaves through longjmp: this frame holds no C++ objects.
bool Encode(EncodeJob* job)
{
    // This must come before the other libpng calls here, because an error in one of them jumps
    // back to this point.
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    const Prepared* p = job->prepared;
    png_set_IHDR(job->png, job->info, png_uint_32(job->width), png_uint_32(job->height), p->bitDepth, p->colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!p->palette.empty()) {
        png_set_PLTE(job->png, job->info, const_cast<png_colorp>(p->palette.data()), int(p->palette.size()));
        if (p->transparentEntry) {
            // One alpha value covers entry 0; PNG treats palette entries without a value as
            // opaque.
            png_byte alpha = 0;
            png_set_tRNS(job->png, job->info, &alpha, 1, nullptr);
        }
    }
    png_set_write_fn(job->png, job->out, Append, Flush);
    png_set_filter(job->png, PNG_FILTER_TYPE_BASE, job->filterMask);
    png_set_compression_strategy(job->png, job->strategy);
    png_set_compression_level(job->png, 9);
    png_set_compression_mem_level(job->png, job->memoryLevel);
    png_write_info(job->png, job->info);
    // Packs the one-byte indices into 1, 2 or 4 bits each; at depths of 8 and 16 it has no effect.
    png_set_packing(job->png);
    png_write_image(job->png, job->rows);
    png_write_end(job->png, job->info);
    return true;
}

// One trial in memory. The too-far distance and the deflate tuning reach no setting of libpng
// 1.6's compressor; they are kept in the settings and change nothing.
int EncodeToMemory(Bitmap& image, bool sixteenBit, const WriteSettings& settings, std::vector<uint8_t>& out)
{
    // On failure the vector may be left with part of a stream, so callers must go by the result
    // and not by the size.
    out.clear();
    if (image.width <= 0 || image.height <= 0 || image.red.size() < size_t(image.height) ||
        image.green.size() < size_t(image.height) || image.blue.size() < size_t(image.height) ||
        (!image.alpha.empty() && image.alpha.size() < size_t(image.height)))
        return kEncoderFailed;
    Prepared prepared = Prepare(image, sixteenBit, settings.paletteAllowed != 0, settings.paletteSorted != 0);
    // These pointers lead into prepared.bytes, which must not be resized until the encode is over.
    std::vector<png_bytep> rows(size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[size_t(y)] = prepared.bytes.data() + prepared.rowBytes * size_t(y);
    EncodeJob job {nullptr,
                   nullptr,
                   &prepared,
                   rows.data(),
                   image.width,
                   image.height,
                   int(FilterMask(settings.filter)),
                   Strategy(settings.strategy),
                   int(std::clamp<uint32_t>(settings.memoryLevel, 1, 9)),
                   &out};
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (job.png == nullptr)
        return kEncoderFailed;
    job.info = png_create_info_struct(job.png);
    const bool encoded = job.info != nullptr && Encode(&job);
    // Runs after success and failure alike, since Encode returns normally even after a longjmp.
    png_destroy_write_struct(&job.png, job.info != nullptr ? &job.info : nullptr);
    return encoded ? kWritten : kEncoderFailed;
}

bool CreateTarget(const std::string& path)
{
    // Append mode tests that the path can be written without truncating an existing file; a
    // missing one is created empty.
    std::ofstream file(path, std::ios::binary | std::ios::app);
    return file.good();
}

int Replace(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return ReplaceFile(path, bytes.data(), bytes.size()) ? kWritten : kCannotCreate;
}

} // namespace

bool LuminanceLess(uint32_t a, uint32_t b)
{
    // Pure blue weighs 29.07, red 76.245 and green 149.685, so they sort in that order. Different
    // colours can tie, so equality here does not mean the same colour.
    auto luminance = [](uint32_t c) {
        return 0.299 * double(c >> 16) + 0.587 * double((c >> 8) & 0xFF) + 0.114 * double(c & 0xFF);
    };
    return luminance(a) < luminance(b);
}

int WriteFile(const String& path, Bitmap& image, bool sixteenBit, bool optimise, const WriteSettings& settings,
              Progress progress, void* context)
{
    const std::string target(path.CStr(), path.Length());
    // Checked first so that a path that cannot be written fails before any encoding.
    if (target.empty() || !CreateTarget(target))
        return kCannotCreate;
    std::vector<uint8_t> bytes;
    if (!optimise) {
        const int result = EncodeToMemory(image, sixteenBit, settings, bytes);
        return result == kWritten ? Replace(target, bytes) : result;
    }

    // Stands for a failed trial. best starts here too, so a failure never counts as smaller.
    constexpr size_t kUnmeasured = 1000000000;
    // Steps are turned into a percentage of 37, so step 18 reports about 48.6. Without a callback
    // the search just goes on.
    auto report = [&](int step) { return progress == nullptr || progress(context, float(step) * 100.0f / 37.0f); };
    size_t best = kUnmeasured;
    WriteSettings chosen = settings;
    // The trial's size; the candidate is chosen when it is the smallest so far.
    auto trial = [&](const WriteSettings& candidate) {
        const size_t size = EncodeToMemory(image, sixteenBit, candidate, bytes) == kWritten ? bytes.size()
                                                                                            : kUnmeasured;
        // A tie keeps the earlier settings. If every trial fails, chosen is still the caller's
        // settings and the last encode returns the failure.
        if (size < best) {
            best = size;
            chosen = candidate;
        }
        return size;
    };

    size_t sizes[3][6];
    for (int t = 0; t < 18; ++t) {
        if (!report(t))
            return kCancelled;
        WriteSettings candidate = settings;
        // Covers each pair of filter and strategy: t = 8 gives filter 2 with strategy 1, stored in
        // sizes[1][2].
        candidate.filter = uint32_t(t % 6);
        candidate.strategy = uint32_t(t / 6);
        sizes[t / 6][t % 6] = trial(candidate);
    }
    // Plain RGB or RGBA can compress better than palette indices, so the best pair is tried once
    // without a palette.
    WriteSettings noPalette = chosen;
    noPalette.paletteAllowed = 0;
    trial(noPalette);
    if (!report(18))
        return kCancelled;
    // Only a single real filter is worth pairing; none (0) and all five (5) are left as they are.
    if (chosen.filter >= 1 && chosen.filter <= 4) {
        const size_t* measured = sizes[std::min<uint32_t>(chosen.strategy, 2)];
        // 0 means no partner found yet, which works because filter 0 is not a candidate. If sub
        // won and up, avg and paeth measured 900, 950 and 880, second becomes 4 and the combined
        // mask is sub | paeth.
        uint32_t second = 0;
        for (uint32_t f = 1; f <= 4; ++f) {
            if (f != chosen.filter && measured[f] < kUnmeasured && (second == 0 || measured[f] < measured[second]))
                second = f;
        }
        WriteSettings combined = chosen;
        combined.filter = second != 0 ? FilterMask(chosen.filter) | FilterMask(second) : FilterMask(5);
        trial(combined);
    }
    if (!report(19))
        return kCancelled;
    WriteSettings inverted = chosen;
    inverted.paletteSorted = settings.paletteSorted != 0 ? 0 : 1;
    trial(inverted);
    static constexpr uint32_t kDistances[] = {4096, 5783, 8192, 11585, 16384, 23170, 32767};
    // Each distance starts from this copy, so a win at one does not alter the candidates after it.
    const WriteSettings beforeDistances = chosen;
    for (int k = 0; k < 7; ++k) {
        if (!report(20 + k))
            return kCancelled;
        WriteSettings candidate = beforeDistances;
        candidate.paletteSorted = settings.paletteSorted;
        candidate.tooFarDistance = kDistances[k];
        if (candidate.strategy == 1)
            candidate.strategy = 0;
        trial(candidate);
    }
    for (uint32_t m = 1; m <= 9; ++m) {
        if (!report(26 + int(m)))
            return kCancelled;
        // The trials so far all used the caller's level, so it needs no second measurement.
        if (m == settings.memoryLevel)
            continue;
        WriteSettings candidate = chosen;
        candidate.memoryLevel = m;
        trial(candidate);
    }
    if (!report(35))
        return kCancelled;
    WriteSettings tuned = chosen;
    tuned.tuning[0] = 1032;
    tuned.tuning[1] = 458;
    tuned.tuning[2] = 458;
    tuned.tuning[3] = 8596;
    trial(tuned);
    if (!report(35))
        return kCancelled;
    // bytes holds the last trial's output, which need not be the smallest, so the chosen settings
    // are encoded again before the file is replaced.
    const int result = EncodeToMemory(image, sixteenBit, chosen, bytes);
    return result == kWritten ? Replace(target, bytes) : result;
}

} // namespace UI::PNG
