#pragma once

#include "vesk/panels/EffectPanel.h"

namespace UI {

class VeskDropDown;
class VeskLabel;

// The chorus's panel: depth, rate, delay, width and feedback knobs ("Layout_ChorusPanel").
class ChorusPanel : public EffectPanel {
public:
    ChorusPanel(Frame* frame, Window* parent, VeskController* controller);
    ~ChorusPanel() override;

    void SetControlsEnabled(bool enabled) override;
    const std::vector<Window*>& GetControls() const { return controls_; }

private:
    std::vector<Window*> controls_;
};

// The distortion's panel: amount and tone knobs and the type drop-down with its label
// ("Layout_DistortionPanel"). The label is no control.
class DistortionPanel : public EffectPanel {
public:
    DistortionPanel(Frame* frame, Window* parent, VeskController* controller);
    ~DistortionPanel() override;

    void SetControlsEnabled(bool enabled) override;
    const std::vector<Window*>& GetControls() const { return controls_; }
    VeskDropDown* GetTypeDropDown() const { return type_; }
    VeskLabel* GetTypeLabel() const { return typeLabel_; }

private:
    std::vector<Window*> controls_;
    VeskDropDown* type_ = nullptr;
    VeskLabel* typeLabel_ = nullptr;
};

// The reverb's panel: size, density, predelay, width and the two cutoff knobs
// ("Layout_ReverbPanel").
class ReverbPanel : public EffectPanel {
public:
    ReverbPanel(Frame* frame, Window* parent, VeskController* controller);
    ~ReverbPanel() override;

    void SetControlsEnabled(bool enabled) override;
    const std::vector<Window*>& GetControls() const { return controls_; }

private:
    std::vector<Window*> controls_;
};

} // namespace UI
