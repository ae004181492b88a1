#include "ui/platform/DIBSection.h"

#include <new>

namespace UI::Native {

DIBSection::DIBSection(int width, int height) : width_(width), height_(height)
{
    if (width <= 0 || height <= 0)
        return;
    const long long words = static_cast<long long>(width) * height;
    if (words >= (1LL << 30))
        return;
    pixels_.reset(new (std::nothrow) uint32_t[static_cast<size_t>(words)]);
    if (pixels_)
        stride_ = width;
}

} // namespace UI::Native
