// Test labels: x11 jack editor slow
// Undo and redo of a knob's drag, and Tab and Shift+Tab through the pools, as a user makes them
// in the program's window with the mouse and the keyboard.
#include "VeskProgramRig.h"

#include <X11/keysym.h>

#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace VeskProgramRig;

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

using Picture = std::vector<uint32_t>;

struct VeskProgramUndoTab : VeskProgramRig::VeskProgram {
    // A part of the window, in the window's coordinates.
    Picture Area(int x, int y, int width, int height) { return CaptureX11Window(user, window, x, y, width, height); }
    void Shot(const char* name)
    {
        EXPECT_FALSE(WriteScreenshotPng(Area(0, 0, 1080, 630 + kMenuBand), 1080, 630 + kMenuBand, name).empty());
    }
    // The pointer off to the empty sample area, so that no hover light is in a picture.
    void Away() { MoveX11Pointer(user, window, 200, 250); }
    void Click(int x, int y)
    {
        ClickX11Window(user, window, x, y);
        Away();
    }
    // Press on a point of the editor, move up in steps, release: one drag of the user's.
    void DragUp(int x, int y, int up)
    {
        MoveX11Pointer(user, window, x, kMenuBand + y);
        XTestFakeButtonEvent(user, 1, True, CurrentTime);
        for (int dy = 2; dy <= up; dy += 2)
            XTestFakeMotionEvent(user, -1, RootX(x), RootY(kMenuBand + y - dy), CurrentTime);
        XTestFakeButtonEvent(user, 1, False, CurrentTime);
        XSync(user, False);
        Away();
    }
    // A key pressed and released, with Shift held around it when asked, as a keyboard sends them.
    void Key(KeySym sym, bool shift)
    {
        const KeyCode shiftKey = XKeysymToKeycode(user, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(user, shiftKey, True, CurrentTime);
        XTestFakeKeyEvent(user, XKeysymToKeycode(user, sym), True, CurrentTime);
        XTestFakeKeyEvent(user, XKeysymToKeycode(user, sym), False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(user, shiftKey, False, CurrentTime);
        XSync(user, False);
    }
    int RootX(int x)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(user, window, DefaultRootWindow(user), x, 0, &rootX, &rootY, &child);
        return rootX;
    }
    int RootY(int y)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(user, window, DefaultRootWindow(user), 0, y, &rootX, &rootY, &child);
        return rootY;
    }
    bool Shows(const std::function<Picture()>& area, const Picture& expected)
    {
        return TestSupport::Eventually([&] { return area() == expected; });
    }
    ::Window window = 0;
};

// The Glide knob with its read-out, and the Redo button with its label, in the window.
constexpr int kKnobLeft = kGlideX - 28, kKnobTop = kMenuBand, kKnobWidth = 56, kKnobHeight = 58;
constexpr int kUndoX = 126, kRedoX = 156, kButtonY = kMenuBand + 18;

// Undo gives the knob's value before the drag and lights Redo; Redo gives the dragged value back
// and greys itself; twice over. No message stops either on the way.
TEST_F(VeskProgramUndoTab, AKnobsDragIsUndoneAndRedoneByTheStripsButtons)
{
    window = StartShown();
    ASSERT_NE(window, 0u);
    Away();
    const auto knob = [&] { return Area(kKnobLeft, kKnobTop, kKnobWidth, kKnobHeight); };
    const auto redo = [&] { return Area(kRedoX - 15, kMenuBand + 8, 30, 38); };
    const auto undo = [&] { return Area(kUndoX - 15, kMenuBand + 8, 30, 38); };
    const Picture before = knob(), greyRedo = redo(), greyUndo = undo();
    // Staying below the menu band: the knob sits near the window's top.
    DragUp(kGlideX, kGlideY, 14);
    // Undo lights once the drag has ended as an edit.
    ASSERT_TRUE(TestSupport::Eventually([&] { return undo() != greyUndo; })) << "the drag made no edit";
    const Picture dragged = knob();
    ASSERT_NE(dragged, before) << "the drag did not turn the knob";
    Shot("vesk-program-glide-dragged.png");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Click(kUndoX, kButtonY);
        EXPECT_TRUE(Shows(knob, before)) << "Undo did not give the value before the drag";
        Shot("vesk-program-glide-undone.png");
        ASSERT_EQ(ViewableWindow(user, DefaultRootWindow(user), "LFO Wavetable Load Failed"), 0u);
        ASSERT_TRUE(TestSupport::Eventually([&] { return redo() != greyRedo; })) << "Redo did not light";
        Click(kRedoX, kButtonY);
        EXPECT_TRUE(Shows(knob, dragged)) << "Redo did not give the dragged value back";
        EXPECT_TRUE(Shows(redo, greyRedo)) << "Redo stayed lit";
    }
    Shot("vesk-program-glide-redone.png");
}

// The knob sits just under the menu band: a drag up runs over the band, and still ends as an edit
// where the button is let go, which Undo takes back.
TEST_F(VeskProgramUndoTab, AKnobsDragOverTheMenuBandEndsAsAnEdit)
{
    window = StartShown();
    ASSERT_NE(window, 0u);
    Away();
    const auto knob = [&] { return Area(kKnobLeft, kKnobTop, kKnobWidth, kKnobHeight); };
    const auto undo = [&] { return Area(kUndoX - 15, kMenuBand + 8, 30, 38); };
    const Picture before = knob(), greyUndo = undo();
    DragUp(kGlideX, kGlideY, 40);
    ASSERT_TRUE(TestSupport::Eventually([&] { return undo() != greyUndo; })) << "the drag made no edit";
    EXPECT_NE(knob(), before);
    Shot("vesk-program-glide-over-band.png");
    Click(kUndoX, kButtonY);
    EXPECT_TRUE(Shows(knob, before)) << "Undo did not give the value before the drag";
}

// The pool strip's four tiles and its All button, at the strip's top right of the window.
constexpr int kStripLeft = 875, kStripTop = kMenuBand, kStripWidth = 205, kStripHeight = 36;
constexpr int kTileX[4] = {889, 930, 971, 1012};
constexpr int kTileY = kMenuBand + 15, kAllX = 1057, kAllY = kMenuBand + 18;

// Tab goes pool 1, 2, 3, 4, the all-pools view, pool 1 ...; Shift+Tab the other way round. What
// the strip shows after each key is what a click on the tile (or on All) shows.
TEST_F(VeskProgramUndoTab, TabAndShiftTabStepThroughThePoolsAndTheAllPoolsView)
{
    window = StartShown();
    ASSERT_NE(window, 0u);
    const auto strip = [&] { return Area(kStripLeft, kStripTop, kStripWidth, kStripHeight); };
    // What the strip shows for each place: 0-3 the pools, 4 the all-pools view.
    std::map<int, Picture> shown;
    const auto settle = [&](int place) {
        Picture now;
        // Two equal pictures in a row: the click's light has settled.
        TestSupport::Eventually([&] {
            const Picture previous = now;
            ::usleep(100000);
            now = strip();
            return !previous.empty() && now == previous;
        });
        shown[place] = now;
    };
    for (int pool = 3; pool >= 0; --pool) {
        Click(kTileX[pool], kTileY);
        settle(pool);
    }
    Click(kAllX, kAllY);
    settle(4);
    for (int place = 0; place < 4; ++place)
        ASSERT_NE(shown[place], shown[place + 1]) << "the strip does not tell place " << place << " apart";
    Click(kTileX[0], kTileY);
    ASSERT_TRUE(Shows(strip, shown[0]));

    for (int place : {1, 2, 3, 4, 0, 1}) {
        Key(XK_Tab, false);
        ASSERT_TRUE(Shows(strip, shown[place])) << "Tab did not step to place " << place;
    }
    Shot("vesk-program-tab.png");
    for (int place : {0, 4, 3, 2}) {
        Key(XK_Tab, true);
        if (!Shows(strip, shown[place])) {
            Shot("vesk-program-shift-tab-missed.png");
            FAIL() << "Shift+Tab did not step back to place " << place;
        }
    }
    Shot("vesk-program-shift-tab.png");
}

} // namespace
