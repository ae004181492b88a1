#pragma once

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "support/PngFixture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A headless canvas whose skin images are written by the test into an override folder.
struct SkinFixture : testing::Test {
    SkinFixture() { RegisterWidgetTypes(canvas); }

    // An image under its resource name ("UI/png/Skin/..."), its pixels from pixel(x, y).
    void PutImage(const std::string& name, int width, int height, const std::function<uint32_t(int, int)>& pixel)
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(pixel(x, y));
        std::filesystem::create_directories((scratch.path / name).parent_path());
        scratch.Put(name, PngFixture::Write(PngFixture::Rgba(width, height, pixels)));
        // The resource manager keeps every version it read by modification time (in seconds): a
        // time of its own for each write keeps a rewritten image from reading as the one before.
        static int writes = 0;
        std::filesystem::last_write_time(scratch.path / name, std::filesystem::file_time_type::clock::now() +
                                                                  std::chrono::seconds(++writes));
    }
    void PutSolid(const std::string& name, int width, int height, uint32_t color)
    {
        PutImage(name, width, height, [color](int, int) { return color; });
    }

    static constexpr uint32_t kBlack = 0xFF000000u;

    HeadlessWindows windows;
    UI::Canvas canvas {"SkinWidgets", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    ScratchFolder scratch {"skinwidgets", true}; // after the canvas, which resets the override
};
