#pragma once

#include "vesk/controllers/PianoController.h"

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <list>
#include <map>
#include <memory>
#include <vector>

namespace UI {

class KeyMapView;
class MIDINoteScale;
class PianoRollKeyboard;
class StretchableBits;
class VeskController;
class VeskIconPushButton;
class VeskPopupWindow;
class VeskProperCheckBox;
class VeskScrubText;
class Wheel;

// The keyboard strip at the bottom of the editor: the on-screen keyboard that plays notes and
// shows those that sound and the selected pool's root, its octave buttons, the pitch wheel with
// its bend ranges, the modulation wheel and the "Map" toggle of the key map popup. UI thread.
class PianoView : public Window, public PianoViewBase {
public:
    PianoView(Frame* frame, Window* parent, VeskController* controller);
    ~PianoView() override;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

    // PianoViewBase.
    void Refresh() override;
    void ClearKeyboard() override;

    void RefreshKeyboard();
    void UpdateRootMarker();
    void AppendIdentifiedWindows(std::vector<Window*>& windows) const;
    void OnPitchWheelReleased();
    void OnRootNoteChanged();

    PianoRollKeyboard* GetKeyboard() const { return keyboard_; }
    VeskIconPushButton* GetLeftButton() const { return left_; }
    VeskIconPushButton* GetRightButton() const { return right_; }
    VeskProperCheckBox* GetMapButton() const { return map_; }
    Wheel* GetPitchWheel() const { return pitchWheel_; }
    Wheel* GetModWheel() const { return modWheel_; }
    KeyMapView* GetKeyMapView() const { return keyMapView_; }
    VeskPopupWindow* GetKeyMapPopup() const { return keyMapPopup_; }
    MIDINoteScale& GetNoteScale() const { return *scale_; }
    const std::list<unsigned>& GetSoundingList() const { return sounding_; }
    bool IsReturningPitch() const { return pitchReturn_; }

private:
    int Metric(const char* name) const;

    VeskController* controller_;
    std::map<int, Window*> ids_;
    std::shared_ptr<PianoController> piano_;
    bool suspended_ = true;
    std::unique_ptr<MIDINoteScale> scale_;
    PianoRollKeyboard* keyboard_ = nullptr;
    VeskIconPushButton* left_ = nullptr;
    VeskIconPushButton* right_ = nullptr;
    VeskProperCheckBox* map_ = nullptr;
    Wheel* pitchWheel_ = nullptr;
    Wheel* modWheel_ = nullptr;
    KeyMapView* keyMapView_ = nullptr;
    VeskPopupWindow* keyMapPopup_ = nullptr;
    std::list<unsigned> sounding_;
    bool pitchReturn_ = false;
    int pitchStep_ = 0;
    std::unique_ptr<StretchableBits> background_;
    VeskScrubText* bendUp_ = nullptr;
    VeskScrubText* bendDown_ = nullptr;
    boost::signals2::scoped_connection rootChanged_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
