#pragma once

#include "Canvas/UI/support/ScreenshotPng.h"
#include "ui/core/DIBSection.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The window's own drawing alone on opaque black, in a surface of its size, row by row.
inline std::vector<uint32_t> PaintAlone(UI::Window& window)
{
    UI::MemoryDrawContext context("Surface");
    const int w = window.Width(), h = window.Height();
    context.SetSize({w, h});
    context.SetClipRect({0, w - 1, 0, h - 1});
    context.DrawRect({0, w - 1, 0, h - 1}, 1, 0xFF000000u, 255);
    window.Draw(context);
    const auto& surface = context.GetSurface();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(surface->Pixels()[y * surface->Stride() + x] | 0xFF000000u);
    return pixels;
}

// The pixel at (x, y) of a window's own drawing on black (PaintAlone).
struct Painted {
    explicit Painted(UI::Window& window) : width(window.Width()), pixels(PaintAlone(window)) {}
    uint32_t At(int x, int y) const { return pixels[size_t(y * width + x)]; }
    // For a reviewer: the drawing as a PNG beside the test output.
    void Save(const char* name) const
    {
        EXPECT_FALSE(WriteScreenshotPng(pixels, width, int(pixels.size()) / width, name).empty()) << name;
    }
    int width;
    std::vector<uint32_t> pixels;
};
