#pragma once

#include "ui/core/Window.h"

#include <array>

namespace UI {

class VeskMiniKnob;

// The three amount mini knobs of a target parameter, slot 0 to 2, as a column (beside a
// modulation knob) or a row (under a modulation slider group), named
// "<name>_Target<slot>_Amount". Fans its owner's binding steps out to them. UI thread only.
class VeskModKnobAmountContainer : public Window {
public:
    VeskModKnobAmountContainer(Frame* frame, Window* parent, const String& name, bool horizontal);
    ~VeskModKnobAmountContainer() override;

    void SetAmountKeyPaths(const String& keyPath);
    void SetCombineKeyPaths(const String& keyPath);
    void BindTargets(const String& path);
    void SetGainSensitivity(bool on);
    void OnEnabledChanged() override;

    VeskMiniKnob* GetKnob(unsigned slot) const { return knobs_[std::min(slot, 2u)]; }

private:
    std::array<VeskMiniKnob*, 3> knobs_ {};
};

} // namespace UI
