/*
 * Draws into an in-memory surface and checks single 0xAARRGGBB words, covering fills, outlines,
 * lines, rounded rectangles, images and the copy to a window. The Surface fixture fills its 20 x
 * 20 pixels with one colour, lets a test draw, and reports through Changed which pixels differ.
 * Coordinates pass through the origin first and are then cut by the clip, which is itself in
 * surface coordinates. Fills and edges round differently, so expected values are worked out per
 * rule, and one randomized test compares fills with a slow per-pixel reference.
 */
#include "ui/core/MemoryDrawContext.h"

#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using UI::Point;
using UI::Rect;

// A small surface filled with one colour; Changed lists the pixels that differ from it.
struct Surface : ::testing::Test {
    explicit Surface(int width = 20, int height = 20, uint32_t fill = 0xFF808080u)
    {
        context.SetSize({width, height});
        Fill(fill);
    }
    // The colour also becomes the background that Changed compares with, so a test can refill
    // halfway and start counting from nothing. The words are written straight into the surface,
    // past clip and origin.
    void Fill(uint32_t color)
    {
        background = color;
        auto& s = *context.GetSurface();
        std::fill_n(s.Pixels(), s.Stride() * s.Height(), color);
    }
    // There is no range check: x and y must lie on the surface, and the surface must have pixels.
    uint32_t At(int x, int y) const
    {
        const auto& s = *context.GetSurface();
        return s.Pixels()[y * s.Stride() + x];
    }
    // A pixel drawn in exactly the background colour counts as unchanged, so tests pick drawing
    // colours that differ from the fill.
    std::set<std::pair<int, int>> Changed() const
    {
        std::set<std::pair<int, int>> changed;
        const auto& s = *context.GetSurface();
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                if (At(x, y) != background)
                    changed.insert({x, y});
        return changed;
    }

    UI::MemoryDrawContext context {"Test"};
    uint32_t background = 0;
};

TEST_F(Surface, StateFollowsSizeClipAndPresent)
{
    UI::MemoryDrawContext fresh("Fresh");
    EXPECT_EQ(fresh.GetSize(), (UI::Size {-1, -1}));
    EXPECT_TRUE(fresh.GetClipRect().IsEmpty());
    fresh.DrawRect({0, 5, 0, 5}, 1, 0xFFFFFF, 255); // no surface: nothing, no crash
    fresh.SetSize({4, 3});
    // Index 11 is the last pixel of the 4 x 3 surface: 2 x 4 + 3.
    EXPECT_EQ(fresh.GetSurface()->Pixels()[11], 0xFF000000u); // new surfaces are opaque black
    fresh.Clear();
    EXPECT_EQ(fresh.GetSurface()->Pixels()[11], 0u);

    context.SetOrigin({10, 10});
    context.SetClipRect({0, 9, 0, 9}); // surface coordinates: the origin does not apply
    EXPECT_EQ(context.GetClipRect(), (Rect {0, 9, 0, 9}));
    context.DrawRect({0, 9, 0, 9}, 1, 0xFF0000, 255); // lands on 10..19: clipped away
    EXPECT_TRUE(Changed().empty());

    context.SetOrigin({0, 0});
    // Presenting resets the size to -1 x -1 but keeps the surface and the clip, which is why the
    // next draw still lands and At can still read it.
    context.Present({}, 0);
    EXPECT_EQ(context.GetSize(), (UI::Size {-1, -1}));
    context.DrawRect({0, 0, 0, 0}, 1, 0xFF0000, 255); // the clip set before still holds
    EXPECT_EQ(At(0, 0), 0xFFFF0000u);
    // With the size reset, a new clip is cut against nothing and becomes empty, unlike the older
    // clip that was left in place.
    context.SetClipRect({0, 19, 0, 19});
    EXPECT_TRUE(context.GetClipRect().IsEmpty());

    UI::MemoryDrawContext huge("Huge");
    huge.SetSize({1 << 16, 1 << 15}); // 2^31 words: a surface without pixels
    EXPECT_EQ(huge.GetSurface()->Pixels(), nullptr);
    huge.DrawRect({0, 99, 0, 99}, 1, 0, 128);
    // Without pixels the draw above does nothing, and the grabbed bitmap reports width -1 in place
    // of a copy.
    EXPECT_EQ(huge.GrabBitmap()->Width(), -1);
}

TEST_F(Surface, FillsAndSingleLinesUseTheSpanRule)
{
    struct Case {
        const char* name;
        uint32_t under;
        uint32_t color;
        unsigned alpha;
        uint32_t expected;
    };
    const Case cases[] = {
        {"alpha 0 darkens white by 255/256", 0xFFFFFFFFu, 0x000000, 0, 0xFFFEFEFEu},
        {"alpha 0 leaves 0x80 (127.5 to the even 128)", 0xFF808080u, 0x000000, 0, 0xFF808080u},
        {"alpha 255 sets the colour opaque", 0x00123456u, 0x00ABCDEFu, 255, 0xFFABCDEFu},
        // 200 x 200 / 256 = 156.25 -> 156, plus 255 x 56 / 255 = 56; alpha 16 + 56.
        {"translucent", 0x10C8C8C8u, 0xFFFFFF, 56, 0x48D4D4D4u},
        {"alpha saturates", 0xF0000000u, 0xFF0000, 128, 0xFF800000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three different calls reduce to the same single pixel and must give the same word, since
        // they share one blending rule.
        for (int kind = 0; kind < 3; ++kind) {
            Fill(c.under);
            // Rect lists left, right, top, bottom with inclusive edges, so {2, 2, 3, 3} is the one
            // pixel at x 2, y 3.
            if (kind == 0)
                context.DrawRect({2, 2, 3, 3}, 1, c.color, c.alpha);
            else if (kind == 1)
                context.DrawLine({2, 3}, {2, 3}, c.color, false, c.alpha); // one pixel
            else
                context.DrawRoundRect({2, 2, 3, 3}, 0, 1, c.color, c.alpha); // corner 0: a plain fill
            EXPECT_EQ(At(2, 3), c.expected) << "kind " << kind;
            // Where the expected word equals the one below it, as for alpha 0 on 0x80, nothing
            // counts as changed; otherwise exactly one pixel may differ.
            EXPECT_EQ(Changed().size(), c.expected == c.under ? 0u : 1u);
        }
    }
}

// The span rule written out per pixel; the fill works on several pixels at a time.
uint32_t ReferenceSpan(uint32_t d, uint32_t color, unsigned a)
{
    if (a == 255)
        return color | 0xFF000000u;
    // Alpha 0 uses weight 255 and not 256, so a fully transparent fill still darkens bright pixels
    // slightly.
    const double w = a == 0 ? 255 : 256 - a;
    // The alpha bytes are added, not blended, and stop at 255: 0xF0 + 128 = 368 becomes 0xFF.
    uint32_t out = std::min(255u, (d >> 24) + a) << 24;
    for (int shift : {0, 8, 16}) {
        const unsigned dc = (d >> shift) & 255, sc = (color >> shift) & 255;
        const double exact = dc * w / 256.0;
        double rounded = std::floor(exact);
        // Rounds to nearest with ties to even: 127.5 has the odd floor 127 and goes up to 128,
        // while 126.5 stays at 126.
        if (exact - rounded > 0.5 || (exact - rounded == 0.5 && std::fmod(rounded, 2.0) != 0))
            rounded += 1;
        // The source part is truncated, not rounded, and the sum can pass 255: white on white at
        // alpha 128 gives 128 + 128 = 256, which is clamped to 255.
        out |= std::min(255u, static_cast<unsigned>(rounded) + sc * a / 255) << shift;
    }
    return out;
}

TEST(MemoryDrawContext, FillsEqualThePerPixelRuleAnywhere)
{
    // The fixed seed makes every run draw the same sequence, so a failing round can be repeated.
    std::mt19937 random(21);
    UI::MemoryDrawContext context("Fill");
    // A width of 37 does not divide into even groups of pixels, so spans also end in leftovers.
    // The indexing below relies on rows being 37 words apart.
    context.SetSize({37, 9});
    uint32_t* pixels = context.GetSurface()->Pixels();
    for (int round = 0; round < 400; ++round) {
        std::vector<uint32_t> before(37 * 9);
        for (uint32_t& p : before)
            p = random();
        std::copy(before.begin(), before.end(), pixels);
        // Columns run from -4 to 40 and rows from -2 to 10, so rectangles hang over every side.
        // Left may also exceed right, or top exceed bottom, and such a rectangle must draw
        // nothing.
        const Rect rect {static_cast<int>(random() % 45) - 4, static_cast<int>(random() % 45) - 4,
                         static_cast<int>(random() % 13) - 2, static_cast<int>(random() % 13) - 2};
        // A quarter of the rounds force alpha to 0 or 255, the two values with a rule of their
        // own, which plain random numbers would seldom hit.
        const unsigned alpha = random() % 4 == 0 ? (random() % 2 ? 0u : 255u) : random() % 256;
        const uint32_t color = random();
        // Moving the clip by up to four pixels on either side shifts where a span starts and ends.
        context.SetClipRect({static_cast<int>(random() % 5), 36 - static_cast<int>(random() % 5), 0, 8});
        const Rect clip = context.GetClipRect();
        context.DrawRect(rect, 1, color, alpha);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 37; ++x) {
                const uint32_t d = before[static_cast<size_t>(y) * 37 + x];
                // Outside the rectangle or the clip the old word must survive untouched, so a fill
                // that writes a whole group of pixels past its end is caught. The colour's random
                // top byte is masked off, as it must not affect the result.
                const bool inside = rect.Contains({x, y}) && clip.Contains({x, y});
                ASSERT_EQ(pixels[y * 37 + x], inside ? ReferenceSpan(d, color & 0xFFFFFFu, alpha) : d)
                    << "round " << round << " at " << x << "," << y << " alpha " << alpha;
            }
        }
    }
}

TEST_F(Surface, OutlinesDrawOnlyEdgesInsideTheClip)
{
    context.SetClipRect({0, 4, 0, 19});
    context.DrawRect({0, 9, 0, 9}, 0, 0xFFFFFF, 255);
    std::set<std::pair<int, int>> expected;
    for (int x = 0; x <= 4; ++x) {
        expected.insert({x, 0});
        expected.insert({x, 9});
    }
    // The left column is at x = 0, inside the clip. The right one would be at x = 9, and it must
    // be dropped, not moved to the clip's edge.
    for (int y = 0; y <= 9; ++y)
        expected.insert({0, y});
    EXPECT_EQ(Changed(), expected); // no right column at x = 4

    // Translucent: corners are blended once (edge rule, weight 256 - a).
    Fill(0xFF000000u);
    context.SetClipRect({0, 19, 0, 19});
    // The outline of a 3 x 3 square has eight pixels. A corner blended by both its row and its
    // column would come out as (100 x 255 + 156 x 100 + 128) >> 8 = 161 instead of 100.
    context.DrawRect({1, 3, 1, 3}, 0, 0xFFFFFF, 100);
    EXPECT_EQ(At(1, 1), 0xFF646464u); // (100 x 255 + 128) >> 8 = 100
    EXPECT_EQ(At(3, 2), 0xFF646464u);
    EXPECT_EQ(At(2, 2), 0xFF000000u);
    EXPECT_EQ(Changed().size(), 8u);
}

TEST_F(Surface, ExtremeGeometryIsClippedWithoutOverflow)
{
    // The width of this rectangle is 2^32, more than an int can hold, and adding an origin of
    // INT32_MAX or INT32_MIN would overflow too. Coordinates therefore have to be widened or cut
    // before the arithmetic.
    const Rect all {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX};
    for (const Point origin : {Point {0, 0}, Point {INT32_MAX, INT32_MAX}, Point {INT32_MIN, INT32_MIN}}) {
        // Nothing is asserted inside this loop: the calls just have to return without crashing or
        // writing outside the surface.
        context.SetOrigin(origin);
        context.DrawRect(all, 0, 0xFFFFFF, 255);
        context.DrawRect(all, 1, 0xFFFFFF, 100);
        context.DrawRoundRect(all, INT32_MAX, 1, 0xFFFFFF, 100);
        context.DrawRoundRectFrame(all, 50, INT32_MAX, 0xFFFFFF, 100);
        context.DrawDottedLine(false, 3, INT32_MIN, INT32_MAX, 0xFFFFFF, 255);
        context.BlendPixel({INT32_MAX, INT32_MIN}, 0xFFFFFF, 255);
    }
    context.SetOrigin({0, 0});
    Fill(0xFF000000u);
    context.DrawRect(all, 1, 0xFFFFFF, 255);
    // With the origin back at zero, the same rectangle covers the full 20 x 20 surface.
    EXPECT_EQ(Changed().size(), 400u);
}

TEST_F(Surface, LinesStepAndDotsKeepTheirPhase)
{
    // y rises by 1/3 per column, so 0, 0.33, 0.67, 1 round to rows 0, 0, 1, 1.
    context.DrawLine({0, 0}, {3, 1}, 0xFFFFFF, false, 255);
    EXPECT_EQ(Changed(), (std::set<std::pair<int, int>> {{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    Fill(0xFF808080u);
    // Fills with alpha 0 darken what they cover, but a longer line with alpha 0 must leave the
    // surface as it is.
    context.DrawLine({0, 0}, {5, 5}, 0xFFFFFF, false, 0); // alpha 0 draws nothing
    EXPECT_TRUE(Changed().empty());

    context.SetClipRect({3, 19, 0, 19});
    // Dots sit at even distances from the line's start, here 0, 2, 4, 6, 8. The clip starts at 3,
    // and the first visible dot stays at 4; counting from the clip would give 3, 5, 7, 9.
    context.DrawDottedLine(false, 2, 0, 9, 0xFFFFFF, 255);
    EXPECT_EQ(Changed(), (std::set<std::pair<int, int>> {{4, 2}, {6, 2}, {8, 2}}));
    Fill(0xFF808080u);
    context.SetClipRect({0, 19, 0, 19});
    context.DrawDottedLine(true, 5, 3, 8, 0xFFFFFF, 255);
    EXPECT_EQ(Changed(), (std::set<std::pair<int, int>> {{5, 3}, {5, 5}, {5, 7}}));
}

TEST_F(Surface, AntialiasedLinesFadeWithDistance)
{
    Fill(0xFF000000u);
    context.DrawLine({2, 5}, {12, 5}, 0xFFFFFF, true, 255);
    // On the line: alpha 255; the neighbours at distance 2 x 10 / (2 x 10) = 1:
    // 255 - clamp(trunc(255 x (2/3)^2)) = 255 - 113 = 142, blended: (142 x 255 + 128) >> 8 = 141.
    EXPECT_EQ(At(7, 5), 0xFFFFFFFFu);
    EXPECT_EQ(At(7, 4), 0xFF8D8D8Du);
    EXPECT_EQ(At(7, 6), 0xFF8D8D8Du);
    // Two rows away the line has faded out completely, and one column past its end nothing is
    // drawn either.
    EXPECT_EQ(At(7, 3), 0xFF000000u);
    EXPECT_EQ(At(13, 5), 0xFF000000u);
}

TEST_F(Surface, RoundRectsStayInsideTheirRectangle)
{
    struct Case {
        Rect rect;
        int corner;
        int style;
        int thickness; // -1: DrawRoundRect
    };
    // Corners of 40 and 50 are larger than the 10 x 6 rectangle and -4 is negative, so the radius
    // has to be limited before use. The last case fills the whole surface, where a step too far
    // would leave it.
    const Case cases[] = {{{2, 11, 3, 8}, 3, 1, -1}, {{2, 11, 3, 8}, 40, 0, -1}, {{2, 11, 3, 8}, -4, 1, -1},
                          {{2, 11, 3, 8}, 3, 0, 2},  {{2, 11, 3, 8}, 50, 0, 1},  {{0, 19, 0, 19}, 9, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        Fill(0xFF000000u);
        if (c.thickness < 0)
            context.DrawRoundRect(c.rect, c.corner, c.style, 0xFFFFFF, 200);
        else
            context.DrawRoundRectFrame(c.rect, c.corner, c.thickness, 0xFFFFFF, 200);
        // Without this check a call that drew nothing would pass the loop below.
        EXPECT_FALSE(Changed().empty());
        for (const auto& [x, y] : Changed())
            EXPECT_TRUE(c.rect.Contains({x, y})) << x << "," << y;
    }
    Fill(0xFF000000u);
    context.DrawRoundRectFrame({2, 11, 3, 8}, 0, 3, 0xFFFFFF, 255); // corner 0: nothing
    EXPECT_TRUE(Changed().empty());

    // A quarter disc covers its corner once: the far corner pixel stays, the middle is full.
    context.DrawRoundRect({0, 19, 0, 19}, 8, 1, 0xFFFFFF, 255);
    EXPECT_EQ(At(0, 0), 0xFF000000u);
    EXPECT_EQ(At(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(At(8, 0), 0xFFFFFFFFu); // the top band
    EXPECT_EQ(At(7, 0), 0xFFFAFAFAu); // the rim pixel at coverage 0.98
}

TEST_F(Surface, ImagesBlendByTheirAlphaOrCopy)
{
    auto image = UI::DIBits::Create(2, 1, 0, false);
    image->At(0, 0) = 0x80FFFFFFu;
    image->At(1, 0) = 0x00FFFFFFu;
    Fill(0xFF000000u);
    // Even the pixel with alpha 0 is stored as it is, alpha byte included.
    context.DrawImage(*image, image->Bounds(), {3, 3}, 255); // no alpha flag: words copied
    EXPECT_EQ(At(3, 3), 0x80FFFFFFu);
    EXPECT_EQ(At(4, 3), 0x00FFFFFFu);

    image->SetHasAlpha(true);
    Fill(0xFF000000u);
    context.SetOrigin({5, 5});
    // The source starts one column left of the image. Cutting it moves the target along by one, so
    // image column 0 lands at 5 + 1 = 6 and the transparent column 1 at 7, where it changes
    // nothing.
    context.DrawImage(*image, {-1, 1, 0, 0}, {0, 0}, 255); // the source is cut to the image
    EXPECT_EQ(At(6, 5), 0xFF808080u);
    EXPECT_EQ(At(7, 5), 0xFF000000u);
    EXPECT_EQ(Changed().size(), 1u);
    context.SetOrigin({0, 0});

    Fill(0xFF000000u);
    context.DrawImage(*image, image->Bounds(), {0, 0}, 128); // 128 x 128 / 255 = 64.25 -> 64
    EXPECT_EQ(At(0, 0), 0xFF404040u);

    // Composing keeps the larger alpha.
    UI::MemoryDrawContext source("Source");
    source.SetSize({1, 1});
    // The source alpha 0xC0 is above the target's 0x40, so 0xC0 is what must remain.
    source.GetSurface()->Pixels()[0] = 0xC0102030u;
    Fill(0x40000000u);
    context.ComposeContextImage(source, {0, 0, 0, 0}, {1, 1}, true, 255);
    EXPECT_EQ(At(1, 1), 0xC0102030u);

    auto grabbed = context.GrabBitmap();
    EXPECT_EQ(grabbed->Width(), 20);
    // The grabbed copy keeps the alpha byte in its words but is not flagged as having alpha, so
    // drawing it would copy words and not blend.
    EXPECT_FALSE(grabbed->HasAlpha());
    EXPECT_EQ(grabbed->At(1, 1), 0xC0102030u);
}

TEST_F(Surface, PresentCopiesTheListedRectanglesToTheWindow)
{
    auto& platform = UI::Native::PlatformSupportFactory::Instance();
    const auto window = platform.CreateNativeWindow(0, false);
    context.DrawRect({0, 19, 0, 19}, 1, 0x00FF00, 255);
    context.SetDeviceOffset({2, 1});
    // The device offset applies to the target: surface pixels (0, 0) and (1, 0) land at (2, 1) and
    // (3, 1), and (5, 5) lands at (7, 6). The recorded rectangles are the ones passed in, without
    // the offset.
    context.Present({{0, 1, 0, 0}, {5, 5, 5, 5}}, window);
    const UI::Native::FrontBuffer* front = platform.GetFrontBuffer(window);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->presented, (std::vector<Rect> {{0, 1, 0, 0}, {5, 5, 5, 5}}));
    EXPECT_EQ(front->At(2, 1), 0xFF00FF00u);
    EXPECT_EQ(front->At(7, 6), 0xFF00FF00u);
    EXPECT_EQ(front->At(4, 1), 0u); // not presented
    platform.DestroyNativeWindow(window);
}

} // namespace
