/*
 * Interpolates linearly between notes and pixels over the visible range held by the base class.
 * The orientation picks the axis: vertical uses the height with the high end at pixel 0,
 * horizontal the width with the low end there. The whole pixels per note set a minimum length for
 * a note's span.
 */
#include "vesk/display/MIDINoteScale.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

double Span(const value_range<float>& range)
{
    return range.IsEmpty() ? 0.0 : double(range.last) - double(range.first);
}

// Pixels per note, truncated; 0 for a range of no span.
int PixelsPerNote(int pixels, const value_range<float>& visible)
{
    const double span = Span(visible);
    return span == 0.0 ? 0 : RoundToInt(std::trunc(pixels / span)).value;
}

int Truncated(double x)
{
    return RoundToInt(std::trunc(x)).value;
}

} // namespace

MIDINoteScale::MIDINoteScale(const String& name, float referencePitch, int orientation)
    : ValueAxis(name), orientation_(orientation), referencePitch_(referencePitch)
{
}

MIDINoteScale::~MIDINoteScale() = default;

void MIDINoteScale::SetWidth(int pixels)
{
    if (pixels > 0)
        width_ = pixels;
}

void MIDINoteScale::SetHeight(int pixels)
{
    if (pixels > 0)
        height_ = pixels;
}

int MIDINoteScale::PixelsPerNoteVertical() const
{
    return PixelsPerNote(height_, visible_);
}

int MIDINoteScale::PixelsPerNoteHorizontal() const
{
    return PixelsPerNote(width_, visible_);
}

value_range<int> MIDINoteScale::NoteToPixels(float note) const
{
    const double low = visible_.first, high = visible_.last;
    if (orientation_ == kVertical) {
        // The note's value marks the top of its span: with 60 to 72 visible over 121 pixels, note
        // 66 gives 60 to 70.
        const int y = low == high ? 0 : Truncated((note - high) / (low - high) * (height_ - 1));
        return {y, std::max(y, y + PixelsPerNoteVertical())};
    }
    const int x0 = low == high ? 0 : Truncated((note - low) / (high - low) * (width_ - 1));
    // Truncation can lose a pixel: with 12 notes over 96 pixels the lowest note ends at 95 / 12,
    // cut to 7, and the maximum below raises it to 8.
    const int x1 = low == high ? 0 : Truncated((note + 1.0 - low) / (high - low) * (width_ - 1));
    return {x0, std::max(x1, x0 + PixelsPerNoteHorizontal())};
}

ScaleValue<float> MIDINoteScale::PixelToNote(int pixel) const
{
    const double low = visible_.first, high = visible_.last;
    double note;
    // An extent of one pixel would divide by zero, so that case takes the end shown at pixel 0.
    if (orientation_ == kVertical)
        note = height_ == 1 ? high : high + double(pixel) / (height_ - 1) * (low - high);
    else
        note = width_ == 1 ? low : low + double(pixel) / (width_ - 1) * (high - low);
    if (note < low || note > high)
        return {0.0f, false};
    return {float(note), true};
}

} // namespace UI
