/*
 * Blends a single straight colour into pixels stored as blue, green, red, alpha. Modes 0 to 25 go
 * through a table of functions that work on premultiplied components, so the colour is multiplied
 * by its alpha first. Modes 26 and 27 take the colour as given and treat the destination as
 * straight colour too. The span form makes the same choice once and then walks the row; nothing is
 * kept between calls.
 */
#include "ui/core/AGGCompositing.h"

#include <agg_pixfmt_rgba.h>

#include <algorithm>
#include <cmath>

namespace UI::AGGComposition {

namespace {

using Color = agg::rgba8;
using Order = agg::order_bgra;
using Value = Color::value_type;
using Function = void (*)(Value*, Value, Value, Value, Value, agg::cover_type);

// The installed AGG has no contrast functor (its integer form is disabled there); this is that
// form, on premultiplied components like the others.
void Contrast(Value* p, Value r, Value g, Value b, Value a, agg::cover_type cover)
{
    unsigned sr = r, sg = g, sb = b, sa = a;
    // Partial coverage scales all four source components: 200 at cover 128 becomes 100. Full
    // coverage skips this, so the values stay exact.
    if (cover < 255) {
        sr = (sr * cover + 255) >> 8;
        sg = (sg * cover + 255) >> 8;
        sb = (sb * cover + 255) >> 8;
        sa = (sa * cover + 255) >> 8;
    }
    const long dr = p[Order::R], dg = p[Order::G], db = p[Order::B];
    const int da = p[Order::A];
    const long d2a = da >> 1;
    const unsigned s2a = sa >> 1;
    auto channel = [&](long d, unsigned s) {
        // Moves the destination away from or towards half its alpha, by a factor the source sets.
        // For an opaque destination of 200, a source of 255 gives ((73 * 511) >> 8) + 127 = 272,
        // clamped to 255; a source of 127 gives 199, almost no change; a source of 0 gives 127,
        // flat grey.
        const int v = static_cast<int>((((d - d2a) * int((int(s) - int(s2a)) * 2 + 255)) >> 8) + d2a);
        // A premultiplied component may not exceed its alpha, so the limit is da rather than 255.
        // The destination's alpha itself is not changed.
        return static_cast<Value>(std::clamp(v, 0, da));
    };
    p[Order::R] = channel(dr, sr);
    p[Order::G] = channel(dg, sg);
    p[Order::B] = channel(db, sb);
}

// Our numbering over AGG's functors: the installed AGG leaves minus and contrast out of its own
// table, which shifts every later number.
const Function kModes[26] = {
    agg::comp_op_rgba_clear<Color, Order>::blend_pix,      agg::comp_op_rgba_src<Color, Order>::blend_pix,
    agg::comp_op_rgba_dst<Color, Order>::blend_pix,        agg::comp_op_rgba_src_over<Color, Order>::blend_pix,
    agg::comp_op_rgba_dst_over<Color, Order>::blend_pix,   agg::comp_op_rgba_src_in<Color, Order>::blend_pix,
    agg::comp_op_rgba_dst_in<Color, Order>::blend_pix,     agg::comp_op_rgba_src_out<Color, Order>::blend_pix,
    agg::comp_op_rgba_dst_out<Color, Order>::blend_pix,    agg::comp_op_rgba_src_atop<Color, Order>::blend_pix,
    agg::comp_op_rgba_dst_atop<Color, Order>::blend_pix,   agg::comp_op_rgba_xor<Color, Order>::blend_pix,
    agg::comp_op_rgba_plus<Color, Order>::blend_pix,       agg::comp_op_rgba_minus<Color, Order>::blend_pix,
    agg::comp_op_rgba_multiply<Color, Order>::blend_pix,   agg::comp_op_rgba_screen<Color, Order>::blend_pix,
    agg::comp_op_rgba_overlay<Color, Order>::blend_pix,    agg::comp_op_rgba_darken<Color, Order>::blend_pix,
    agg::comp_op_rgba_lighten<Color, Order>::blend_pix,    agg::comp_op_rgba_color_dodge<Color, Order>::blend_pix,
    agg::comp_op_rgba_color_burn<Color, Order>::blend_pix, agg::comp_op_rgba_hard_light<Color, Order>::blend_pix,
    agg::comp_op_rgba_soft_light<Color, Order>::blend_pix, agg::comp_op_rgba_difference<Color, Order>::blend_pix,
    agg::comp_op_rgba_exclusion<Color, Order>::blend_pix,  Contrast,
};

int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

// Source-over that keeps a translucent destination's colour weight.
void OverTranslucent(uint8_t* p, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha, uint8_t cover)
{
    const int a = Round(alpha * cover / 255.0);
    const int A = p[Order::A];
    // A fully transparent destination has no colour worth mixing, and an opaque source hides
    // whatever was there, so both cases simply store the source.
    if (A == 0 || a == 255) {
        p[Order::R] = r;
        p[Order::G] = g;
        p[Order::B] = b;
        p[Order::A] = static_cast<uint8_t>(a);
        return;
    }
    // Leaves the pixel exactly as it was. The arithmetic below would darken it slightly: 200 would
    // become (255 * 200 + 128) >> 8 = 199.
    if (a == 0)
        return;
    // k is what remains of the destination's alpha under the source, and q stretches both shares
    // to a total of about 255. With a = 128 and A = 128, k is 64 and q is 1.328, so the source
    // weighs 170 and the destination 85. The new alpha is 192.
    const int k = Round((255 - a) * A / 255.0);
    const float q = 255.0f / static_cast<float>(a + k);
    const int ws = Round(a * q), wd = Round(k * q);
    p[Order::R] = static_cast<uint8_t>((ws * r + wd * p[Order::R] + 128) >> 8);
    p[Order::G] = static_cast<uint8_t>((ws * g + wd * p[Order::G] + 128) >> 8);
    p[Order::B] = static_cast<uint8_t>((ws * b + wd * p[Order::B] + 128) >> 8);
    p[Order::A] = static_cast<uint8_t>(Round(255 - (255 - A) * (255 - a) / 255.0));
}

// A blend whose weight grows with the destination's transparency, never below the source's.
void Strengthened(uint8_t* p, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha, uint8_t cover)
{
    const int m = Round(alpha * cover / 255.0);
    if (m == 0)
        return;
    const int A = p[Order::A];
    if (A == 0) {
        p[Order::R] = r;
        p[Order::G] = g;
        p[Order::B] = b;
        p[Order::A] = static_cast<uint8_t>(m);
        return;
    }
    // The fainter the destination, the more the source counts. With m = 100, A = 50 gives weight
    // 250, while A = 200 gives 100, the lower bound.
    const int v = std::clamp(3 * m - A, m, 255);
    p[Order::R] = static_cast<uint8_t>((v * r + (255 - v) * p[Order::R] + 128) >> 8);
    p[Order::G] = static_cast<uint8_t>((v * g + (255 - v) * p[Order::G] + 128) >> 8);
    p[Order::B] = static_cast<uint8_t>((v * b + (255 - v) * p[Order::B] + 128) >> 8);
    // The larger alpha is kept instead of a sum, so drawing the same shape again does not build up
    // opacity.
    p[Order::A] = static_cast<uint8_t>(std::max(m, A));
}

} // namespace

void BlendPixel(int mode, uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t cover)
{
    // The table has 26 entries, and this check keeps the index inside it. A mode that matches no
    // branch leaves the pixel untouched.
    if (mode >= 0 && mode < 26) {
        // The functors take premultiplied colour.
        kModes[mode](pixel, static_cast<Value>((r * a) >> 8), static_cast<Value>((g * a) >> 8),
                     static_cast<Value>((b * a) >> 8), a, cover);
    } else if (mode == 26) {
        OverTranslucent(pixel, r, g, b, a, cover);
    } else if (mode == 27) {
        Strengthened(pixel, r, g, b, a, cover);
    }
}

void BlendSpan(int mode, uint8_t* pixels, unsigned length, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
               const uint8_t* covers, uint8_t cover)
{
    // Runs the chosen blend along the row, four bytes per pixel. It advances the function's own
    // pixels pointer, so it can be run only once per call; a length of 0 touches nothing.
    const auto each = [&](auto blend) {
        for (unsigned i = 0; i < length; ++i, pixels += 4)
            blend(pixels, covers != nullptr ? covers[i] : cover);
    };
    if (mode >= 0 && mode < 26) {
        // The colour is the same for the whole span, so it is premultiplied once here: 200 at
        // alpha 128 becomes 100.
        const auto pr = static_cast<Value>((r * a) >> 8), pg = static_cast<Value>((g * a) >> 8),
                   pb = static_cast<Value>((b * a) >> 8);
        // Source-over, the usual mode, inline; the others through the table.
        if (mode == kSourceOver)
            each([&](uint8_t* p, uint8_t c) {
                agg::comp_op_rgba_src_over<Color, Order>::blend_pix(p, pr, pg, pb, a, c);
            });
        else
            each([&, blend = kModes[mode]](uint8_t* p, uint8_t c) { blend(p, pr, pg, pb, a, c); });
    } else if (mode == 26) {
        // The toolkit's own two modes get the original r, g and b, because they apply the alpha
        // themselves as a weight.
        each([&](uint8_t* p, uint8_t c) { OverTranslucent(p, r, g, b, a, c); });
    } else if (mode == 27) {
        each([&](uint8_t* p, uint8_t c) { Strengthened(p, r, g, b, a, c); });
    }
}

} // namespace UI::AGGComposition
