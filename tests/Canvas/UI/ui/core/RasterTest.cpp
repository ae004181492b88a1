/*
 * Tests colour blending, rectangle clipping and the plain, accumulating and dithered blits.
 * Expected pixels come from slow scalar formulas in this code, computed on a copy of the
 * destination before the real routine runs, and then every destination pixel is compared,
 * including those that must stay untouched. Random cases use fixed seeds, so a failure repeats
 * with the same round number. Fixed cases add extreme coordinates and the handling of the alpha
 * byte.
 */
#include "ui/core/Raster.h"

#include "kvbase/util/vecmath/Rng.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using UI::Point;
using UI::Rect;

// The blend rules written out per channel, independent of the routines under test.
uint32_t ReferenceBlend(uint32_t d, uint32_t s, unsigned a)
{
    // The two end weights are exact and keep the chosen pixel's alpha byte. The formula below
    // would not do: at weight 255, a channel of 255 over 0 gives (65025 + 128) / 256 = 254, and
    // the result is forced opaque.
    if (a == 255)
        return s;
    if (a == 0)
        return d;
    uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const unsigned sc = (s >> shift) & 255, dc = (d >> shift) & 255;
        // The weights add up to 255 but the divisor is 256, with 128 added for rounding. The
        // routines under test must match this exactly, so a division by 255 here would make the
        // comparisons fail.
        out |= ((a * sc + (255 - a) * dc + 128) / 256) << shift;
    }
    return out;
}

// Combines pixel alpha and overall opacity, rounded to nearest: 128 and 128 give 16384 / 255 =
// 64.25, so 64. Opacity 255 returns the alpha unchanged.
unsigned ReferenceScale(unsigned alpha, unsigned opacity)
{
    return static_cast<unsigned>(std::lround(alpha * opacity / 255.0));
}

TEST(Raster, BlendColorFollowsTheRuleAndTheFourWideFormAgrees)
{
    EXPECT_EQ(UI::BlendColor(0x11223344u, 0x55667788u, 0), 0x11223344u);
    EXPECT_EQ(UI::BlendColor(0x11223344u, 0x55667788u, 255), 0x55667788u);
    EXPECT_EQ(UI::BlendColor(0x00000000u, 0x00FFFFFFu, 128), 0xFF808080u); // 128 x 255 + 128 >> 8
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        uint32_t d[4], s[4], expected[4];
        unsigned w[4];
        for (int k = 0; k < 4; ++k) {
            d[k] = random();
            s[k] = random();
            // About a quarter of the weights are forced to 0 or 255, so that single calls of the
            // four-wide form mix exact ends with real blends.
            w[k] = random() % 4 == 0 ? (random() % 2 ? 0 : 255) : random() % 256;
            expected[k] = ReferenceBlend(d[k], s[k], w[k]);
        }
        // The results overwrite d, which is why the expected values are computed beforehand.
        UI::BlendColor4(d, s, w);
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(d[k], expected[k]) << "weight " << w[k];
    }
}

TEST(Raster, AccumulateKeepsTheLargerAlpha)
{
    struct Case {
        uint32_t d, s;
        unsigned w;
        uint32_t expected;
    };
    // The resulting alpha is the larger of the destination's alpha and the weight: 200 is 0xC8 and
    // beats 0x40, while 0xF0 stays against 128. From weight 128 on, the source colour replaces the
    // old one entirely; weight 0 changes nothing.
    const Case cases[] = {
        {0x40102030u, 0x00A0B0C0u, 0, 0x40102030u},
        {0x40102030u, 0x00A0B0C0u, 200, 0xC8A0B0C0u},
        {0xF0102030u, 0x00A0B0C0u, 128, 0xF0A0B0C0u},
        // Below 128 the colour blends with twice the weight: 2 x 64 = 128.
        {0x10000000u, 0x00FFFFFFu, 64, 0x40808080u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UI::BlendColorAccumulate(c.d, c.s, c.w), c.expected);
}

TEST(Raster, ClipMovesBothRectanglesTogether)
{
    struct Case {
        const char* name;
        Rect source, destination;
        UI::Size sourceSize, destinationSize;
        std::optional<Rect> clip;
        bool any;
        Rect expectedSource, expectedDestination;
    };
    // Cutting one rectangle must cut the other by the same amount, or the image would shift. With
    // the destination starting at -3, three columns go, so the source starts at 3 and the
    // destination at 0. With the source starting at -2, the destination moves from 0 to 2. Edges
    // are inclusive, so {0, -1} is an empty span.
    const Case cases[] = {
        {"inside", {0, 9, 0, 9}, {5, 14, 5, 14}, {10, 10}, {20, 20}, {}, true, {0, 9, 0, 9}, {5, 14, 5, 14}},
        {"left of and above the destination",
         {0, 9, 0, 9},
         {-3, 6, -2, 7},
         {10, 10},
         {20, 20},
         {},
         true,
         {3, 9, 2, 9},
         {0, 6, 0, 7}},
        {"past the source", {-2, 9, 0, 9}, {0, 11, 0, 9}, {10, 10}, {20, 20}, {}, true, {0, 9, 0, 9}, {2, 11, 0, 9}},
        {"clipped",
         {0, 9, 0, 9},
         {0, 9, 0, 9},
         {10, 10},
         {20, 20},
         Rect {4, 5, 6, 7},
         true,
         {4, 5, 6, 7},
         {4, 5, 6, 7}},
        {"nothing left", {0, 9, 0, 9}, {30, 39, 0, 9}, {10, 10}, {20, 20}, {}, false, {0, -1, 0, -1}, {30, 29, 0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect source = c.source, destination = c.destination;
        EXPECT_EQ(UI::ClipBlitRects(source, destination, c.sourceSize, c.destinationSize, c.clip ? &*c.clip : nullptr),
                  c.any);
        // When nothing is left, only the false result counts; the rectangles are not compared.
        if (c.any) {
            EXPECT_EQ(source, c.expectedSource);
            EXPECT_EQ(destination, c.expectedDestination);
        }
    }
}

// Each blit against a pixel-by-pixel computation over random sizes, offsets, alphas and
// destination alignments.
TEST(Raster, BlitsEqualThePerPixelRules)
{
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        // Widths from 1 to 70 cover rows shorter than four pixels as well as rows that leave a
        // remainder after groups of four.
        const int sw = 1 + static_cast<int>(random() % 70), sh = 1 + static_cast<int>(random() % 12);
        const int dw = 1 + static_cast<int>(random() % 70), dh = 1 + static_cast<int>(random() % 12);
        auto source = UI::DIBits::Create(sw, sh, 0, false);
        UI::Native::DIBSection destination(dw, dh);
        for (int i = 0; i < sw * sh; ++i) {
            const uint32_t alpha = random() % 3 == 0 ? (random() % 2 ? 0u : 255u) : random() % 256;
            source->Pixels()[i] = (alpha << 24) | (random() & 0xFFFFFFu);
        }
        for (int i = 0; i < dw * dh; ++i)
            destination.Pixels()[i] = random();
        source->SetHasAlpha(random() % 4 != 0);
        // The area may stick out of the source on each side: left starts at -3 and right can reach
        // sw + 1. Right can also fall left of left, which makes the area empty, and then the
        // destination must not change.
        const Rect from {static_cast<int>(random() % sw) - 3, static_cast<int>(random() % sw) + 2,
                         static_cast<int>(random() % sh) - 2, static_cast<int>(random() % sh) + 1};
        // The position runs from -8 to dw - 1 across and from -4 to dh - 1 down, so transfers are
        // also cut at the destination's edges.
        const Point at {static_cast<int>(random() % (dw + 8)) - 8, static_cast<int>(random() % (dh + 4)) - 4};
        const unsigned opacity = random() % 3 == 0 ? (random() % 2 ? 0u : 255u) : random() % 256;
        const int kind = static_cast<int>(random() % 3);

        std::vector<uint32_t> expected(destination.Pixels(), destination.Pixels() + dw * dh);
        // The dithered blit must draw the same numbers in the same order, so the seed and the
        // order of draws here are part of the rule: row by row, two draws for each partly
        // transparent pixel. Skipped, clear and solid pixels draw none.
        Util::Rng noise(1u);
        for (int y = from.top; y <= from.bottom; ++y) {
            for (int x = from.left; x <= from.right; ++x) {
                const int tx = at.x + x - from.left, ty = at.y + y - from.top;
                if (x < 0 || y < 0 || x >= sw || y >= sh || tx < 0 || ty < 0 || tx >= dw || ty >= dh)
                    continue;
                const uint32_t s = source->At(x, y);
                uint32_t& d = expected[static_cast<size_t>(ty) * dw + tx];
                const unsigned a = s >> 24;
                const bool useAlpha = source->HasAlpha();
                if (kind == 2) { // dithered: opacity 0 is the unscaled case
                    // Any other opacity takes the ordinary blend without noise, and it uses the
                    // alpha byte even when the source is marked as having no alpha.
                    if (opacity != 0)
                        d = ReferenceBlend(d, s, ReferenceScale(a, opacity));
                    else if (!useAlpha)
                        d = s;
                    else if (a == 255 || a == 0)
                        d = a == 255 ? s : d;
                    else {
                        const float r1 = static_cast<float>(noise.Next()), r2 = static_cast<float>(noise.Next());
                        // The cast to int8_t keeps the noise within -128 to 127, so n lies between
                        // 0 and 255 and takes the place of the fixed rounding term 128.
                        const int n = 128 + static_cast<int8_t>(std::lround(128.0f * noise.Scale() * (r1 - r2)) & 0xFF);
                        uint32_t out = 0xFF000000u;
                        for (int shift : {0, 8, 16}) {
                            const int sc = (s >> shift) & 255, dc = (d >> shift) & 255;
                            // The sum cannot leave the channel's range: with both colours at 255
                            // and n at 255 it is (65025 + 255) / 256 = 255.
                            out |= static_cast<uint32_t>(
                                       (dc * (255 - static_cast<int>(a)) + sc * static_cast<int>(a) + n) / 256)
                                   << shift;
                        }
                        d = out;
                    }
                } else if (opacity != 255) {
                    // Below full opacity the plain and the accumulating blit share this rule, and
                    // the source's alpha mark plays no part. Opacity 0 scales each alpha to 0 and
                    // leaves the destination as it is.
                    d = ReferenceBlend(d, s, ReferenceScale(a, opacity));
                } else if (!useAlpha) {
                    d = s;
                } else if (kind == 0) {
                    d = ReferenceBlend(d, s, a);
                } else {
                    // Doubling meets the replacing branch without a jump: alpha 127 blends with
                    // weight 254, and from 128 on the source colour is taken whole. The alpha byte
                    // keeps the larger of the two values in both branches.
                    d = a == 0     ? d
                        : a >= 128 ? ((s & 0xFFFFFFu) | (std::max(d >> 24, a) << 24))
                                   : ((ReferenceBlend(d, s, 2 * a) & 0xFFFFFFu) | (std::max(d >> 24, a) << 24));
                }
            }
        }
        if (kind == 0) {
            UI::BlitBitmapToSurface(*source, from, destination, at, opacity);
        } else if (kind == 1) {
            // The accumulating blit reads from a surface, so the bitmap's pixels are copied into
            // one of equal size and the alpha mark is passed separately.
            UI::Native::DIBSection surface(sw, sh);
            std::copy_n(source->Pixels(), sw * sh, surface.Pixels());
            UI::BlitSurfaceToSurfaceAccumulate(surface, from, destination, at, source->HasAlpha(), opacity);
        } else {
            UI::BlitBitmapToSurfaceDithered(*source, from, destination, at, opacity);
        }
        for (int i = 0; i < dw * dh; ++i)
            ASSERT_EQ(destination.Pixels()[i], expected[static_cast<size_t>(i)])
                << "round " << round << " kind " << kind << " pixel " << i << " opacity " << opacity;
    }
}

// Images are runs of clear and solid pixels with edges between: the blend passes over four clear
// pixels and copies four solid ones, and must give the per-pixel rule at every offset of a run.
TEST(Raster, RunsOfClearAndSolidPixelsBlendAsEachPixelWould)
{
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        const int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 4);
        auto source = UI::DIBits::Create(w, h, 0, false);
        source->SetHasAlpha(true);
        for (int i = 0; i < w * h;) {
            // Runs of 1 to 9 pixels start and end at varying places within a group of four, and
            // they continue across row ends because i counts through the whole image.
            const int run = 1 + static_cast<int>(random() % 9);
            const unsigned kind = random() % 4; // clear, solid, nearly either, anything
            for (int k = 0; k < run && i < w * h; ++k, ++i) {
                // Alphas 1 and 254 lie one step from clear and solid; a group test that is too
                // loose would skip or copy them instead of blending.
                const uint32_t alpha = kind == 0   ? 0u
                                       : kind == 1 ? 255u
                                       : kind == 2 ? (random() % 2 ? 1u : 254u)
                                                   : random() % 256;
                source->Pixels()[i] = (alpha << 24) | (random() & 0xFFFFFFu);
            }
        }
        UI::Native::DIBSection destination(w + 3, h);
        for (int i = 0; i < (w + 3) * h; ++i)
            destination.Pixels()[i] = random();
        // The destination is three pixels wider than the image, so each start from 0 to 3 fits
        // without clipping while the alignment changes.
        const Point at {static_cast<int>(random() % 4), 0};
        std::vector<uint32_t> expected(destination.Pixels(), destination.Pixels() + (w + 3) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t& d = expected[static_cast<size_t>(y) * (w + 3) + at.x + x];
                d = ReferenceBlend(d, source->At(x, y), source->At(x, y) >> 24);
            }
        UI::BlitBitmapToSurface(*source, {0, w - 1, 0, h - 1}, destination, at, 255);
        for (int i = 0; i < (w + 3) * h; ++i)
            ASSERT_EQ(destination.Pixels()[i], expected[static_cast<size_t>(i)]) << "round " << round << " pixel " << i;
    }
}

TEST(Raster, FarAwayTransfersLandWhereTheyWouldUnclipped)
{
    auto image = UI::DIBits::Create(4, 4, 0xFFFFFFFFu, true);
    UI::Native::DIBSection surface(8, 8);
    std::fill_n(surface.Pixels(), 64, 0u);
    // For the first point the right edge would be INT32_MAX - 1 + 3, beyond int, so edges have to
    // be computed in a wider type.
    for (const Point at : {Point {INT32_MAX - 1, 0}, Point {INT32_MIN, 0}, Point {0, INT32_MIN + 1}})
        UI::BlitBitmapToSurface(*image, image->Bounds(), surface, at, 255);
    // Column 0 belongs at 2147483646 + 2147483648 = 4294967294. Wrapped to 32 bits that is -2, and
    // columns 2 and 3 would wrongly appear at 0 and 1.
    UI::BlitBitmapToSurface(*image, {INT32_MIN, INT32_MAX, 0, 3}, surface, {INT32_MAX - 1, 0}, 255);
    EXPECT_TRUE(std::all_of(surface.Pixels(), surface.Pixels() + 64, [](uint32_t p) { return p == 0; }));
    // A source starting at INT_MIN put at INT_MIN: its column 0 lands on column 0.
    UI::BlitBitmapToSurface(*image, {INT32_MIN, INT32_MAX, 0, 3}, surface, {INT32_MIN, 2}, 255);
    EXPECT_EQ(surface.Pixels()[2 * 8 + 0], 0xFFFFFFFFu);
    EXPECT_EQ(surface.Pixels()[2 * 8 + 3], 0xFFFFFFFFu);
    // The image has only columns 0 to 3, so column 4 stays clear however wide the requested area
    // is.
    EXPECT_EQ(surface.Pixels()[2 * 8 + 4], 0u);
}

TEST(Raster, DitheringRepeatsAndPlainCopiesKeepTheSourceAlpha)
{
    auto image = UI::DIBits::Create(16, 1, 0x80FF8040u, true);
    image->SetHasAlpha(true);
    UI::Native::DIBSection a(16, 1), b(16, 1);
    std::fill_n(a.Pixels(), 16, 0xFF000000u);
    std::fill_n(b.Pixels(), 16, 0xFF000000u);
    // Alpha 0x80 with opacity 0 takes the noisy path for all sixteen pixels. Equal results show
    // that the noise starts afresh with each call instead of carrying on from the last.
    UI::BlitBitmapToSurfaceDithered(*image, image->Bounds(), a, {0, 0}, 0);
    UI::BlitBitmapToSurfaceDithered(*image, image->Bounds(), b, {0, 0}, 0);
    EXPECT_TRUE(std::equal(a.Pixels(), a.Pixels() + 16, b.Pixels()));

    image->SetHasAlpha(false);
    UI::BlitBitmapToSurface(*image, image->Bounds(), a, {0, 0}, 255);
    EXPECT_EQ(a.Pixels()[3], 0x80FF8040u); // copied, alpha byte included
}

} // namespace
