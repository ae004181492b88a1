/*
 * Builds the chorus, distortion and reverb panels on the shared EffectPanel helpers. Each
 * constructor creates its controls and collects them in controls_, then loads the layout over
 * them, then runs the refresh hook. The order matters: the layout can only give its values to
 * controls that already exist. The same list later drives enabling and disabling.
 */
#include "vesk/panels/EffectPanels.h"

#include "vesk/modulation/VeskModKnob.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskDropDown.h"

namespace UI {

namespace {
constexpr int kLog = 1, kCubeRoot = 5;
}

ChorusPanel::ChorusPanel(Frame* frame, Window* parent, VeskController* controller)
    : EffectPanel(frame, parent, String("Chorus Panel"), controller)
{
    SetLayoutMode(kLayoutOwnFile);
    // An empty label leaves the knob's text unset, and kNoScale leaves its scale alone.
    MakeKnobs({{"Chorus Depth", "", "%", kNoScale},
               {"Chorus Rate", "Rate", " Hz", kLog},
               {"Chorus Delay", "Delay", " ms", kCubeRoot},
               {"Chorus Width", "Width", "%", kNoScale},
               {"Chorus Feedback", "Feedback", "%", kNoScale}},
              controls_);
    LoadLayoutLast(String("Layout_ChorusPanel"), controls_);
    Refresh();
}

ChorusPanel::~ChorusPanel() = default;

void ChorusPanel::SetControlsEnabled(bool enabled)
{
    EnableAll(controls_, enabled);
}

DistortionPanel::DistortionPanel(Frame* frame, Window* parent, VeskController* controller)
    : EffectPanel(frame, parent, String("Distortion Panel"), controller)
{
    SetLayoutMode(kLayoutOwnFile);
    // The tone knob's null units keep whatever units the knob has by itself.
    MakeKnobs({{"Distortion Amount", "", "%", kNoScale}, {"Distortion Tone", "", nullptr, kNoScale}}, controls_);
    type_ = new VeskDropDown(frame, this, String("Distortion Type"));
    // Joining controls_ makes the drop-down follow SetControlsEnabled and get its undo prefix from
    // the layout, as the knobs do.
    controls_.push_back(type_);
    // Kept out of controls_, so disabling the panel does not touch the label.
    typeLabel_ = new VeskLabel(frame, this, String("Distortion Type Label"), String(), 10u, kLayoutNameOnly,
                               std::nullopt, std::nullopt, String("LabelTextColor"), false);
    // A palette without this entry leaves the label's colour as it was constructed.
    if (const std::optional<uint32_t> colour = GetPaletteColor("ModKnobLabelColor"))
        typeLabel_->SetColor(*colour);
    LoadLayoutLast(String("Layout_DistortionPanel"), controls_);
    Refresh();
}

DistortionPanel::~DistortionPanel() = default;

void DistortionPanel::SetControlsEnabled(bool enabled)
{
    EnableAll(controls_, enabled);
}

ReverbPanel::ReverbPanel(Frame* frame, Window* parent, VeskController* controller)
    : EffectPanel(frame, parent, String("Reverb Panel"), controller)
{
    SetLayoutMode(kLayoutOwnFile);
    MakeKnobs({{"Reverb Size", "", nullptr, kCubeRoot},
               {"Reverb Density", "", "%", kNoScale},
               {"Reverb Predelay", "", " ms", kCubeRoot},
               {"Reverb Width", "", "%", kNoScale},
               {"Reverb Low Cutoff", "", " Hz", kLog},
               {"Reverb High Cutoff", "", " Hz", kLog}},
              controls_);
    LoadLayoutLast(String("Layout_ReverbPanel"), controls_);
    Refresh();
}

ReverbPanel::~ReverbPanel() = default;

void ReverbPanel::SetControlsEnabled(bool enabled)
{
    EnableAll(controls_, enabled);
}

} // namespace UI
