/*
 * Tests a check box that is painted from images: which state image shows, where the images come
 * from, when the focus overlay covers them and what remains when an image is absent. The fixture
 * registers a node on the canvas under "tutorial" that hands out a bool parameter, and Make binds
 * a box to it through the key path "tutorial.show". A test changes the parameter, the pressed
 * state or the images, paints the box and reads the first pixel. Since the images are single solid
 * colours, that pixel tells which one was drawn.
 */
#include "ui/composite/PixmapCheckBox.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "ui/core/DIBits.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "support/PngFixture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The colours differ from one another and from black, so one pixel identifies the image and black
// is left to mean that nothing was drawn.
constexpr uint32_t kNormalOff = 0xFF404040u, kNormalOn = 0xFF20C020u, kPressedOff = 0xFF202020u,
                   kPressedOn = 0xFF108010u, kOverlay = 0xFFFFFFFFu;

std::shared_ptr<UI::DIBits> Solid(int w, int h, uint32_t color)
{
    return UI::DIBits::Create(w, h, color, true);
}

std::vector<uint8_t> SolidPng(int w, int h, uint32_t color)
{
    return PngFixture::Write(PngFixture::Rgba(w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), color)));
}

struct PixmapCheckBoxTest : TextFixture::Canvas {
    PixmapCheckBoxTest()
    {
        // std::any matches the exact type only, so the pointer is stored as the base type; an any
        // holding a BoolParamMemory* would fail a cast to BoolParam*.
        node.values["show"] = static_cast<Controller::BoolParam*>(&param);
        canvas.SetValueForKey("tutorial", static_cast<Controller::KeyValueCoding*>(&node));
    }
    // Takes the settings by value: the key path is set on this copy, and the caller's settings
    // stay without it.
    std::unique_ptr<UI::PixmapCheckBox> Make(UI::PixmapCheckBox::ImageSettings settings)
    {
        settings.keyPath = "tutorial.show";
        return std::make_unique<UI::PixmapCheckBox>(&frame, &panel, "Show At Start", settings);
    }
    // The first pixel drawn, or black when nothing was.
    static uint32_t Drawn(UI::PixmapCheckBox& box) { return PaintAlone(box)[0]; }

    struct Node : Controller::KeyValueCoding {
        std::map<String, std::any> values;
        std::any ValueForKey(const String& key) override
        {
            // find keeps the lookup from adding an entry, as values[key] would; an unknown key
            // yields an empty any.
            auto found = values.find(key);
            return found == values.end() ? std::any() : found->second;
        }
    } node;
    HeadlessWindows windows;
    UI::Window panel {&frame, nullptr, "Panel"};
    Controller::BoolParamMemory param {false};
};

TEST_F(PixmapCheckBoxTest, FolderFillsTheStateImagesNotGivenAndTheFirstSizesTheBox)
{
    ScratchFolder scratch {"pixmap-check-box", true};
    std::filesystem::create_directories(scratch.path / "Tutorial");
    scratch.Put("Tutorial/Normal_Unchecked.png", SolidPng(16, 14, kNormalOff));
    scratch.Put("Tutorial/Normal_Checked.png", SolidPng(16, 14, kNormalOn));
    scratch.Put("Tutorial/Pressed_Unchecked.png", SolidPng(16, 14, kPressedOff));
    scratch.Put("Tutorial/Pressed_Checked.png", SolidPng(16, 14, kPressedOn));
    UI::PixmapCheckBox::ImageSettings settings;
    settings.folder = "Tutorial/";
    // The file for this state is green and this image blue, so the last case shows which of the
    // two won.
    settings.pressedChecked = Solid(16, 14, 0xFF0000FFu); // given: kept over the file
    auto box = Make(settings);
    EXPECT_EQ(box->Width(), 16);
    EXPECT_EQ(box->Height(), 14);
    struct Case {
        bool checked, pressed;
        uint32_t pixel;
    } cases[] = {
        {false, false, kNormalOff}, {true, false, kNormalOn}, {false, true, kPressedOff}, {true, true, 0xFF0000FFu}};
    for (const Case& c : cases) {
        param.SetValue(c.checked);
        box->SetPressed(c.pressed);
        EXPECT_EQ(Drawn(*box), c.pixel) << c.checked << c.pressed;
    }
}

TEST_F(PixmapCheckBoxTest, PressShowsPressedUntilReleaseThenTheCheckedImage)
{
    // Positional, so the order counts: normal off, normal on, pressed off, pressed on, and no
    // overlay last.
    UI::PixmapCheckBox::ImageSettings settings {"",
                                                "",
                                                Solid(12, 12, kNormalOff),
                                                Solid(12, 12, kNormalOn),
                                                Solid(12, 12, kPressedOff),
                                                Solid(12, 12, kPressedOn),
                                                nullptr};
    auto box = Make(settings);
    EXPECT_EQ(box->GetController(), &param);
    const char* files[] = {"pixmap-check-box-off.png", "pixmap-check-box-off-pressed.png", "pixmap-check-box-on.png"};
    EXPECT_NE(WriteScreenshotPng(PaintAlone(*box), 12, 12, files[0]), "");
    box->OnMouseDown(TestMouse::Down({3, 3}, UI::MouseFlag::kLeft));
    EXPECT_EQ(Drawn(*box), kPressedOff);
    // The press changes only the look; the parameter flips on release, which is why the image
    // above is the pressed one of the unchecked state.
    EXPECT_FALSE(param.GetValue());
    EXPECT_NE(WriteScreenshotPng(PaintAlone(*box), 12, 12, files[1]), "");
    box->OnMouseUp(TestMouse::Up({3, 3}, UI::MouseFlag::kLeft));
    EXPECT_TRUE(param.GetValue());
    EXPECT_EQ(Drawn(*box), kNormalOn);
    EXPECT_NE(WriteScreenshotPng(PaintAlone(*box), 12, 12, files[2]), "");
    box->SetEnabled(false);
    EXPECT_NE(WriteScreenshotPng(PaintAlone(*box), 12, 12, "pixmap-check-box-on-disabled.png"), "");
}

TEST_F(PixmapCheckBoxTest, OverlayOnlyWithFocusAndItsIndicator)
{
    UI::PixmapCheckBox::ImageSettings settings;
    settings.normalUnchecked = Solid(10, 10, kNormalOff);
    // Opaque white, so it hides the image below wherever it is drawn.
    settings.focusOverlay = Solid(10, 10, kOverlay);
    auto box = Make(settings);
    struct Case {
        bool focused, indicator;
        uint32_t pixel;
    } cases[] = {
        {false, false, kNormalOff}, {false, true, kNormalOff}, {true, false, kNormalOff}, {true, true, kOverlay}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.focused << c.indicator);
        // Focus and its indicator are set on the frame, so each case gets a new one and inherits
        // nothing from the case before.
        UI::Frame fresh(&canvas);
        UI::Window host(&fresh, nullptr, "Host");
        UI::PixmapCheckBox focusable(&fresh, &host, "Box", settings);
        if (c.focused)
            fresh.SetFocusWindow(&focusable);
        if (c.indicator)
            fresh.ShowFocusIndicator();
        // Checks the set-up first, so that a wrong pixel cannot come from focus that never
        // arrived.
        ASSERT_EQ(focusable.IsFocused(), c.focused);
        EXPECT_EQ(Drawn(focusable), c.pixel);
    }
}

TEST_F(PixmapCheckBoxTest, MissingImagesKeepTheSizeAndDrawNothing)
{
    UI::PixmapCheckBox::ImageSettings none;
    none.folder = "Nowhere/";
    auto box = Make(none);
    EXPECT_EQ(box->Width(), 100); // the check box's size, kept
    EXPECT_EQ(box->Height(), 10);
    EXPECT_EQ(Drawn(*box), 0xFF000000u);

    UI::PixmapCheckBox::ImageSettings some;
    some.normalUnchecked = Solid(8, 8, kNormalOff);
    box->SetImages(some);
    EXPECT_EQ(box->Width(), 8);
    param.SetValue(true); // no checked image
    EXPECT_FALSE(box->CurrentImage());
    // A black pixel could also have been painted black, so the recorder checks that no rectangle
    // was drawn at all.
    TextFixture::Recorder recorder;
    box->Draw(recorder);
    EXPECT_TRUE(recorder.rects.empty()); // not the plain check box either
    EXPECT_EQ(Drawn(*box), 0xFF000000u);
}

} // namespace
