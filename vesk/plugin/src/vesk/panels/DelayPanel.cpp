/*
 * Lays out the delay effect's knobs and buttons and keeps the left and right sides together while
 * they are linked. The link state lives in the root controller: a click stores it there and emits
 * DelayLinkChanged, and that signal sets the button from the stored value. Knob moves pass through
 * Mirror, which copies a value to the partner knob, and the host sync parameter switches both time
 * knobs between milliseconds and synced notes.
 */
#include "vesk/panels/DelayPanel.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/FloatParam.h"

namespace UI {

namespace {

constexpr int kLog = 1;

VeskProperOnOffButton* MakeButton(Frame* frame, Window* parent, const char* name)
{
    // The cast gives the null pointer a type, so the overload that takes a BoolParam is chosen.
    return new VeskProperOnOffButton(frame, parent, String(name), String(), VeskProperOnOffButton::Normal,
                                     static_cast<Controller::BoolParam*>(nullptr));
}

} // namespace

DelayPanel::DelayPanel(Frame* frame, Window* parent, VeskController* controller, bool layoutFlag)
    : EffectPanel(frame, parent, String("Delay Panel"), controller)
{
    SetLayoutMode(kLayoutOwnFile);
    time_[0] = MakeKnob({"Delay Time Left", "", " ms", kLog});
    time_[1] = MakeKnob({"Delay Time Right", "", " ms", kLog});
    hostSync_ = MakeButton(frame, this, "Delay Host Sync");
    feedback_[0] = MakeKnob({"Delay Feedback Left", "", "%", kNoScale});
    feedback_[1] = MakeKnob({"Delay Feedback Right", "", "%", kNoScale});
    pan_ = MakeKnob({"Delay Pan", "", nullptr, kNoScale});
    crossmix_ = MakeButton(frame, this, "Delay Crossmix");
    highCut_ = MakeKnob({"Delay High Cutoff", "", " Hz", kLog});
    lowCut_ = MakeKnob({"Delay Low Cutoff", "", " Hz", kLog});
    analog_ = MakeButton(frame, this, "Delay Analog");
    link_ = MakeButton(frame, this, "Link Button");
    for (VeskModKnob* knob : time_)
        knob->SetNoteIndexRange(kSyncedFirst, kSyncedLast);
    pan_->SetPanReadout(true);
    pan_->SetCentreText(String("C"));
    // This list serves both the layout loading and SetControlsEnabled, so a new control has to be
    // added here to take part in either.
    controls_ = {hostSync_,    crossmix_, analog_, time_[0], time_[1], feedback_[0],
                 feedback_[1], pan_,      lowCut_, highCut_, link_};

    link_->SetLayoutMode(kLayoutFull);
    // The button takes the controller's state first, because OnLinkClicked writes the button's
    // state back. In the reverse order the button's initial state would overwrite the stored link.
    link_->SetOn(controller != nullptr && controller->IsDelayTimeLinked());
    OnLinkClicked();
    connections_.emplace_back(link_->clickedSignal.connect([this] { OnLinkClicked(); }));
    if (controller != nullptr)
        connections_.emplace_back(controller->DelayLinkChanged.connect([this] { OnLinkChanged(); }));

    LoadLayoutLast(String("Layout_DelayPanel"), controls_);

    // Each pair is listed in both directions, so either side can lead. The feedback knobs follow
    // the same link flag as the times.
    const std::pair<VeskModKnob*, VeskModKnob*> pairs[] = {
        {time_[0], time_[1]}, {time_[1], time_[0]}, {feedback_[0], feedback_[1]}, {feedback_[1], feedback_[0]}};
    for (const auto& [from, to] : pairs)
        connections_.emplace_back(
            from->PositionChanged.connect([this, from = from, to = to](int) { Mirror(from, to); }));

    // The knobs edit the effects controller's keys; their MIDI overlays name the element's.
    for (int side = 0; side < 2; ++side)
        if (MIDIMapControl* map = time_[side]->GetMIDIMapControl())
            map->FindAssignedController(String("dsp.EffectCanopy.") +
                                        (side == 0 ? "Delay_TimeLeft" : "Delay_TimeRight"));

    connections_.emplace_back(
        hostSync_->GetController()->valueChanged.connect([this](const bool& synced) { ApplyHostSync(synced); }));

    // The shift starts from the buttons' current bounds, so it has to come after the layout has
    // placed them.
    if (!layoutFlag)
        for (VeskProperOnOffButton* button : {hostSync_, analog_})
            button->SetPosition(button->GetBounds().left - kButtonShift, button->GetBounds().top);

    OnPaletteChanged();
    Refresh();
}

DelayPanel::~DelayPanel()
{
    connections_.clear();
}

void DelayPanel::OnPaletteChanged()
{
    // The link button draws disabled with the product's disabled alpha.
    if (link_ != nullptr)
        link_->OnPaletteChanged();
}

void DelayPanel::SetControlsEnabled(bool enabled)
{
    EnableAll(controls_, enabled);
}

void DelayPanel::OnRefresh()
{
    // The sync state is read from the parameter, while the link goes the other way: the button's
    // state is stored in the controller and announced again.
    ApplyHostSync(hostSync_->GetController()->GetValue());
    OnLinkClicked();
}

void DelayPanel::ApplyHostSync(bool synced)
{
    // Synced knobs show no unit and use scale type 0; free-running ones show ms on the kLog scale.
    // The wheel and modifier factors are the same in both modes.
    for (VeskModKnob* knob : time_) {
        knob->SetBeatSync(synced);
        knob->SetUnits(String(synced ? "" : "ms"));
        knob->SetScaleType(synced ? 0 : kLog);
        knob->wheelMultiplier = kWheelMultiplier;
        knob->modifierFactor = kModifierFactor;
    }
}

void DelayPanel::OnLinkClicked()
{
    VeskController* controller = GetRootController();
    if (controller == nullptr)
        return;
    controller->SetDelayTimeLinked(link_->IsOn());
    // The signal also reaches this panel's OnLinkChanged once connected, where the button is given
    // the value just stored.
    controller->DelayLinkChanged();
}

void DelayPanel::OnLinkChanged()
{
    if (VeskController* controller = GetRootController())
        link_->SetOn(controller->IsDelayTimeLinked());
}

void DelayPanel::Mirror(VeskModKnob* from, VeskModKnob* to)
{
    // A knob reports every move, also those of automation and presets, which change no grabbed
    // parameter; the partner's report of the copy is not sent back.
    VeskController* controller = GetRootController();
    if (mirroring_ || controller == nullptr || !controller->IsDelayTimeLinked() || !from->GetController()->IsGrabbed())
        return;
    // The flag has to be up before the copy. If the left time is dragged to 250, the right is set
    // to 250 and its own report re-enters Mirror with the knobs swapped, where the flag ends it at
    // once.
    mirroring_ = true;
    to->GetController()->SetValueWithGrab(from->GetController()->GetValue());
    mirroring_ = false;
}

} // namespace UI
