/*
 * Checks skinned placemats, drawer gaps, drawer buttons, wheels, draggable bitmaps and icon
 * buttons: which image they pick, how it is cut and placed, and how they react to the mouse.
 * Fixtures put plain-colour images at the skin's paths before a test builds its widget, so a
 * probed pixel identifies the image part. State goes in through mouse handlers, property text or a
 * parameter object, and is read back from the paint, the parameter or a log filled by signals. One
 * test turns the layout check on itself and expects it to fail for wrong rows.
 */
#include "vesk/widgets/DrawerGaps.h"
#include "vesk/widgets/IconButtons.h"
#include "vesk/widgets/VeskDrawerButton.h"
#include "vesk/widgets/VeskPlacemat.h"
#include "vesk/widgets/Wheel.h"

#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "ui/controls/StretchableBits.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/DIBits.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include "Canvas/UI/support/LayoutCheck.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "SkinFixture.h"

#include <gtest/gtest-spi.h>

#include <memory>
#include <typeinfo>

namespace {

using Style = UI::VeskPlacemat::Style;

constexpr uint32_t kRed = 0xFFC02020u, kGreen = 0xFF20C020u, kBlue = 0xFF2020C0u, kGrey = 0xFF999999u;

// Image sizes differ from style to style, so the size a new placemat takes shows which image it
// loaded, even where two share a colour.
struct PlacematTest : SkinFixture {
    PlacematTest()
    {
        PutSolid("UI/png/Skin/Backgrounds/Background_Placemat_EmptyPool.png", 60, 60, kRed);
        PutSolid("UI/png/Skin/ComboBox/lfotype_combobox_closed.png", 100, 25, kGreen);
        PutSolid("UI/png/Skin/Backgrounds/Background_Placemat_ThinFrame.png", 100, 30, kBlue);
        PutSolid("UI/png/Skin/Backgrounds/Background_Placemat_Spectrogram.png", 50, 30, kRed);
    }
};

TEST_F(PlacematTest, EachStyleTakesItsImageAndLeavesItsCentreHollowOrFilled)
{
    const struct {
        Style style;
        int width, height;
        uint32_t centre;
    } cases[] = {{Style::Pool, 60, 60, kBlack},
                 {Style::Outline, 100, 37, kGreen}, // the Outline style is 37 high whatever its image
                 {Style::ThinFrame, 100, 30, kBlack},
                 {Style::Spectrogram, 50, 30, kBlack}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        UI::VeskPlacemat placemat(&frame, nullptr, "Placemat", c.style);
        EXPECT_EQ(placemat.Width(), c.width);
        EXPECT_EQ(placemat.Height(), c.height);
        // Larger than all four images, so the probes show how the image was stretched. Hollow
        // styles leave the centre unpainted; Outline alone fills it.
        placemat.Resize({200, 120});
        const Painted painted(placemat);
        EXPECT_EQ(painted.At(100, 60), c.centre);
        EXPECT_NE(painted.At(199, 119), kBlack); // the corner is always drawn
    }
}

TEST_F(PlacematTest, TheThinFrameLineRunsFromTheLineStartPlusTwelveToFourBeforTheEdge)
{
    // The line starts 12 after the line start and ends 4 before the width, both ends included: 0 +
    // 12 = 12 and 120 - 4 = 116. The 73 in the first row means that the default line start is 61.
    const struct {
        int lineStart, width, first, last;
    } cases[] = {{UI::VeskPlacemat::kDefaultLineStart, 300, 73, 296}, {0, 120, 12, 116}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        UI::VeskPlacemat placemat(&frame, nullptr, "Placemat", Style::ThinFrame, c.lineStart);
        placemat.Resize({c.width, 40});
        const Painted painted(placemat);
        if (c.width == 300)
            painted.Save("placemat-thin-frame.png");
        EXPECT_EQ(painted.At(c.first - 1, 0), kBlue);
        EXPECT_EQ(painted.At(c.first, 0), kGrey);
        EXPECT_EQ(painted.At(c.last, 0), kGrey);
        EXPECT_EQ(painted.At(c.last + 1, 0), kBlue);
        EXPECT_EQ(painted.At(c.first, 1), kBlue); // one row only
    }
    // Other styles draw no line.
    UI::VeskPlacemat pool(&frame, nullptr, "Pool", Style::Pool);
    pool.Resize({300, 60});
    EXPECT_EQ(Painted(pool).At(100, 0), kRed);
}

TEST_F(PlacematTest, ChangingTheStyleRebuildsTheImageAndOnlyOutlineTakesItsSize)
{
    UI::VeskPlacemat placemat(&frame, nullptr, "Placemat", Style::Pool);
    placemat.Resize({200, 120});
    auto& serializer = canvas.GetPropertySerializer();
    // Sets the style through its property text, as a layout file would. The window keeps its 200 x
    // 120, and the new image must be rendered at that width.
    ASSERT_TRUE(serializer.DeserializeProperty(placemat, "Placemat Style", "Placemat Style", "Thin Frame"));
    EXPECT_EQ(placemat.GetStyle(), Style::ThinFrame);
    EXPECT_EQ(placemat.Width(), 200);
    EXPECT_EQ(placemat.GetBits().GetSize().width, 200);
    EXPECT_EQ(Painted(placemat).At(100, 0), kGrey);

    ASSERT_TRUE(serializer.DeserializeProperty(placemat, "Placemat Style", "Placemat Style", "Outline"));
    // Outline takes its image's 100 x 25 here, although a placemat constructed with this style is
    // 37 high.
    EXPECT_EQ(placemat.Width(), 100);
    EXPECT_EQ(placemat.Height(), 25);
    EXPECT_EQ(Painted(placemat).At(50, 12), kGreen); // filled

    // Below the insets' sums the image rendered last stays.
    placemat.Resize({30, 20});
    // The window is now 30 x 20 but its picture is still 100 x 25, so code that reads GetBits must
    // not assume that the two sizes agree.
    EXPECT_EQ(placemat.GetBits().GetSize().width, 100);
    EXPECT_EQ(placemat.GetBits().GetSize().height, 25);
}

TEST_F(SkinFixture, LayoutsCreateTheSkinnedWidgetsByTheirTypeNames)
{
    const struct {
        const char* typeName;
        const std::type_info& type;
    } cases[] = {{"Placemat", typeid(UI::VeskPlacemat)},
                 {"Wheel", typeid(UI::Wheel)},
                 {"Drawer Button", typeid(UI::VeskDrawerButton)},
                 {"Icon PushButton", typeid(UI::VeskIconPushButton)},
                 {"Icon RadioButton", typeid(UI::VeskIconRadioButton)}};
    UI::Window root(&frame, nullptr, "Root");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeName);
        UI::Window* window = canvas.GetWindowFactory().Create(c.typeName, &frame, &root, c.typeName);
        // Has to stop a null window, since typeid on a dereferenced null pointer throws. typeid
        // also demands the exact class, where dynamic_cast would accept a derived one.
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(typeid(*window), c.type);
        EXPECT_EQ(canvas.GetWindowFactory().GetTypeName(window).ValueOr(String()), String(c.typeName));
    }
}

// The layout check other tests' rows go through: it must fail on each way a layout can differ.
TEST_F(PlacematTest, TheLayoutCheckFindsEveryKindOfDifference)
{
    std::filesystem::create_directories(scratch.path / "UI/Layout");
    const std::string text = R"(<?xml version="1.0" standalone="yes"?>
<KvCanvasLayout-1>
    <NewChild Type="Placemat" Name="Panel" X="4" Y="6" Width="120" Height="40">
        <Property Name="Placemat Style" Type="Placemat Style" Value="Thin Frame"/>
        <NewChild Type="Wheel" Name="Knob" X="10" Y="2" Width="23" Height="58"/>
    </NewChild>
</KvCanvasLayout-1>
)";
    scratch.Put("UI/Layout/Check.layout", std::vector<uint8_t>(text.begin(), text.end()));
    UI::Window view(&frame, nullptr, "View");
    const LayoutRow panel {"Panel", "Placemat", 4, 6, 120, 40, {{"Placemat Style", "Thin Frame"}}};
    const LayoutRow knob {"Panel/Knob", "Wheel", 10, 2, 23, 58, {}};
    // Has to come before the wrong rows: it loads the layout into the view, and the later checks
    // compare against the children it made.
    ExpectLayout(view, "Check", {panel, knob});

    // Each row is wrong in one point and right elsewhere. An empty property list means that no
    // property is compared, which keeps the rows for type, x and height down to a single fault.
    const struct {
        const char* fault;
        LayoutRow row;
    } wrong[] = {
        {"missing child", {"Panel/Other", "Wheel", 10, 2, 23, 58, {}}},
        {"type", {"Panel", "Wheel", 4, 6, 120, 40, {}}},
        {"x", {"Panel", "Placemat", 5, 6, 120, 40, {}}},
        {"height", {"Panel/Knob", "Wheel", 10, 2, 23, 57, {}}},
        {"property text", {"Panel", "Placemat", 4, 6, 120, 40, {{"Placemat Style", "Pool"}}}},
        {"missing property", {"Panel", "Placemat", 4, 6, 120, 40, {{"Label", "x"}}}},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.fault);
        // Passes when the statement gives exactly one non-fatal failure. A check that reported the
        // same fault twice, or stopped with a fatal one, would fail here.
        EXPECT_NONFATAL_FAILURE(ExpectLayoutRows(view, {w.row}), "");
    }
}

struct DrawerGapTest : SkinFixture {
    DrawerGapTest()
    {
        PutSolid("UI/png/Skin/Backgrounds/bottom_edge.png", 10, 8, kRed);
        PutSolid("UI/png/Skin/Backgrounds/bottom_edge_slice.png", 1, 8, kGreen);
        PutSolid("UI/png/Skin/Backgrounds/bottom_edge_right_edge.png", 10, 8, kBlue);
        // Rows 0..299 red, 300..349 green, 350.. blue: the nine-slice's top, middle and bottom.
        PutImage("UI/png/Skin/Backgrounds/master_sample_tab_area.png", 10, 400, [](int, int y) {
            return y < 300 ? kRed : y < 350 ? kGreen : kBlue;
        });
    }
};

TEST_F(DrawerGapTest, SlicesFillBetweenTheEdgesAndTheLeftImageLiesOnTop)
{
    // At 40 the left image covers 0 to 9, the slices 10 to 29 and the right image 30 to 39. At 21
    // a single slice remains, at 10. At 15 the right image starts at 15 - 10 = 5, and the left
    // one, drawn over it, hides columns 5 to 9.
    const struct {
        int width;
        std::vector<uint32_t> row; // colours of x = 0, 9, 10, width - 11, width - 10, width - 1
    } cases[] = {{40, {kRed, kRed, kGreen, kGreen, kBlue, kBlue}},
                 {21, {kRed, kRed, kGreen, kGreen, kBlue, kBlue}},
                 // Narrower than both edges: no slices, the right image at 5, the left over it.
                 {15, {kRed, kRed, kBlue, kRed, kRed, kBlue}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        UI::VeskDrawerGap gap(&frame, nullptr, "Mod Drawer Bottom", 2);
        gap.SetBounds(0, 0, c.width, 8);
        const Painted painted(gap);
        if (c.width == 40)
            painted.Save("drawer-gap.png");
        const int xs[] = {0, 9, 10, c.width - 11, c.width - 10, c.width - 1};
        for (size_t i = 0; i < std::size(xs); ++i)
            EXPECT_EQ(painted.At(xs[i], 4), c.row[i]) << "x " << xs[i];
    }
    // The number 9 selects no image, and such a gap paints nothing.
    UI::VeskDrawerGap unknown(&frame, nullptr, "Unknown", 9);
    unknown.SetBounds(0, 0, 20, 8);
    for (uint32_t pixel : Painted(unknown).pixels)
        ASSERT_EQ(pixel, kBlack);
}

TEST_F(DrawerGapTest, AStretchableGapKeepsItsLastImageBelowItsMargins)
{
    UI::VeskStretchableDrawerGap gap(&frame, nullptr, "Master/Sample Drawer Gap", 1);
    EXPECT_EQ(gap.GetLayoutMode(), UI::Window::kLayoutFull);
    // The top 300 and bottom 50 rows are fixed, so 350 is the least height that can be fitted. At
    // 349 the 10 x 400 source is drawn as it is: row 348 falls in its green band, and x 20 lies
    // beside it.
    gap.SetBounds(0, 0, 30, 349);
    Painted small(gap);
    EXPECT_EQ(small.At(9, 348), kGreen); // still the source at its own size
    EXPECT_EQ(small.At(20, 10), kBlack);

    gap.SetBounds(0, 0, 30, 350);
    Painted fitted(gap);
    fitted.Save("stretchable-drawer-gap.png");
    EXPECT_EQ(fitted.At(29, 10), kRed);
    EXPECT_EQ(fitted.At(29, 299), kRed);
    EXPECT_EQ(fitted.At(29, 300), kBlue); // the middle has no room left at 350
}

TEST_F(SkinFixture, ADraggableBitmapReportsPressMoveAndReleaseWithTheCapture)
{
    UI::DraggableBitmap bitmap(&frame, nullptr, "Key", UI::DIBits::Create(20, 10, kRed, true));
    EXPECT_TRUE(bitmap.IsEnabled());
    EXPECT_EQ(bitmap.GetLayoutMode(), UI::Window::kLayoutNameOnly);
    EXPECT_EQ(bitmap.GetCursor().GetKind(), UI::DraggableBitmap::kIdleCursor);
    std::vector<std::string> events;
    // Makes a handler for one signal. It holds the event list by reference and the label as a bare
    // pointer, so both must live as long as the connection; the labels below are literals.
    const auto record = [&](const char* what) {
        return [&events, what](const UI::Point& p, unsigned flags) {
            events.push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                             std::to_string(flags));
        };
    };
    bitmap.Pressed.connect(record("press"));
    bitmap.Moved.connect(record("move"));
    bitmap.Released.connect(record("release"));

    EXPECT_TRUE(bitmap.OnMouseMove(TestMouse::Move({1, 1}))); // no drag under way, still reported
    EXPECT_TRUE(bitmap.OnMouseDown(TestMouse::Down({2, 3}, 1)));
    EXPECT_TRUE(bitmap.IsDragging());
    EXPECT_EQ(frame.GetCaptureWindow(), &bitmap);
    EXPECT_EQ(bitmap.GetCursor().GetKind(), UI::DraggableBitmap::kDragCursor);
    EXPECT_TRUE(bitmap.OnMouseMove(TestMouse::Move({-5, 30}, 1)));
    EXPECT_TRUE(bitmap.OnMouseUp(TestMouse::Up({-5, 30})));
    EXPECT_FALSE(bitmap.IsDragging());
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    EXPECT_EQ(bitmap.GetCursor().GetKind(), UI::DraggableBitmap::kDragCursor); // stays after the release
    EXPECT_EQ(events, (std::vector<std::string> {"move 1,1 0", "press 2,3 1", "move -5,30 1", "release -5,30 0"}));
}

// Through a frame on a native window, as the pointer sees it: the idle cursor over the bitmap,
// the drag cursor from the press that starts a drag on, and the drag cursor kept after it.
TEST_F(SkinFixture, ADraggableBitmapShowsItsCursorsFromTheFirstPressOn)
{
    constexpr UI::Native::NativeWindow kNative = 31;
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    // The factory is one shared instance, so the foreground window set here would outlast the test
    // if the last line did not put it back.
    platform.SetForegroundWindow(kNative);
    platform.SetWindowUnderAllPoints(kNative);
    UI::MemoryDrawContext surface {"Drag"};
    UI::Frame native {&canvas, kNative, &surface, {}, {0, 199, 0, 199}};
    UI::DraggableBitmap bitmap(&native, nullptr, "Key", UI::DIBits::Create(20, 10, kRed, true));
    // Covers x 40 to 59 and y 40 to 49, so 45,45 is over the bitmap, while 10,10 and 150,150 are
    // outside it.
    bitmap.SetBounds(40, 40, 20, 10);
    const UI::Native::NativeCursor idle = UI::Cursor::FromKind(UI::DraggableBitmap::kIdleCursor).GetNativeHandle();
    const UI::Native::NativeCursor drag = UI::Cursor::FromKind(UI::DraggableBitmap::kDragCursor).GetNativeHandle();
    ASSERT_NE(idle, UI::Cursor::SharedArrow());

    constexpr auto kMove = UI::MouseEventKind::Move, kPress = UI::MouseEventKind::LeftDown,
                   kRelease = UI::MouseEventKind::LeftUp;
    // One continuous gesture, in which the order counts. 45,45 shows the idle cursor before the
    // press and the drag cursor in the last step, though no button is held either time; the drag
    // in between makes the difference.
    const struct {
        const char* step;
        UI::MouseEventKind type;
        int x, y;
        unsigned buttons;
        UI::Native::NativeCursor shown;
    } steps[] = {
        {"hover", kMove, 45, 45, 0, idle},       {"outside", kMove, 10, 10, 0, UI::Cursor::SharedArrow()},
        {"back over", kMove, 45, 45, 0, idle},   {"press", kPress, 45, 45, 1, drag},
        {"drag out", kMove, 150, 150, 1, drag},  {"release", kRelease, 150, 150, 0, drag},
        {"hover again", kMove, 45, 45, 0, drag},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        platform.SetCursorPosition(UI::Point {s.x, s.y});
        native.DispatchMouseEvent(UI::MouseEvent(s.type, {s.x, s.y}, UI::MouseModifiers::FromBits(s.buttons)));
        EXPECT_EQ(platform.GetCurrentCursor(), s.shown);
    }
    EXPECT_FALSE(bitmap.IsDragging());
    platform.SetForegroundWindow(0);
}

struct DrawerButtonTest : SkinFixture {
    DrawerButtonTest()
    {
        // Names and colours are paired by index. Normal and pressed share a colour, so a probe
        // tells on from off but not whether the button is held.
        const char* names[] = {"Top_Off_Normal.png", "Top_Off_Pressed.png", "Top_On_Normal.png", "Top_On_Pressed.png"};
        const uint32_t colors[] = {kRed, kRed, kGreen, kGreen};
        for (size_t i = 0; i < 4; ++i)
            PutSolid(std::string("UI/png/Skin/DrawerButtons/") + names[i], 99, 56, colors[i]);
    }
    void Click(UI::VeskDrawerButton& button, UI::Point point)
    {
        button.OnMouseDown(TestMouse::Down(point, 1));
        button.OnMouseUp(TestMouse::Up(point));
    }
    Controller::BoolParamMemory param {false};
};

TEST_F(DrawerButtonTest, OnlyTheVisibleTabTogglesTheDrawer)
{
    UI::VeskDrawerButton button(&frame, nullptr, "Global Drawer", UI::VeskDrawerButton::Style::GLOBAL);
    button.SetController(&param);
    EXPECT_EQ(button.Width(), 99);
    EXPECT_EQ(button.Height(), 56);
    // 16,23 and 82,42 still toggle, and one step further right or down no longer does. The button
    // itself is 99 x 56, so most of it ignores clicks.
    const struct {
        UI::Point point;
        bool toggles;
    } cases[] = {{{10, 10}, false}, {{20, 30}, true},  {{16, 23}, true},
                 {{82, 42}, true},  {{83, 42}, false}, {{50, 43}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        const bool before = param.GetValue();
        Click(button, c.point);
        // The comparison flips the old value for a point that toggles and keeps it for one that
        // does not. The state carries over between cases: the three hits turn false into true,
        // false and true again, so the paint below shows the on image.
        EXPECT_EQ(param.GetValue(), before != c.toggles);
        EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    }
    const Painted painted(button);
    painted.Save("drawer-button.png");
    EXPECT_EQ(painted.At(50, 50), param.GetValue() ? kGreen : kRed);
}

TEST_F(DrawerButtonTest, TheStylePropertyMovesTheFocusFrameAndTabButNotTheImagesOrClickableArea)
{
    UI::VeskDrawerButton button(&frame, nullptr, "Drawer", UI::VeskDrawerButton::Style::GLOBAL);
    button.SetController(&param);
    // The focus rectangle includes the button's position: its left is 100 + 17 = 117. Its right is
    // 100 + 98 - 16 = 182, where 98 is the last column of a button 99 wide.
    button.SetPosition(100, 200);
    const UI::Rect focus = button.GetFocusRect();
    EXPECT_EQ(focus.left, 117);
    EXPECT_EQ(focus.top, 225);
    EXPECT_EQ(focus.right, 100 + 98 - 16);
    EXPECT_EQ(focus.bottom, 200 + 55 - 13);
    EXPECT_EQ(button.GetTabOrigin().x, 16);
    EXPECT_EQ(button.GetTabLength(), 67);

    // MOD has to stay last, because the check after the loop reads the state it leaves. Its focus
    // frame is the whole button, from 100 to 100 + 98 = 198.
    const struct {
        const char* style;
        int left, top, tabX, tabY, length;
    } cases[] = {{"KEYBOARD", 115, 203, 15, 2, 111}, {"TOOLS", 128, 210, 28, 11, 98}, {"SAMPLE", 109, 211, 2, 14, 98},
                 {"MASTER", 109, 211, 2, 14, 67},    {"LITE", 109, 211, 8, 11, 78},   {"MOD", 100, 200, 15, 2, 111}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        ASSERT_TRUE(canvas.GetPropertySerializer().DeserializeProperty(button, "Drawer Button Style",
                                                                       "Drawer Button Style", c.style));
        EXPECT_EQ(button.GetFocusRect().left, c.left);
        EXPECT_EQ(button.GetFocusRect().top, c.top);
        EXPECT_EQ(button.GetTabOrigin().x, c.tabX);
        EXPECT_EQ(button.GetTabOrigin().y, c.tabY);
        EXPECT_EQ(button.GetTabLength(), c.length);
    }
    EXPECT_EQ(button.GetFocusRect().right, 198); // MOD: the whole button
    // The clickable area and the images stay GLOBAL's.
    Click(button, {10, 10});
    EXPECT_FALSE(param.GetValue());
    Click(button, {20, 30});
    EXPECT_TRUE(param.GetValue());
    EXPECT_EQ(Painted(button).At(50, 50), kGreen);
}

TEST_F(DrawerButtonTest, TheLabelTextIsFoundByNameButNeverDrawn)
{
    UI::VeskDrawerButton button(&frame, nullptr, "Drawer", UI::VeskDrawerButton::Style::GLOBAL);
    auto* label = dynamic_cast<UI::Text*>(button.GetChild("Drawer Label Text"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabelText(), String("GLOBAL"));
    EXPECT_TRUE(label->IsPreRendered());
    EXPECT_FALSE(label->IsVisible());
    for (uint32_t pixel : Painted(button).pixels)
        ASSERT_EQ(pixel, kRed);
}

// Frame i of a test filmstrip is filled with the colour 0xFF0000ii.
constexpr uint32_t FrameColor(int index)
{
    // The index goes into the lowest byte, so it must stay below 256 to leave the other channels
    // alone.
    return 0xFF000000u | uint32_t(index);
}

struct WheelTest : SkinFixture {
    // Rows that do not fill a whole frame are not counted by the wheel: 3480 / 58 = 60 frames,
    // 3500 still holds 60 with 20 rows over, and 57 holds none.
    void PutFilmstrip(const char* name, int height)
    {
        PutImage(std::string("UI/png/Skin/Wheel/") + name, 23, height,
                 [](int, int y) { return FrameColor(y / UI::Wheel::kFrameHeight); });
    }
    WheelTest() { PutFilmstrip("modwheel_filmstrip.png", 3480); }
};

TEST_F(WheelTest, TheFrameFollowsThePositionFromTheLastFrameAtTheBottom)
{
    PutFilmstrip("pitchwheel_filmstrip.png", 3500);
    // Positions run from 0 to 57 and frames from 59 down to 0, so they are not one to one. The
    // expected values fit 59 - position * 59 / 57: position 28 gives about 30.02, so frame 30, and
    // 56 gives about 1.04, so frame 1.
    const struct {
        int kind, frames, position, frame;
    } cases[] = {{0, 60, 0, 59}, {0, 60, 28, 30}, {0, 60, 57, 0}, {0, 60, 56, 1}, {1, 60, 28, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.position);
        UI::Wheel wheel(&frame, nullptr, "Wheel", "Mod", {0.f, 1.f}, c.kind);
        EXPECT_EQ(wheel.Width(), 23);
        EXPECT_EQ(wheel.Height(), 58);
        EXPECT_EQ(wheel.GetFrameCount(), c.frames);
        wheel.SetPosition(c.position, false);
        EXPECT_EQ(wheel.FrameIndex(), c.frame);
        const Painted painted(wheel);
        if (c.position == 28 && c.kind == 0)
            painted.Save("wheel.png");
        EXPECT_EQ(painted.At(0, 0), FrameColor(c.frame));
        EXPECT_EQ(painted.At(22, 57), FrameColor(c.frame));
    }
}

TEST_F(WheelTest, AShortFilmstripDrawsNothingAndAOnePixelWheelShowsTheFirstFrame)
{
    // One row short of a frame, so the strip holds none. The index is -1 then, and painting must
    // leave the wheel black.
    PutFilmstrip("pitchwheel_filmstrip.png", 57);
    UI::Wheel shortStrip(&frame, nullptr, "Pitch", "Pitch", {-1.f, 1.f}, UI::Wheel::kPitchWheel);
    EXPECT_EQ(shortStrip.GetFrameCount(), 0);
    EXPECT_EQ(shortStrip.FrameIndex(), -1);
    shortStrip.Resize({23, 58});
    for (uint32_t pixel : Painted(shortStrip).pixels)
        ASSERT_EQ(pixel, kBlack);

    UI::Wheel thin(&frame, nullptr, "Mod", "Mod", {10.f, 20.f}, 0);
    thin.SetPosition(30, false);
    // A height of 1 leaves 0 as the one possible position. The 30 set before is cut back to it,
    // and the value becomes the range's minimum, 10. Setting 15 afterwards cannot move the wheel
    // either.
    thin.Resize({23, 1});
    EXPECT_EQ(thin.GetPositionMax(), 0);
    EXPECT_EQ(thin.FrameIndex(), 0);
    EXPECT_EQ(thin.Value(), 10.f);
    thin.SetValue(15.f);
    EXPECT_EQ(thin.GetPosition(), 0);
    EXPECT_EQ(Painted(thin).At(5, 0), FrameColor(0));
}

TEST_F(WheelTest, TheLayoutFormIsAModulationWheelOverZeroToOne)
{
    UI::Wheel wheel(&frame, nullptr, "Wheel");
    std::vector<float> values;
    wheel.ValueChanged.connect([&](float v) { values.push_back(v); });
    EXPECT_EQ(wheel.GetFrameCount(), 60); // the modulation wheel's filmstrip
    EXPECT_EQ(wheel.GetPosition(), 0);
    wheel.SetPosition(57, true);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.back(), 1.f);
    wheel.SetValue(0.5f); // 28.5 rounds away from zero
    EXPECT_EQ(wheel.GetPosition(), 29);
}

TEST_F(WheelTest, ADragFollowsThePointerOnePositionPerPixelUpToTheTop)
{
    UI::Window root(&frame, nullptr, "Root");
    root.SetBounds(0, 0, 200, 200);
    auto* wheel = new UI::Wheel(&frame, &root, "Mod", "Mod", {0.f, 127.f}, 0);
    wheel->integerValues = true;
    std::vector<float> values;
    int released = 0;
    wheel->ValueChanged.connect([&](float v) { values.push_back(v); });
    wheel->Released.connect([&] { ++released; });

    // A move without a press does nothing.
    EXPECT_TRUE(wheel->OnMouseMove(TestMouse::Move({5, 0})));
    EXPECT_EQ(wheel->GetPosition(), 0);

    ASSERT_TRUE(wheel->OnMouseDown(TestMouse::Down({5, 57}, 1)));
    EXPECT_EQ(frame.GetCaptureWindow(), wheel);
    // These are 100 moves of one pixel, from 56 up to -43. The first 57 raise the position one by
    // one and are reported; the other 43 go past the top, change nothing and report nothing.
    for (int y = 56; y >= -43; --y)
        wheel->OnMouseMove(TestMouse::Move({5, y}, 1));
    EXPECT_EQ(wheel->GetPosition(), 57);
    ASSERT_EQ(values.size(), 57u);
    EXPECT_EQ(values.front(), 2.f); // 1 / 57 * 127 = 2.2
    EXPECT_EQ(values.back(), 127.f);
    EXPECT_EQ(values[28], 65.f); // position 29: 64.6 rounded
    wheel->OnMouseUp(TestMouse::Up({5, -43}));
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(wheel->IsDragging());
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);

    // The owner's SetValue moves the wheel silently.
    wheel->SetValue(0.f);
    EXPECT_EQ(wheel->GetPosition(), 0);
    // The log still has the drag's 57 entries, so an owner can show an outside change without
    // getting it back as an event.
    EXPECT_EQ(values.size(), 57u);
    int rightClicks = 0;
    wheel->RightClicked.connect([&] { ++rightClicks; });
    EXPECT_FALSE(wheel->OnRightMouseDown(TestMouse::RightDown({1, 1}, 2)));
    EXPECT_EQ(rightClicks, 1);
}

TEST_F(WheelTest, TheLabelSitsAboveTheWheelBesideIt)
{
    UI::Window root(&frame, nullptr, "Root");
    root.SetBounds(0, 0, 200, 200);
    auto* wheel = new UI::Wheel(&frame, &root, "Mod", "Mod", {0.f, 127.f}, 0);
    auto* label = dynamic_cast<UI::Text*>(root.GetChild("Mod Wheel Label"));
    ASSERT_EQ(label, wheel->GetLabelText());
    ASSERT_NE(label, nullptr);
    // Two ints move the window, while an int and a bool set the wheel's position. The type of the
    // second argument picks between them.
    wheel->SetPosition(40, 60);
    // The label is the wheel's sibling under root, not its child, so it has to be moved along
    // separately: its top is 60 - 16 = 44 and its centre 40 + 11 - 3 = 48.
    EXPECT_EQ(label->GetBounds().top, 44);
    EXPECT_EQ(label->GetBounds().left + label->Width() / 2, 40 + 23 / 2 - 3);
    ASSERT_TRUE(canvas.GetPropertySerializer().DeserializeProperty(*wheel, "Label", "String", "Pitch"));
    EXPECT_EQ(label->GetLabelText(), String("Pitch"));
}

constexpr uint32_t kOffUp = 0xFF303030u, kHover = 0xFF505050u, kOffDown = 0xFF707070u, kDisabled = 0xFF101010u,
                   kOnDown = 0xFF909090u, kOnUp = 0xFFB0B0B0u;

struct IconButtonTest : SkinFixture {
    IconButtonTest()
    {
        PutSolid("UI/png/Skin/Toolbar/clear_select_off_down.png", 15, 15, kRed);
        PutSolid("UI/png/Skin/Toolbar/preview_on_up.png", 15, 15, kGreen);
        const struct {
            const char* name;
            uint32_t color;
        } images[] = {{"off_up", kOffUp},      {"hover", kHover},    {"off_down", kOffDown},
                      {"disabled", kDisabled}, {"on_down", kOnDown}, {"on_up", kOnUp}};
        for (const auto& image : images)
            PutSolid(std::string("Icons/") + image.name + ".png", 11, 11, image.color);
    }
    // The push button takes the first four entries and the radio button all six, so the two On
    // images must stay last. A failed ASSERT in a helper leaves the helper but not the test, which
    // then goes on without the remaining images.
    void SetImages(UI::Window& button, bool radio)
    {
        const char* names[][2] = {
            {"OverlayImageOffUp", "Icons/off_up.png"},     {"OverlayImageHover", "Icons/hover.png"},
            {"OverlayImageOffDown", "Icons/off_down.png"}, {"OverlayImageDisabled", "Icons/disabled.png"},
            {"OverlayImageOnDown", "Icons/on_down.png"},   {"OverlayImageOnUp", "Icons/on_up.png"}};
        for (size_t i = 0; i < (radio ? 6u : 4u); ++i)
            ASSERT_TRUE(canvas.GetPropertySerializer().DeserializeProperty(button, names[i][0], "Image", names[i][1]));
    }
    // The centre pixel of the button's drawing.
    uint32_t Shown(UI::Window& button) { return Painted(button).At(9, 9); }
};

TEST_F(IconButtonTest, FactoryButtonsAreLocked19By19AndShowTheirDefaultImageCentred)
{
    UI::Window root(&frame, nullptr, "Root");
    const struct {
        const char* typeName;
        uint32_t color;
    } cases[] = {{"Icon PushButton", kRed}, {"Icon RadioButton", kGreen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeName);
        UI::Window* button = canvas.GetWindowFactory().Create(c.typeName, &frame, &root, c.typeName);
        ASSERT_NE(button, nullptr);
        // The size is locked, so asking for 40 x 40 changes nothing. The 15 wide image covers 2 to
        // 16, which the four probes enclose.
        button->SetBounds(4, 5, 40, 40);
        EXPECT_EQ(button->Width(), 19);
        EXPECT_EQ(button->Height(), 19);
        EXPECT_TRUE(button->GetTracksHover());
        const Painted painted(*button);
        painted.Save(c.color == kRed ? "icon-push-button.png" : "icon-radio-button.png");
        EXPECT_EQ(painted.At(1, 1), kBlack); // (19 - 15) / 2 = 2
        EXPECT_EQ(painted.At(2, 2), c.color);
        EXPECT_EQ(painted.At(16, 16), c.color);
        EXPECT_EQ(painted.At(17, 17), kBlack);
    }
}

TEST_F(IconButtonTest, ThePushButtonShowsItsStateAndFallsBackToOffUp)
{
    UI::VeskIconPushButton button(&frame, nullptr, "Left");
    SetImages(button, false);
    button.SetBounds(0, 0, 19, 19); // centres the 11 x 11 image
    EXPECT_EQ(Shown(button), kOffUp);
    button.OnMouseEnter();
    EXPECT_EQ(Shown(button), kHover);
    ASSERT_TRUE(button.OnMouseDown(TestMouse::Down({9, 9}, 1)));
    EXPECT_EQ(Shown(button), kOffDown);
    // Leaving while the button is held keeps the pressed picture. The release at 30,30 is outside,
    // and the pointer has already left, so off-up follows and not hover.
    button.OnMouseLeave();
    EXPECT_EQ(Shown(button), kOffDown);
    button.OnMouseUp(TestMouse::Up({30, 30}));
    EXPECT_EQ(Shown(button), kOffUp);
    button.SetEnabled(false); // the toolkit also dims a disabled button
    EXPECT_EQ(button.GetImageIndex(), UI::VeskIconPushButton::kDisabled);
    // Compares the blue byte alone, scaled by the alpha over black: 0x10 = 16 at an alpha of 128
    // would give 16 * 128 / 255 = 8. This kDisabled is the colour; the one qualified by the class
    // is an image index.
    EXPECT_EQ(Shown(button) & 0xFFu, (kDisabled & 0xFFu) * button.GetEffectiveAlpha() / 255);

    // With only its off-up image, a button looks the same in every state.
    UI::VeskIconPushButton plain(&frame, nullptr, "Right", UI::DIBits::Create(19, 19, kBlue, true));
    plain.OnMouseEnter();
    EXPECT_EQ(Shown(plain), kBlue);
    plain.OnMouseDown(TestMouse::Down({9, 9}, 1));
    // The index still names the pressed state although the picture falls back to off-up, so the
    // index does not tell which image is on screen.
    EXPECT_EQ(plain.GetImageIndex(), UI::VeskIconPushButton::kOffDown);
    EXPECT_EQ(Shown(plain), kBlue);
}

TEST_F(IconButtonTest, ThePushButtonsBottomThreeRowsDoNotReact)
{
    UI::VeskIconPushButton button(&frame, nullptr, "Left");
    int clicks = 0;
    button.Clicked.connect([&] { ++clicks; });
    // The button is 19 high: rows 0 to 15 react and 16 to 18 do not. The release is sent in each
    // case, and without an accepted press it must not count as a click.
    const struct {
        int y;
        bool reacts;
    } cases[] = {{0, true}, {15, true}, {16, false}, {18, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        const int before = clicks;
        EXPECT_EQ(button.OnMouseDown(TestMouse::Down({9, c.y}, 1)), c.reacts);
        button.OnMouseUp(TestMouse::Up({9, c.y}));
        EXPECT_EQ(clicks, before + (c.reacts ? 1 : 0));
    }
}

TEST_F(IconButtonTest, TheRadioButtonKeepsItsSelectedImageWhileHovered)
{
    Controller::EnumParamMemory mode {0, 0, 2};
    UI::VeskIconRadioButton button(&frame, nullptr, "Preview");
    // The button is selected while the parameter equals its number, so 1 selects it and 0 does
    // not.
    button.SetProperty<unsigned>("ButtonNumber", 1u);
    button.SetController(&mode);
    SetImages(button, true);
    button.SetBounds(0, 0, 19, 19);
    // Disabled wins over everything, and selected wins over hover: value 1 with hover shows on-up.
    // Every row sets all four inputs, so none depends on the one before it.
    const struct {
        unsigned value;
        bool hover, pressed, enabled;
        uint32_t shown;
    } cases[] = {{0, false, false, true, kOffUp},   {0, true, false, true, kHover}, {0, true, true, true, kOffDown},
                 {1, false, false, true, kOnUp},    {1, true, false, true, kOnUp},  {1, true, true, true, kOnDown},
                 {1, true, false, false, kDisabled}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << c.hover << c.pressed << c.enabled);
        mode.SetValue(c.value);
        c.hover ? button.OnMouseEnter() : button.OnMouseLeave();
        button.SetPressed(c.pressed);
        button.SetEnabled(c.enabled);
        EXPECT_EQ(Shown(button), c.shown);
    }
}

TEST_F(IconButtonTest, ANewOffUpImageIsCentredAtTheNextSizeChange)
{
    UI::VeskIconPushButton button(&frame, nullptr, "Left");
    button.SetBounds(0, 0, 19, 19);
    ASSERT_EQ(button.GetImagePosition()->x, 2);
    ASSERT_TRUE(
        canvas.GetPropertySerializer().DeserializeProperty(button, "OverlayImageOffUp", "Image", "Icons/off_up.png"));
    EXPECT_EQ(button.GetImagePosition()->x, 2);
    EXPECT_EQ(Painted(button).At(12, 12), kOffUp);
    EXPECT_EQ(Painted(button).At(13, 13), kBlack);
    // The size is the same 19 x 19 and the position alone changes; that is enough to centre the
    // image at (19 - 11) / 2 = 4.
    button.SetBounds(3, 3, 19, 19);
    EXPECT_EQ(button.GetImagePosition()->x, 4);
}

TEST_F(IconButtonTest, InATallParentTheFocusIsAFixedSquareBesideItsEdge)
{
    UI::Window strip(&frame, nullptr, "Strip");
    strip.SetBounds(100, 50, 60, 300);
    // Lives on the stack and is declared after the strip, so it is destroyed before its parent.
    // The two points shift the focus rectangle's top-left and bottom-right corners.
    UI::VeskIconPushButton push(&frame, &strip, "Push", nullptr, {-1, -2}, {3, 4});
    push.SetBounds(5, 200, 19, 19);
    auto* radio = new UI::VeskIconRadioButton(&frame, &strip, "Radio");
    radio->SetBounds(5, 100, 19, 19);
    // The radio button sits at y 100 in the strip, yet its focus square starts at 53, near the
    // strip's top at 50, and is 18 pixels across, 123 to 140. The push button gets the same square
    // with its offsets added: 123 - 1 = 122 and 70 + 4 = 74.
    const UI::Rect focus = radio->GetFocusRect();
    EXPECT_EQ(focus.left, 123);
    EXPECT_EQ(focus.right, 140);
    EXPECT_EQ(focus.top, 53);
    EXPECT_EQ(focus.bottom, 70);
    EXPECT_EQ(push.GetFocusRect().left, 122);
    EXPECT_EQ(push.GetFocusRect().bottom, 74);

    strip.SetBounds(100, 50, 300, 60); // wide: the button's own rectangle
    EXPECT_EQ(radio->GetFocusRect().left, 105);
    EXPECT_EQ(radio->GetFocusRect().top, 150);
    EXPECT_EQ(push.GetFocusRect().right, 105 + 18 + 3);
}

} // namespace
