#pragma once

#include "ui/composite/SliderGroup.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <utility>
#include <vector>

namespace UI {

// The ready-made slider group: a plain slider with its label left of it or above it (a second
// line when the "Label" text holds a line feed), a unit label and the readout. A parameter whose
// minimum stands for minus infinity shows "-Inf" there, and "-Inf" can be typed. UI thread only.
class SimpleSliderGroup : public SliderGroup {
public:
    // With noSlider a subclass supplies the slider; until then layout does nothing.
    SimpleSliderGroup(Frame* frame, Window* parent, const String& name, const String& label, Orientation orientation,
                      Controller::FloatParam* controller, bool noSlider = false);
    ~SimpleSliderGroup() override;

    // A left press on the label or the second label.
    boost::signals2::signal<void()> LabelPressed;

    // The "Label" property; empty when it holds no text.
    String GetLabelText() const override;
    String GetAccessibleDescriptionText() const override { return GetLabelText(); }
    // Read as typed text would be: special texts, clamping, rounding and an undo label.
    void SetParamValue(float value) override;
    float PositionToValue(unsigned position) const override;
    unsigned ValueToPosition(float value) const override;
    void UpdateReadout() override;
    std::pair<float, float> GetRange() const override;
    void OnControllerChanged() override;
    void OnBoundsChanged() override;
    void OnColorChanged() override;
    void OnPaletteChanged() override;
    bool OnMouseWheel(const MouseEvent&) override;

    // Splits the "Label" text at its first line feed over the label and the second label.
    virtual void ApplyLabel();

    Text* GetSecondLabel() const { return secondLabel_; }
    Text* GetUnitLabel() const { return unitLabel_; }

    // Used instead of the parameter's range while ownMaximum >= ownMinimum.
    float ownMinimum = 1.0f;
    float ownMaximum = 0.0f;
    // Shown by the readout instead of the value when not empty.
    String fixedReadoutText;
    bool labelsFollowColor = false;
    bool wheelIgnored = false;

private:
    Text* MakeLabel(const String& suffix, const String& text);

    std::vector<boost::signals2::scoped_connection> ownConnections_;
};

} // namespace UI
