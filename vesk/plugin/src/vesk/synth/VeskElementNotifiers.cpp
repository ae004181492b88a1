// The synthesizer element's change notifiers. The voices, the voice controller
// and the modulation router they drive are not built yet: until they are, each
// takes its value and does nothing with it.
#include "vesk/synth/VeskElement.h"

namespace DSP::Vesk {

void VeskElement::OnVoiceCount(float) {}
void VeskElement::OnPolyMode(uint32_t) {}
void VeskElement::OnGlideTime(float) {}
void VeskElement::OnLFORate(uint32_t, float) {}
void VeskElement::OnLFOResync(uint32_t) {}
void VeskElement::OnLFODepth(uint32_t, float) {}
void VeskElement::OnLFOPhase(uint32_t, float) {}
void VeskElement::OnLFOShape(uint32_t, float) {}
void VeskElement::OnLFOAttack(uint32_t, float) {}
void VeskElement::OnLFORestart(uint32_t, bool) {}
void VeskElement::OnLFOInvert(uint32_t, bool) {}
void VeskElement::OnEnvelopeTime(uint32_t, EnvelopeStage, float) {}
void VeskElement::OnEnvelopeSustain(uint32_t, float) {}
void VeskElement::OnEnvelopeCurve(uint32_t, EnvelopeStage, float) {}
void VeskElement::OnEnvelopeInvert(uint32_t, bool) {}
void VeskElement::OnMasterGain(float) {}
void VeskElement::OnMasterPan(float) {}
void VeskElement::OnModulationAmount(const char*, uint32_t, float) {}
void VeskElement::OnModulationOperation(const char*, uint32_t, uint32_t) {}

} // namespace DSP::Vesk
