#pragma once

#include "ui/core/Window.h"

#include <array>
#include <map>
#include <vector>

namespace UI {

class Bitmap;
class ButtonGroup;
class OnOffButton;
class VeskController;
class VeskProperOnOffButton;

// The global pool area's picker: a button per pool, All and Mix choose what the docked panel
// shows, with each pool's solo and mute buttons and (from the layout) its balance knob; a right
// click on a pool button opens the pool's menu. Its state is always the controller's. UI thread.
class GenPickerView : public Window {
public:
    static constexpr int kPools = 4;
    static constexpr uint32_t kLiteMixerPopup = 28;

    GenPickerView(Frame* frame, Window* parent, VeskController* controller);
    ~GenPickerView() override;

    using Window::Refresh;
    void Refresh(bool force);
    void UpdatePoolImages(bool force);
    // The keyboard-focus windows in ascending id order.
    void AppendIdentifiedWindows(std::vector<Window*>& list) const;

    void OnPickerSelected(unsigned id);
    void OnMixClicked();
    void ShowPoolMenu(uint32_t pool);
    void OnMuteSoloChanged();
    // Opens the compact mixer when it is closed and closes it when it is open.
    void OnLiteMixerClicked();
    // The compact mixer was shown or hidden, by its switch or otherwise.
    void ShowLiteMixerOpen(bool open);

    ButtonGroup* GetGroup() const { return group_; }
    OnOffButton* GetPickerButton(size_t index) const { return picker_[index]; }
    OnOffButton* GetMuteButton(size_t pool) const { return mute_[pool]; }
    OnOffButton* GetSoloButton(size_t pool) const { return solo_[pool]; }
    VeskProperOnOffButton* GetLiteMixerButton() const { return liteMixer_; }
    // The normal-off image installed last on pool button p + 1.
    const String& GetPoolOffImage(size_t pool) const { return offImages_[pool]; }

private:
    void InstallPoolImages(size_t pool, bool hasSample);

    VeskController* controller_;
    Bitmap* background_;
    ButtonGroup* group_;
    std::array<OnOffButton*, 6> picker_ {};
    std::array<OnOffButton*, kPools> mute_ {};
    std::array<OnOffButton*, kPools> solo_ {};
    VeskProperOnOffButton* liteMixer_ = nullptr;
    std::array<bool, kPools> hasSample_ {};
    std::array<String, kPools> offImages_;
    std::map<int, Window*> ids_;
};

} // namespace UI
