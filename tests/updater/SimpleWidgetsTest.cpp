/*
 * Checks the updater's small widgets by painting them without a screen and reading single pixels,
 * and by asking them for their geometry and state. Each test builds its widgets on the fixture's
 * canvas and frame. A Painted keeps the widget as it stood when the Painted was made, so size,
 * range and colours are set first and a later change needs a new one. Tests that need pictures
 * write them to the scratch folder before the widget that names them is built. One test paints
 * nothing and checks which widgets the canvas's factory makes and which come from the updater's
 * table alone.
 */
#include "updater/widgets/SimpleWidgets.h"
#include "updater/widgets/SimpleScrollBar.h"
#include "updater/widgets/SimpleWidgetTable.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TestFonts.h"
#include "Canvas/UI/support/TextFixture.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/VirtualKeys.h"

#include "support/PngFixture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// What a pixel reads where the widget has drawn nothing, which lets a probe tell a bare margin
// from the track.
constexpr uint32_t kBlack = 0xFF000000u;

struct SimpleWidgets : testing::Test {
    // Writes a picture of one flat colour, so a single pixel tells which picture was drawn there.
    // The name carries its folders, such as UI/png, and they are made first.
    void PutImage(const std::string& name, int width, int height, uint32_t color)
    {
        std::filesystem::create_directories((scratch.path / name).parent_path());
        scratch.Put(name, PngFixture::Write(
                              PngFixture::Rgba(width, height, std::vector<uint32_t>(size_t(width * height), color))));
    }

    HeadlessWindows windows;
    // The frame points at the canvas, so the canvas is declared before it: members are destroyed
    // in reverse order and the frame goes first.
    UI::Canvas canvas {"Updater", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    ScratchFolder scratch {"simple-widgets", true};
};

TEST_F(SimpleWidgets, PlainBarsDrawTheirTrackAndThumbInsideAThreePixelMargin)
{
    const uint32_t kTrack = UI::SimpleScrollBar::kTrackFallback, kThumb = UI::SimpleScrollBar::kThumbFallback;
    // 100 pixels of track, a fifth of it shown: a thumb of 20 at position 0.
    UI::SimpleScrollBar vertical(&frame, nullptr, "V", 1, UI::SimpleScrollBar::kPlainLook);
    vertical.SetSize(12, 104);
    // A page of 25 on top of 100 positions is 25 of 125, the fifth that makes 20 pixels. Taken as
    // 25 of 100 it would make 25.
    vertical.SetRange(0, 99, 0, 25);
    ASSERT_EQ(vertical.GetCurrentThumbLength(), 20);
    const Painted v(vertical);
    v.Save("simple-scroll-bar.png");
    // The probes sit in pairs on either side of an edge. Across the bar the track covers 3 to 8 of
    // the 12 pixels; along it the thumb covers 2 to 21, which is 20 pixels, and the track ends at
    // 101.
    const struct {
        int x, y;
        uint32_t color;
    } probes[] = {{2, 50, kBlack}, {3, 50, kTrack}, {8, 50, kTrack}, {9, 50, kBlack},  {5, 1, kBlack},
                  {5, 2, kThumb},  {5, 21, kThumb}, {5, 22, kTrack}, {5, 101, kTrack}, {5, 102, kBlack}};
    for (const auto& p : probes)
        EXPECT_EQ(v.At(p.x, p.y), p.color) << p.x << "," << p.y;

    UI::SimpleScrollBar horizontal(&frame, nullptr, "H", 0, UI::SimpleScrollBar::kPlainLook);
    EXPECT_EQ(horizontal.Height(), 12);
    horizontal.SetSize(104, 12);
    horizontal.SetRange(0, 99, 99, 25);
    const Painted h(horizontal);
    EXPECT_EQ(h.At(50, 2), kBlack);
    EXPECT_EQ(h.At(50, 3), kTrack);
    EXPECT_EQ(h.At(101, 8), kThumb); // at the far end
    // The track ends at 101, so a thumb of 20 pushed to the end starts at 101 - 20 + 1 = 82, and
    // 81 is still track.
    EXPECT_EQ(h.At(82, 8), kThumb);
    EXPECT_EQ(h.At(81, 8), kTrack);

    // The palette's colours when it has them; no thumb without a range.
    canvas.SetPaletteColor(String("SliderColor"), 0xFF102030u);
    // A maximum below the minimum makes the range empty. The bar was built before the palette had
    // its colour, so the colour must not be fixed at construction.
    vertical.SetRange(0, -1, 0, 25);
    EXPECT_EQ(vertical.GetCurrentThumbLength(), 0);
    const Painted bare(vertical);
    // This spot was thumb and the next one track; with the thumb gone both show the palette's
    // colour.
    EXPECT_EQ(bare.At(5, 2), 0xFF102030u);
    EXPECT_EQ(bare.At(5, 101), 0xFF102030u);
}

TEST_F(SimpleWidgets, SkinnedBarsTakeTheirGeometryFromTheirPictures)
{
    const uint32_t kArrow = 0xFFC02020u, kCap = 0xFF20C020u, kFill = 0xFF2020C0u, kThumbCap = 0xFFC0C020u,
                   kThumbFill = 0xFF20C0C0u;
    // Both arrows share a colour, as do both caps of the track and of the thumb, so the probes
    // below check where a piece lies and not which of the pair it is.
    PutImage("UI/png/ScrollBar_ArrowUp.png", 10, 8, kArrow);
    PutImage("UI/png/ScrollBar_ArrowDown.png", 10, 8, kArrow);
    PutImage("UI/png/ScrollBar_TrackTop.png", 10, 3, kCap);
    PutImage("UI/png/ScrollBar_TrackBottom.png", 10, 3, kCap);
    PutImage("UI/png/ScrollBar_TrackVFill.png", 10, 1, kFill);
    PutImage("UI/png/ScrollBar_ThumbTop.png", 6, 4, kThumbCap);
    PutImage("UI/png/ScrollBar_ThumbBottom.png", 6, 4, kThumbCap);
    PutImage("UI/png/ScrollBar_ThumbVFill.png", 6, 1, kThumbFill);
    UI::SimpleScrollBar bar(&frame, nullptr, "V", 1, UI::SimpleScrollBar::kSkinnedLook);
    // The width comes from the 10-pixel pictures before any SetSize, so they must be in place when
    // the bar is built.
    EXPECT_EQ(bar.Width(), 10);
    bar.SetSize(10, 124);
    // The two thumb caps of 4 pixels each, with no fill between them.
    EXPECT_EQ(bar.GetMinimumThumbLength(), 8);
    // The arrow's 8 pixels, a gap of 1 and the cap's 3 put the track's start at 12, and the same
    // from the other end puts its last pixel at 124 - 12 - 1 = 111. These edges are inclusive: 12
    // to 111 is 100 pixels.
    const UI::Rect track = bar.GetTrackRect();
    EXPECT_EQ((std::vector<int> {track.left, track.right, track.top, track.bottom}),
              (std::vector<int> {0, 9, 12, 111}));
    const UI::Rect down = bar.GetIncrementButtonRect();
    EXPECT_EQ((std::vector<int> {down.left, down.right, down.top, down.bottom}), (std::vector<int> {0, 9, 116, 123}));
    bar.SetRange(0, 99, 0, 25); // a thumb of 20 at the track's start
    ASSERT_EQ(bar.GetCurrentThumbLength(), 20);
    const Painted p(bar);
    p.Save("simple-scroll-bar-skinned.png");
    // The thumb runs from 12 to 31: a cap to 15, fill from 16 to 27, a cap from 28. Its pictures
    // are 6 wide on a bar of 10, which leaves 2 pixels on each side. The black rows at 8 and 115
    // are the gaps beside the arrows.
    const struct {
        int x, y;
        uint32_t color;
    } probes[] = {{0, 0, kArrow},     {0, 7, kArrow},     {0, 8, kBlack},      {0, 9, kCap},        {0, 11, kCap},
                  {0, 12, kFill},     {0, 111, kFill},    {0, 112, kCap},      {0, 114, kCap},      {0, 115, kBlack},
                  {0, 116, kArrow},   {1, 20, kFill}, // the thumb lies across 2..7
                  {2, 12, kThumbCap}, {2, 15, kThumbCap}, {2, 16, kThumbFill}, {2, 27, kThumbFill}, {2, 28, kThumbCap},
                  {7, 31, kThumbCap}, {2, 32, kFill}};
    for (const auto& probe : probes) {
        const uint32_t got = p.At(probe.x, probe.y);
        if (probe.color == kThumbCap || probe.color == kThumbFill) {
            // Drawn fainter over the track: neither its own colour nor the track's.
            EXPECT_NE(got, probe.color) << probe.x << "," << probe.y;
            EXPECT_NE(got, kFill) << probe.x << "," << probe.y;
        } else {
            EXPECT_EQ(got, probe.color) << probe.x << "," << probe.y;
        }
    }
}

TEST_F(SimpleWidgets, TheUpdatersCanvasTakesFiveCreatorsOfTheTable)
{
    // Has to come before the view is built, so that the bars the view gets are made by these
    // creators.
    Updater::InstallUpdaterWidgetCreators(canvas);
    UI::ScrollView view(&frame, nullptr, "List", UI::ScrollView::kVerticalList, UI::ScrollView::kAlways,
                        UI::ScrollView::kAlways);
    for (UI::ScrollBar* bar : {view.GetHorizontalBar(), view.GetVerticalBar()}) {
        auto* simple = dynamic_cast<UI::SimpleScrollBar*>(bar);
        ASSERT_NE(simple, nullptr);
        EXPECT_EQ(simple->GetLook(), UI::SimpleScrollBar::kPlainLook);
    }
    EXPECT_EQ(view.GetVerticalBar()->Width(), 12);
    EXPECT_EQ(view.GetHorizontalBar()->Height(), 12);

    const UI::DefaultWidgetFactory& factory = canvas.GetDefaultWidgetFactory();
    UI::Window root(&frame, nullptr, "Root");
    // These three have creators in the table but not on the updater's canvas, where asking for one
    // gives null. Code that uses this factory must expect that.
    EXPECT_EQ(factory.CreateCheckBox(&frame, &root, "Box", "Label"), nullptr);
    EXPECT_EQ(factory.CreateToolTip(&frame), nullptr);
    EXPECT_EQ(factory.CreateSplitter(&frame, &root, "Split", 1, 2), nullptr);
    EXPECT_NE(dynamic_cast<UI::PushButton*>(factory.CreatePushButton(&frame, &root, "OK", "OK")), nullptr);
    EXPECT_NE(dynamic_cast<UI::ComboBox*>(factory.CreateComboBox(&frame, &root, "Combo", "Pick", 0)), nullptr);

    // The program's table holds the rest.
    const UI::DefaultWidgetFactory& table = Updater::SimpleWidgetTable();
    EXPECT_NE(dynamic_cast<UI::SimpleCheckBox*>(table.CreateCheckBox(&frame, &root, "Box", "Label")), nullptr);
    auto* splitter = dynamic_cast<UI::SimpleSplitter*>(table.CreateSplitter(&frame, &root, "Split", 3, 4));
    ASSERT_NE(splitter, nullptr);
    // Packs both numbers into one check: 3 and 4 give 34, and swapped they would give 43.
    EXPECT_EQ(splitter->GetFirst() * 10 + splitter->GetSecond(), 34);
    // The tip is created without a parent window, unlike the widgets made under root, so the test
    // owns it.
    std::unique_ptr<UI::Window> tip(table.CreateToolTip(&frame));
    EXPECT_NE(dynamic_cast<UI::SimpleToolTip*>(tip.get()), nullptr);
    // The table has gaps of its own: a widget it does not offer comes back as null.
    EXPECT_EQ(table.CreateEditBox(&frame, &root, "Edit"), nullptr);
    EXPECT_EQ(table.CreateSlot9(), nullptr);
}

TEST_F(SimpleWidgets, ABannerBackgroundShowsItsColourAroundItsPicture)
{
    const uint32_t kColor = 0xFF405060u, kPicture = 0xFFE0A000u;
    PutImage("UI/png/banner.png", 20, 10, kPicture);
    UI::SimpleBannerBG plain(&frame, nullptr, "Plain", kColor, String(""));
    plain.SetSize(40, 30);
    EXPECT_EQ(Painted(plain).At(5, 5), kColor);
    UI::SimpleBannerBG banner(&frame, nullptr, "Banner", kColor, String("UI/png/banner.png"));
    banner.SetSize(40, 30);
    const Painted p(banner);
    // The picture keeps its 20 by 10 pixels at the top left and is not stretched to 40 by 30: (19,
    // 9) is its last pixel, and the next two probes lie just past its right and bottom edges.
    EXPECT_EQ(p.At(0, 0), kPicture);
    EXPECT_EQ(p.At(19, 9), kPicture);
    EXPECT_EQ(p.At(20, 5), kColor);
    EXPECT_EQ(p.At(5, 10), kColor);
    // The property names the picture, as a layout sets it.
    EXPECT_TRUE(plain.SetProperty<String>("Image", String("UI/png/banner.png")));
    // The same spot showed the plain colour above, so the picture set on a finished widget
    // replaces it at the next paint.
    EXPECT_EQ(Painted(plain).At(5, 5), kPicture);
}

TEST_F(SimpleWidgets, AToolTipFramesItsLinesTwoPixelsApart)
{
    TestFonts::PrivateFolder fonts;
    const auto font = std::make_shared<UI::Font>(&canvas, TextFixture::Mono());
    // Set before the tip is built and measured, as the sizes expected below are worked out from
    // this font's line height.
    canvas.SetFont(0, font);
    UI::SimpleToolTip tip(&frame);
    // Without wrapping the tip has just the two lines its text breaks into, and its width follows
    // the longer one.
    tip.SetWrap(false);
    const int h = font->GetLineHeight();
    tip.SetText("Update\nAvailable");
    // From the top: 2 pixels, a line, 2 between the lines, a line and 2 at the bottom, which is 2h
    // + 6. The second line therefore starts at 2 + h + 2 = h + 4, as the recorder confirms.
    EXPECT_EQ(tip.Height(), 2 * h + 6);
    EXPECT_EQ(tip.Width(), tip.GetMaxLineWidth() + 8);
    TextFixture::Recorder recorder;
    tip.Draw(recorder);
    ASSERT_EQ(recorder.texts.size(), 2u);
    EXPECT_EQ((std::vector<int> {recorder.texts[0].at.x, recorder.texts[0].at.y, recorder.texts[1].at.y}),
              (std::vector<int> {4, 2, h + 4}));
    const Painted p(tip);
    p.Save("simple-tool-tip.png");
    EXPECT_EQ(p.At(0, 0), UI::SimpleToolTip::kFrame);
    EXPECT_EQ(p.At(tip.Width() - 1, tip.Height() - 1), UI::SimpleToolTip::kFrame);
    // One pixel in from the corner is already fill, so the frame is one pixel thick.
    EXPECT_EQ(p.At(1, 1), UI::SimpleToolTip::kFill);
}

TEST_F(SimpleWidgets, ACheckBoxIgnoresKeysAndFadesWhenDisabled)
{
    UI::SimpleCheckBox box(&frame, nullptr, "Box", "Don't ask again");
    box.SetColor(0xFFFFFFFFu);
    box.SetSize(120, 14);
    // Checked before the keys are sent, so that a key which toggled the box would show in the
    // check after the loop.
    box.SetChecked(true);
    EXPECT_TRUE(box.GetFocusRect().IsEmpty());
    // Both Enter keys, the keypad's and the main one. Each handler has to return false, which
    // reports the key as not handled.
    for (int key : {UI::VirtualKey::kKeypadEnter, 0x0D}) {
        EXPECT_FALSE(box.OnKeyDown(key, 0, 0));
        EXPECT_FALSE(box.OnChar(key, 0, 0));
        EXPECT_FALSE(box.OnKeyUp(key, 0));
    }
    EXPECT_TRUE(box.IsChecked());

    const Painted enabled(box);
    box.SetEnabled(false);
    // Disabling takes 110 off the full alpha and leaves 145, faint but still visible, hence the
    // check below that the pixels are not black.
    EXPECT_EQ(box.GetAlpha(), 255 - 110);
    const Painted disabled(box);
    // White on black: the fainter, the darker.
    for (const auto& [x, y] : {std::pair {0, 0}, std::pair {7, 7}}) {
        // The lowest byte is enough to compare, since white faded over black is a grey with equal
        // channels.
        EXPECT_LT(disabled.At(x, y) & 0xFFu, enabled.At(x, y) & 0xFFu) << x << "," << y;
        EXPECT_NE(disabled.At(x, y), kBlack);
    }
    box.SetEnabled(true);
    EXPECT_EQ(box.GetAlpha(), 255);
}

TEST_F(SimpleWidgets, ASplitterIsFlatGrey)
{
    UI::SimpleSplitter splitter(&frame, nullptr, "Split", 0, 0);
    splitter.SetSize(5, 40);
    EXPECT_EQ(Painted(splitter).At(2, 20), 0xFFA0A0A0u);
}

} // namespace
