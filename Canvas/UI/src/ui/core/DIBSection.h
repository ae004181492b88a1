#pragma once

#include <cstdint>
#include <memory>

namespace Platform::Window {
class SurfaceMemory;
}

namespace UI::Native {

// A 32-bit top-down drawing surface: pixel (x, y) is word x + y * stride. A surface whose
// memory could not be had keeps its size with null pixels, and every pixel routine leaves it
// alone. The pixels live on the heap, or in memory the window system presents without copying.
// UI thread only.
class DIBSection {
public:
    // Sizes of 2^30 words or more, or negative ones, give a surface without pixels.
    DIBSection(int width, int height);
    // In the window system's memory (at least width x height words).
    DIBSection(int width, int height, std::unique_ptr<Platform::Window::SurfaceMemory> memory);
    DIBSection(const DIBSection&) = delete;
    ~DIBSection();
    DIBSection& operator=(const DIBSection&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    uint32_t* Pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    int stride_ = 0;
    std::unique_ptr<uint32_t[]> heap_;
    std::unique_ptr<Platform::Window::SurfaceMemory> memory_;
    uint32_t* pixels_ = nullptr;
};

} // namespace UI::Native
