/*
 * Makes, copies, recolours and stretches 32-bit pictures whose pixels are shared between copies of
 * the record. Create and AdoptBuffer give an image its pixels, and Clone separates it from the
 * others that share them. Tint and CopyRect write in place, so each record sharing those pixels
 * sees the change. When sizes differ, CopyRect asks BoxSpan which source lines feed each
 * destination line and averages that block.
 */
#include "ui/core/DIBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace UI {

namespace {

// One destination line's block of source lines: first and last offsets, both inclusive.
struct Span {
    int first;
    int last;
};

Span BoxSpan(int index, float scale, int sourceCount)
{
    const float s = (static_cast<float>(index) - 0.5f) * scale;
    const float e = s + scale;
    int first = std::clamp(static_cast<int>(std::trunc(s)), 0, sourceCount - 1);
    int last = std::clamp(static_cast<int>(std::trunc(e)), 0, sourceCount - 1);
    if (first != last) {
        if (e - static_cast<float>(last) >= static_cast<float>(last) - s)
            ++first;
        else
            --last;
    }
    return {first, last};
}

} // namespace

std::shared_ptr<DIBits> DIBits::Create(int width, int height, uint32_t color, bool fill)
{
    auto image = std::make_shared<DIBits>();
    if (width < 0 || height < 0)
        return image;
    const long long words = static_cast<long long>(width) * height;
    if (words >= (1LL << 30))
        return image;
    // At least one word is allocated, so an image of zero width or height still has a pixel
    // pointer, though IsEmpty is true for it. Without fill the words are left uninitialised.
    std::shared_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[static_cast<size_t>(std::max(words, 1LL))]);
    if (!pixels)
        return image;
    if (fill)
        std::fill_n(pixels.get(), words, color);
    image->pixels_ = std::move(pixels);
    image->width_ = width;
    image->height_ = height;
    image->stride_ = width;
    return image;
}

DIBits DIBits::Clone() const
{
    DIBits copy = *this;
    if (pixels_ && stride_ > 0 && height_ > 0) {
        const size_t words = static_cast<size_t>(stride_) * height_;
        // The reset lets go of the shared pixels in the copy alone; this image and its other
        // sharers keep theirs.
        copy.pixels_.reset(new uint32_t[words]);
        std::memcpy(copy.pixels_.get(), pixels_.get(), words * sizeof(uint32_t));
    }
    return copy;
}

// The size and stride stay as they are, and other records that shared the old pixels keep them.
// The words are taken by value, so a refused buffer is freed on return.
bool DIBits::AdoptBuffer(std::unique_ptr<uint32_t[]> words, size_t count)
{
    const size_t needed = stride_ > 0 && height_ > 0 ? static_cast<size_t>(stride_) * height_ : 0;
    if (count < needed)
        return false;
    pixels_ = std::shared_ptr<uint32_t[]>(std::move(words));
    return true;
}

void DIBits::Tint(uint32_t color, bool scaleAlpha)
{
    if (width_ < 0 || height_ < 0 || !pixels_)
        return;
    // The factor is about 1/255, which turns the colour's alpha into 0 to 1. Pixel alpha 200 with
    // colour alpha 128 gives about 100.4, cut to 100.
    const float scale = scaleAlpha ? static_cast<float>(color >> 24) * 0.003921569f : 1.0f;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            uint32_t& pixel = At(x, y);
            const auto alpha = static_cast<uint32_t>(static_cast<float>(pixel >> 24) * scale);
            pixel = (std::min(alpha, 255u) << 24) | (color & 0x00FFFFFFu);
        }
    }
}

void DIBits::CopyRect(const DIBits* source, const Rect& sourceRect, DIBits* destination, const Rect& destinationRect)
{
    if (source == nullptr || destination == nullptr)
        return;
    // The alpha flag is carried over even when the rectangles turn out empty and no pixel is
    // copied.
    destination->hasAlpha_ = source->hasAlpha_;
    if (source->IsEmpty() || destination->IsEmpty())
        return;
    const Rect from = sourceRect.Intersect(source->Bounds());
    const Rect to = destinationRect.Intersect(destination->Bounds());
    if (from.IsEmpty() || to.IsEmpty())
        return;
    // The sizes are compared after cutting, so two equal rectangles of which only one lost an edge
    // are stretched rather than copied.
    const int sw = from.Width(), sh = from.Height(), dw = to.Width(), dh = to.Height();
    if (sw == dw && sh == dh) {
        for (int y = 0; y < sh; ++y)
            std::memcpy(&destination->At(to.left, to.top + y), &source->At(from.left, from.top + y),
                        static_cast<size_t>(sw) * sizeof(uint32_t));
        return;
    }
    const float sx = static_cast<float>(sw) / static_cast<float>(dw);
    const float sy = static_cast<float>(sh) / static_cast<float>(dh);
    std::vector<Span> columns(static_cast<size_t>(dw));
    for (int c = 0; c < dw; ++c)
        columns[static_cast<size_t>(c)] = BoxSpan(c, sx, sw);
    for (int r = 0; r < dh; ++r) {
        const Span rows = BoxSpan(r, sy, sh);
        for (int c = 0; c < dw; ++c) {
            const Span cols = columns[static_cast<size_t>(c)];
            uint32_t& out = destination->At(to.left + c, to.top + r);
            if (rows.first == rows.last && cols.first == cols.last) {
                out = source->At(from.left + cols.first, from.top + rows.first);
                continue;
            }
            // A block can hold close to 2^30 pixels of up to 255 per channel, more than 32 bits
            // can sum.
            uint64_t sums[4] = {0, 0, 0, 0};
            for (int y = rows.first; y <= rows.last; ++y) {
                for (int x = cols.first; x <= cols.last; ++x) {
                    const uint32_t pixel = source->At(from.left + x, from.top + y);
                    for (int channel = 0; channel < 4; ++channel)
                        sums[channel] += (pixel >> (8 * channel)) & 0xFFu;
                }
            }
            const long long count = static_cast<long long>(rows.last - rows.first + 1) * (cols.last - cols.first + 1);
            const float inverse = count < 2 ? 1.0f : 1.0f / static_cast<float>(count);
            uint32_t result = 0;
            for (int channel = 0; channel < 4; ++channel) {
                // Each channel is averaged on its own, with colour not weighted by alpha. In the
                // default rounding mode halves go to the even number: 10 and 13 average 11.5 and
                // give 12, 10 and 11 give 10.
                const float average = std::nearbyint(static_cast<float>(sums[channel]) * inverse);
                result |= static_cast<uint32_t>(std::clamp(average, 0.0f, 255.0f)) << (8 * channel);
            }
            out = result;
        }
    }
}

} // namespace UI
