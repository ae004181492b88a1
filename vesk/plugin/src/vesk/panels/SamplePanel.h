#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Controller {
class BoolParam;
class EnumParam;
} // namespace Controller

namespace UI {

class Bitmap;
class EffectPopovers;
class VeskDropDown;
class PianoRollKeyboard;
class PopupManager;
class SampleBrowserDialog;
class VeskController;
class VeskKnob;
class VeskLabel;
class VeskModKnob;
class VeskProperOnOffButton;
class VeskProperPushButton;

// What the sample panels ask of the editor's root view for the real-time stretch pitch mode,
// beside its VeskViewBase side: the stretch notice and the on-screen keyboard. The panels find it
// by a cast of the root controller's view and skip both without one.
class PitchModeHost {
public:
    // The notice about the real-time stretch engine, unless the user turned it off.
    virtual void ShowTimeStretchNotice() = 0;
    // The piano view's keyboard; null while there is none.
    virtual PianoRollKeyboard* GetKeyboard() const = 0;

protected:
    ~PitchModeHost() = default;
};

// The editing panel of one sample pool: the loaded sample with its browser, previous, next,
// file and clear buttons; solo and mute; playback mode and loop; pitch mode and retrigger; root
// note, tuning, gain and pan; the pool's four effect sends beside the send effects' shared
// switches and the buttons that open their settings popups. Every control follows its parameter
// through its binding; the layout "Layout_SamplePanelView" places and styles them. The synth
// page's four and the mix page's four differ in their popup indices. UI thread only.
class SamplePanel : public Window {
public:
    static constexpr uint32_t kSynthPageEffectPopups = 4;
    static constexpr uint32_t kMixPageEffectPopups = 8;
    static constexpr uint32_t kCompactBrowserPopup = 17;

    SamplePanel(Frame* frame, Window* parent, const String& name, uint32_t pool, Window* browserOwner,
                PopupManager* popups, uint32_t firstEffectPopup, uint32_t browserPopup);
    ~SamplePanel() override;

    boost::signals2::signal<void(uint32_t)> notification;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

    void Refresh() override;
    void ToggleSampleBrowser();
    void ClearSample();
    void OnPlaybackChanged();
    void OnPitchModeChanged();
    // The keyboard's range check from the pitch mode, for the synth page's panel of the selected
    // pool only; the stretch notice only when the user picks the real-time stretch mode.
    void UpdatePitchModeDisplay(bool userSwitched);
    void OnVisibilityChanged(bool visible);
    void OnFXModeChanged(unsigned mode);
    void OnEffectEnabledChanged(size_t effect, bool enabled);

    uint32_t GetPool() const { return pool_; }
    uint32_t GetFirstEffectPopup() const { return firstEffectPopup_; }
    uint32_t GetBrowserPopup() const { return browserPopup_; }
    SampleBrowserDialog* GetBrowser() const { return browser_; }
    Bitmap* GetSampleNumberLabel() const { return numberLabel_; }
    Bitmap* GetSendEffectsLabel() const { return sendLabel_; }
    VeskProperOnOffButton* GetSelectButton() const { return select_; }
    VeskProperPushButton* GetClearButton() const { return clear_; }
    VeskDropDown* GetPlaybackMode() const { return playback_; }
    VeskDropDown* GetPitchMode() const { return pitchMode_; }
    VeskProperOnOffButton* GetEnableButton(size_t effect) const { return enables_.at(effect); }
    VeskProperOnOffButton* GetPopover(size_t effect) const;
    VeskModKnob* GetSendKnob(size_t effect) const { return sends_.at(effect); }
    // The synth page's panels act on the pool-settings notification, the mix page's do not.
    bool IsSynthPagePanel() const { return firstEffectPopup_ == kSynthPageEffectPopups; }

private:
    String KeyPath(const char* id) const;
    VeskProperOnOffButton* MakeSwitch(const char* name, const char* id);

    uint32_t pool_;
    VeskController* controller_ = nullptr;
    Bitmap* numberLabel_ = nullptr;
    VeskProperOnOffButton* solo_ = nullptr;
    VeskProperOnOffButton* mute_ = nullptr;
    VeskProperOnOffButton* select_ = nullptr;
    VeskProperPushButton* previous_ = nullptr;
    VeskProperPushButton* next_ = nullptr;
    VeskProperPushButton* fileSystem_ = nullptr;
    VeskLabel* playbackLabel_ = nullptr;
    VeskLabel* pitchModeLabel_ = nullptr;
    VeskDropDown* playback_ = nullptr;
    VeskDropDown* pitchMode_ = nullptr;
    VeskKnob* rootNote_ = nullptr;
    VeskProperPushButton* clear_ = nullptr;
    VeskModKnob* coarse_ = nullptr;
    VeskModKnob* fine_ = nullptr;
    VeskModKnob* gain_ = nullptr;
    VeskModKnob* pan_ = nullptr;
    Bitmap* sendLabel_ = nullptr;
    std::array<VeskModKnob*, 4> sends_ {};
    VeskProperOnOffButton* loop_ = nullptr;
    VeskProperOnOffButton* retrigger_ = nullptr;
    std::array<VeskProperOnOffButton*, 4> enables_ {};
    std::unique_ptr<EffectPopovers> popovers_;
    std::array<Controller::BoolParam*, 4> switches_ {};
    Controller::EnumParam* fxMode_ = nullptr;
    // The effects mode as last heard; sends until the first report.
    unsigned mode_ = 1;
    SampleBrowserDialog* browser_ = nullptr;
    PopupManager* popups_;
    Window* browserOwner_;
    uint32_t firstEffectPopup_;
    uint32_t browserPopup_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
