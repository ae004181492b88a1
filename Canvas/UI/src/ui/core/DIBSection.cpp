/*
 * Gives a drawing surface its pixels, from the heap or from window system memory; if that fails,
 * the pixels stay null and the stride 0.
 */
#include "ui/core/DIBSection.h"

#include "platform/window/WindowSystem.h"

#include <new>

namespace UI::Native {

DIBSection::DIBSection(int width, int height) : width_(width), height_(height)
{
    if (width <= 0 || height <= 0)
        return;
    const long long words = static_cast<long long>(width) * height;
    if (words >= (1LL << 30))
        return;
    heap_.reset(new (std::nothrow) uint32_t[static_cast<size_t>(words)]);
    pixels_ = heap_.get();
    if (pixels_)
        stride_ = width;
}

DIBSection::DIBSection(int width, int height, std::unique_ptr<Platform::Window::SurfaceMemory> memory)
    : width_(width), height_(height), memory_(std::move(memory))
{
    if (memory_ && memory_->Stride() >= width) {
        pixels_ = memory_->Pixels();
        stride_ = memory_->Stride();
    }
}

// Defined here because the header only forward-declares SurfaceMemory, and unique_ptr needs the
// full type to delete it.
DIBSection::~DIBSection() = default;

} // namespace UI::Native
