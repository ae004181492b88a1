/*
 * Builds one pool's editing panel and keeps its enabled states, pitch mode display and sample
 * browser popup in step with the plugin's parameters. Bound controls find their parameter by a
 * path holding the pool number; the handlers here do what a binding alone does not. Signals come
 * in from the controls, the shared effect switches, the effects mode and the pitch mode, and the
 * constructor runs the effect handlers once by hand for the starting state. Without a controller
 * the panel is still built, but it has no browser and its pool actions do nothing.
 */
#include "vesk/panels/SamplePanel.h"

#include "vesk/controllers/PublishedObjects.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/panels/EffectPopovers.h"
#include "vesk/panels/PianoRollKeyboard.h"
#include "vesk/panels/PopupManager.h"
#include "vesk/panels/SampleBrowserView.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/ImageResource.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include "kvbase/util/io/Path.h"
#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"

namespace UI {

namespace {

// The order fixes the effect index 0 to 3 used by enables_, sends_, switches_ and popovers_;
// kSendIds and kSwitchIds have to list the effects in the same order.
constexpr const char* kEffects[] = {"Distortion", "Chorus", "Delay", "Reverb"};
constexpr const char* kSelectTip = "Displays currently loaded sample, click to show sample browser";
constexpr uint32_t kVennicRT = 1;
// The effects mode in which the pool's sends can be used; any other value turns them off.
constexpr unsigned kSendMode = 1;

std::shared_ptr<DIBits> Image(const char* path)
{
    return GetImageResource(String(path));
}

} // namespace

SamplePanel::SamplePanel(Frame* frame, Window* parent, const String& name, uint32_t pool, Window* browserOwner,
                         PopupManager* popups, uint32_t firstEffectPopup, uint32_t browserPopup)
    : Window(frame, parent, name), pool_(pool), popups_(popups), browserOwner_(browserOwner),
      firstEffectPopup_(firstEffectPopup), browserPopup_(browserPopup)
{
    numberLabel_ = new Bitmap(frame, this, String("Sample Number Label"));
    // Pools count from 0 and the label images from 1, so pool 0 loads sample1_label.png.
    numberLabel_->SetProperty<String>(String("Image"),
                                      String("UI/png/Skin/Labels/sample%1_label.png").ArgUInt(pool + 1));
    numberLabel_->SetBounds(12, 11, 56, 9);
    if (const DSP::Vesk::VeskDSPSetContents* contents = PublishedSetContents(*GetCanvas()))
        controller_ = contents->GetRootController().get();

    solo_ = MakeSwitch("Solo Button", "Pool_%1_Solo");
    solo_->SetImages(Image("UI/png/Skin/Buttons/PianoView/solo_on_up.png"),
                     Image("UI/png/Skin/Buttons/PianoView/solo_on_down.png"),
                     Image("UI/png/Skin/Buttons/PianoView/solo_off_up.png"),
                     Image("UI/png/Skin/Buttons/PianoView/solo_off_down.png"));
    mute_ = MakeSwitch("Mute Button", "Pool_%1_Mute");
    mute_->SetImages(Image("UI/png/Skin/Buttons/MuteButton_On_Normal.png"),
                     Image("UI/png/Skin/Buttons/MuteButton_On_Pressed.png"),
                     Image("UI/png/Skin/Buttons/MuteButton_Off_Normal.png"),
                     Image("UI/png/Skin/Buttons/MuteButton_Off_Pressed.png"));

    // Bound to no parameter: the typed null picks the constructor that takes a pointer, and clicks
    // are handled through clickedSignal further down.
    select_ = new VeskProperOnOffButton(frame, this, String("Select Sample Button"), String(),
                                        VeskProperOnOffButton::Normal, static_cast<Controller::BoolParam*>(nullptr));
    select_->SetFontIndex(10u);
    select_->SetToolTip(String(kSelectTip));

    previous_ = new VeskProperPushButton(frame, this, String("Previous Sample Button"));
    next_ = new VeskProperPushButton(frame, this, String("Next Sample Button"));
    fileSystem_ = new VeskProperPushButton(frame, this, String("File System Button"));
    if (controller_ != nullptr) {
        connections_.emplace_back(
            previous_->Clicked.connect([this] { controller_->LoadPreviousSampleInFolder(pool_); }));
        connections_.emplace_back(next_->Clicked.connect([this] { controller_->LoadNextSampleInFolder(pool_); }));
        connections_.emplace_back(fileSystem_->Clicked.connect(
            [this] { controller_->ShowLoadSampleDialog(pool_, GetFrame()->GetNativeWindow()); }));
    }

    const auto label = [&](const char* labelName) {
        auto* text = new VeskLabel(frame, this, String(labelName), String(), 10u, kLayoutFull, std::nullopt,
                                   std::nullopt, String("LabelTextColor"), false);
        if (const std::optional<uint32_t> colour = GetPaletteColor(String("ModKnobLabelColor")))
            text->SetColor(*colour);
        return text;
    };
    playbackLabel_ = label("Playback Label");
    pitchModeLabel_ = label("Pitch Mode Label");

    playback_ = new VeskDropDown(frame, this, String("Playback Mode Drop Down"));
    playback_->SetControllerKeyPath(KeyPath("Pool%1_Playback_Mode"));
    connections_.emplace_back(playback_->Changed.connect([this] { OnPlaybackChanged(); }));

    loop_ = MakeSwitch("Loop Enabled Button", "Pool%1_Loop_Enabled");
    loop_->SetUndoLabels(String("Loop Enabled Pool %1").ArgUInt(pool), String());
    loop_->SetFontIndex(10u);
    connections_.emplace_back(loop_->valueClickedSignal.connect([this](bool) { OnPlaybackChanged(); }));

    pitchMode_ = new VeskDropDown(frame, this, String("Pitch Mode Drop Down"));
    pitchMode_->SetControllerKeyPath(KeyPath("Pool%1_Pitch_Mode"));
    connections_.emplace_back(pitchMode_->Changed.connect([this] { OnPitchModeChanged(); }));

    retrigger_ = MakeSwitch("Retrigger Button", "Pool%1_Retrigger");
    retrigger_->SetUndoLabels(String("Retrigger Pool %1").ArgUInt(pool), String());
    retrigger_->SetFontIndex(10u);

    rootNote_ = new VeskKnob(frame, this, String("Root Note Knob"));
    rootNote_->SetControllerKeyPath(KeyPath("Pool%1_Root_MIDI"));
    for (Text* text : {rootNote_->GetLabel(), rootNote_->GetReadoutText()})
        if (text != nullptr)
            text->SetFont(10u);
    rootNote_->snapToInteger = true;

    clear_ = new VeskProperPushButton(frame, this, String("Clear Sample Button"));
    connections_.emplace_back(clear_->Clicked.connect([this] { ClearSample(); }));

    const auto modKnob = [&](const char* knobName, const char* id) {
        auto* knob = new VeskModKnob(frame, this, String(knobName));
        knob->SetControllerKeyPath(KeyPath(id));
        return knob;
    };
    coarse_ = modKnob("Coarse Tune Knob", "Pool%1_CoarseTune");
    coarse_->snapToInteger = true;
    fine_ = modKnob("Fine Tune Knob", "Pool%1_FineTune");
    gain_ = modKnob("Gain Knob", "Pool%1_Gain");
    pan_ = modKnob("Pan Knob", "Pool%1_Pan");

    sendLabel_ = new Bitmap(frame, this, String("Send Effects Label"));
    for (size_t i = 0; i < 4; ++i)
        enables_[i] = new VeskProperOnOffButton(frame, this, String("%1 Enabled").Arg(String(kEffects[i])));
    static constexpr const char* kSendIds[] = {"Pool%1_DistortionSend", "Pool%1_ChorusSend", "Pool%1_DelaySend",
                                               "Pool%1_ReverbSend"};
    // The temporary name string lives until the call returns, and modKnob makes its own String
    // from the pointer before that.
    for (size_t i = 0; i < 4; ++i)
        sends_[i] = modKnob(String("%1 Send Knob").Arg(String(kEffects[i])).CStr(), kSendIds[i]);
    popovers_ = std::make_unique<EffectPopovers>(
        popups_, firstEffectPopup_, EffectPopovers::Offsets {{{26, 177}, {124, 331}, {26, 444}, {124, 331}}});
    // OnEffectEnabledChanged fetches these by index without a check, so all four are added before
    // its first call below.
    for (size_t i = 0; i < 4; ++i)
        popovers_->Add(frame, this, i, kEffects[i]);

    SetLayoutName(String("Layout_SamplePanelView"));
    SetLayoutMode(kLayoutFull);
    LoadOwnLayout();

    // Index 17 gives the compact form (mode 0), every other index the full one. Indices 17 to 20
    // also hand this pool to the view as fixed, so 18 gets the full form with a fixed pool. For
    // other indices the pages keep their default, pool 0 and not fixed, until SetPool is called.
    if (controller_ != nullptr) {
        browser_ = new SampleBrowserDialog(frame, browserOwner_, String("%1 Sample Browser").Arg(name), controller_,
                                           browserPopup_ == kCompactBrowserPopup ? 0 : 1, browserPopup_);
        if (browserPopup_ >= kCompactBrowserPopup && browserPopup_ <= kCompactBrowserPopup + 3)
            browser_->GetView()->SetPool(pool_, true);
        if (popups_ != nullptr)
            popups_->RegisterPopup(int(browserPopup_), browser_);
    }
    // The browser is a child of browserOwner_, not of this panel, so hiding the panel or its
    // parent has to close the popup explicitly.
    connections_.emplace_back(visibilityChanged.connect([this](bool visible) { OnVisibilityChanged(visible); }));
    if (parent != nullptr)
        connections_.emplace_back(
            parent->visibilityChanged.connect([this](bool visible) { OnVisibilityChanged(visible); }));
    connections_.emplace_back(select_->clickedSignal.connect([this] { ToggleSampleBrowser(); }));

    Canvas* canvas = GetCanvas();
    static constexpr const char* kSwitchIds[] = {"Distortion_SendEnabled", "Chorus_SendEnabled", "Delay_SendEnabled",
                                                 "Reverb_SendEnabled"};
    for (size_t i = 0; i < 4; ++i) {
        switches_[i] = canvas->ValueForKeyPathAs<Controller::BoolParam>(
            String("dsp.EffectCanopy.%1").Arg(String(kSwitchIds[i])));
        if (switches_[i] != nullptr)
            connections_.emplace_back(
                switches_[i]->valueChanged.connect([this, i](const bool& on) { OnEffectEnabledChanged(i, on); }));
        // Sets the starting state by hand, with a missing switch counting as off. mode_ still
        // holds its initial 1 here; the OnFXModeChanged call below then applies the real mode, or
        // 0 without the parameter, which leaves the sends off.
        OnEffectEnabledChanged(i, switches_[i] != nullptr && switches_[i]->GetValue());
    }
    fxMode_ = canvas->ValueForKeyPathAs<Controller::EnumParam>(String("dsp.EffectCanopy.%1").Arg(String("FX Mode")));
    if (fxMode_ != nullptr)
        connections_.emplace_back(
            fxMode_->valueChanged.connect([this](const unsigned& mode) { OnFXModeChanged(mode); }));
    OnFXModeChanged(fxMode_ != nullptr ? fxMode_->GetValue() : 0);

    if (controller_ != nullptr)
        if (const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement())
            connections_.emplace_back(element->GetPitchModeSignal().connect([this] { UpdatePitchModeDisplay(false); }));
}

// Defined here because destroying popovers_ needs the full EffectPopovers type. connections_ is
// the last member declared and so the first destroyed, which cuts the handlers before the members
// they use are gone.
SamplePanel::~SamplePanel() = default;

// The pool number goes in first, then the result into the fixed prefix: pool 2 and "Pool%1_Gain"
// give "dsp.Vesk Element.Pool2_Gain". The number counts from 0, unlike the one in the label image.
String SamplePanel::KeyPath(const char* id) const
{
    return String("dsp.Vesk Element.%1").Arg(String(id).ArgUInt(pool_));
}

VeskProperOnOffButton* SamplePanel::MakeSwitch(const char* name, const char* id)
{
    return new VeskProperOnOffButton(GetFrame(), this, String(name), String(), VeskProperOnOffButton::Normal,
                                     KeyPath(id));
}

void SamplePanel::Draw(DrawContext& context)
{
    Window::Draw(context);
}

VeskProperOnOffButton* SamplePanel::GetPopover(size_t effect) const
{
    return popovers_->Get(effect);
}

// popovers_ is used unchecked, so it has to exist before a resize can reach this override.
void SamplePanel::OnBoundsChanged()
{
    popovers_->PositionOpen();
}

// Puts the pool's sample name on the select button and its path in the tool tip. Without a
// controller or synth controller both strings are empty. An empty path brings back the general
// hint, and an empty name disables the clear button.
void SamplePanel::Refresh()
{
    const std::shared_ptr<SynthController> synth = controller_ != nullptr ? controller_->GetSynthController(pool_, true)
                                                                          : nullptr;
    const String file = synth ? synth->GetSampleName(true) : String();
    select_->SetProperty<String>(String("Label"), file);
    const String path = synth ? synth->GetSamplePath() : String();
    select_->SetToolTip(path.IsEmpty() ? String(kSelectTip) : Util::Path::ToNative(path));
    clear_->SetEnabled(!file.IsEmpty());
    InvalidateAll();
}

// Does not touch the name on the select button; that changes with the next Refresh.
void SamplePanel::ClearSample()
{
    if (controller_ != nullptr)
        if (const std::shared_ptr<SynthController> synth = controller_->GetSynthController(pool_, true))
            synth->ClearPool(false);
}

// Reapplies the pool's selected region after a change of playback mode or loop, then raises the
// element's pitch mode signal, which comes back to UpdatePitchModeDisplay(false) in each panel
// connected to it. A pool that is not ready gets neither step; a missing selection controller
// skips just the first.
void SamplePanel::OnPlaybackChanged()
{
    if (controller_ == nullptr)
        return;
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    if (!element || !element->IsPoolReady(pool_))
        return;
    if (const std::shared_ptr<SelectionController> selection = controller_->GetSelectionController())
        controller_->ApplySelectionToPool(selection->GetRegion(pool_), pool_);
    element->GetPitchModeSignal()();
}

// Reads the new mode from the parameter, so the drop down has to be bound by then. The display is
// updated even when the pool has no synth controller.
void SamplePanel::OnPitchModeChanged()
{
    if (controller_ == nullptr)
        return;
    if (const std::shared_ptr<SynthController> synth = controller_->GetSynthController(pool_, true))
        synth->PitchModeChanged(int32_t(pitchMode_->GetController()->GetValue()));
    UpdatePitchModeDisplay(true);
}

void SamplePanel::UpdatePitchModeDisplay(bool userSwitched)
{
    if (controller_ == nullptr)
        return;
    // The cast gives null when there is no view or it is not a PitchModeHost. The notice and the
    // keyboard are then left out, but the controllers are still refreshed.
    auto* host = dynamic_cast<PitchModeHost*>(controller_->GetView());
    const bool stretched = pitchMode_->GetController()->GetValue() == kVennicRT;
    // Comes before the page and selection test, so a mix page panel or one of an unselected pool
    // also shows the notice when the user picks the mode there.
    if (userSwitched && stretched && host != nullptr)
        host->ShowTimeStretchNotice();
    // Every panel hears the notification; the keyboard follows the selected pool alone.
    if (!IsSynthPagePanel() || controller_->GetSelectedPool() != pool_)
        return;
    if (PianoRollKeyboard* keyboard = host != nullptr ? host->GetKeyboard() : nullptr) {
        keyboard->SetRangeCheck(stretched);
        if (stretched)
            keyboard->SetPlayableRange(controller_->GetVennicRTOctaves());
        keyboard->InvalidateAll();
    }
    controller_->RefreshControllers();
}

void SamplePanel::ToggleSampleBrowser()
{
    if (browser_ == nullptr || popups_ == nullptr)
        return;
    // The popup is placed relative to its owner, so the owner's absolute position is taken off the
    // button's. With the button at (400, 100) and the owner at (50, 20), the full form lands at
    // (199, 98) and the compact one at (339, 98).
    const Point button = select_->GetAbsolutePosition();
    const Point owner = browserOwner_ != nullptr ? browserOwner_->GetAbsolutePosition() : Point {0, 0};
    const int x = button.x - (browserPopup_ == kCompactBrowserPopup ? 11 : 151);
    browser_->SetPosition(x - owner.x, button.y + 18 - owner.y);
    popups_->TogglePopup(int(browserPopup_));
}

void SamplePanel::OnVisibilityChanged(bool visible)
{
    if (!visible && popups_ != nullptr)
        popups_->ClosePopup(int(browserPopup_));
}

// Switches one effect's send knob and settings button together, and closes its popup when they go
// off so that it does not stay open for a section out of use. The enable button is left alone, as
// its state depends on the mode only.
void SamplePanel::OnEffectEnabledChanged(size_t effect, bool enabled)
{
    // A switch moved while the effects act on the master keeps its send section off.
    const bool active = enabled && mode_ == kSendMode;
    sends_[effect]->SetEnabled(active);
    popovers_->Get(effect)->SetEnabled(active);
    if (!active)
        popovers_->CloseIfOpen(effect);
}

void SamplePanel::OnFXModeChanged(unsigned mode)
{
    // Stored first, because OnEffectEnabledChanged reads mode_ to decide.
    mode_ = mode;
    const bool sends = mode == kSendMode;
    for (VeskProperOnOffButton* button : enables_)
        button->SetEnabled(sends);
    if (sends) {
        sendLabel_->SetAlpha(255);
        // Back in send mode each section returns to what its own switch says, rather than all of
        // them coming on.
        for (size_t i = 0; i < 4; ++i)
            OnEffectEnabledChanged(i, switches_[i] != nullptr && switches_[i]->GetValue());
        return;
    }
    // Without the palette entry the alpha is 0, which makes the label fully transparent.
    sendLabel_->SetAlpha(GetPaletteAlpha(String("VeskDisabledAlpha")).value_or(0));
    for (size_t i = 0; i < 4; ++i) {
        sends_[i]->SetEnabled(false);
        popovers_->Get(i)->SetEnabled(false);
        popovers_->CloseIfOpen(i);
    }
}

} // namespace UI
