// The synth element's teardown. The order matters where members read each other:
// the meters read the voices, the voices use the pan table and the synth data, and
// the players use the time-stretch resampler.

#include "vesk/synth/element/VeskElement.h"

#include "vesk/instrument/Phasor.h"
#include "vesk/instrument/Wavetable.h"
#include "vesk/instrument/WavetableManager.h"
#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/ModResult.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/synth/modulation/ModulationRouter.h"
#include "vesk/synth/voices/PanTable.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceBuilder.h"
#include "vesk/synth/voices/VeskVoiceController.h"
#include "vesk/timestretch/TarshResampler.h"

#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/threads/CommandPipe.h"

namespace DSP::Vesk {

VeskElement::~VeskElement()
{
    stateStreamB_.reset();
    stateStreamA_.reset();
    macroNames_.clear();
    controllerNames_.clear();
    paramRemapper_.reset();

    // The meters go before the voices they read, also out of the framework's map,
    // which would keep them until the element's base goes.
    modMeterActive_.clear();
    modMeterActiveCount_ = 0;
    modMeterFlags_.clear();
    modMeterReaders_.clear();
    for (const auto& [key, delegate] : modMeterDelegatesByKey_)
        GetMeterDelegateMap().erase(key);
    modMeterDelegatesByKey_.clear();
    modMeterDelegates_.clear();
    meterVoice_ = nullptr;

    modules_.clear();
    liveModules_.reset();
    targetInputs_.clear();
    uiState_.clear();

    // The players hold the resampler by pointer but never use it while they go.
    resampler_.reset();
    voices_.clear();
    voiceBuilder_.reset();
    // Deletes the voices, which use the pan table and the synth data.
    voiceController_.reset();
    panTable_.reset();
    synthData_.reset();
}

} // namespace DSP::Vesk
