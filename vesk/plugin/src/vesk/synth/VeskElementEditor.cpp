#include "vesk/synth/VeskElement.h"

#include "vesk/effects/EffectsCanopy.h"
#include "vesk/synth/Global.h"
#include "vesk/synth/SynthData.h"

namespace DSP::Vesk {

void VeskElement::RefreshEditedElements()
{
    PollParameterChanges();
    if (synthData_->canopy)
        synthData_->canopy->PollParameterChanges();
    if (synthData_->globalElement)
        synthData_->globalElement->PollParameterChanges();
}

void VeskElement::OnControllerSeen(uint32_t controller)
{
    RefreshEditedElements();
    controllerSeen_(controller);
}

void VeskElement::OnMacroChanged()
{
    RefreshEditedElements();
    macroChanged_();
}

} // namespace DSP::Vesk
