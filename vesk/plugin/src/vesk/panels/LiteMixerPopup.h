#pragma once

#include "vesk/panels/VeskPopupWindow.h"

#include <cstdint>
#include <vector>

namespace UI {

class SampleSelector;
class VeskProperOnOffButton;

// A small mixer over the editor: per pool a sample selector, a pan and a gain knob bound to the
// pool's parameters, in a bordered strip; a MIDI-learn button that mirrors the learn mode.
// Popup 28. UI thread only.
class LiteMixerPopup : public VeskPopupWindow {
public:
    static constexpr uint32_t kIndex = 28;

    LiteMixerPopup(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~LiteMixerPopup() override;

    // The learn button as the learn mode stands, then each selector.
    void Refresh() override;

    VeskProperOnOffButton* GetMIDICCModeButton() const { return midiCCMode_; }
    const std::vector<SampleSelector*>& GetSampleSelectors() const { return selectors_; }

private:
    VeskProperOnOffButton* midiCCMode_ = nullptr;
    std::vector<SampleSelector*> selectors_;
};

} // namespace UI
