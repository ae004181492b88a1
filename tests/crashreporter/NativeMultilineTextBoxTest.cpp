#include "crashreporter/NativeMultilineTextBox.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/TestFonts.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace W = Platform::Window;

namespace {

// A comment box at (20, 30) in a frame over a window at (100, 50) on the screen.
class NativeMultilineTextBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }

    NativeMultilineTextBoxTest()
    {
        W::WindowDescription description;
        description.rect = {100, 499, 50, 349};
        window = windows->CreateWindow(description, [](W::Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });
        windows->ShowWindow(window, true, true);
        frame = std::make_unique<UI::Frame>(&canvas, window);
        box = std::make_unique<UI::NativeMultilineTextBox>(frame.get(), nullptr, "Comments");
        box->SetBounds(20, 30, 200, 80);
    }
    ~NativeMultilineTextBoxTest() override
    {
        box.reset();
        frame.reset();
        windows->DestroyWindow(window);
    }

    HeadlessWindows windows;
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"NativeMultilineTextBoxTest"};
    W::Handle window = 0;
    std::unique_ptr<UI::Frame> frame;
    std::unique_ptr<UI::NativeMultilineTextBox> box;
};

TEST_F(NativeMultilineTextBoxTest, TheBoxAppearsOverItsWindowAtTheFirstDraw)
{
    EXPECT_EQ(box->GetControl(), 0u);
    PaintAlone(*box);
    const W::Handle control = box->GetControl();
    ASSERT_NE(control, 0u);
    EXPECT_EQ(windows->GetParent(control), window);
    EXPECT_TRUE(windows->IsWindowVisible(control));
    const W::Rect placed = windows->GetClientRect(control);
    EXPECT_EQ(placed.left, 120);
    EXPECT_EQ(placed.top, 80);
    EXPECT_EQ(placed.Width(), 200);
    EXPECT_EQ(placed.Height(), 80);

    // It moves and grows with the window that holds its place.
    box->SetBounds(40, 10, 250, 120);
    const W::Rect moved = windows->GetClientRect(control);
    EXPECT_EQ(moved.left, 140);
    EXPECT_EQ(moved.top, 60);
    EXPECT_EQ(moved.Width(), 250);
    EXPECT_EQ(moved.Height(), 120);
    // Drawn again, nothing is made anew.
    PaintAlone(*box);
    EXPECT_EQ(box->GetControl(), control);
}

TEST_F(NativeMultilineTextBoxTest, TypedTextComesBackAsUtf8)
{
    EXPECT_FALSE(box->GetText().IsNull());
    EXPECT_TRUE(box->GetText().IsEmpty());
    PaintAlone(*box);
    EXPECT_FALSE(box->GetText().IsNull());
    for (const char16_t c : std::u16string(u"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600"))
        windows->Send(box->GetControl(), W::WM_CHAR, c, 0);
    EXPECT_EQ(std::string(box->GetText().CStr()), "Gr\xc3\xbc\xc3\x9f"
                                                  "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80");
}

} // namespace
