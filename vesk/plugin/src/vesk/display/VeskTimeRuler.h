#pragma once

#include "vesk/display/TimeRuler.h"

namespace UI {

// The ruler the editor shows: palette colours, taller ticks without background or frame, labels
// right of their ticks in font 2, the unit label in the top-left corner with no ticks under it,
// and the 40 rightmost columns kept clear. UI thread only.
class VeskTimeRuler : public TimeRuler {
public:
    static constexpr int kReservedColumns = 40;

    VeskTimeRuler(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, TimeScale* scale, int mode);
    ~VeskTimeRuler() override;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    void AfterLayout() override;

    // Inclusive columns; empty (first > last) until the first resize.
    value_range<int> GetReservedZone() const { return reserved_; }

private:
    bool InReservedZone(int x) const
    {
        return reservedOn_ && reserved_.first <= reserved_.last && x >= reserved_.first && x <= reserved_.last;
    }

    bool reservedOn_ = true;
    value_range<int> reserved_ {1, 0};
};

} // namespace UI
