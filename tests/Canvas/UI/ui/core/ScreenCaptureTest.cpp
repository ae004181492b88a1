/*
 * Tests fitting a rectangle into the work area, reading a screen pixel, and building the bitmap
 * that is put on the clipboard. The bitmap tests read header fields and pixels from the raw bytes
 * at fixed offsets. The last test runs the whole path, from a frame drawn through a memory context
 * to the data found on the clipboard. Tests that install their own window system remove it again
 * at the end.
 */
#include "ui/core/ScreenCapture.h"

#include "Canvas/UI/support/PrintRect.h"
#include "kvbase/util/Clipboard.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <cstring>

using UI::Rect;

namespace {

// Copies the four bytes because the vector gives no typed access at that offset. The caller must
// ensure that at + 4 does not exceed the size.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

} // namespace

TEST(ScreenCapture, FitMovesIntoTheWorkAreaAndCutsWhatIsTooLarge)
{
    struct Case {
        Rect rect;
        Rect expected;
    };
    // Moving keeps the size where it fits: right edge 1999 lies 80 beyond 1919, so left goes from
    // 1900 to 1820. A width of 3000 cannot fit and is cut to 0 through 1919.
    const Case cases[] = {
        {{-50, 249, 10, 209}, {0, 299, 10, 209}},            // 300 x 200 at (-50, 10)
        {{100, 3099, 0, 99}, {0, 1919, 0, 99}},              // 3000 wide
        {{10, 19, 10, 19}, {10, 19, 10, 19}},                // inside
        {{1900, 1999, 1000, 1099}, {1820, 1919, 940, 1039}}, // beyond the far corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(UI::Native::FitRectToWorkArea(c.rect), c.expected) << ::testing::PrintToString(c.rect);
}

TEST(ScreenCapture, AnEmptyWorkAreaLeavesTheRectangle)
{
    auto system = std::make_unique<Platform::Window::HeadlessWindowSystem>();
    system->SetWorkArea({});
    Platform::Window::WindowSystem::Install(std::move(system));
    EXPECT_EQ(UI::Native::FitRectToWorkArea({-50, 249, 10, 209}), (Rect {-50, 249, 10, 209}));
    Platform::Window::WindowSystem::Install(nullptr);
}

TEST(ScreenCapture, ScreenPixelsAreOpaque)
{
    using namespace Platform::Window;
    auto owned = std::make_unique<HeadlessWindowSystem>();
    // Taken before ownership moves to Install; the reference is used only while that system stays
    // installed.
    HeadlessWindowSystem& system = *owned;
    WindowSystem::Install(std::move(owned));
    WindowDescription description;
    description.rect = {0, 0, 0, 0};
    const Handle window = system.CreateWindow(description,
                                              [](Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });
    system.ShowWindow(window, true, false);
    // The top byte is 0 on purpose: the colour read back must have it set to 0xFF.
    const uint32_t pixel = 0x00123456;
    system.Present(window, {&pixel, 1, 1, 1}, {{0, 0, 0, 0}}, {});
    EXPECT_EQ(UI::Native::GetScreenPixelColour({0, 0}), 0xFF123456u);
    EXPECT_EQ(UI::Native::GetScreenPixelColour({5, 5}), 0xFF000000u) << "nothing shown there";
    WindowSystem::Install(nullptr);
}

TEST(ScreenCapture, TheBitmapHasAFortyByteHeaderAndTheLowerRowFirst)
{
    const auto image = UI::DIBits::Create(3, 3, 0, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            image->Pixels()[y * image->Stride() + x] = 0xFF000000u | static_cast<uint32_t>(y * 16 + x);
    // Columns 1 to 2 and rows 0 to 1 make 2 x 2 pixels of four bytes, so 16 bytes follow the 40 of
    // the header.
    const std::vector<uint8_t> bytes = UI::MakeClipboardBitmap(*image, {1, 2, 0, 1});
    ASSERT_EQ(bytes.size(), 40u + 16u);
    EXPECT_EQ(Word(bytes, 0), 40u);
    EXPECT_EQ(Word(bytes, 4), 2u);
    EXPECT_EQ(Word(bytes, 8), 2u);
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 1);
    EXPECT_EQ(bytes[14] | bytes[15] << 8, 32);
    EXPECT_EQ(Word(bytes, 16), 0u);
    EXPECT_EQ(Word(bytes, 20), 16u);
    EXPECT_EQ(Word(bytes, 24), 72u);
    // Pixels hold y * 16 + x, so 0x11 is column 1 of row 1. A positive height in this header means
    // that rows run from bottom to top.
    EXPECT_EQ(Word(bytes, 40), 0xFF000011u) << "row 1 first";
    EXPECT_EQ(Word(bytes, 44), 0xFF000012u);
    EXPECT_EQ(Word(bytes, 48), 0xFF000001u);
}

TEST(ScreenCapture, AnAreaBeyondTheImageIsCutToIt)
{
    const auto image = UI::DIBits::Create(2, 2, 0xFF0000FF, true);
    // Only column 1 and rows 0 to 1 lie inside the image, which leaves two pixels. An area wholly
    // outside yields just the header.
    const std::vector<uint8_t> bytes = UI::MakeClipboardBitmap(*image, {1, 50, -5, 50});
    ASSERT_EQ(bytes.size(), 40u + 2u * 4u);
    EXPECT_EQ(Word(bytes, 4), 1u);
    EXPECT_EQ(Word(bytes, 8), 2u);
    EXPECT_EQ(UI::MakeClipboardBitmap(*image, {5, 6, 5, 6}).size(), 40u);
}

// The frame takes pointers to the canvas and the context, so both are declared before it and
// outlive it.
struct FrameCapture : ::testing::Test, TestHive::Private {
    UI::Canvas canvas {"Test"};
    UI::MemoryDrawContext context {"Capture Memory DrawContext"};
    UI::Frame frame {&canvas, 0, &context, {}, {0, 3, 0, 2}};
};

TEST_F(FrameCapture, TheWholeFrameGoesToTheClipboardAndDesignModeIsRestored)
{
    // The surface has the frame's size, 4 x 3, and must exist before the copy draws into it.
    context.CreateSurface({4, 3});
    UI::CopyFrameAreaToClipboard(&frame);
    EXPECT_FALSE(frame.IsDesignMode());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Util::Clipboard::GetData(nullptr, UI::kClipboardBitmapFormat, bytes, 1 << 20));
    ASSERT_EQ(bytes.size(), 40u + 4u * 3u * 4u);
    EXPECT_EQ(Word(bytes, 4), 4u);
    EXPECT_EQ(Word(bytes, 8), 3u);
}
