#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Controller {
class BoolParam;
class EnumParam;
class EnumToBool;
} // namespace Controller

namespace UI {

class Bitmap;
class EffectPopovers;
class VeskDropDown;
class PopupManager;
class SpectrumUI;
class StretchableBits;
class VeskKnob;
class VeskModKnob;
class VeskProperOnOffButton;

// What acts on the whole instrument: master gain and pan, velocity to gain, the output's
// spectrum, the filter, the effects routing mode, and the master switches, wet/dry knobs and
// settings popovers of the four effects, which act while the effects run on the master. The
// layout "Layout_MasterPanelView" places everything, binds the controls and adds four of its own.
// A control whose parameter is missing stays disabled. UI thread only.
class MasterPanelView : public Window {
public:
    static constexpr unsigned kMasterMode = 0;

    MasterPanelView(Frame* frame, Window* parent, const String& name, PopupManager* popups, uint32_t firstEffectPopup);
    ~MasterPanelView() override;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

    void SetDrawBackground(bool draw);
    void OnFilterEnabledChanged(bool enabled);
    void OnEffectEnabledChanged(size_t effect, bool enabled);
    void OnFXModeChanged(unsigned mode);
    void OnVisibilityChanged(bool visible);

    SpectrumUI* GetSpectrum() const { return spectrum_; }
    VeskDropDown* GetFilterType() const { return filterType_; }
    VeskProperOnOffButton* GetFXModeButton() const { return fxModeButton_; }
    VeskProperOnOffButton* GetEnableButton(size_t effect) const { return enables_.at(effect); }
    VeskProperOnOffButton* GetPopover(size_t effect) const;
    VeskModKnob* GetWetDryKnob(size_t effect) const { return wetDry_.at(effect); }
    Bitmap* GetMasterEffectsLabel() const { return effectsLabel_; }
    bool DrawsBackground() const { return drawBackground_; }
    const StretchableBits& GetBackground() const { return *background_; }

private:
    std::unique_ptr<StretchableBits> background_;
    SpectrumUI* spectrum_ = nullptr;
    VeskDropDown* filterType_ = nullptr;
    VeskModKnob* filterCutoff_ = nullptr;
    VeskModKnob* filterResonance_ = nullptr;
    VeskKnob* filterTrack_ = nullptr;
    std::array<VeskModKnob*, 4> wetDry_ {};
    Bitmap* effectsLabel_ = nullptr;
    VeskProperOnOffButton* fxModeButton_ = nullptr;
    std::array<VeskProperOnOffButton*, 4> enables_ {};
    std::unique_ptr<EffectPopovers> popovers_;
    std::array<Controller::BoolParam*, 4> switches_ {};
    std::unique_ptr<Controller::EnumToBool> fxModeSwitch_;
    PopupManager* popups_;
    bool drawBackground_ = true;
    uint32_t firstEffectPopup_;
    // The effects mode as last heard; master until the first report.
    unsigned mode_ = kMasterMode;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
