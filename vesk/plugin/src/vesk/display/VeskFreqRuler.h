#pragma once

#include "vesk/display/FreqRuler.h"

namespace UI {

// The frequency ruler the editor shows beside each spectrogram: palette colours read at each
// use, ticks along the right edge, labels right-aligned below their ticks with "k" for
// thousands and no shadows, and the bottom rows kept clear for "Hz" (vertical rulers; a
// horizontal one keeps the base layout). UI thread only.
class VeskFreqRuler : public FreqRuler {
public:
    // Rows at the bottom that hold no label and no tick.
    static constexpr int kFreeRows = 21;

    VeskFreqRuler(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, int orientation,
                  FreqScale* scale, int thickness, bool dialogBackground, bool background);
    ~VeskFreqRuler() override;

    void Draw(DrawContext& context) override;
    void OnPaletteChanged() override;
    bool OnRightMouseDown(const MouseEvent&) override;
    void AfterLayout() override;

private:
    bool dialogBackground_;
};

} // namespace UI
