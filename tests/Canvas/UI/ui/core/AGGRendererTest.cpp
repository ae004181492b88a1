/*
 * Draws into small in-memory surfaces and reads the pixels back, going from whole renderer
 * operations down to the blending of one pixel. Pixels are 0xAARRGGBB and rectangles are left,
 * right, top, bottom with both ends included. Geometry and table values are checked against worked
 * numbers, while dashing and blending are compared with a plainer reference: a fresh renderer,
 * AGG's own functors, or the same pixels blended singly. A renderer takes its origin, clip and
 * size from the context when it is built or attached, so the tests set those first.
 */
#include "ui/core/AGGRenderer.h"

#include "ui/core/AGGCompositing.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/MemoryDrawContext.h"

#include <agg_pixfmt_rgba.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

struct Surface : testing::Test {
    Surface()
    {
        // The size comes first, because Fill writes through the surface that belongs to it.
        context.SetSize({120, 80});
        Fill(0x00000000u);
    }
    void Fill(uint32_t color)
    {
        auto& s = *context.GetSurface();
        // Filling by stride rather than width also covers any padding at the ends of rows.
        std::fill_n(s.Pixels(), size_t(s.Stride()) * s.Height(), color);
    }
    uint32_t At(int x, int y) const { return context.GetSurface()->Pixels()[y * context.GetSurface()->Stride() + x]; }
    unsigned AlphaAt(int x, int y) const { return At(x, y) >> 24; }
    UI::MemoryDrawContext context {"Vector"};
};

TEST_F(Surface, ACircleCentresOnTheContextOrigin)
{
    context.SetOrigin({10, 20});
    UI::AGGRenderer renderer("Knob renderer", context);
    // The target runs from the origin to the surface's far edge: 120 - 10 by 80 - 20.
    EXPECT_EQ(renderer.GetSize(), (UI::Size {110, 60}));
    renderer.FillCircle(0, 0, 5, 0xFFFF0000u);
    // The target starts at the origin, so the quarter of the disc right of and below its
    // centre is drawn: surface pixels 10-14 by 20-24.
    UI::Rect painted {1000, -1, 1000, -1};
    // The box starts inverted, with its low sides at 1000 and its high sides at -1, so the first
    // painted pixel sets all four. If nothing were painted it would stay inverted and fail the
    // comparison.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            if (AlphaAt(x, y) != 0)
                painted = {std::min(painted.left, x), std::max(painted.right, x), std::min(painted.top, y),
                           std::max(painted.bottom, y)};
    EXPECT_EQ(painted, (UI::Rect {10, 14, 20, 24}));
    // Solid colours reach the blend premultiplied by channel x alpha >> 8: 255 becomes 254.
    EXPECT_EQ(At(10, 20), 0xFFFE0000u);
    EXPECT_LT(AlphaAt(14, 24), 255u); // the rim is partial
}

TEST_F(Surface, TheContextClipBoundsEveryOperation)
{
    context.SetOrigin({0, 0});
    context.SetClipRect({20, 39, 10, 29});
    UI::AGGRenderer renderer("Clip", context);
    // Both shapes reach far beyond the clip: the polygon spans the whole surface and the line
    // crosses it diagonally. Any pixel painted outside must therefore come from an operation that
    // ignored the clip.
    const float xs[] = {0, 119, 119, 0}, ys[] = {0, 0, 79, 79};
    renderer.FillPolygon(xs, ys, 4, 0xFF00FF00u);
    renderer.DrawLine(0, 5, 119, 75, 3, 0xFF0000FFu);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool inside = x >= 20 && x <= 39 && y >= 10 && y <= 29;
            if (!inside) {
                ASSERT_EQ(At(x, y), 0u) << x << "," << y;
            }
        }
    // Without this, a renderer that drew nothing would pass the loop above.
    EXPECT_NE(At(25, 15), 0u);
}

TEST(AGGRendererTables, CircleStepsDashFitAndGradientEntries)
{
    // The count is 32 plus the square root of the radius, rounded: 32 + 3 = 35 for radius 9, and
    // 33.5 becomes 34 for 2.25.
    EXPECT_EQ(UI::AGGRenderer::CircleSteps(9), 35u);
    EXPECT_EQ(UI::AGGRenderer::CircleSteps(0), 32u);
    EXPECT_EQ(UI::AGGRenderer::CircleSteps(2.25f), 34u); // sqrt 1.5 rounds away from zero

    // 100 holds exactly ten periods of 6 + 4, so nothing is rescaled.
    const auto [dash, gap] = UI::AGGRenderer::FitDash(100, 6, 4);
    EXPECT_DOUBLE_EQ(dash, 6);
    EXPECT_DOUBLE_EQ(gap, 4);
    // A period of 11 goes into 100 about 9.09 times, which rounds to nine. Dash and gap are
    // stretched together until a period is 100 / 9, keeping their ratio of 7 to 4.
    const auto [dash9, gap9] = UI::AGGRenderer::FitDash(100, 7, 4);
    EXPECT_NEAR(9 * (dash9 + gap9), 100.0, 1e-9); // nine whole periods
    EXPECT_NEAR(dash9 / gap9, 7.0 / 4.0, 1e-12);
    // The lengths stay as given here; the period of 10 is not squeezed into the 3 available.
    const auto [shortDash, shortGap] = UI::AGGRenderer::FitDash(3, 6, 4); // shorter than a period: n = 1
    EXPECT_DOUBLE_EQ(shortDash, 6);
    EXPECT_DOUBLE_EQ(shortGap, 4);

    EXPECT_EQ(UI::AGGRenderer::GradientEntry(0xFF000000u, 0xFFFFFFFFu, 0), 0xFF000000u);
    // The last entry stops just short of the end colour: 255 x 255 >> 8 is 254, or 0xFE. Both
    // alphas are 0xFF, so the alpha stays 0xFF.
    EXPECT_EQ(UI::AGGRenderer::GradientEntry(0xFF000000u, 0xFFFFFFFFu, 255), 0xFFFEFEFEu);
    // (0 - 255) x 128 >> 8 is -128 (the shift floors): 255 - 128.
    EXPECT_EQ(UI::AGGRenderer::GradientEntry(0xFFFFFFFFu, 0xFF000000u, 128), 0xFF7F7F7Fu);
}

TEST_F(Surface, AFittedDashCoversTheLineWithWholeDashes)
{
    UI::AGGRenderer renderer("Dash", context);
    const float xs[] = {0, 100}, ys[] = {10, 10};
    // The closing true asks for the fitted dash. With 6 and 4 on a length of 100 this gives ten
    // whole periods, without a partial one at the end.
    renderer.StrokeDashedPolyline(xs, ys, 2, 0xFFFFFFFFu, 4, 6, 4, 0, 1.0f, true);
    std::vector<int> runs;
    int run = 0;
    for (int x = 0; x < 120; ++x) {
        // More than half coverage counts as painted, so faint antialiasing at the ends of a dash
        // does not lengthen its run.
        if (AlphaAt(x, 10) > 128) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    // The dashes cover columns 0-5, 10-15 and so on up to 90-95. A blank column follows the last
    // one, so it too is closed and counted.
    EXPECT_EQ(runs, std::vector<int>(10, 6));
}

TEST_F(Surface, DashedPathsWithATransparentColourDrawNothing)
{
    UI::AGGRenderer renderer("Paths", context);
    const std::vector<float> xs {0, 100}, ys {10, 10};
    const std::vector<UI::AGGRenderer::Contour> more {{{0, 100}, {30, 30}}, {{0, 1, 2}, {50}}};
    // Alpha 0 is the only difference from the second call, which proves that these paths would
    // otherwise leave pixels.
    renderer.StrokeDashedPaths(xs, ys, more, 4, {0, 119, 0, 79}, 0x00FF0000u, 6, 4, 0, 1.0f, false);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(At(x, y), 0u);
    // At alpha 1 the red becomes 255 x 1 >> 8 = 0, so only the alpha byte can show a mark. That is
    // why whole pixels are compared with 0 below.
    renderer.StrokeDashedPaths(xs, ys, more, 4, {0, 119, 0, 79}, 0x01FF0000u, 6, 4, 0, 1.0f, false);
    bool first = false, second = false;
    for (int x = 0; x < 120; ++x) {
        first = first || At(x, 10) != 0;
        second = second || At(x, 30) != 0;
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(second); // the further path of equal lengths; the unequal one is skipped
}

// A renderer keeps its dashing and stroking stages from one drawing to the next: each set of
// runs must still draw as its own polylines dashed afresh, whatever the drawings before it set
// (dash, gap, width, a longer or a one-point run), and whatever clip it is given.
TEST(AGGRendererRuns, EachDrawingOfRunsIsItsPolylinesDashedAfresh)
{
    const std::vector<float> zigX {3.5f, 40.25f, 61.0f, 100.5f, 117.0f}, zigY {70.5f, 8.5f, 52.0f, 12.75f, 40.0f};
    const std::vector<float> rowX {2.5f, 110.5f}, rowY {20.5f, 20.5f};
    const std::vector<float> dotX {60.5f}, dotY {60.5f};
    struct Drawing {
        const std::vector<float>* xs;
        const std::vector<float>* ys;
        double start;
        float width, dash, gap, gamma;
        UI::Rect clip;
    };
    // The order matters, as each entry follows one with other settings: a long run, a short one
    // with another width and pattern, a single point, the long run under a smaller clip, and the
    // short run again. State left over from one entry would show in the next.
    const Drawing drawings[] = {
        {&zigX, &zigY, 2.25, 1.0f, 5.0f, 5.0f, 0.7f, {0, 119, 0, 79}},
        {&rowX, &rowY, 7.5, 3.0f, 2.0f, 7.0f, 1.0f, {0, 119, 0, 79}},
        {&dotX, &dotY, 0.0, 1.0f, 5.0f, 5.0f, 0.7f, {0, 119, 0, 79}},
        {&zigX, &zigY, 9.75, 1.0f, 5.0f, 5.0f, 0.7f, {30, 70, 10, 50}},
        {&rowX, &rowY, 0.0, 1.0f, 5.0f, 5.0f, 0.7f, {0, 119, 0, 79}},
    };
    UI::MemoryDrawContext kept {"Kept"};
    kept.SetSize({120, 80});
    // This one renderer serves the whole loop, whereas the reference is built anew for each entry.
    UI::AGGRenderer renderer("Kept", kept);
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(testing::Message() << "points " << d.xs->size() << ", start " << d.start);
        // The pixels are cleared each time, so the renderer's own stages are all that carries
        // over.
        std::fill_n(kept.GetSurface()->Pixels(), size_t(kept.GetSurface()->Stride()) * 80, 0u);
        const UI::AGGRenderer::DashedRun run {d.xs->data(), d.ys->data(), int(d.xs->size()), d.start};
        // The clip is an argument here; the reference gets the same rectangle from its context
        // instead, set before its renderer is built.
        renderer.StrokeDashedRuns({run}, d.width, d.clip, 0xFFFFC040u, d.dash, d.gap, d.gamma);

        UI::MemoryDrawContext fresh {"Fresh"};
        fresh.SetSize({120, 80});
        fresh.SetClipRect(d.clip);
        std::fill_n(fresh.GetSurface()->Pixels(), size_t(fresh.GetSurface()->Stride()) * 80, 0u);
        UI::AGGRenderer once("Fresh", fresh);
        once.StrokeDashedPolyline(d.xs->data(), d.ys->data(), int(d.xs->size()), 0xFFFFC040u, d.width, d.dash, d.gap,
                                  float(d.start), d.gamma, false);
        int differing = 0, drawn = 0;
        for (int i = 0; i < 120 * 80; ++i) {
            // i counts visible pixels row by row: i % 120 is x and i / 120 is y. Each surface is
            // indexed with its own stride, which need not be 120.
            const uint32_t a = kept.GetSurface()->Pixels()[i % 120 + (i / 120) * kept.GetSurface()->Stride()];
            const uint32_t b = fresh.GetSurface()->Pixels()[i % 120 + (i / 120) * fresh.GetSurface()->Stride()];
            differing += a != b;
            drawn += b != 0;
        }
        EXPECT_EQ(differing, 0);
        // A single point has no length and draws nothing. The other runs must leave pixels, or two
        // blank surfaces would count as equal.
        EXPECT_EQ(drawn > 0, d.xs->size() > 1);
    }
}

TEST_F(Surface, TranslucentDestinationModeKeepsTheColour)
{
    UI::AGGRenderer renderer("Modes", context);
    const float xs[] = {0, 10, 10, 0}, ys[] = {0, 0, 10, 10};
    // On a transparent destination mode 26 leaves the full red of 0xFF beside alpha 0x80, where
    // mode 3 below stores 255 x 128 >> 8 = 127.
    renderer.SetCompositionMode(26);
    renderer.FillPolygon(xs, ys, 4, 0x80FF0000u);
    EXPECT_EQ(At(5, 5), 0x80FF0000u);

    // The surface is cleared between modes because the result depends on what is already there.
    Fill(0);
    renderer.SetCompositionMode(3);
    renderer.FillPolygon(xs, ys, 4, 0x80FF0000u);
    EXPECT_EQ(At(5, 5) >> 24, 0x80u);
    EXPECT_EQ((At(5, 5) >> 16) & 0xFFu, 127u); // source-over leaves premultiplied red

    Fill(0);
    renderer.SetCompositionMode(40); // unknown: nothing
    renderer.FillPolygon(xs, ys, 4, 0xFFFF0000u);
    EXPECT_EQ(At(5, 5), 0u);
}

TEST(AGGComposition, OwnModesFollowTheirFormulas)
{
    struct Case {
        int mode;
        uint32_t before;
        uint8_t alpha, cover;
        uint32_t after;
    } cases[] = {
        // Mode 26: full coverage onto opaque grey: a = 128, k = 127, q = 1, ws = 128, wd = 127.
        {26, 0xFF808080u, 128, 255, 0xFFBF4040u},
        // Onto alpha 128: k = round(127 x 128 / 255) = 64, q = 255 / 192, ws = 170, wd = 85.
        {26, 0x80808080u, 128, 255,
         (uint32_t(std::lround(255 - 127.0 * 127 / 255)) << 24) | (((170 * 255 + 85 * 0x80 + 128) >> 8) << 16) |
             (((85 * 0x80 + 128) >> 8) << 8) | ((85 * 0x80 + 128) >> 8)},
        {26, 0x40000000u, 0, 255, 0x40000000u},   // a = 0: unchanged
        {27, 0x00000000u, 100, 255, 0x64FF0000u}, // transparent destination takes the colour
        // Mode 27 onto alpha 200: m = 100, v = clamp(300 - 200, 100, 255) = 100.
        {27, 0xC8000000u, 100, 255, 0xC8000000u | (((100 * 255 + 128) >> 8) << 16)},
        {27, 0xC8000000u, 100, 0, 0xC8000000u}, // no coverage
    };
    for (const Case& c : cases) {
        uint32_t pixel = c.before;
        // The source is pure red, and a mode 26 channel is (ws x source + wd x destination + 128)
        // >> 8. In the first case red is (128 x 255 + 127 x 128 + 128) >> 8 = 191, or 0xBF, while
        // green and blue are (127 x 128 + 128) >> 8 = 64, or 0x40.
        UI::AGGComposition::BlendPixel(c.mode, reinterpret_cast<uint8_t*>(&pixel), 255, 0, 0, c.alpha, c.cover);
        EXPECT_EQ(pixel, c.after) << c.mode << " " << std::hex << c.before;
    }
}

TEST(AGGComposition, NumberedModesAreAGGsFunctorsOnPremultipliedColour)
{
    using C = agg::rgba8;
    using O = agg::order_bgra;
    using F = void (*)(C::value_type*, C::value_type, C::value_type, C::value_type, C::value_type, agg::cover_type);
    // The position in this table is the mode number, so entry 3 is source-over. Moving an entry
    // would compare a mode with the wrong functor.
    const F functors[] = {
        agg::comp_op_rgba_clear<C, O>::blend_pix,      agg::comp_op_rgba_src<C, O>::blend_pix,
        agg::comp_op_rgba_dst<C, O>::blend_pix,        agg::comp_op_rgba_src_over<C, O>::blend_pix,
        agg::comp_op_rgba_dst_over<C, O>::blend_pix,   agg::comp_op_rgba_src_in<C, O>::blend_pix,
        agg::comp_op_rgba_dst_in<C, O>::blend_pix,     agg::comp_op_rgba_src_out<C, O>::blend_pix,
        agg::comp_op_rgba_dst_out<C, O>::blend_pix,    agg::comp_op_rgba_src_atop<C, O>::blend_pix,
        agg::comp_op_rgba_dst_atop<C, O>::blend_pix,   agg::comp_op_rgba_xor<C, O>::blend_pix,
        agg::comp_op_rgba_plus<C, O>::blend_pix,       agg::comp_op_rgba_minus<C, O>::blend_pix,
        agg::comp_op_rgba_multiply<C, O>::blend_pix,   agg::comp_op_rgba_screen<C, O>::blend_pix,
        agg::comp_op_rgba_overlay<C, O>::blend_pix,    agg::comp_op_rgba_darken<C, O>::blend_pix,
        agg::comp_op_rgba_lighten<C, O>::blend_pix,    agg::comp_op_rgba_color_dodge<C, O>::blend_pix,
        agg::comp_op_rgba_color_burn<C, O>::blend_pix, agg::comp_op_rgba_hard_light<C, O>::blend_pix,
        agg::comp_op_rgba_soft_light<C, O>::blend_pix, agg::comp_op_rgba_difference<C, O>::blend_pix,
        agg::comp_op_rgba_exclusion<C, O>::blend_pix,
    };
    // The destinations are fully transparent, opaque, translucent and opaque white, so that the
    // destination's alpha takes part in different ways.
    const uint32_t destinations[] = {0x00000000u, 0xFF102030u, 0x80406080u, 0xFFFFFFFFu};
    const uint8_t colours[][4] = {{255, 0, 0, 255}, {30, 200, 90, 128}, {255, 255, 255, 10}};
    for (int mode = 0; mode < 25; ++mode)
        for (uint32_t destination : destinations)
            for (const auto& c : colours)
                for (unsigned cover : {255u, 128u, 0u}) {
                    uint32_t ours = destination, theirs = destination;
                    // BlendPixel gets the plain colour and has to premultiply it itself.
                    UI::AGGComposition::BlendPixel(mode, reinterpret_cast<uint8_t*>(&ours), c[0], c[1], c[2], c[3],
                                                   uint8_t(cover));
                    // AGG's functors expect premultiplied channels, so the reference does that
                    // step by hand: 200 at alpha 128 becomes 200 x 128 >> 8 = 100. The alpha
                    // itself is passed unchanged.
                    functors[mode](reinterpret_cast<uint8_t*>(&theirs), uint8_t((c[0] * c[3]) >> 8),
                                   uint8_t((c[1] * c[3]) >> 8), uint8_t((c[2] * c[3]) >> 8), c[3],
                                   agg::cover_type(cover));
                    ASSERT_EQ(ours, theirs) << "mode " << mode;
                }
    // Contrast (25) keeps the destination's alpha and, at full coverage of mid grey over mid
    // grey, the colour.
    uint32_t pixel = 0xFF808080u;
    UI::AGGComposition::BlendPixel(25, reinterpret_cast<uint8_t*>(&pixel), 255, 255, 255, 255, 255);
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_GE((pixel >> 16) & 0xFFu, 0x80u);
}

// A span, with a coverage per pixel or one for all, ends as its pixels blended one at a time, in
// every mode and in the numbers that draw nothing.
TEST(AGGComposition, ASpanBlendsAsItsPixelsOneByOne)
{
    // The row mixes transparent, opaque and translucent pixels, so a shortcut taken for one kind
    // of pixel cannot leak into its neighbour unnoticed.
    const uint32_t row[] = {0x00000000u, 0xFF102030u, 0x80406080u, 0xFFFFFFFFu, 0x01FE7F80u, 0xC0000000u};
    constexpr unsigned kLength = std::size(row);
    // No coverage, full coverage and the values next to them and around the middle, where
    // shortcuts and rounding would differ.
    const uint8_t covers[kLength] = {0, 1, 127, 128, 254, 255};
    const uint8_t colours[][4] = {{255, 0, 0, 255}, {30, 200, 90, 128}, {255, 255, 255, 10}, {7, 8, 9, 0}};
    // The range begins at -1 and includes kCount, so one number on either side of the valid modes
    // is tried as well.
    for (int mode = -1; mode <= UI::AGGComposition::kCount; ++mode)
        for (const auto& c : colours)
            for (const uint8_t* each : {covers, static_cast<const uint8_t*>(nullptr)}) {
                uint32_t span[kLength], single[kLength];
                std::copy(std::begin(row), std::end(row), span);
                std::copy(std::begin(row), std::end(row), single);
                // The closing 200 applies only when the coverage pointer is null. With an array
                // present it must have no effect, and the reference below leaves it out in that
                // case.
                UI::AGGComposition::BlendSpan(mode, reinterpret_cast<uint8_t*>(span), kLength, c[0], c[1], c[2], c[3],
                                              each, 200);
                for (unsigned i = 0; i < kLength; ++i)
                    UI::AGGComposition::BlendPixel(mode, reinterpret_cast<uint8_t*>(&single[i]), c[0], c[1], c[2], c[3],
                                                   each != nullptr ? each[i] : 200);
                for (unsigned i = 0; i < kLength; ++i)
                    ASSERT_EQ(span[i], single[i]) << "mode " << mode << " pixel " << i << (each ? "" : " one cover");
            }
}

TEST(AGGRendererImages, AnImageRectangleIsTheTargetAndItsClip)
{
    auto image = UI::DIBits::Create(50, 40, 0, true);
    UI::AGGRenderer renderer(*image, {10, 29, 5, 24}, true);
    // The size is measured from the rectangle's top left corner to the edge of the image, 50 - 10
    // by 40 - 5, and not from the rectangle's own 20 by 20.
    EXPECT_EQ(renderer.GetSize(), (UI::Size {40, 35}));
    // The polygon reaches past every side of the rectangle, so only the clip can hold it to
    // columns 10-29 and rows 5-24.
    const float xs[] = {-5, 60, 60, -5}, ys[] = {-5, -5, 60, 60};
    renderer.FillPolygon(xs, ys, 4, 0xFF00FF00u);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const bool inside = x >= 10 && x <= 29 && y >= 5 && y <= 24;
            // Green is 0xFE because full green at full alpha premultiplies to 255 x 255 >> 8 =
            // 254.
            ASSERT_EQ(image->At(x, y), inside ? 0xFF00FE00u : 0u) << x << "," << y;
        }

    UI::AGGRenderer whole(*image, {0, 0, 0, 0}, false);
    EXPECT_EQ(whole.GetSize(), (UI::Size {50, 40}));
    // The rectangle starts at column 60 of an image 50 wide, which leaves an empty target.
    UI::AGGRenderer outside(*image, {60, 70, 0, 5}, true);
    EXPECT_EQ(outside.GetSize(), (UI::Size {0, 0}));
    outside.FillCircle(1, 1, 3, 0xFFFFFFFFu); // nothing to draw on, and no harm
}

TEST_F(Surface, GradientsRunFromTheSmallestToTheLargestCoordinate)
{
    UI::AGGRenderer renderer("Gradient", context);
    const float xs[] = {10, 110, 110, 10}, ys[] = {0, 0, 20, 20};
    renderer.SetCompositionMode(40); // gradients ignore the mode
    renderer.FillPolygonGradient(xs, ys, 4, 0xFF000000u, 0xFFFFFFFFu, false);
    // All colours are grey, so the blue byte stands for the whole pixel. The ramp runs from x = 10
    // to x = 110: column 11 is about 1% along, column 60 half way and column 108 about 98%, near
    // 250.
    const unsigned left = At(11, 10) & 0xFFu, middle = At(60, 10) & 0xFFu, right = At(108, 10) & 0xFFu;
    EXPECT_LT(left, 10u);
    EXPECT_NEAR(int(middle), 128, 8);
    EXPECT_GT(right, 245u);
}

TEST_F(Surface, ReattachingKeepsGammaAndMode)
{
    UI::AGGRenderer renderer("Attach", context);
    renderer.SetCompositionMode(26);
    // The context changes size and origin after the renderer was built. Attach makes the renderer
    // take up both, giving 60 - 5 = 55 on each side.
    context.SetSize({60, 60});
    context.SetOrigin({5, 5});
    renderer.Attach(context);
    EXPECT_EQ(renderer.GetSize(), (UI::Size {55, 55}));
    const float xs[] = {0, 10, 10, 0}, ys[] = {0, 0, 10, 10};
    Fill(0);
    renderer.FillPolygon(xs, ys, 4, 0x80FF0000u);
    // Surface pixel (10, 10) is (5, 5) from the new origin, well inside the square.
    EXPECT_EQ(At(10, 10), 0x80FF0000u); // still mode 26
}

} // namespace
