/*
 * Checks what a popup window takes from its style number (size, background, hit region, close
 * button) and how it behaves once the popup manager shows it. The fixture puts skin images of
 * known pixel sizes in place first, since a popup already has its final size when its constructor
 * returns. Each test then builds popups for numbered manager slots and drives them through the
 * manager, through mouse events dispatched by the frame, or by direct calls. Results are read back
 * from the popup, the manager, the frame's tab order, the platform's cursor and the logs kept by
 * two small helper classes.
 */
#include "vesk/panels/VeskPopupWindow.h"

#include "PanelFixture.h"

#include "Canvas/UI/support/PrintRect.h"

#include "ui/controls/PixmapButton.h"
#include "ui/controls/StretchableBitmap.h"
#include "ui/core/Cursor.h"

#include <memory>
#include <optional>

namespace {

using UI::Point;
using UI::Rect;
using UI::VeskPopupWindow;

// Writes down the presses and wheel turns that reach it.
class Beneath : public UI::Window {
public:
    using UI::Window::Window;
    bool OnMouseDown(const UI::MouseEvent&) override { return Log("left"); }
    bool OnRightMouseDown(const UI::MouseEvent&) override { return Log("right"); }
    bool OnMouseWheel(const UI::MouseEvent&) override { return Log("wheel"); }
    // Returns true so that each handler reports its event as taken.
    bool Log(const char* what)
    {
        log.push_back(what);
        return true;
    }
    std::vector<std::string> log;
};

// Runs a hook when the close button is used.
class HookedPopup : public VeskPopupWindow {
public:
    using VeskPopupWindow::VeskPopupWindow;
    void OnCloseRequested() override
    {
        if (onClose)
            onClose();
    }
    // Counted rather than flagged, so a test can tell a second showing from the first.
    void OnPopupShown() override { ++shown; }
    std::function<void()> onClose;
    int shown = 0;
};

struct PopupWindowTest : PanelTest::Fixture {
    PopupWindowTest()
    {
        // The sizes are the ones the tests expect back: 11 for the close button's width, 973 x 172
        // for style 3, 362 x 141 for style 4, 93 x 201 for style 12 and 100 x 80 for the generic
        // background.
        PutImage("UI/png/Skin/Buttons/Button_PopupClose.png", 11, 11);
        PutImage("UI/png/Skin/Buttons/Button_PopupClose_Pressed.png", 11, 11);
        PutImage("UI/png/Skin/Backgrounds/Background_Popup_Generic.png", 100, 80);
        PutImage("UI/png/Skin/Backgrounds/keymap_back.png", 973, 172);
        PutImage("UI/png/Skin/Backgrounds/save_patch_background.png", 362, 141);
        PutImage("UI/png/Skin/Backgrounds/info_popover_background.png", 93, 201);
    }
    // The popup claims the manager slot given by index while it is constructed, and content, if
    // given, becomes its child. Tests that need the popup gone before they end hold it in a
    // unique_ptr or delete it themselves.
    HookedPopup* Make(uint32_t index, int style, UI::Window* content = nullptr)
    {
        return new HookedPopup(&frame, root, String("Popup"), &controller, index, style, content);
    }
    UI::BasicPopupManager& Manager() { return view.manager; }
};

TEST_F(PopupWindowTest, EachStyleSizesItsChromeAndHitRegion)
{
    struct Case {
        int style;
        uint32_t index;
        int width, height;
        bool background;
        // Rect runs left, right, top, bottom with both ends included, so a 100 x 80 background has
        // the bounds {0, 99, 0, 79}.
        std::optional<Rect> hit;    // none: disabled
        std::optional<Point> close; // none: hidden
    };
    const Case cases[] = {
        {3, 2, 973, 172, true, Rect {6, 948, 0, 142}, Point {938, 16}},
        {4, 25, 362, 141, true, Rect {6, 349, 20, 126}, std::nullopt},
        {12, 1, 93, 201, true, Rect {6, 80, 3, 187}, Point {59, 30}},
        // Above the table: the generic image, its close place, and every press the popup's.
        {17, 40, 100, 80, true, std::nullopt, Point {73, 5}},
        // An effect style outside the effect slots: no background, the size left alone.
        {9, 2, 1, 1, false, std::nullopt, Point {0, 0}},
        {0, 3, 100, 80, true, Rect {5, 94, 0, 46}, Point {73, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        // Destroyed at the end of each pass, which frees its slot: styles 3 and 9 both use slot 2.
        std::unique_ptr<HookedPopup> popup(Make(c.index, c.style));
        EXPECT_FALSE(popup->IsVisible());
        EXPECT_TRUE(popup->IsToolTipBarrier());
        EXPECT_EQ(popup->Width(), c.width);
        EXPECT_EQ(popup->Height(), c.height);
        EXPECT_EQ(popup->GetBackground() != nullptr, c.background);
        EXPECT_EQ(popup->IsHitRegionEnabled(), c.hit.has_value());
        if (c.hit) {
            EXPECT_EQ(popup->GetHitRegion(), *c.hit);
        }
        UI::PixmapButton* close = popup->GetCloseButton();
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->Width(), 11);
        EXPECT_EQ(close->IsVisible(), c.close.has_value());
        if (c.close) {
            EXPECT_EQ((Point {close->GetBounds().left, close->GetBounds().top}), *c.close);
        }
        if (c.background) {
            EXPECT_EQ(popup->GetBackground()->GetBounds(), (Rect {0, c.width - 1, 0, c.height - 1}));
        }
    }
}

TEST_F(PopupWindowTest, ALockedImageSizeBeatsTheContentsSize)
{
    auto* framed = new UI::Window(&frame, root, String("Framed"));
    framed->SetBounds(0, 0, 200, 100);
    // Style 0 grows round its content: 15 + 200 + 15 gives the width 230, and 8 above plus 43
    // below the 100 rows gives 151.
    std::unique_ptr<HookedPopup> generic(Make(3, 0, framed));
    EXPECT_EQ(generic->Width(), 230);
    EXPECT_EQ(generic->Height(), 151);
    EXPECT_EQ(framed->GetParent(), generic.get());
    EXPECT_EQ(framed->GetBounds(), (Rect {15, 214, 8, 107}));

    auto* keys = new UI::Window(&frame, root, String("Keys"));
    keys->SetBounds(40, 40, 300, 50);
    // Style 3 keeps its image's 973 x 172, and the content keeps its 300 x 50 but moves from (40,
    // 40) to the popup's origin.
    std::unique_ptr<HookedPopup> keyMap(Make(2, 3, keys));
    EXPECT_EQ(keyMap->Width(), 973);
    EXPECT_EQ(keyMap->Height(), 172);
    EXPECT_EQ(keys->GetBounds(), (Rect {0, 299, 0, 49}));
}

TEST_F(PopupWindowTest, TheMarginPassesRightPressesOnAndNothingPassesTheWheel)
{
    // Created before the popup under the same root, and large enough to lie behind all of it, so
    // whatever the popup lets through lands here.
    auto* beneath = new Beneath(&frame, root, String("Beneath"));
    beneath->SetBounds(0, 0, 500, 500);
    HookedPopup* popup = Make(3, 0);
    popup->SetPosition(100, 100);
    std::vector<Point> presses;
    popup->MouseDownSignal.connect([&](const Point& p) { presses.push_back(p); });
    Manager().ShowPopup(3);
    ASSERT_TRUE(popup->IsVisible());

    const Point margin {150, 170}; // popup (50, 70): below the hit region's bottom at 46
    // Popup (50, 20), inside the hit region, which ends at row 46.
    const Point drawn {150, 120};
    EXPECT_TRUE(frame.DispatchMouseEvent(
        UI::MouseEvent(UI::MouseEventKind::RightDown, margin, UI::MouseModifiers::FromBits(4))));
    EXPECT_TRUE(frame.DispatchMouseEvent(
        UI::MouseEvent(UI::MouseEventKind::LeftDown, margin, UI::MouseModifiers::FromBits(1))));
    EXPECT_TRUE(frame.DispatchMouseEvent(
        UI::MouseEvent(UI::MouseEventKind::RightDown, drawn, UI::MouseModifiers::FromBits(4))));
    EXPECT_TRUE(frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Wheel, drawn, {}, 120)));
    EXPECT_TRUE(frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Wheel, margin, {}, 120)));
    // Of five events only the right press in the margin gets through. The left press there stays
    // with the popup and is signalled in popup coordinates, (150 - 100, 170 - 100).
    EXPECT_EQ(beneath->log, (std::vector<std::string> {"right"}));
    EXPECT_EQ(presses, (std::vector<Point> {{50, 70}}));
}

TEST_F(PopupWindowTest, ShowingHandsTheTabOrderByKeyThenTheCloseButton)
{
    HookedPopup* popup = Make(3, 0);
    auto* second = new UI::Window(&frame, popup, String("Second"));
    auto* first = new UI::Window(&frame, popup, String("First"));
    // Filled in the opposite order to the keys, so the expected result can come only from sorting
    // by key: 2 before 7, with the close button last.
    popup->TabOrder()[7] = second;
    popup->TabOrder()[2] = first;
    Manager().ShowPopup(3);
    EXPECT_EQ(popup->shown, 1);
    EXPECT_EQ(frame.GetTabOrder(), (std::vector<UI::Window*> {first, second, popup->GetCloseButton()}));
    // Showing a popup that is already up must not run its shown hook again.
    Manager().ShowPopup(3);
    EXPECT_EQ(popup->shown, 1);
}

TEST_F(PopupWindowTest, TheCloseHookRunsBeforeTheClose)
{
    HookedPopup* first = Make(3, 0);
    HookedPopup* other = Make(4, 0);
    // Opens another popup from inside the close; the close that follows must hide slot 3 and leave
    // slot 4 showing.
    first->onClose = [&] { Manager().ShowPopup(4); };
    Manager().ShowPopup(3);
    first->OnCloseButtonClicked();
    EXPECT_FALSE(first->IsVisible());
    EXPECT_TRUE(other->IsVisible());
}

TEST_F(PopupWindowTest, ASlotTakesOnePopup)
{
    HookedPopup* first = Make(3, 0);
    // The slot is taken, so the manager keeps the first popup. Destroying this one must not empty
    // a slot it never held, while deleting the holder does.
    std::unique_ptr<HookedPopup> second(Make(3, 0));
    EXPECT_EQ(Manager().GetPopup(3), first);
    second.reset();
    EXPECT_EQ(Manager().GetPopup(3), first);
    delete first;
    EXPECT_EQ(Manager().GetPopup(3), nullptr);
}

TEST_F(PopupWindowTest, TheArrowIsForcedOnlyWhileTheFramesOwnWindowIsUnderTheMouse)
{
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    HookedPopup* popup = Make(3, 0);
    Manager().ShowPopup(3);
    const UI::Cursor hand = UI::Cursor::FromKind(2);

    platform.SetWindowUnderAllPoints(99); // another program's window over the frame
    hand.Apply();
    // The hand must survive this call, which also means the arrow seen after the second call was
    // set by that call.
    popup->TrackCursor({50, 20});
    EXPECT_EQ(platform.GetCurrentCursor(), hand.GetNativeHandle());

    platform.SetWindowUnderAllPoints(PanelTest::kNative);
    popup->TrackCursor({50, 20});
    EXPECT_EQ(platform.GetCurrentCursor(), UI::Cursor::SharedArrow());
}

} // namespace
