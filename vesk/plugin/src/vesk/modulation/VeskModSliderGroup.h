#pragma once

#include "vesk/controllers/ModController.h"

#include "ui/composite/Slider.h"
#include "ui/composite/SliderGroup.h"

#include <memory>

namespace UI {

class DIBits;
class MIDIMapControl;
class VeskModControllerCommon;
class VeskModKnobAmountContainer;
class VeskModMeterContainer;

// The slider child of a modulation slider group; the group draws it.
class VeskModSlider : public Slider {
public:
    VeskModSlider(Frame* frame, Window* parent, const String& name) : Slider(frame, parent, name, 0) {}
    void Draw(DrawContext&) override {}
};

// A slider of one float parameter that modulation can reach: coloured lines beside the track for
// up to three slots, a row of amount mini knobs, the live meter dot, a MIDI-learn overlay, the
// value menu that is also the assign menu, and one undo step per finished edit. Layout type
// "Mod Slider". UI thread only.
class VeskModSliderGroup : public SliderGroup, public ModSourceIndexTarget {
public:
    static constexpr float kStep = 0.16666667f;
    static constexpr float kHandleCentreOffset = 7.0f;

    VeskModSliderGroup(Frame* frame, Window* parent, const String& name);
    ~VeskModSliderGroup() override;

    String GetLabelText() const override { return String("Vesk Mod Slider"); }
    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    bool OnRightMouseDown(const MouseEvent&) override;
    void SetControllerKeyPath(const String& keyPath) override;
    void SetModSourceIndex(int32_t index) override { SetSourceIndex(index); }

    void SetSourceIndex(int index);
    float GetHandleCentre(float value) const;
    int GetTrackTop() const { return trackTop_; }
    bool GetMIDIMapLabel(unsigned& font, String& text, Point& position) const;

    VeskModControllerCommon& GetTargetState() const { return *info_; }
    VeskModKnobAmountContainer* GetAmounts() const { return amounts_; }
    VeskModMeterContainer* GetMeterContainer() const { return meter_; }
    MIDIMapControl* GetMIDIMapControl() const { return midiMap_; }

private:
    void RegisterModProperties();
    int IntOf(const char* property) const;

    std::unique_ptr<VeskModControllerCommon> info_;
    VeskModKnobAmountContainer* amounts_ = nullptr;
    VeskModMeterContainer* meter_ = nullptr;
    std::shared_ptr<DIBits> background_, handle_;
    std::shared_ptr<DIBits> lines_;
    int handleHeight_ = 0;
    int trackTop_ = 13;
    int trackLeft_ = 3;
    String midiLabel_;
    bool hasMidiLabel_ = false;
    bool midiLabelShown_ = true;
    MIDIMapControl* midiMap_ = nullptr;
    std::vector<boost::signals2::scoped_connection> modConnections_;
};

} // namespace UI
