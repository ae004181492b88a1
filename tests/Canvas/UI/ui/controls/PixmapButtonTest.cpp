/*
 * Checks a button drawn from a normal and a pressed image with an optional overlay on top. Images
 * arrive either as PNG files named by properties or directly as solid bitmaps, and they set the
 * button's size. Results are read in two ways: real painting into a memory surface for pixel
 * positions, and a recorder that notes image calls for their alpha. Overlay positions and opacity
 * are compared for the states that affect them.
 */
#include "ui/controls/PixmapButton.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"

#include "support/PngFixture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kNormal = 0xFF3050A0u, kPressed = 0xFF80A030u, kOverlay = 0xFFFFFFFFu;

std::shared_ptr<UI::DIBits> Solid(int w, int h, uint32_t color)
{
    return UI::DIBits::Create(w, h, color, true);
}

// Records where images go and at what alpha.
struct ImageRecorder : UI::MemoryDrawContext {
    struct Call {
        UI::Point at;
        int width;
        unsigned alpha;
    };
    ImageRecorder() : UI::MemoryDrawContext("Image recorder") {}
    // Does not pass the call on, so nothing is painted. The image's width is kept so that a call
    // can be matched to a 40-wide image or a 10-wide overlay.
    void DrawImage(const UI::DIBits& image, const UI::Rect&, const UI::Point& point, unsigned alpha) override
    {
        calls.push_back({point, image.Width(), alpha});
    }
    std::vector<Call> calls;
};

struct PixmapButtonTest : TextFixture::Canvas {
    PixmapButtonTest() { std::filesystem::create_directories(scratch.path / "UI/png"); }
    void PutImage(const std::string& name, int w, int h, uint32_t color)
    {
        // The file is a real PNG of one colour, so loading it by property runs through the decoder
        // as well.
        scratch.Put(name, PngFixture::Write(PngFixture::Rgba(w, h, std::vector<uint32_t>(size_t(w * h), color))));
    }
    // Paints the button at its current size over opaque black and returns the pixels packed, w to
    // a row: pixel (x, y) is at y * w + x whatever the surface's stride. A spot the button leaves
    // unpainted stays black.
    std::vector<uint32_t> Paint()
    {
        UI::MemoryDrawContext context("Pixmap button surface");
        const int w = button.Width(), h = button.Height();
        context.SetSize({w, h});
        context.SetClipRect({0, w - 1, 0, h - 1});
        context.DrawRect({0, w - 1, 0, h - 1}, 1, 0xFF000000u, 255);
        button.Draw(context);
        const auto& surface = context.GetSurface();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(surface->Pixels()[y * surface->Stride() + x]);
        return pixels;
    }

    ScratchFolder scratch {"pixmap-button", true};
    UI::PixmapButton button {&frame, nullptr, "Pixmap"};
};

TEST_F(PixmapButtonTest, ImagePropertiesSizeTheButtonLastOneWins)
{
    EXPECT_EQ(button.GetLayoutMode(), UI::Window::kLayoutFull);
    PutImage("UI/png/normal.png", 40, 20, kNormal);
    PutImage("UI/png/pressed.png", 42, 22, kPressed);
    button.SetProperty<String>("NormalImage", String("UI/png/normal.png"));
    EXPECT_EQ(button.Width(), 40);
    EXPECT_EQ(button.Height(), 20);
    // The size follows the image loaded last, even though the button is not pressed at this point.
    button.SetProperty<String>("PressedImage", String("UI/png/pressed.png"));
    EXPECT_EQ(button.Width(), 42);
    EXPECT_EQ(button.Height(), 22);
    ASSERT_TRUE(button.GetNormalImage());
    // The normal image keeps its own width of 40 although the button is now 42 wide.
    EXPECT_EQ(button.GetNormalImage()->Width(), 40);
    // A name that finds nothing clears the image and keeps the size.
    button.SetProperty<String>("NormalImage", String("UI/png/none.png"));
    EXPECT_FALSE(button.GetNormalImage());
    EXPECT_EQ(button.Width(), 42);
}

TEST_F(PixmapButtonTest, ImageByStateAndOverlayCentredOneLowerPressed)
{
    button.SetImages(Solid(40, 20, kNormal), Solid(40, 20, kPressed));
    EXPECT_EQ(button.Width(), 40);
    // Centred, the overlay starts at (40 - 10) / 2 = 15 and (20 - 10) / 2 = 5; pressing moves it
    // down one pixel, to 6.
    button.SetOverlayImages(Solid(10, 10, kOverlay), Solid(10, 10, kOverlay), {0, 0}, {0, 0});
    struct Case {
        bool pressed;
        uint32_t image;
        UI::Point overlay;
        const char* file;
    } cases[] = {{false, kNormal, {15, 5}, "pixmap-button.png"},
                 {true, kPressed, {15, 6}, "pixmap-button-pressed.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        button.SetPressed(c.pressed);
        UI::Point at;
        ASSERT_TRUE(button.CurrentOverlay(at));
        EXPECT_EQ(at, c.overlay);
        const std::vector<uint32_t> pixels = Paint();
        auto pixel = [&](int x, int y) { return pixels[size_t(y * 40 + x)]; };
        EXPECT_EQ(pixel(0, 0), c.image);
        // The two opposite corners are overlay, while the pixels just left of and just above the
        // first corner are still the image. Together they pin the position, so a shift by one
        // pixel fails.
        EXPECT_EQ(pixel(c.overlay.x, c.overlay.y), kOverlay);
        EXPECT_EQ(pixel(c.overlay.x + 9, c.overlay.y + 9), kOverlay);
        EXPECT_EQ(pixel(c.overlay.x - 1, c.overlay.y), c.image);
        EXPECT_EQ(pixel(c.overlay.x, c.overlay.y - 1), c.image);
        EXPECT_NE(WriteScreenshotPng(pixels, 40, 20, c.file), "");
    }
    // Offsets are the state's own.
    button.SetOverlayImages(Solid(10, 10, kOverlay), Solid(4, 4, kOverlay), {3, -2}, {-5, 1});
    UI::Point at;
    button.SetPressed(false);
    button.CurrentOverlay(at);
    EXPECT_EQ(at, (UI::Point {18, 3}));
    button.SetPressed(true);
    button.CurrentOverlay(at);
    EXPECT_EQ(at, (UI::Point {13, 10}));
}

TEST_F(PixmapButtonTest, WithoutImagesDrawsNothingButClicks)
{
    // Without an image to take a size from, the bounds must be set by hand.
    button.SetBounds(0, 0, 30, 30);
    int clicks = 0;
    button.Clicked.connect([&] { ++clicks; });
    ImageRecorder recorder;
    button.Draw(recorder);
    EXPECT_TRUE(recorder.calls.empty());
    button.PerformClick();
    EXPECT_EQ(clicks, 1);
}

TEST_F(PixmapButtonTest, DisabledOpacity)
{
    button.SetImages(Solid(40, 20, kNormal), nullptr);
    button.SetOverlayImages(Solid(10, 10, kOverlay), nullptr, {}, {});
    struct Case {
        bool custom;
        uint8_t alpha;
    } cases[] = {{false, 135}, {true, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.custom);
        button.hasCustomDisabledAlpha = c.custom;
        // Set in both cases, so the first one shows that the value is ignored until the flag is
        // on: 135 is used, not 60.
        button.customDisabledAlpha = 60;
        button.SetEnabled(false);
        EXPECT_EQ(button.GetSubtreeAlpha(), c.alpha);
        ImageRecorder recorder;
        button.Draw(recorder);
        // One call for the image and one for the overlay; the reduced alpha has to reach both, or
        // the overlay would stand out on a faded button.
        ASSERT_EQ(recorder.calls.size(), 2u);
        EXPECT_EQ(recorder.calls[0].alpha, c.alpha);
        EXPECT_EQ(recorder.calls[1].alpha, c.alpha);
        // Enabling again brings back full opacity and lets the next case start from the same
        // state.
        button.SetEnabled(true);
        EXPECT_EQ(button.GetSubtreeAlpha(), 255);
    }
}

} // namespace
