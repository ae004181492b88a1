// Test labels: x11
// The browsers' file list on a private X server: XTest drags a file out of it.

#include "vesk/widgets/VeskFileExplorerView.h"

#include "Canvas/UI/support/FileTree.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/io/ResourceManager.h"
#include "ui/controls/Bitmap.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "vesk/ui/VeskPalette.h"

// After the product's headers: X11 defines None.
#include "platform/window/X11Rig.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Registering through a static initialiser puts the private server in place before the tests run;
// GoogleTest takes ownership of the environment, and the variable exists only to make the call
// happen.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

std::shared_ptr<UI::DIBits> Square(int side, uint32_t color)
{
    return UI::DIBits::Create(side, side, color, true);
}

class FileViewX11 : public X11Rig {
protected:
    // Loads the embedded resources once for the suite; the drag image that the test asserts on
    // depends on the skin pictures.
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }
    bool NeedsXTest() const override { return true; }

    void SetUp() override
    {
        X11Rig::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be checked again here before anything touches the display.
        if (IsSkipped() || HasFatalFailure())
            return;
        canvas.emplace("Vesk2");
        canvas->SetFont(10, std::make_shared<UI::Font>(&*canvas, TextFixture::Mono(11.0f)));
        canvas->SetPalette(std::make_unique<UI::VeskPalette>());
        auto made = std::make_unique<UI::Frame>(&*canvas);
        // The raw pointer is taken before the frame is moved into the host window, which owns it
        // from then on.
        frame = made.get();
        frame->SetPaintEnabled(true);
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, 320, 200);
        frame->SetRootWindow(root);
        host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&*canvas, "Browser", std::move(made),
                                                                               nullptr);
        UI::Native::HostWindowStyle style;
        style.popup = true; // placed where asked: there is no window manager
        // The bounds are inclusive and ordered left, right, top, bottom: 100 to 419 is 320 pixels
        // and 100 to 299 is 200, the size of the root window.
        host->OpenAt(0, 0, "Browser", {100, 419, 100, 299}, false, true, style, false);
        xid = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(), host->GetNativeWindow());
        ASSERT_TRUE(PumpUntilViewable(xid));

        tree.emplace(std::vector<std::string> {"one.wav", "two.wav", "three.aif", "skipped.txt"});
        UI::FileExplorerView::Images images {Square(11, 0xFF808080u), Square(11, 0xFFA0A0A0u), Square(11, 0xFF60C060u),
                                             Square(11, 0xFF80E080u), Square(12, 0xFFC0A040u), Square(12, 0xFFE0C060u)};
        view = new UI::VeskFileExplorerView(frame, root, "Sample FileExplorer", 0, "", 0, images);
        view->SetBounds(10, 10, 200, 150);
        // With these filters skipped.txt drops out, which leaves three of the four files as rows.
        view->GetModel().SetFilters({".aif", ".aiff", ".wav", ".vess"});
        view->GetModel().options.noSubFolders = true;
        view->SetDragEnabled(true);
        view->SetRootFolder(tree->Root());
        // Each drop becomes one string of position and path, so a single comparison checks the
        // place, the file and the number of drops.
        view->dropped.connect([this](const UI::Point& at, const String& path) {
            drops.push_back(std::to_string(at.x) + "," + std::to_string(at.y) + " " + path.CStr());
        });
    }
    void TearDown() override
    {
        // The host goes first because its frame was built on the canvas; both must be gone before
        // the base class tears down its side.
        host.reset();
        canvas.reset();
        X11Rig::TearDown();
    }

    std::optional<UI::Canvas> canvas;
    UI::Frame* frame = nullptr;
    UI::Window* root = nullptr;
    UI::VeskFileExplorerView* view = nullptr;
    std::unique_ptr<UI::Native::HostWindow> host;
    unsigned long xid = 0;
    std::optional<FileTree> tree;
    std::vector<std::string> drops;
};

} // namespace

TEST_F(FileViewX11, AUserDragsAFileOutOfTheList)
{
    ASSERT_EQ(view->GetRows().size(), 3u); // one, three, two: the text file is not listed
    // Press on the second row and move well past three pixels.
    const int x = 100 + 10 + 60, y = 100 + 10 + 15 + 7;
    XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(peer, 1, True, CurrentTime);
    // Twelve steps of (8, 5) end 96 right and 60 down, at (266, 192) on the screen.
    for (int step = 1; step <= 12; ++step)
        XTestFakeMotionEvent(peer, -1, x + 8 * step, y + 5 * step, CurrentTime);
    XSync(peer, False);
    UI::Bitmap* image = view->GetDragBitmap();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->GetImage()) << "the skin images are not linked in";
    // In window coordinates the pointer ends at (166, 92); the image's corner rests 13 left of it
    // and 31 above, at (153, 61).
    const UI::Point resting {60 + 96 + 10 - 13, 10 + 15 + 7 + 60 - 31};
    // The injected events arrive asynchronously, so the state is polled while messages are pumped.
    ASSERT_TRUE(PumpUntil([&] { return image->IsVisible() && image->GetAbsolutePosition() == resting; }))
        << image->GetAbsolutePosition().x << "," << image->GetAbsolutePosition().y;
    // The server shows the selected row and the image over the list.
    const auto shown = [&] {
        const std::vector<uint32_t> pixels = Capture(xid, 0, 0, 320, 200);
        // Samples (166, 76), inside the image, against the window's corner, which lies outside the
        // list; an empty capture counts as not shown yet.
        return !pixels.empty() && pixels[static_cast<size_t>(resting.y + 15) * 320 + resting.x + 13] != pixels[0];
    };
    ASSERT_TRUE(PumpUntil(shown));
    WriteScreenshotPng(Capture(xid, 0, 0, 320, 200), 320, 200, "file-list-drag.png");

    XTestFakeButtonEvent(peer, 1, False, CurrentTime);
    XSync(peer, False);
    ASSERT_TRUE(PumpUntil([&] { return !drops.empty(); }));
    // The drop is reported in window coordinates: 266 - 100 and 192 - 100.
    EXPECT_EQ(drops, (std::vector<std::string> {"166,92 " + tree->At("three.aif")}));
    EXPECT_FALSE(image->IsVisible());
}
