/*
 * Checks the strokes that border styles produce and how two simple widgets use those borders. A
 * recording context notes each overridden drawing call before passing it on, so tests can compare
 * alphas and end points without searching pixels. Borders are drawn for an owner window, whose
 * alpha scales theirs, and the push button and the edit field choose a style through their "Border
 * Type" property. The last test draws the styles and both widgets onto one surface and writes it
 * out as a picture.
 */
#include "ui/controls/Borders.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "ui/composite/SimpleEdit.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/DIBSection.h"
#include "ui/core/MemoryDrawContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every stroke a renderer makes, as (kind, first point, alpha).
struct Strokes : UI::MemoryDrawContext {
    // For rectangles the two points are the top left and bottom right corners, both inclusive; for
    // a single pixel they are equal.
    struct Stroke {
        std::string kind;
        UI::Point from, to;
        uint32_t color;
        unsigned alpha;
    };
    Strokes() : UI::MemoryDrawContext("Strokes")
    {
        // The surface must be larger than the shapes under test, the widest of which is 100 by 20,
        // and the clip covers it completely.
        SetSize({120, 60});
        SetClipRect({0, 119, 0, 59});
    }
    // The overrides log first and then call the base class, so the pixels are still drawn while
    // the list shows what was asked for.
    void DrawLine(const UI::Point& from, const UI::Point& to, uint32_t color, bool aa, unsigned alpha) override
    {
        log.push_back({"line", from, to, color, alpha});
        UI::MemoryDrawContext::DrawLine(from, to, color, aa, alpha);
    }
    void DrawRect(const UI::Rect& r, int style, uint32_t color, unsigned alpha) override
    {
        // Style 1 means a filled rectangle; other values are logged as "rect".
        log.push_back({style == 1 ? "fill" : "rect", {r.left, r.top}, {r.right, r.bottom}, color, alpha});
        UI::MemoryDrawContext::DrawRect(r, style, color, alpha);
    }
    void DrawRoundRect(const UI::Rect& r, int corner, int style, uint32_t color, unsigned alpha) override
    {
        log.push_back({"roundfill", {r.left, r.top}, {r.right, r.bottom}, color, alpha});
        UI::MemoryDrawContext::DrawRoundRect(r, corner, style, color, alpha);
    }
    void DrawRoundRectFrame(const UI::Rect& r, int corner, int thickness, uint32_t color, unsigned alpha) override
    {
        log.push_back({"round", {r.left, r.top}, {r.right, r.bottom}, color, alpha});
        UI::MemoryDrawContext::DrawRoundRectFrame(r, corner, thickness, color, alpha);
    }
    void BlendPixel(const UI::Point& p, uint32_t color, unsigned alpha) override
    {
        log.push_back({"pixel", p, p, color, alpha});
        UI::MemoryDrawContext::BlendPixel(p, color, alpha);
    }
    // Keeps the drawing order, so a comparison also fails if the right strokes come in the wrong
    // sequence.
    std::vector<unsigned> Alphas() const
    {
        std::vector<unsigned> out;
        for (const Stroke& s : log)
            out.push_back(s.alpha);
        return out;
    }
    std::vector<Stroke> log;
};

// The owner has no parent, and its alpha is set by the tests. The alias below gives the tests the
// suite name Borders, while the class under test is reached as UI::Borders.
class BordersFixture : public TextFixture::Canvas {
protected:
    UI::Window owner {&frame, nullptr, "Owner"};
};

using Borders = BordersFixture;

} // namespace

TEST_F(Borders, StylesGradeTheirAlphaByColourAndOwner)
{
    using S = UI::Borders;
    // The colour's top byte is its own alpha and is multiplied by the owner's. An opaque colour
    // under an owner at 128 therefore gives a frame of 128, and 0x40FF0000 under an opaque owner
    // gives 0x40. The number of entries is the number of strokes, so an empty list means that
    // nothing may be drawn.
    struct Case {
        S::BorderStyle style;
        uint32_t color;
        uint8_t ownerAlpha;
        std::vector<unsigned> alphas;
    } cases[] = {
        // 128 x 220 / 255 = 110.4; the second line at full alpha.
        {S::kShadowFromTop, 0x80000000u, 255, {110, 128, 59, 15, 46, 13, 85, 28, 85, 28}},
        {S::kShadowFromTopLeft, 0xFF000000u, 255, {128, 64, 21, 21, 128, 64, 21, 21}},
        // The owner's 128: 39 x 128 / 255 = 19.6 inside, 6.0 outside, the frame at 128.
        {S::kRoundedRectShadowBottomRight, 0xFF000000u, 128, {128, 6, 20, 6, 20, 20}},
        {S::kRoundedRect, 0xFFFF0000u, 128, {128}},
        {S::kOutline, 0x40FF0000u, 255, {0x40}},
        {S::kNone, 0xFF000000u, 255, {}},
        // A style a layout made up draws nothing.
        {static_cast<S::BorderStyle>(6), 0xFF000000u, 255, {}},
        {static_cast<S::BorderStyle>(0xFFFFFFFFu), 0xFF000000u, 255, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.style));
        owner.SetAlpha(c.ownerAlpha);
        // With inclusive ends this is an area of 20 by 10 pixels.
        UI::Borders border(&owner, c.style, c.color, UI::Rect {0, 19, 0, 9});
        Strokes strokes;
        border.Draw(strokes);
        EXPECT_EQ(strokes.Alphas(), c.alphas);
        // Without a colour nothing, whatever the style.
        border.SetColor(std::nullopt);
        // A second recorder is needed because the first one still holds the strokes of the
        // coloured border.
        Strokes none;
        border.Draw(none);
        EXPECT_TRUE(none.log.empty());
    }
}

TEST_F(Borders, ShadowBottomRightGeometryAndNamesOncePerCanvas)
{
    UI::Borders border(&owner, UI::Borders::kRoundedRectShadowBottomRight, 0xFFFF0000u, UI::Rect {0, 39, 0, 19});
    Strokes strokes;
    border.Draw(strokes);
    // Guards the indexing below: one frame and five shadow strokes.
    ASSERT_EQ(strokes.log.size(), 6u);
    EXPECT_EQ(strokes.log[0].to, (UI::Point {37, 17})); // (L + R - 2, T + B - 2)
    EXPECT_EQ(strokes.log[1].from, (UI::Point {4, 19}));
    // The top byte 0x0c is 12. Under the owner at 128 in the test above, this stroke's alpha is 12
    // x 128 / 255 = 6.
    EXPECT_EQ(strokes.log[1].color, 0x0c000000u); // black whatever the colour
    EXPECT_EQ(strokes.log[5].from, (UI::Point {37, 17}));
    // Layout text reads and writes the style by name.
    UI::Borders second(&owner, UI::Borders::kNone, std::nullopt);
    // A border built without a rectangle covers its whole owner, here 100 by 100.
    EXPECT_EQ(second.GetRect(), (UI::Rect {0, 99, 0, 99}));
    const auto names = owner.GetSerializer().GetEnumValueNames("Border Style");
    // Two borders exist on this canvas by now, so a second registration of the names would show up
    // as more than six. The position of a name is the numeric value of its style.
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[2], "Shadow From Top");
    EXPECT_EQ(names[5], "Rounded Rect Shadow Bottom Right");
}

TEST_F(Borders, SimplePushButtonFillsAroundItsAlphaUpAndDown)
{
    UI::SimplePushButton button(&frame, nullptr, "Button", "OK", 0, "", false);
    EXPECT_FALSE(button.GetOnColor());
    EXPECT_EQ(button.GetProperty<UI::Borders::BorderStyle>("Border Type").ValueOr(UI::Borders::kNone),
              UI::Borders::kRoundedRectShadowBottomRight);
    // The fill's alpha lies 64 below the button's when up and 64 above when down, held within 0 to
    // 255. So 255 gives 191 up, and 150 gives 214 down, while 40 up would be negative and becomes
    // 0, and 255 down stays at 255. The border's own strokes number six with the shadow and one
    // without.
    struct Case {
        bool down;
        uint8_t alpha;
        unsigned fillAlpha;
        size_t strokes; // the fill, then the shadowed border up or the plain one down
    } cases[] = {{false, 255, 191, 7}, {true, 255, 255, 2}, {true, 150, 214, 2}, {false, 40, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        button.SetAlpha(c.alpha);
        // Holding the mouse capture is what makes the button draw as pressed, so no click has to
        // be simulated.
        if (c.down)
            frame.SetCaptureWindow(&button);
        else
            frame.ReleaseCapture();
        Strokes strokes;
        button.Draw(strokes);
        ASSERT_GE(strokes.log.size(), 2u);
        EXPECT_EQ(strokes.log[0].kind, "roundfill");
        EXPECT_EQ(strokes.log[0].color, 0xff888888u);
        EXPECT_EQ(strokes.log[0].alpha, c.fillAlpha);
        EXPECT_EQ(strokes.log[1].kind, "round");
        EXPECT_EQ(strokes.log.size(), c.strokes);
        // The frame ends at 99 - 2 and 19 - 2 in both states, so it does not jump when the shadow
        // goes away.
        EXPECT_EQ(strokes.log[1].to, (UI::Point {97, 17}));
    }
    frame.ReleaseCapture();
    button.SetAlpha(255);
    button.SetProperty<unsigned>("Color Fill Off", 0xFF2040C0u);
    Strokes strokes;
    button.Draw(strokes);
    EXPECT_EQ(strokes.log[0].color, 0xFF2040C0u);
    // With a fill colour set, the button draws it at full alpha even when up, instead of the 191
    // that the default fill gets.
    EXPECT_EQ(strokes.log[0].alpha, 255u);
}

TEST_F(Borders, SimpleEditClipsItsTextInsideAShadow)
{
    UI::SimpleEdit edit(&frame, nullptr, "Edit", "Text", false);
    EXPECT_EQ(edit.GetBorderColor(), 0xff000000u);
    EXPECT_EQ(edit.GetBackgroundColor(), 0xffffffffu);
    EXPECT_EQ(edit.GetColorProperty(), 0xff000000u);
    EXPECT_EQ(edit.GetTextChild()->GetBackgroundColor(), 0xffffffffu);
    EXPECT_EQ(edit.GetInset(), 0);
    edit.SetProperty<UI::Borders::BorderStyle>("Border Type", UI::Borders::kShadowFromTop);
    // A shadow takes two pixels on each side, while the border the field starts with takes none.
    EXPECT_EQ(edit.GetInset(), 2);
    edit.SetProperty<unsigned>("Background Color", 0xFFFFE0C0u);
    EXPECT_EQ(edit.GetTextChild()->GetBackgroundColor(), 0xFFFFE0C0u);

    // A text child over the whole field shows where the clip lies.
    struct ClipProbe : UI::Window {
        using Window::Window;
        // Paints nothing and just stores the clip in force when the parent draws its children.
        void Draw(UI::DrawContext& context) override { clip = context.GetClipRect(); }
        UI::Rect clip;
    };
    auto* probe = new ClipProbe(&frame, &edit, "Probe");
    probe->SetBounds(0, 0, 100, 20);
    Strokes strokes;
    edit.Draw(strokes);
    // The field covers 0 to 99 by 0 to 19, and the inset of 2 leaves 2 to 97 by 2 to 17.
    EXPECT_EQ(probe->clip, (UI::Rect {2, 97, 2, 17}));
    edit.SetProperty<UI::Borders::BorderStyle>("Border Type", UI::Borders::kOutline);
    // The same probe is drawn again and overwrites its clip, which now has to reach the edges
    // since an outline needs no inset.
    edit.Draw(strokes);
    EXPECT_EQ(probe->clip, (UI::Rect {0, 99, 0, 19}));
    EXPECT_EQ(edit.GetTextChild()->GetColorProperty(), 0xff000000u);
}

TEST_F(Borders, ScreenshotOfTheSixStylesAndTheSimpleWidgets)
{
    UI::MemoryDrawContext context("Borders surface");
    context.SetSize({260, 90});
    context.SetClipRect({0, 259, 0, 89});
    context.DrawRect({0, 259, 0, 89}, 1, 0xFFF0F0F0u, 255);
    for (int style = 0; style < 6; ++style) {
        // Owners draw their borders in their own coordinates, from (0, 0).
        UI::Borders border(&owner, static_cast<UI::Borders::BorderStyle>(style), 0xFF203040u, UI::Rect {0, 30, 0, 30});
        // The squares are 31 pixels wide and 40 apart, so style 1 starts at x 50 and style 5 at x
        // 210.
        context.SetOrigin({10 + 40 * style, 10});
        border.Draw(context);
    }
    // The loop leaves the origin at 210, 10; without this reset the panel and its children would
    // be drawn shifted.
    context.SetOrigin({0, 0});
    UI::Window panel(&frame, nullptr, "Panel");
    panel.SetBounds(0, 0, 260, 90);
    auto* button = new UI::SimplePushButton(&frame, &panel, "Button", "OK", 0, "", false);
    button->SetPosition(10, 55);
    auto* edit = new UI::SimpleEdit(&frame, &panel, "Edit", "Typed", false);
    edit->SetPosition(130, 55);
    edit->SetProperty<UI::Borders::BorderStyle>("Border Type", UI::Borders::kShadowFromTop);
    panel.Draw(context);
    const uint32_t* pixels = context.GetSurface()->Pixels();
    const int stride = context.GetSurface()->Stride();
    // Outline (style 1) at x 50; "None" leaves its square untouched.
    EXPECT_EQ(pixels[20 * stride + 50] & 0xFFFFFFu, 0x203040u);
    // The mask drops the alpha byte, so just the colour is compared with the ground filled in at
    // the start.
    EXPECT_EQ(pixels[10 * stride + 10] & 0xFFFFFFu, 0xF0F0F0u);
    // An empty string from the writer counts as a failure.
    EXPECT_NE(WriteScreenshotPng({pixels, pixels + stride * 90}, stride, 90, "borders.png"), "");
}
