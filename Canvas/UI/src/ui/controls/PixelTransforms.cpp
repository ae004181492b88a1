/*
 * Builds images out of pixels: solid fills, mirrored and quarter-turned copies, and text masks
 * turned into coloured images with alpha. The flip and the turn walk the output and work out which
 * source pixel belongs there, so each output pixel is written once. Null or empty input skips the
 * pixel loops and goes back through CloneHandle. A distance helper for points sits beside them.
 */
#include "ui/controls/PixelTransforms.h"

#include "ui/core/DIBits.h"

#include <cmath>

namespace UI::PixelImage {

namespace {

bool Usable(const std::shared_ptr<DIBits>& image)
{
    return image && !image->IsEmpty();
}

} // namespace

std::shared_ptr<DIBits> CreateFilled(const Size& size, uint32_t color)
{
    const bool degenerate = size.width <= 0 || size.height <= 0;
    std::shared_ptr<DIBits> image = DIBits::Create(degenerate ? 1 : size.width, degenerate ? 1 : size.height, color,
                                                   true);
    // The flag follows the top byte alone: 0x00FF0000 leaves it off, 0x01FF0000 turns it on.
    if (image)
        image->SetHasAlpha((color >> 24) != 0);
    return image;
}

std::shared_ptr<DIBits> CloneHandle(const std::shared_ptr<DIBits>& image)
{
    return image ? image->CloneShared() : nullptr;
}

std::shared_ptr<DIBits> Flip(const std::shared_ptr<DIBits>& image, bool mirrorLeftRight, bool mirrorTopBottom)
{
    if (!Usable(image))
        return CloneHandle(image);
    const int w = image->Width(), h = image->Height();
    std::shared_ptr<DIBits> out = DIBits::Create(w, h, 0, false);
    if (!Usable(out))
        return nullptr;
    out->SetHasAlpha(image->HasAlpha());
    for (int y = 0; y < h; ++y) {
        // With h = 4, mirrored row 0 reads source row 3 and row 3 reads row 0.
        const int sy = mirrorTopBottom ? h - 1 - y : y;
        for (int x = 0; x < w; ++x)
            out->At(x, y) = image->At(mirrorLeftRight ? w - 1 - x : x, sy);
    }
    return out;
}

std::shared_ptr<DIBits> RotateQuarter(const std::shared_ptr<DIBits>& image, bool counterClockwise)
{
    if (!Usable(image))
        return CloneHandle(image);
    const int sw = image->Width(), sh = image->Height();
    // Width and height trade places: a 3 x 2 source fills a 2 x 3 result.
    std::shared_ptr<DIBits> out = DIBits::Create(sh, sw, 0xFF000000u, true);
    if (!Usable(out))
        return nullptr;
    out->SetHasAlpha(image->HasAlpha());
    // The loop limits are the output's, so y runs over the source width. Clockwise, output (0, 0)
    // reads source (0, sh - 1), the bottom-left pixel; counterclockwise it reads (sw - 1, 0), the
    // top-right one.
    for (int y = 0; y < sw; ++y) {
        for (int x = 0; x < sh; ++x)
            out->At(x, y) = counterClockwise ? image->At(sw - 1 - y, x) : image->At(y, sh - 1 - x);
    }
    return out;
}

int WidthOf(const std::shared_ptr<DIBits>& image)
{
    return image ? image->Width() : -1;
}

int HeightOf(const std::shared_ptr<DIBits>& image)
{
    return image ? image->Height() : -1;
}

std::shared_ptr<DIBits> ApplyMaskColor(const std::shared_ptr<DIBits>& image, uint32_t color)
{
    std::shared_ptr<DIBits> out = CloneHandle(image);
    if (!Usable(out))
        return out;
    const uint32_t rgb = color & 0x00FFFFFFu;
    for (int y = 0; y < out->Height(); ++y) {
        for (int x = 0; x < out->Width(); ++x) {
            uint32_t& pixel = out->At(x, y);
            // The old red must be read before the word is replaced: 0xFF808080 with colour
            // 0xFF3366CC becomes 0x803366CC. The has-alpha flag is not set here.
            pixel = (pixel >> 16 & 0xFFu) << 24 | rgb;
        }
    }
    return out;
}

} // namespace UI::PixelImage

namespace UI {

float Distance(const Point& a, const Point& b)
{
    const float dx = static_cast<float>(b.x - a.x), dy = static_cast<float>(b.y - a.y);
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace UI
