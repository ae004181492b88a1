/*
 * Stores two things the synthesizer element is handed after construction: its version numbers and
 * its parameter remapper.
 */
#include "vesk/synth/VeskElement.h"

#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/synth/ModRoutingController.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/VeskVoiceController.h"

// What the members need to go.
#include "vesk/instrument/Phasor.h"
#include "vesk/instrument/Wavetable.h"
#include "vesk/instrument/WavetableManager.h"
#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/ModResult.h"
#include "vesk/synth/BasicModule.h"
#include "vesk/synth/ModulationRouter.h"
#include "vesk/synth/PanTable.h"
#include "vesk/synth/VeskVoice.h"
#include "vesk/synth/VeskVoiceBuilder.h"
#include "vesk/timestretch/TarshResampler.h"

#include "kvbase/util/ByteStream.h"
#include "kvbase/util/CommandPipe.h"

#include <utility>

namespace DSP::Vesk {

void VeskElement::SetVersionNumbers(int32_t a, int32_t b, int32_t c)
{
    versionNumbers_ = {a, b, c};
}

// Takes a share in the remapper, which keeps it alive while the element holds it; a later call
// drops the share in the previous one, and a null pointer leaves the element with none.
void VeskElement::SetParamRemapper(std::shared_ptr<ParamRemapper> remapper)
{
    paramRemapper_ = std::move(remapper);
}

} // namespace DSP::Vesk
