/*
 * Builds one strip of controls for each of four pools and keeps the strips current. The
 * constructor creates the child controls in code and applies the layout last, when the controls it
 * places already exist. The knobs are tied to their parameters by key path, while the learn button
 * and the selectors change only when Refresh pushes the present state into them. The child
 * pointers kept for that are plain references, and nothing here deletes them.
 */
#include "vesk/panels/LiteMixerPopup.h"

#include "vesk/controllers/GlobalController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/panels/SampleSelector.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/StretchableBitmap.h"
#include "ui/controls/Text.h"

namespace UI {

namespace {

constexpr uint32_t kPools = 4;
// The on/off button look of the small MIDI-learn switch.
constexpr int kMIDICCModeStyle = 8;
// The decibel scale of gain knobs.
constexpr int kGainScale = 7;

} // namespace

LiteMixerPopup::LiteMixerPopup(Frame* frame, Window* parent, const String& name, VeskController* controller)
    : VeskPopupWindow(frame, parent, name, controller, kIndex, GenericTopRight)
{
    SetLayoutMode(kLayoutFullDesign);
    new Bitmap(frame, this, String("Mixer Caption"), String("UI/png/Skin/Misc/Mixer_Caption.png"), Point {},
               kLayoutNameOnly);
    // Mirrors the learn mode only: bound to nothing, outside the tab order.
    midiCCMode_ = new VeskProperOnOffButton(frame, this, String("MIDI CC Mode Button"), String("MIDI Learn"),
                                            kMIDICCModeStyle, static_cast<Controller::BoolParam*>(nullptr));
    const String prefix("dsp.Vesk Element.");
    for (uint32_t pool = 0; pool < kPools; ++pool) {
        // Names and captions count from one, parameter paths from zero: pool 2 gets "Pan 3 Knob"
        // but is bound to "dsp.Vesk Element.Pool2_Pan".
        const unsigned number = pool + 1;
        new StretchableBitmap(frame, this, String("Pool %1 Border").ArgUInt(number),
                              String("UI/png/Skin/Misc/LiteMixer_Border.png"), 6, 6, 6, 6, kLayoutNameOnly);
        auto* pan = new VeskKnob(frame, this, String("Pan %1 Knob").ArgUInt(number), String("Pan"),
                                 prefix + String("Pool%1_Pan").ArgUInt(pool), VeskKnob::FX, VeskKnob::Below, true,
                                 VeskKnob::Numeric, 1, 0);
        // Selector, pan and gain take keys 100, 101 and 102 plus ten per pool, so the keys of one
        // strip stay together; pool 2 has 120, 121 and 122.
        TabOrder()[int(101 + 10 * pool)] = pan;
        pan->SetPanReadout(true);
        pan->SetCentreText(String("C"));
        auto* gain = new VeskKnob(frame, this, String("Gain %1 Knob").ArgUInt(number), String("Gain"),
                                  prefix + String("Pool%1_Gain").ArgUInt(pool), VeskKnob::FX, VeskKnob::Below, false,
                                  VeskKnob::Numeric, 1, 0);
        TabOrder()[int(102 + 10 * pool)] = gain;
        gain->SetScaleType(kGainScale);
        gain->SetUnits(String(" dB"));
        gain->SetNotchType(VeskKnob::GainNormal);
        new Text(frame, this, String("Pool %1 Label").ArgUInt(number), String("Sample %1").ArgUInt(number), 0u,
                 kLayoutNameOnly, std::nullopt, std::nullopt, String("TextColor"), false);
        auto* selector = new SampleSelector(frame, this, String("Sample Selector %1").ArgUInt(number), controller,
                                            {pool, true}, false, true, true);
        TabOrder()[int(100 + 10 * pool)] = selector;
        // Stored in pool order, so the position in the vector is the pool index.
        selectors_.push_back(selector);
    }
    SetLayoutName(String("Layout_LiteMixerPopup"));
    LoadOwnLayout();
}

LiteMixerPopup::~LiteMixerPopup() = default;

void LiteMixerPopup::Refresh()
{
    VeskController* controller = GetController();
    const std::shared_ptr<GlobalController> global = controller ? controller->GetGlobalController() : nullptr;
    // With no controller or no global controller the button is set to off instead of keeping its
    // last state.
    midiCCMode_->SetOn(global && global->IsMIDILearnEnabled());
    for (SampleSelector* selector : selectors_)
        selector->Update();
}

} // namespace UI
