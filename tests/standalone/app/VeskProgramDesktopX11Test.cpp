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
    // Files dragged in by another program and let go at a point of the window.
    void DropFile(::Window aware, ::Window window, const std::string& uri, int x, int y)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(user, window, DefaultRootWindow(user), x, y, &rootX, &rootY, &child);
        XdndSource source(PrivateXServer::Display(), uri, aware, rootX, rootY);
        ASSERT_TRUE(TestSupport::Eventually([&] { return source.done.load(); }));
    }
    // Button 1 pressed at one point of the window, moved in steps to another and let go there.
    void DragInWindow(::Window window, int fromX, int fromY, int toX, int toY)
    {
        MoveX11Pointer(user, window, fromX, fromY);
        XTestFakeButtonEvent(user, 1, True, CurrentTime);
        XSync(user, False);
        constexpr int kSteps = 20;
        for (int i = 1; i <= kSteps; ++i)
            MoveX11Pointer(user, window, fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
        XTestFakeButtonEvent(user, 1, False, CurrentTime);
        XSync(user, False);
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

// The editor lies below the menu band: a file let go just above the empty pool's top edge, or in the
// global strip above it, loads nothing; one let go just inside that edge loads.
TEST_F(VeskProgramDesktop, ADroppedFileLoadsOnlyInsideThePoolsEdge)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    const ::Window aware = DropAware(window);
    ASSERT_NE(aware, 0u) << "the editor takes no drops";
    // The empty pool's top edge, in the editor's coordinates: under the global strip and the margin.
    constexpr int kPoolEdge = 60 + 10;
    constexpr int kPoolLeft = 60, kPoolTop = 100, kPoolWidth = 290, kPoolHeight = 200;
    MoveX11Pointer(user, window, 250, 480);
    const std::vector<uint32_t> empty = Settled(window, kPoolLeft, kPoolTop, kPoolWidth, kPoolHeight);
    const std::string tone = WriteTone("edge-tone.wav");
    for (const int y : {kPoolEdge - 20, kPoolEdge - 3}) {
        SCOPED_TRACE(y);
        DropFile(aware, window, tone, 200, kMenuBand + y);
        EXPECT_TRUE(Settled(window, kPoolLeft, kPoolTop, kPoolWidth, kPoolHeight) == empty)
            << "a file let go above the pool loaded there";
    }
    DropFile(aware, window, tone, 200, kMenuBand + kPoolEdge + 3);
    EXPECT_TRUE(TestSupport::Eventually([&] {
        return CaptureX11Window(user, window, kPoolLeft, kPoolTop, kPoolWidth, kPoolHeight) != empty;
    })) << "a file let go just inside the pool's edge did not load";
}

// An LFO's handle dragged onto a modulation slot assigns that slot, not the one drawn below it; let go
// over the empty panel just above a column of slots it assigns none of them.
TEST_F(VeskProgramDesktop, AnLfoDroppedOnASlotAssignsThatSlot)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    // In the window's coordinates: LFO 1's grip (over its selector's corner), and the slot columns beside the
    // sample panel's Gain and Pan knobs, 25 pixels apart.
    constexpr int kHandleX = 84, kHandleY = 415;
    constexpr int kGainSlotX = 757, kPanSlotX = 851, kTopSlotY = 337, kSlotPitch = 25;
    const auto slot = [&](int x, int row) {
        return CaptureX11Window(user, window, x - 9, kTopSlotY + row * kSlotPitch - 9, 19, 19);
    };
    const auto column = [&](int x) { return Settled(window, x - 9, kTopSlotY - 9, 19, 2 * kSlotPitch + 19); };
    MoveX11Pointer(user, window, 620, 360);
    const std::vector<uint32_t> gainTop = slot(kGainSlotX, 0), gainMiddle = slot(kGainSlotX, 1);
    const std::vector<uint32_t> pan = column(kPanSlotX);

    DragInWindow(window, kHandleX, kHandleY, kPanSlotX, kTopSlotY - 13);
    MoveX11Pointer(user, window, 620, 360);
    EXPECT_TRUE(column(kPanSlotX) == pan) << "let go above Pan's slots, the LFO assigned one";

    DragInWindow(window, kHandleX, kHandleY, kGainSlotX, kTopSlotY);
    MoveX11Pointer(user, window, 620, 360);
    EXPECT_TRUE(TestSupport::Eventually([&] { return slot(kGainSlotX, 0) != gainTop; }))
        << "Gain's top slot shows no assignment";
    EXPECT_TRUE(slot(kGainSlotX, 1) == gainMiddle) << "the LFO went to the slot below";
    EXPECT_FALSE(WriteScreenshotPng(CaptureX11Window(user, window, 0, 0, 1080, 630 + kMenuBand), 1080, 630 + kMenuBand,
                                    "vesk-program-lfo-on-slot.png")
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
