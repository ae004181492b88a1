#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace UI {

class DIBits;
class LFOWavetableView;
class ModController;
class StretchableBits;
class VeskDropDown;

// The LFO panel of the modulation view: the selected LFO's wave display, the wavetable chooser
// over the shipped wavetable folder, and the layout's knobs, buttons and shape slider bound
// through "Mod.LFO_...". Follows the modulation controller's announcements. UI thread only.
class LFOView : public Window {
public:
    static constexpr int kDropDownStyle = 22; // "Drop Down LFO"
    static constexpr float kRateModifierFactor = 3.5f;

    // The folder listed is the one the element loads wavetables from.
    LFOView(Frame* frame, Window* parent, const String& name, std::shared_ptr<ModController> controller);
    ~LFOView() override;

    void Draw(DrawContext& context) override;

    void OnSelectedLFOChanged(int32_t lfo);
    // "category/name" without extension.
    void OnWavetableChanged(const String& path);
    void OnSyncChanged(bool synced);
    void OnWavetableChosen(const String& category, const String& label);

    LFOWavetableView* GetWaveformView() const { return waveform_; }
    VeskDropDown* GetDropDown() const { return dropDown_; }
    // "category/name" of each listed wavetable, keyed by category and display name.
    const std::map<std::pair<String, String>, String>& GetWavetablePaths() const { return paths_; }

private:
    void FillDropDown(const String& folder);
    String ChosenCategory() const;

    LFOWavetableView* waveform_ = nullptr;
    VeskDropDown* dropDown_ = nullptr;
    std::shared_ptr<ModController> controller_;
    std::shared_ptr<StretchableBits> background_;
    std::shared_ptr<DIBits> displayBackground_;
    std::map<std::pair<String, String>, String> paths_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
