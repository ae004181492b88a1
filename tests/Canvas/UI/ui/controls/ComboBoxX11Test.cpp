// Test labels: x11
#include "ui/controls/ComboBox.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "Canvas/UI/support/X11HostRig.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "platform/window/PrivateXServer.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/composite/Box.h"
#include "ui/core/Canvas.h"
#include "ui/core/DefaultWidgetFactory.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The initializer registers the private X server with googletest during static initialization,
// before the tests run, so its set-up precedes the first fixture. Googletest takes ownership of
// the object and deletes it, so nothing here may. The variable exists only to run that call.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

namespace W = Platform::Window;

// A combo box bound to a four-way choice in a host window on a private X server, driven by a
// second client through XTest as a user would.
class X11ComboBox : public X11HostRig<> {
protected:
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }
    // The order is left, right, top, bottom with inclusive edges, so this is a 200 by 200 window
    // at (100, 100). The 100s in the screen coordinates below are this origin and must change with
    // it.
    UI::Rect HostRect() const override { return {100, 299, 100, 299}; }
    void Populate() override
    {
        canvas->SetFont(0, std::make_shared<UI::Font>(&*canvas, TextFixture::Mono()));
        // The static_cast is unchecked, so the creator relies on being handed nothing but combo
        // boxes.
        canvas->GetDefaultWidgetFactory().SetComboBoxPopupCreator([](UI::Native::HostWindow* h, UI::Window* box) {
            return new UI::SimpleComboBoxPopup(h, static_cast<UI::ComboBox*>(box));
        });
        auto* root = new UI::Box(frame, nullptr, "Root", false, 0, 0xFF303030u, UI::Rect {0, 199, 0, 199});
        frame->SetRootWindow(root); // the host window deletes it
        combo = new UI::ComboBox(frame, root, "Wave", "", &param);
        combo->SetPosition(20, 30);
        frame->SetPaintEnabled(true);
        frame->Invalidate(frame->GetFrameRect(), true);
    }

    bool Shown(W::Handle window) const
    {
        // An id of 0 means there is no X window yet, and the short circuit keeps Viewable from
        // querying the server about it.
        const unsigned long xid = W::X11WindowId(W::WindowSystem::Current(), window);
        return xid != 0 && Viewable(xid);
    }
    // Being open in the toolkit is not enough: the popup also needs a native window that the
    // server reports as viewable, or a click could arrive before there is a list to receive it.
    bool ListShown() const
    {
        const W::Handle list = combo->GetPopupHost()->GetNativeWindow();
        return list != 0 && combo->GetPopup()->IsOpen() && Shown(list);
    }
    void Move(int x, int y)
    {
        // Screen -1 means the screen the pointer is already on, and x and y are root coordinates.
        // Xlib buffers requests, so without the flush the event could stay in this client while
        // PumpUntil waits for its effect.
        XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
        XFlush(peer);
    }
    void Button(bool down)
    {
        XTestFakeButtonEvent(peer, 1, down ? True : False, CurrentTime);
        XFlush(peer);
    }
    // The combo box's centre on the screen.
    UI::Point ComboCentre() const { return {100 + 20 + 50, 100 + 30 + 10}; }
    // Row i of the open list on the screen.
    UI::Point Row(int i) const
    {
        // Rows are 20 pixels high and the point is a row's middle: with the list top at 151, row 2
        // gives y = 151 + 40 + 10 = 201. The list must be open, since its rectangle is read live.
        const UI::Rect list = combo->GetPopupHost()->GetWindowRect();
        return {list.left + 30, list.top + 20 * i + 10};
    }

    // The value starts at 1 within 0 to 3, so "Square" is selected first, and the tests pick 2 or
    // 3 to make a change visible.
    Controller::EnumParamMemory param {1, 0, 3, {"Saw", "Square", "Triangle", "Sine"}};
    UI::ComboBox* combo = nullptr;
};

TEST_F(X11ComboBox, AClickOpensTheListBelowAndAClickOnARowChoosesIt)
{
    const UI::Point centre = ComboCentre();
    Move(centre.x, centre.y);
    Button(true);
    Button(false);
    ASSERT_TRUE(PumpUntil([&] { return ListShown(); }));
    const UI::Rect list = combo->GetPopupHost()->GetWindowRect();
    EXPECT_EQ(list.left, 120);
    EXPECT_EQ(list.top, 100 + 30 + 21);
    EXPECT_EQ(list.Height(), 80);

    // What the server shows: the combo box and its list below it.
    ASSERT_TRUE(PumpUntil([&] { return combo->GetPopupHost()->GetFrame()->GetDirtyRects().empty(); }));
    const int width = 200, height = 30 + 21 + 80 + 10;
    XImage* grab = XGetImage(peer, DefaultRootWindow(peer), 100, 100, width, height, AllPlanes, ZPixmap);
    ASSERT_NE(grab, nullptr);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(XGetPixel(grab, x, y)) & 0xFFFFFFu;
    XDestroyImage(grab);
    // The list's outline and its highlighted row (the selection, row 1).
    EXPECT_EQ(pixels[static_cast<size_t>(51) * width + 20], 0x888888u);
    EXPECT_EQ(pixels[static_cast<size_t>(51 + 20 + 10) * width + 115], 0x888888u);
    const std::string path = WriteScreenshotPng(pixels, width, height, "combo-box-x11.png");
    EXPECT_FALSE(path.empty());
    std::cout << "screenshot: " << path << "\n";

    const UI::Point row2 = Row(2);
    Move(row2.x, row2.y);
    Button(true);
    Button(false);
    ASSERT_TRUE(PumpUntil([&] { return combo->GetSelection() == std::optional<unsigned>(2); }));
    EXPECT_EQ(param.GetValue(), 2u);
    EXPECT_TRUE(PumpUntil([&] { return combo->GetPopupHost()->GetNativeWindow() == 0; }));
}

TEST_F(X11ComboBox, AClickOutsideTheListClosesItChoosingNothing)
{
    const UI::Point centre = ComboCentre();
    Move(centre.x, centre.y);
    Button(true);
    Button(false);
    ASSERT_TRUE(PumpUntil([&] { return ListShown(); }));
    // The point (280, 110) is inside the host window but right of the combo box's centre and above
    // its top edge at 130, so it hits neither the box nor the list.
    Move(100 + 180, 100 + 10);
    Button(true);
    Button(false);
    ASSERT_TRUE(PumpUntil([&] { return !combo->GetPopup()->IsOpen(); }));
    EXPECT_TRUE(PumpUntil([&] { return combo->GetPopupHost()->GetNativeWindow() == 0; }));
    EXPECT_EQ(combo->GetSelection(), std::optional<unsigned>(1));
    EXPECT_EQ(param.GetValue(), 1u);
}

TEST_F(X11ComboBox, APressDraggedOntoARowAndReleasedChoosesIt)
{
    const UI::Point centre = ComboCentre();
    Move(centre.x, centre.y);
    Button(true);
    ASSERT_TRUE(PumpUntil([&] { return ListShown(); }));
    // In steps, as a hand would: the rows follow once the pointer left the press.
    const UI::Point row3 = Row(3);
    // With the centre at y = 140 and row 3 at 221, the moves go through 145, 155 and so on to 215,
    // and the last one lands exactly on the row.
    for (int y = centre.y + 5; y < row3.y; y += 10)
        Move(row3.x, y);
    Move(row3.x, row3.y);
    // The button is released only after the highlight has reached row 3, which shows that the
    // queued moves were handled.
    ASSERT_TRUE(PumpUntil([&] { return combo->GetPopup()->GetHighlight() == std::optional<unsigned>(3); }));
    Button(false);
    ASSERT_TRUE(PumpUntil([&] { return combo->GetSelection() == std::optional<unsigned>(3); }));
    EXPECT_EQ(param.GetValue(), 3u);
    EXPECT_TRUE(PumpUntil([&] { return combo->GetPopupHost()->GetNativeWindow() == 0; }));
    // A capture left behind after the drag would keep sending mouse input to the old window.
    EXPECT_EQ(host->GetFrame()->GetCaptureWindow(), nullptr);
}

} // namespace
