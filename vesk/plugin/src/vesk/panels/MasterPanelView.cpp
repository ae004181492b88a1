/*
 * Runs the master section of the instrument and decides which of its controls are usable. The
 * constructor builds the children, loads the layout, then connects to the filter, effect and
 * routing parameters and calls each handler once by hand, because the signals report later changes
 * only. An effect's wet/dry knob and popover are usable when its own switch is on and the routing
 * mode is master, so both the switch handler and the mode handler lead to OnEffectEnabledChanged.
 * Effects are addressed by one index throughout, for controls, popovers and parameters alike.
 */
#include "vesk/panels/MasterPanelView.h"

#include "vesk/controllers/PublishedObjects.h"
#include "vesk/display/SpectrumUI.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/panels/EffectPopovers.h"
#include "vesk/panels/PopupManager.h"
#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

#include "dsp/element/DSPSet.h"

#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/EnumToBool.h"

namespace UI {

namespace {

// The position here is the effect index used by every per-effect array and by the popovers. The
// names also form the control names and the "%1_MasterEnabled" key paths, so changing one breaks
// the lookup of its parameter.
constexpr const char* kEffects[] = {"Distortion", "Chorus", "Delay", "Reverb"};

std::vector<String> Names(std::initializer_list<const char*> names)
{
    std::vector<String> out;
    for (const char* name : names)
        out.emplace_back(name);
    return out;
}

} // namespace

MasterPanelView::MasterPanelView(Frame* frame, Window* parent, const String& name, PopupManager* popups,
                                 uint32_t firstEffectPopup)
    : Window(frame, parent, name), background_(std::make_unique<StretchableBits>(
                                       String("UI/png/Skin/Backgrounds/masterpanel_back.png"), 0, 0, 500, 50)),
      popups_(popups), firstEffectPopup_(firstEffectPopup)
{
    Canvas* canvas = GetCanvas();
    std::shared_ptr<DSP::Meter::SpectrumMeter::Spectrum> spectrum;
    if (DSP::DSPSet* set = PublishedDSPSet(*canvas))
        spectrum = std::dynamic_pointer_cast<DSP::Meter::SpectrumMeter::Spectrum>(
            set->GetElement(String("Spectrum Meter Element")));
    // Without a published spectrum the display is still created, with a null source and a sample
    // rate of 44100.
    spectrum_ = new SpectrumUI(frame, this, String("Spectrum UI"), spectrum ? spectrum->GetSampleRate() : 44100.0f,
                               spectrum.get(), nullptr, nullptr);
    if (const std::optional<uint32_t> accent = GetPaletteColor(String("VeskAccentColor")))
        spectrum_->SetSpectrumColor(0, *accent);
    spectrum_->SetFill(true);
    spectrum_->SetBounds(16, 130, 172, 64);

    filterType_ = new VeskDropDown(frame, this, String("Filter Type"));
    filterType_->AddCategory(String("Low Pass"),
                             Names({"New York LP", "Tokyo LP", "Warm Synth LP", "Retro LP", "Saturated LP"}));
    filterType_->AddCategory(String("High Pass"),
                             Names({"New York HP", "Tokyo HP", "Retro HP", "Rez HP", "Saturated HP"}));
    filterType_->AddCategory(String("Band Pass"),
                             Names({"New York BP", "Retro BP", "Rez BP", "Saturated BP", "Formant", "Formant Bright"}));
    filterType_->AddCategory(String("Peak"), Names({"Screaming Peak"}));
    filterCutoff_ = new VeskModKnob(frame, this, String("Filter Cutoff"));
    filterResonance_ = new VeskModKnob(frame, this, String("Filter Resonance"));
    filterTrack_ = new VeskKnob(frame, this, String("Filter Track"));
    for (size_t i = 0; i < 4; ++i)
        wetDry_[i] = new VeskModKnob(frame, this, String("%1 Wet/Dry Knob").Arg(String(kEffects[i])));
    for (size_t i = 0; i < 4; ++i)
        enables_[i] = new VeskProperOnOffButton(frame, this, String("%1 Enabled").Arg(String(kEffects[i])));
    // The offsets stand in the order of kEffects. Popover i is added for effect i, which lets the
    // handlers fetch it by the same index.
    popovers_ = std::make_unique<EffectPopovers>(
        popups_, firstEffectPopup_, EffectPopovers::Offsets {{{25, 177}, {125, 331}, {25, 444}, {125, 331}}});
    for (size_t i = 0; i < 4; ++i)
        popovers_->Add(frame, this, i, kEffects[i]);
    effectsLabel_ = new Bitmap(frame, this, String("Master Effects Label"));

    fxModeButton_ = new VeskProperOnOffButton(frame, this, String("FX Mode Button"), String(),
                                              VeskProperOnOffButton::FXMode,
                                              static_cast<Controller::BoolParam*>(nullptr));
    // Created unbound above and bound here only if the parameter exists. The button needs a
    // boolean, so an adapter stands between it and the mode; the view owns the adapter and must
    // keep it alive while the button uses it.
    auto* fxMode = canvas->ValueForKeyPathAs<Controller::EnumParam>(
        String("dsp.EffectCanopy.%1").Arg(String("FX Mode")));
    if (fxMode != nullptr) {
        fxModeSwitch_ = std::make_unique<Controller::EnumToBool>(fxMode, kMasterMode, 1u, true);
        fxModeButton_->SetController(fxModeSwitch_.get());
    }

    SetLayoutName(String("Layout_MasterPanelView"));
    SetLayoutMode(kLayoutFull);
    LoadOwnLayout();

    // The layout binds by key path; a parameter that is missing leaves its control disabled.
    auto* filterEnabled = canvas->ValueForKeyPathAs<Controller::BoolParam>(String("dsp.Vesk Element.Filter_Enabled"));
    // This part has to follow LoadOwnLayout: "Filter Enable" is not created in this constructor
    // and can be found by name only once the layout has added it.
    if (filterEnabled != nullptr) {
        connections_.emplace_back(
            filterEnabled->valueChanged.connect([this](const bool& on) { OnFilterEnabledChanged(on); }));
        OnFilterEnabledChanged(filterEnabled->GetValue());
    } else if (Window* filterEnable = GetChild(String("Filter Enable"))) {
        filterEnable->SetEnabled(false);
        OnFilterEnabledChanged(false);
    }
    for (size_t i = 0; i < 4; ++i) {
        // The switch is stored before the handlers run, because OnFXModeChanged reads the array
        // later. A missing parameter stays null and counts as off.
        switches_[i] = canvas->ValueForKeyPathAs<Controller::BoolParam>(
            String("dsp.EffectCanopy.%1_MasterEnabled").Arg(String(kEffects[i])));
        if (switches_[i] != nullptr)
            connections_.emplace_back(
                switches_[i]->valueChanged.connect([this, i](const bool& on) { OnEffectEnabledChanged(i, on); }));
        // The mode is still the default master here, so this sets each effect by its switch alone;
        // the call to OnFXModeChanged below then applies the real mode.
        OnEffectEnabledChanged(i, switches_[i] != nullptr && switches_[i]->GetValue());
    }
    if (fxMode != nullptr) {
        connections_.emplace_back(
            fxMode->valueChanged.connect([this](const unsigned& mode) { OnFXModeChanged(mode); }));
        OnFXModeChanged(fxMode->GetValue());
    } else {
        fxModeButton_->SetEnabled(false);
        // With no routing parameter the effects are treated as running on the master, which leaves
        // their switches usable.
        OnFXModeChanged(kMasterMode);
    }
    connections_.emplace_back(visibilityChanged.connect([this](bool visible) { OnVisibilityChanged(visible); }));
}

// The handlers are disconnected first, so nothing that happens while the button is detached can
// call back into a view that is being torn down.
MasterPanelView::~MasterPanelView()
{
    // The button lets go of the switch before the switch goes.
    connections_.clear();
    fxModeButton_->SetController(nullptr);
}

void MasterPanelView::SetDrawBackground(bool draw)
{
    drawBackground_ = draw;
    InvalidateAll();
}

void MasterPanelView::OnFilterEnabledChanged(bool enabled)
{
    for (Window* control : std::initializer_list<Window*> {filterType_, filterCutoff_, filterResonance_, filterTrack_})
        control->SetEnabled(enabled);
}

// With the routing mode at 1, switching the delay on (effect 2, true) gives active false, so its
// knob and popover button stay disabled. Once the mode returns to 0, OnFXModeChanged calls again
// with the stored switch and enables them.
void MasterPanelView::OnEffectEnabledChanged(size_t effect, bool enabled)
{
    // A switch moved while the effects act on the sends keeps its master section off.
    const bool active = enabled && mode_ == kMasterMode;
    wetDry_[effect]->SetEnabled(active);
    popovers_->Get(effect)->SetEnabled(active);
    // Closes an open popover on every call, also when the effect is being turned on, so a routing
    // change closes the popovers of all four effects.
    popovers_->CloseIfOpen(effect);
}

void MasterPanelView::OnFXModeChanged(unsigned mode)
{
    // Must be set before the loop below, because OnEffectEnabledChanged tests the stored mode and
    // would otherwise decide by the old one.
    mode_ = mode;
    const bool master = mode == kMasterMode;
    // The master switches themselves are usable only in master mode, and only where a parameter
    // stands behind them. Their values are not changed, so they apply again when the mode comes
    // back.
    for (size_t i = 0; i < 4; ++i)
        enables_[i]->SetEnabled(master && switches_[i] != nullptr);
    // Outside master mode the label fades to the palette's disabled alpha, or vanishes at 0 if the
    // palette has none.
    effectsLabel_->SetAlpha(master ? 255 : GetPaletteAlpha(String("VeskDisabledAlpha")).value_or(0));
    for (size_t i = 0; i < 4; ++i)
        OnEffectEnabledChanged(i, master && switches_[i] != nullptr && switches_[i]->GetValue());
}

VeskProperOnOffButton* MasterPanelView::GetPopover(size_t effect) const
{
    return popovers_->Get(effect);
}

// Hiding the panel closes its popovers; showing it again does not reopen them.
void MasterPanelView::OnVisibilityChanged(bool visible)
{
    if (!visible)
        popovers_->CloseAll();
}

void MasterPanelView::Draw(DrawContext& context)
{
    if (drawBackground_) {
        background_->SetSize(Width(), Height());
        // The rectangle names the last pixel and not the size: a view of 500 by 50 gives 0 to 499
        // and 0 to 49. It is painted before the base class draws, so it lies beneath whatever that
        // adds, and a missing image is skipped.
        if (const std::shared_ptr<DIBits>& bits = background_->GetImage())
            context.DrawImage(*bits, {0, Width() - 1, 0, Height() - 1}, {0, 0}, GetEffectiveAlpha());
    }
    Window::Draw(context);
}

// Uses the background and the popovers without a check, so both must exist before the view can be
// resized. The constructor makes them before it loads the layout for that reason. Open popovers
// are placed again here to keep up with the panel.
void MasterPanelView::OnBoundsChanged()
{
    background_->SetSize(Width(), Height());
    popovers_->PositionOpen();
}

} // namespace UI
