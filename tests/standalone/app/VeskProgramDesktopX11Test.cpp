// Test labels: x11 jack editor slow
// The editor's windows on a desktop: files dropped from other programs, the floating panels.
#include "VeskProgramRig.h"
// After gtest: Xlib's macros would spoil its names.
#include "Canvas/UI/support/XdndSource.h"

#include <X11/Xatom.h>

#include <cmath>

namespace {

using namespace VeskProgramRig;

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

struct VeskProgramDesktop : VeskProgramRig::VeskProgram {
    // The window under (and including) this one that tells other programs it takes drops.
    ::Window DropAware(::Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(user, window, XInternAtom(user, "XdndAware", False), 0, 1, False, XA_ATOM, &type,
                               &format, &count, &after, &value) == Success &&
            value != nullptr) {
            XFree(value);
            if (count == 1)
                return window;
        }
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(user, window, &root, &parent, &children, &n) == 0)
            return 0;
        ::Window found = 0;
        for (unsigned i = 0; i < n && found == 0; ++i)
            found = DropAware(children[i]);
        if (children != nullptr)
            XFree(children);
        return found;
    }
    // Half a second of a 440 Hz sine, mono 16-bit, in the scratch folder; its file:// address.
    std::string WriteTone(const std::string& name)
    {
        constexpr uint32_t kRate = 44100, kFrames = kRate / 2;
        std::ofstream file(scratch.path / name, std::ios::binary);
        const auto word = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                file.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        file << "RIFF";
        word(36 + kFrames * 2, 4);
        file << "WAVEfmt ";
        word(16, 4), word(1, 2), word(1, 2), word(kRate, 4), word(kRate * 2, 4), word(2, 2), word(16, 2);
        file << "data";
        word(kFrames * 2, 4);
        for (uint32_t i = 0; i < kFrames; ++i)
            word(static_cast<uint16_t>(static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / kRate))), 2);
        return "file://" + (scratch.path / name).string() + "\r\n";
    }
    Window mainWindow = 0;
};

// Another program's drag that ended over pool 0 loads the file there, though the pointer has
// since moved on to the modulation view: the drop is where the drag said, not where the pointer is.
TEST_F(VeskProgramDesktop, ADroppedFileLandsWhereTheDragEndedNotUnderThePointer)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    const ::Window aware = DropAware(window);
    ASSERT_NE(aware, 0u) << "the editor takes no drops";
    // Pool 0's view, shown alone, in the window's coordinates.
    constexpr int kPoolLeft = 60, kPoolTop = 100, kPoolWidth = 290, kPoolHeight = 220;
    const auto pool = [&] { return CaptureX11Window(user, window, kPoolLeft, kPoolTop, kPoolWidth, kPoolHeight); };
    MoveX11Pointer(user, window, 250, 480);
    const std::vector<uint32_t> empty = pool();
    ASSERT_FALSE(empty.empty());
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(user, window, DefaultRootWindow(user), kPoolLeft + 100, kPoolTop + 100, &rootX, &rootY,
                          &child);
    {
        XdndSource source(PrivateXServer::Display(), WriteTone("dropped-tone.wav"), aware, rootX, rootY);
        ASSERT_TRUE(TestSupport::Eventually([&] { return source.done.load(); }));
        EXPECT_TRUE(source.statusAccepted);
        EXPECT_TRUE(source.finishedAccepted);
    }
    EXPECT_TRUE(TestSupport::Eventually([&] { return pool() != empty; })) << "pool 0 never showed the dropped file";
    EXPECT_FALSE(WriteScreenshotPng(CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand), 1080, 630 + kMenuBand,
                                    "vesk-program-dropped-file.png")
                     .empty());
}

// Without a window manager nothing draws the floating mixer's caption: its own close box, in its
// top-right corner, closes it, and Mix in the generator picker opens it again.
TEST_F(VeskProgramDesktop, TheFloatingMixerClosesByItsOwnBoxWithoutAWindowManager)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    constexpr int kMixX = 1056, kMixY = 57;
    const auto mixer = [&] { return ViewableWindow(user, DefaultRootWindow(user), "Vesk Mix Window"); };
    ClickX11Window(user, window, kMixX, kMixY);
    ::Window floating = 0;
    ASSERT_TRUE(TestSupport::Eventually([&] { return (floating = mixer()) != 0; })) << "Mix opened no window";
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(user, floating, &attributes));
    // The 17-pixel box, 2 pixels in from the top-right corner.
    const auto box = [&] { return CaptureX11Window(user, floating, attributes.width - 19, 2, 17, 17); };
    EXPECT_TRUE(TestSupport::Eventually([&] {
        const std::vector<uint32_t> pixels = box();
        return std::set<uint32_t>(pixels.begin(), pixels.end()).size() > 3;
    })) << "the mixer's window shows no close box";
    EXPECT_FALSE(WriteScreenshotPng(CaptureX11Window(user, floating, 0, 0, attributes.width, attributes.height),
                                    attributes.width, attributes.height, "vesk-program-floating-mixer.png")
                     .empty());
    ClickX11Window(user, floating, attributes.width - 10, 10);
    EXPECT_TRUE(TestSupport::Eventually([&] { return mixer() == 0; })) << "the close box left the mixer up";
    ClickX11Window(user, window, kMixX, kMixY);
    EXPECT_TRUE(TestSupport::Eventually([&] { return mixer() != 0; })) << "Mix did not open it again";
}

// The patch browser's own Dock button puts it in a window of its own; there "Full Browser" grows
// that window to the full browser, and the browser's Close button (which needs no window
// manager) closes it.
TEST_F(VeskProgramDesktop, TheUndockedPatchBrowserGrowsToFullAndClosesByItsButton)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    const auto browser = [&] { return ViewableWindow(user, DefaultRootWindow(user), "Vesk Patch Browser"); };
    // The patch strip opens the docked browser; its Dock button is at (681, 297) of the window.
    const auto dock = [&] { return CaptureX11Window(user, window, 671, 287, 21, 21); };
    const std::vector<uint32_t> closed = dock();
    ClickX11Window(user, window, 275, 35);
    ASSERT_TRUE(TestSupport::Eventually([&] { return dock() != closed; })) << "the patch strip opened no browser";
    ClickX11Window(user, window, 681, 297);
    ::Window floating = 0;
    ASSERT_TRUE(TestSupport::Eventually([&] { return (floating = browser()) != 0; }))
        << "the Dock button opened no window";
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(user, floating, &attributes));
    EXPECT_EQ(attributes.width, 628);
    EXPECT_EQ(attributes.height, 250);
    // Full Browser and Close sit on the row at y 225.
    ClickX11Window(user, floating, 366, 225);
    EXPECT_TRUE(TestSupport::Eventually([&] {
        return XGetWindowAttributes(user, floating, &attributes) && attributes.width >= 856;
    })) << "Full Browser left the window "
        << attributes.width << " wide";
    EXPECT_EQ(browser(), floating) << "Full Browser docked the browser";
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(TestSupport::Eventually([&] {
        pixels = CaptureX11Window(user, floating, 0, 0, attributes.width, attributes.height);
        return std::set<uint32_t>(pixels.begin(), pixels.end()).size() > 8;
    }));
    EXPECT_FALSE(
        WriteScreenshotPng(pixels, attributes.width, attributes.height, "vesk-program-full-browser.png").empty());
    ClickX11Window(user, floating, attributes.width - 39, 225);
    EXPECT_TRUE(TestSupport::Eventually([&] { return browser() == 0; })) << "Close left the browser up";
}

} // namespace
