#pragma once

#include "ui/core/MemoryDrawContext.h"
#include "ui/core/Window.h"
#include "ui/platform/DIBSection.h"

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
