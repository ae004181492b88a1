#pragma once

#include "vesk/display/ValueAxis.h"

namespace UI {

// The note axis of the on-screen keyboard: MIDI note numbers onto pixel spans
// along x (low notes at the left) or y (high notes at the top).
// UI thread.
class MIDINoteScale : public ValueAxis {
public:
    enum Orientation { kHorizontal = 0, kVertical = 1 };

    // Kept beside rangeChanged for its listeners; nothing emits it.
    boost::signals2::signal<void()> typeChanged;

    // The reference pitch (Hz of A4) is only stored for the scale's users.
    MIDINoteScale(const String& name, float referencePitch, int orientation);
    ~MIDINoteScale() override;

    int GetHeight() const { return height_; }
    int GetWidth() const { return width_; }
    int GetOrientation() const { return orientation_; }
    float GetReferencePitch() const { return referencePitch_; }

    // Each ignored unless positive.
    void SetWidth(int pixels);
    void SetHeight(int pixels);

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
    float referencePitch_;
};

} // namespace UI
