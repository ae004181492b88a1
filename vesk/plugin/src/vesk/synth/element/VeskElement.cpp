/*
 * Stores the version triple and the shared parameter remapper, which the class's getters return as
 * they were set. Both setters are plain assignments without a lock or a signal, so nobody is told
 * of a change.
 */
#include "vesk/synth/element/VeskElement.h"

#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/synth/voices/VeskVoiceController.h"

// What the members need to go.
#include "vesk/instrument/Phasor.h"
#include "vesk/instrument/Wavetable.h"
#include "vesk/instrument/WavetableManager.h"
#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/ModResult.h"
#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModulationRouter.h"
#include "vesk/synth/voices/PanTable.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceBuilder.h"
#include "vesk/timestretch/TarshResampler.h"

#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/threads/CommandPipe.h"

#include <utility>

namespace DSP::Vesk {

void VeskElement::SetVersionNumbers(int32_t a, int32_t b, int32_t c)
{
    versionNumbers_ = {a, b, c};
}

void VeskElement::SetParamRemapper(std::shared_ptr<ParamRemapper> remapper)
{
    // The element shares ownership from here and lets go of the earlier remapper; an empty pointer
    // leaves it with none.
    paramRemapper_ = std::move(remapper);
}

} // namespace DSP::Vesk
