#pragma once

#include "vesk/display/ScaleBasics.h"

#include "kvbase/util/Object.h"

#include <boost/signals2/signal.hpp>

namespace UI {

// The note axis of the on-screen keyboard: MIDI note numbers onto pixel spans
// along x (low notes at the left) or y (high notes at the top).
// UI thread.
class MIDINoteScale : public Object {
public:
    enum Orientation { kHorizontal = 0, kVertical = 1 };

    boost::signals2::signal<void()> rangeChanged;
    // Kept beside rangeChanged for its listeners; nothing emits it.
    boost::signals2::signal<void()> typeChanged;

    // The reference pitch (Hz of A4) is only stored for the scale's users.
    MIDINoteScale(const String& name, float referencePitch, int orientation);
    ~MIDINoteScale() override;

    int GetHeight() const { return height_; }
    int GetWidth() const { return width_; }
    int GetOrientation() const { return orientation_; }
    value_range<float> GetLimits() const { return limits_; }
    value_range<float> GetRange() const { return visible_; }
    float GetReferencePitch() const { return referencePitch_; }

    // Each ignored unless positive.
    void SetWidth(int pixels);
    void SetHeight(int pixels);
    // Also empties the visible range.
    void SetLimits(const value_range<float>& limits);
    // An equal range changes nothing unless forced.
    void SetRange(const value_range<float>& range, bool force = false);

    int PixelsPerNoteVertical() const;
    int PixelsPerNoteHorizontal() const;
    // First and last pixel of a note along the scale's orientation.
    value_range<int> NoteToPixels(float note) const;
    // Not valid outside the visible range.
    ScaleValue<float> PixelToNote(int pixel) const;

private:
    int height_ = 1;
    int width_ = 1;
    int orientation_;
    value_range<float> limits_{1.0f, 0.0f};
    value_range<float> visible_{1.0f, 0.0f};
    float referencePitch_;
};

} // namespace UI
