#pragma once

#include "ui/composite/Slider.h"
#include "ui/composite/SliderGroup.h"

#include <cstdint>

namespace UI {

// The slider of one colour channel (0 red, 1 green, 2 blue, 3 alpha): a horizontal strip showing
// the channel's whole range computed from the colour being edited, one position per pixel
// column, and a small triangle hanging from the top edge as the thumb. UI thread only.
class RGBASlider : public Slider {
public:
    RGBASlider(Frame* frame, Window* parent, const String& name, int channel);

    // The colour shown in column x: the base colour with the channel at round(x / width * 255).
    uint32_t ColourAt(int x) const;
    int GetChannel() const { return channel_; }
    uint32_t GetBaseColour() const { return baseColour_; }
    void SetBaseColour(uint32_t colour) { baseColour_ = colour; }

    void Draw(DrawContext& context) override;
    void GetThumbExtents(int& before, int& after) const override;
    void GetEditGeometry(int& width, Point& centre) const override;
    int PositionFromPoint(const Point& point, bool clamp) const override;

private:
    int channel_;
    uint32_t baseColour_ = 0;
};

// A slider group of one colour channel: an RGBA slider filling the group, its readout in whole
// numbers and the channel's letter 15 pixels to the group's left, in the group's parent.
// UI thread only.
class RGBASliderGroup : public SliderGroup {
public:
    RGBASliderGroup(Frame* frame, Window* parent, const String& name, int channel, Controller::FloatParam* controller);

    // The colour the strip is computed from; redraws the whole slider.
    void SetSliderColor(uint32_t colour);
    RGBASlider* GetRGBASlider() const;

    String GetLabelText() const override { return String(); }
    void OnBoundsChanged() override;
};

} // namespace UI
