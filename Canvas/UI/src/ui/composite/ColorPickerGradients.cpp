/*
 * Converts between RGB and HSV and implements the two gradient controls, each showing a slice of
 * HSV space with a marker on it. Markers are kept in whole pixels counted from the bottom left and
 * reported through MarkerMoved as fractions from 0 to 1, so a listener gets values rounded to the
 * control's size. Mouse input goes through the shared base to MoveMarkerTo, which calls SetMarker
 * with user true; setters called from code pass false. The fixed values only affect drawing and
 * raise no signal, so two gradients can feed each other without looping.
 */
#include "ui/composite/ColorPickerGradients.h"

#include "ui/core/DIBSection.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

double Clamp01(double x)
{
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

// i / n clamped to [0, 1]; 0 for an empty range.
double Fraction(int i, int n)
{
    return n > 0 ? Clamp01(static_cast<double>(i) / n) : 0.0;
}

uint32_t Rgb(double r, double g, double b, bool round)
{
    // 127.5 becomes 128 with rounding and 127 without. Channels are shifted without a mask, so
    // each must already lie in 0 to 255.
    const auto c = [round](double x) { return static_cast<uint32_t>(round ? std::round(x) : x); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

} // namespace

// Takes members from 0 to 1 and gives channels from 0 to 255, not rounded. The hue is split into
// six sectors, with f the position inside one. For h = 0.5, s = v = 1: a = 3, f = 0, p = 0 and q =
// 1, so sector 3 gives (0, 255, 255). A hue of 1 wraps to sector 0 and equals a hue of 0.
void HsvToRgb(double h, double s, double v, double& r, double& g, double& b)
{
    const double a = 6.0 * h;
    const double whole = std::floor(a);
    // Outside [0, 1] (or NaN) the sector would not fit an unsigned.
    const unsigned i = whole >= 0.0 && whole < 6.0e8 ? static_cast<unsigned>(whole) : 0u;
    const double f = a - i;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - f * s);
    const double t = v * (1.0 - (1.0 - f) * s);
    switch (i % 6) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    const auto scale = [](double x) { return std::clamp(x * 255.0, 0.0, 255.0); };
    r = scale(r);
    g = scale(g);
    b = scale(b);
}

void RgbToHsv(double r, double g, double b, double& h, double& s, double& v)
{
    r /= 255.0;
    g /= 255.0;
    b /= 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    v = max;
    // Black has no saturation and would divide by zero; greys have no hue and get 0 below.
    s = max == 0.0 ? 0.0 : (max - min) / max;
    if (max == min) {
        h = 0.0;
        return;
    }
    const double d = max - min;
    // Adding 6 keeps the hue from going negative: (255, 0, 51) gives (-0.2 + 6) / 6, about 0.967.
    // Pure blue gives 4 / 6 in the last branch.
    if (max == r)
        h = ((g - b) / d + (b > g ? 6.0 : 0.0)) / 6.0;
    else if (max == g)
        h = ((b - r) / d + 2.0) / 6.0;
    else
        h = ((r - g) / d + 4.0) / 6.0;
}

ColorPickerGradient::~ColorPickerGradient()
{
    // The frame must not keep a destroyed window as its capture target.
    if (GetFrame() != nullptr && GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
}

bool ColorPickerGradient::OnMouseDown(const MouseEvent& event)
{
    // Capture keeps the drag going when the pointer leaves the control; SetMarker clamps such
    // positions to the edge.
    GetFrame()->SetCaptureWindow(this);
    MoveMarkerTo(event.position);
    return true;
}

bool ColorPickerGradient::OnMouseMove(const MouseEvent& event)
{
    // Only a drag moves the marker; a pointer passing over leaves it.
    if (GetFrame()->GetCaptureWindow() != this)
        return false;
    MoveMarkerTo(event.position);
    return true;
}

bool ColorPickerGradient::OnMouseUp(const MouseEvent&)
{
    if (GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
    return true;
}

ColorPickerGradient1D::ColorPickerGradient1D(Frame* frame, Window* parent, const String& name)
    : ColorPickerGradient(frame, parent, name)
{
}

void ColorPickerGradient1D::MoveMarkerTo(const Point& point)
{
    // Window rows count downwards and marker positions upwards: at height 100, row 0 is position
    // 99, the fraction 1.
    SetMarker(Height() - 1 - point.y, true);
}

void ColorPickerGradient1D::SetMarker(int position, bool user)
{
    const int top = Height() - 1;
    // An empty strip has a top of -1. The inner max keeps the clamp's bounds in order, and
    // Fraction then reports 0.
    position = std::clamp(position, 0, std::max(top, 0));
    // Both ends of the hue strip are the same hue, and RgbToHsv returns 0 for either. Without this
    // test a marker dragged to the top would jump to the bottom when the colour comes back.
    if (mode_ == 0 && ((position == 0 && marker_ == top) || (position == top && marker_ == 0)))
        return;
    marker_ = position;
    InvalidateAll();
    MarkerMoved(Fraction(marker_, top), user);
}

void ColorPickerGradient1D::SetValue(double value)
{
    // Truncates: at height 100 a value of 0.5 gives position 49, which is reported as 49 / 99,
    // about 0.495.
    SetMarker(static_cast<int>(std::trunc((Height() - 1) * value)), false);
    InvalidateAll();
}

void ColorPickerGradient1D::SetFixedValues(double first, double second)
{
    fixed1_ = first;
    fixed2_ = second;
    InvalidateAll();
}

void ColorPickerGradient1D::SetMode(int mode)
{
    mode_ = mode;
    InvalidateAll();
}

void ColorPickerGradient1D::Draw(DrawContext& context)
{
    const int n = Height();
    const int w = Width();
    if (mode_ >= 0 && mode_ <= 2) {
        for (int i = 0; i < n; ++i) {
            const double t = Fraction(i, n - 1);
            double r = 0.0, g = 0.0, b = 0.0;
            // The hue strip uses a constant saturation and value, so it looks the same whatever
            // the square shows. The other modes vary one member and take the rest from
            // SetFixedValues.
            if (mode_ == 0)
                HsvToRgb(t, 1.0, 0.5, r, g, b);
            else if (mode_ == 1)
                HsvToRgb(fixed1_, t, fixed2_, r, g, b);
            else
                HsvToRgb(fixed1_, fixed2_, t, r, g, b);
            const int y = n - 1 - i;
            // The gradient leaves 3 pixels free on each side, so the marker line below, drawn over
            // the full width, sticks out of it.
            context.DrawLine({3, y}, {w - 4, y}, Rgb(r, g, b, false), false, GetEffectiveAlpha());
        }
        const int y = n - 1 - marker_;
        context.DrawLine({0, y}, {w - 1, y}, kWhite, false, 255);
    }
    Window::Draw(context);
}

ColorPickerGradient2D::ColorPickerGradient2D(Frame* frame, Window* parent, const String& name)
    : ColorPickerGradient(frame, parent, name)
{
}

void ColorPickerGradient2D::MoveMarkerTo(const Point& point)
{
    SetMarker(point.x, Height() - 1 - point.y, true);
}

// Rounds so that a pixel survives the trip through ValuesFromPixels and back; truncation could
// lose one when the product falls just short of a whole number.
std::pair<int, int> ColorPickerGradient2D::PixelsFromValues(double a, double b) const
{
    return {static_cast<int>(std::round((Width() - 1) * a)), static_cast<int>(std::round((Height() - 1) * b))};
}

std::pair<double, double> ColorPickerGradient2D::ValuesFromPixels(int x, int y) const
{
    const int w = Width() - 1;
    const int h = Height() - 1;
    return {w != 0 ? static_cast<double>(x) / w : 0.0, h != 0 ? static_cast<double>(y) / h : 0.0};
}

// Signals even when the marker stays where it was; a listener has to detect an unchanged value
// itself.
void ColorPickerGradient2D::SetMarker(int x, int y, bool user)
{
    markerX_ = std::clamp(x, 0, std::max(Width() - 1, 0));
    markerY_ = std::clamp(y, 0, std::max(Height() - 1, 0));
    InvalidateAll();
    const auto [a, b] = ValuesFromPixels(markerX_, markerY_);
    MarkerMoved(a, b, user);
}

void ColorPickerGradient2D::SetFixedValue(double value)
{
    fixed_ = value;
    InvalidateAll();
}

void ColorPickerGradient2D::SetMode(int mode)
{
    mode_ = mode;
    InvalidateAll();
}

void ColorPickerGradient2D::Draw(DrawContext& context)
{
    const int w = Width();
    const int h = Height();
    auto* memory = dynamic_cast<MemoryDrawContext*>(&context);
    // The gradient is written straight into the memory surface. With any other context only the
    // marker is drawn.
    const std::shared_ptr<Native::DIBSection> surface = memory != nullptr ? memory->GetSurface() : nullptr;
    if (surface != nullptr && surface->Pixels() != nullptr && w > 0 && h > 0) {
        const Point origin = context.GetOrigin();
        // Only the pixels inside both the surface and the clip are written.
        const Rect area = Rect {origin.x, origin.x + w - 1, origin.y, origin.y + h - 1}
                              .Intersect(context.GetClipRect())
                              .Intersect({0, surface->Width() - 1, 0, surface->Height() - 1});
        uint32_t* pixels = surface->Pixels();
        const int stride = surface->Stride();
        for (int sy = area.top; sy <= area.bottom; ++sy) {
            const int i = sy - origin.y;
            const double y = Fraction(h - 1 - i, h - 1);
            for (int sx = area.left; sx <= area.right; ++sx) {
                const double x = Fraction(sx - origin.x, w - 1);
                double r = 0.0, g = 0.0, b = 0.0;
                if (mode_ == 0)
                    HsvToRgb(fixed_, x, y, r, g, b);
                else if (mode_ == 1)
                    HsvToRgb(x, fixed_, y, r, g, b);
                else
                    HsvToRgb(x, y, fixed_, r, g, b);
                // Direct writes bypass the context, so its origin and clip were applied by hand
                // above. The stride is counted in pixels, as it indexes 32-bit elements.
                pixels[static_cast<size_t>(sy) * stride + sx] = Rgb(r, g, b, true);
            }
        }
    }
    const int mx = markerX_;
    const int my = h - 1 - markerY_;
    // A black cross one pixel down and to the right lies under the white one, so the marker stands
    // out on light and dark colours.
    context.DrawLine({mx - 4, my + 1}, {mx + 6, my + 1}, kBlack, false, 255);
    context.DrawLine({mx + 1, my - 4}, {mx + 1, my + 6}, kBlack, false, 255);
    context.DrawLine({mx - 5, my}, {mx + 5, my}, kWhite, false, 255);
    context.DrawLine({mx, my - 5}, {mx, my + 5}, kWhite, false, 255);
    Window::Draw(context);
}

} // namespace UI
