#pragma once

#include "vesk/controllers/GlobalController.h"

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <vector>

namespace Controller {
class FloatParam;
} // namespace Controller

namespace UI {

class PixmapButton;
class PopupManager;
class PresetController;
class PresetDialog;
class SavePreset;
class StereoLevelMeterView;
class StretchableBitmap;
class Text;
class VeskController;
class VeskIconRadioButton;
class VeskKnob;
class VeskModButtonGroup;
class VeskPresetControl;
class VeskProperOnOffButton;
class VeskProperPushButton;
class VeskScrubText;

// The strip across the top of the editor with what belongs to the whole instrument: voice mode
// and count with the activity readout, undo and redo, the patch strip with its browser and the
// New, Save, Update and Random actions, MIDI panic and assign, glide, maximizer, output gain and
// level, and the options and help toggles. It owns the patch browser (popup 12) and the save
// dialog (popup 25), both children of the root view. UI thread only.
class GlobalView : public Window, public GlobalViewBase {
public:
    static constexpr uint32_t kOptionsPopup = 0;
    static constexpr uint32_t kHelpPopup = 1;
    static constexpr uint32_t kPatchBrowserPopup = 12;
    static constexpr uint32_t kSavePopup = 25;
    static constexpr uint32_t kVennicRTPopup = 26;

    GlobalView(Frame* frame, Window* parent, VeskController* controller, PopupManager* popups);
    ~GlobalView() override;

    boost::signals2::signal<void()> HiddenCornerSignal;

    // GlobalViewBase.
    void Refresh() override;
    void UpdatePresetModified() override { UpdatePresetStrip(); }

    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    bool OnDoubleClick(const MouseEvent&) override;

    void UpdateVoiceActivity();
    void UpdatePresetStrip();
    void UpdateVoicesLabel();
    void UpdateUndoRedo();
    void AppendIdentifiedWindows(std::vector<Window*>& windows) const;
    bool PatchBrowserContains(const Point& point) const;

    void OnNewPatch();
    void OnSavePatch();
    void OnUpdatePatch();
    void OnNextPatch();
    void OnPreviousPatch();
    void OnRandomPatch();
    void UpdateCurrentPatch();
    void OnPresetChanged();
    void OnPatchSaved();
    void OnPresetStripClicked();
    void OnPatchBrowserPopupShown(bool shown);

    // The caption rectangle each push button was given at creation (inclusive coordinates).
    Rect GetCaptionRect(const Window* button) const;

    Text* GetVoicesLabel() const { return voicesLabel_; }
    Text* GetVoiceActivityLabel() const { return activityLabel_; }
    Text* GetUndoLabel() const { return undoLabel_; }
    Text* GetRedoLabel() const { return redoLabel_; }
    VeskScrubText* GetVoicesScrub() const { return voicesScrub_; }
    VeskModButtonGroup* GetVoiceModeButtons() const { return voiceMode_.get(); }
    VeskIconRadioButton* GetOptionsButton() const { return options_; }
    VeskIconRadioButton* GetHelpButton() const { return help_; }
    PixmapButton* GetUndoButton() const { return undo_; }
    PixmapButton* GetRedoButton() const { return redo_; }
    PixmapButton* GetPanicButton() const { return panic_; }
    VeskProperOnOffButton* GetMIDICCModeButton() const { return midiCC_; }
    VeskPresetControl* GetPresetControl() const { return presetControl_; }
    VeskProperPushButton* GetNewButton() const { return new_; }
    VeskProperPushButton* GetSaveButton() const { return save_; }
    VeskProperPushButton* GetUpdateButton() const { return update_; }
    VeskProperPushButton* GetRandomButton() const { return random_; }
    PresetDialog* GetPatchBrowser() const { return browser_; }
    SavePreset* GetSaveDialog() const { return saveDialog_; }
    VeskKnob* GetGainKnob() const { return gain_; }
    StereoLevelMeterView* GetLevelMeter() const { return meter_; }

private:
    void PushUndoState(const String& label);
    void RefreshBrowser();
    // Reports a missing library; true when there is none.
    bool LibraryMissing();
    void Tell(const char* caption, const char* text, int icon) const;
    void ShowPopup(uint32_t index);
    void ClosePopup(uint32_t index);
    void TogglePopup(uint32_t index);
    bool IsPopupVisible(uint32_t index) const;
    VeskProperPushButton* MakePushButton(const char* name, const char* caption, int id);

    VeskController* controller_;
    PopupManager* popups_;
    std::shared_ptr<GlobalController> global_;
    std::shared_ptr<PresetController> presets_;
    bool suspended_ = true;
    uint8_t disabledTextAlpha_ = 0x80;
    std::map<int, Window*> ids_;
    std::map<const Window*, Rect> captionRects_;
    StretchableBitmap* background_ = nullptr;
    std::unique_ptr<VeskModButtonGroup> voiceMode_;
    Text* voicesLabel_ = nullptr;
    Text* voiceModeLabel_ = nullptr;
    Text* activityLabel_ = nullptr;
    Controller::FloatParam* voiceCount_ = nullptr;
    VeskScrubText* voicesScrub_ = nullptr;
    VeskIconRadioButton* options_ = nullptr;
    VeskIconRadioButton* help_ = nullptr;
    VeskProperOnOffButton* midiCC_ = nullptr;
    Text* undoLabel_ = nullptr;
    Text* redoLabel_ = nullptr;
    VeskPresetControl* presetControl_ = nullptr;
    VeskProperPushButton* new_ = nullptr;
    VeskProperPushButton* save_ = nullptr;
    VeskProperPushButton* update_ = nullptr;
    VeskProperPushButton* random_ = nullptr;
    PixmapButton* panic_ = nullptr;
    PixmapButton* undo_ = nullptr;
    PixmapButton* redo_ = nullptr;
    PresetDialog* browser_ = nullptr;
    SavePreset* saveDialog_ = nullptr;
    VeskKnob* gain_ = nullptr;
    StereoLevelMeterView* meter_ = nullptr;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
