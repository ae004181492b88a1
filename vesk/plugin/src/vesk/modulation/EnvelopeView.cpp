/*
 * Builds the envelope panel around an ADSRView and keeps the MIDI overlays pointed at the selected
 * envelope. The constructor gives the graph its parameter paths once, loads the layout that
 * supplies the knobs and the button, and only then connects to the controller. From there each
 * selection change looks the controls up by name and retargets their overlays; the graph is not
 * touched by it.
 */
#include "vesk/modulation/EnvelopeView.h"

#include "vesk/controllers/ModController.h"
#include "vesk/modulation/ADSRView.h"
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "ui/controls/StretchableBits.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

namespace UI {

EnvelopeView::EnvelopeView(Frame* frame, Window* parent, const String& name, std::shared_ptr<ModController> controller)
    : Window(frame, parent, name), controller_(std::move(controller)),
      background_(
          std::make_shared<StretchableBits>(String("UI/png/Skin/ModPanel/mod_panel_paramsback.png"), 10, 10, 10, 10))
{
    std::array<String, ADSRView::kParamCount> paths;
    // Must stay in the order of ADSRView::Param, since the graph picks its bindings by that index.
    const char* const names[ADSRView::kParamCount] = {"ENV%3_Attack",      "ENV%3_Decay",       "ENV%3_Sustain",
                                                      "ENV%3_Release",     "ENV%3_AttackCurve", "ENV%3_DecayCurve",
                                                      "ENV%3_ReleaseCurve"};
    for (size_t i = 0; i < paths.size(); ++i)
        paths[i] = String("Mod.%1").Arg(String(names[i])).ArgCString("");
    graph_ = new ADSRView(frame, this, String("ADSR View"), paths);
    graph_->SetPosition(8, graph_->GetBounds().top);
    graph_->SetPosition(graph_->GetBounds().left, 9);
    SetLayoutName(String("Layout_EnvelopeView"));
    SetLayoutMode(kLayoutFull);
    LoadOwnLayout();
    // Connected after the layout is loaded, so the handler finds the controls it looks up.
    if (controller_)
        selected_ = controller_->SelectedEnvelopeChanged.connect(
            [this](int32_t envelope) { OnSelectedEnvelopeChanged(envelope); });
}

// selected_ is the last member and so is destroyed first, which ends the callbacks into this view
// before controller_ is released.
EnvelopeView::~EnvelopeView() = default;

void EnvelopeView::Draw(DrawContext& context)
{
    // At its own size: the skin draws it at the panel's size, so it is never stretched.
    if (const std::shared_ptr<DIBits>& image = background_->GetImage())
        context.DrawImage(*image, image->Bounds(), {0, 0}, GetEffectiveAlpha());
    Window::Draw(context);
}

void EnvelopeView::OnSelectedEnvelopeChanged(int32_t envelope)
{
    // Envelope 2 gives targets such as "dsp.Vesk Element.ENV2_Attack".
    const String target = String("dsp.Vesk Element.") + String("ENV%3_").ArgInt(envelope);
    // A control that is absent or of another type gives a null cast and is skipped.
    for (const char* suffix : {"Attack", "Decay", "Sustain", "Release"})
        if (auto* knob = dynamic_cast<VeskKnob*>(GetChild(String("Env %1 Knob").Arg(String(suffix)))))
            if (MIDIMapControl* overlay = knob->GetMIDIMapControl())
                overlay->FindAssignedController(target + suffix);
    if (auto* button = dynamic_cast<VeskProperOnOffButton*>(GetChild(String("Env %1").Arg(String("Invert")))))
        if (MIDIMapControl* overlay = button->GetMIDIMapControl())
            overlay->FindAssignedController(target + "Invert");
}

} // namespace UI
