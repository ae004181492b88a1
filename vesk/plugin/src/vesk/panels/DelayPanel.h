#pragma once

#include "vesk/panels/EffectPanel.h"

#include <boost/signals2/connection.hpp>

#include <vector>

namespace UI {

class VeskModKnob;
class VeskProperOnOffButton;

// The stereo delay's panel ("Layout_DelayPanel"). Its time knobs edit the effects controller's
// synced times, so they read in milliseconds or as note values as host sync says; with the
// root controller's delay link on, a user edit of one time (or feedback) knob writes the same
// value into its partner as one gesture. Automation and presets copy nothing.
class DelayPanel : public EffectPanel {
public:
    static constexpr int kSyncedFirst = 18, kSyncedLast = 38;
    static constexpr float kWheelMultiplier = 2.0f, kModifierFactor = 3.5f;
    static constexpr int kButtonShift = 8;

    // The layout flag keeps the layout's button positions (the layout designer's form).
    DelayPanel(Frame* frame, Window* parent, VeskController* controller, bool layoutFlag = false);
    ~DelayPanel() override;

    void OnPaletteChanged() override;
    void SetControlsEnabled(bool enabled) override;

    // In field order: host sync, crossmix, analog, time L/R, feedback L/R, pan, low cut,
    // high cut, link.
    const std::vector<Window*>& GetControls() const { return controls_; }
    VeskModKnob* GetTimeKnob(int side) const { return time_[side]; }
    VeskModKnob* GetFeedbackKnob(int side) const { return feedback_[side]; }
    VeskProperOnOffButton* GetHostSyncButton() const { return hostSync_; }
    VeskProperOnOffButton* GetLinkButton() const { return link_; }

protected:
    void OnRefresh() override;

private:
    void ApplyHostSync(bool synced);
    void OnLinkClicked();
    void OnLinkChanged();
    // After a user edit of from: its partner takes the same value while linked.
    void Mirror(VeskModKnob* from, VeskModKnob* to);

    VeskProperOnOffButton* hostSync_ = nullptr;
    VeskProperOnOffButton* crossmix_ = nullptr;
    VeskProperOnOffButton* analog_ = nullptr;
    VeskModKnob* time_[2] = {};
    VeskModKnob* feedback_[2] = {};
    VeskModKnob* pan_ = nullptr;
    VeskModKnob* lowCut_ = nullptr;
    VeskModKnob* highCut_ = nullptr;
    VeskProperOnOffButton* link_ = nullptr;
    std::vector<Window*> controls_;
    bool mirroring_ = false;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
