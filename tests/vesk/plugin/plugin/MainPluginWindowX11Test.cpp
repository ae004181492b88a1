// The editor as a host shows it on X11: another client owns the editor window and hands us its
// id; our host window becomes its child and draws there.

#include "PluginHostFixture.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "plugincore/editor/MainPluginWindow.h"
#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Two colours side by side, so a misplaced or unpainted editor shows.
struct Panels : UI::Window {
    using Window::Window;
    void Draw(UI::DrawContext& context) override
    {
        context.DrawRect({0, 539, 0, 629}, 1, 0xFF2060C0u, 255);
        context.DrawRect({540, 1079, 0, 629}, 1, 0xFFC06020u, 255);
    }
};

struct Editor : UI::MainPluginWindow {
    using MainPluginWindow::MainPluginWindow;
    void CreateContent() override
    {
        panels = new Panels(GetFrame(), nullptr, "Panels");
        panels->SetBounds(0, 0, 1080, 630);
        panels->Show();
    }
    Panels* panels = nullptr;
};

// The second client is the host, which owns the window the editor is embedded in.
class EmbeddedEditor : public X11Rig, public PluginHostFixture {
protected:
    void SetUp() override
    {
        X11Rig::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(Create(), 0);
        hostWindow = MakePeerWindow(1100, 650);
    }
    void TearDown() override
    {
        editor.reset();
        X11Rig::TearDown();
    }
    ::Window ParentOf(::Window window)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(host, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        return parent;
    }
    std::optional<uint32_t> HostPixel(int x, int y)
    {
        const std::vector<uint32_t> pixel = Capture(hostWindow, x, y, 1, 1);
        return pixel.empty() ? std::nullopt : std::optional<uint32_t>(pixel[0]);
    }

    Display*& host = peer;
    ::Window hostWindow = 0;
    UI::Canvas canvas {"Vesk2"};
    std::unique_ptr<Editor> editor;
};

TEST_F(EmbeddedEditor, DrawsInsideTheHostsWindowAndLeavesItBehind)
{
    auto& system = Platform::Window::WindowSystem::Current();
    const Platform::Window::Handle parent = Platform::Window::AdoptX11Window(system, hostWindow);
    ASSERT_NE(parent, 0u);
    EXPECT_EQ(Platform::Window::AdoptX11Window(system, 0x7FFFFFF0ul), 0u); // names nothing

    const UI::Point topLeft {10, 10};
    editor = std::make_unique<Editor>(&canvas, parent, &topLeft, &Instance(), nullptr);
    editor->Open();
    const unsigned long ours = Platform::Window::X11WindowId(system, editor->GetHostWindow()->GetNativeWindow());
    ASSERT_NE(ours, 0u);
    EXPECT_EQ(ParentOf(ours), hostWindow);
    EXPECT_EQ(editor->SetOpacity(50), 255); // the host's top-level is not ours to fade

    // The first tick redraws our child; the panels then show at the editor's place.
    ASSERT_TRUE(PumpUntil([&] {
        UI::MainPluginWindow::HostWindowTick(editor.get());
        return HostPixel(20, 20) == 0x2060C0u && HostPixel(1080, 630) == 0xC06020u;
    }));
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    // The editor covers (10, 10) to (1089, 639) exactly; the host's own background is around it.
    for (const Probe& p : {Probe {10, 10, 0x2060C0u}, Probe {549, 639, 0x2060C0u}, Probe {550, 10, 0xC06020u},
                           Probe {1089, 639, 0xC06020u}, Probe {9, 9, 0xFFFFFFu}, Probe {1090, 640, 0xFFFFFFu}})
        EXPECT_EQ(HostPixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    XImage* image = XGetImage(host, hostWindow, 0, 0, 1100, 650, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    std::vector<uint32_t> pixels(1100u * 650u);
    for (int y = 0; y < 650; ++y)
        for (int x = 0; x < 1100; ++x)
            pixels[static_cast<size_t>(y) * 1100 + x] = static_cast<uint32_t>(XGetPixel(image, x, y));
    XDestroyImage(image);
    EXPECT_FALSE(WriteScreenshotPng(pixels, 1100, 650, "MainPluginWindowEmbedded.png").empty());

    editor.reset();
    XSync(host, False);
    XWindowAttributes attributes;
    EXPECT_NE(XGetWindowAttributes(host, hostWindow, &attributes), 0); // the host's window lives on
}

} // namespace
