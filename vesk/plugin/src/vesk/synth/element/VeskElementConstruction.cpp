// The synthesizer element's construction, in the order its parts depend on each other.
#include "vesk/synth/element/VeskElement.h"

#include "vesk/instrument/Phasor.h"
#include "vesk/instrument/Wavetable.h"
#include "vesk/instrument/WavetableManager.h"
#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/ModResult.h"
#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModMeterSlots.h"
#include "vesk/synth/modulation/ModulationRouter.h"
#include "vesk/synth/voices/PanTable.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceBuilder.h"
#include "vesk/synth/voices/VeskVoiceController.h"
#include "vesk/timestretch/TarshResampler.h"

#include "dsp/element/ElementHost.h"

#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/SpecialFolders.h"
#include "kvbase/util/threads/CommandPipe.h"

#include <utility>

namespace DSP::Vesk {

namespace {

constexpr uint32_t kRouterPipeEntries = 1024;
constexpr uint32_t kRouterPipeHoldMs = 500;
constexpr uint32_t kControllerCount = 128;

} // namespace

// Relative to the wavetable folder. Its address also serves DefaultWavetableFolder as a marker for
// the module this code is linked into.
const char* const VeskElement::kDefaultWavetableName = "Analog/Sines.wavetable";

String VeskElement::DefaultWavetableFolder()
{
    // Beside the library that holds the synthesizer; a program linking it as a shared library
    // (the standalone) keeps the tables beside itself instead.
    const String beside = Util::SpecialFolders::GetModuleFolder(&kDefaultWavetableName) + "Wavetables/";
    if (Util::Dir::Exists(beside))
        return beside;
    const String program = Util::SpecialFolders::GetModuleFolder() + "Wavetables/";
    // When neither folder exists the path beside the library comes back, so the caller gets a path
    // that may not exist.
    return Util::Dir::Exists(program) ? program : beside;
}

VeskElement::VeskElement(ElementHost* host, float sampleRate, uint32_t channelFormat,
                         std::shared_ptr<SynthData> synthData)
    : VeskElement(host, sampleRate, channelFormat, std::move(synthData), &VeskElement::DefaultWavetableFolder)
{
}

// The order of the steps in the body matters: the wavetable manager needs the rate and folder, the
// router needs its pipe and the module list, and the modules need the voices. Parameters are
// registered only once all of these exist.
VeskElement::VeskElement(ElementHost* host, float sampleRate, uint32_t channelFormat,
                         std::shared_ptr<SynthData> synthData, WavetableFolder wavetableFolder)
    : ElementDispatcher(host, String("Vesk"), sampleRate, channelFormat, 0, 0, 1), synthData_(std::move(synthData)),
      wavetableFolder_(std::move(wavetableFolder))
{
    panTable_ = std::make_unique<PanTable>();

    stateStreamA_ = std::make_unique<Util::ByteStream>();
    stateStreamB_ = std::make_unique<Util::ByteStream>();
    controllerNames_.reserve(kControllerCount);
    // The names are the plain controller numbers, "0" to "127", so a name's index is its
    // controller.
    for (uint32_t c = 0; c < kControllerCount; ++c)
        controllerNames_.push_back(String("%1").ArgUInt(c));
    macroNames_.assign(SynthData::kMacroCount, String("Macro"));

    const float rate = GetSampleRate();
    wavetableManager_ = std::make_shared<Instrument::WavetableManager>(rate, wavetableFolder_);
    defaultWavetable_ = wavetableManager_->LoadWavetable(String(kDefaultWavetableName));
    // Every LFO starts on the default table with its missing flag clear; SetLFOWavetable replaces
    // both entries together.
    lfoWavetableNames_.fill(String(kDefaultWavetableName));
    lfoWavetableFlags_.fill(false);

    phasor_ = std::make_shared<Instrument::Phasor>(rate, kMaxBlock, true, true);
    phasor_->SetRate(1.0);
    phasor_->SetFrequency(1.0);
    // Once a period: the voices' LFOs count it to stay in step with each other.
    phasor_->SetRestartCallback([this](uint32_t) {
        // The callback reads voices_ when it runs, not when it is set, so it can be registered
        // before the voice engine exists.
        for (VeskVoice* voice : voices_)
            voice->AdvanceLFOUpdateCounts();
    });

    // The element and the router hold the same vector through this pointer, so a change made
    // through one is seen by the other.
    liveModules_ = std::make_shared<std::vector<ModuleHandle>>();
    routerPipe_ = std::make_unique<Atomic::CommandPipe>(String("ModulationRouter Command Pipe"), this,
                                                        kRouterPipeEntries, kRouterPipeHoldMs,
                                                        &host->GetProcessingLock(), nullptr, nullptr);
    // The router is given the pipe itself rather than its owning pointer, so routerPipe_ must be
    // created first.
    router_ = std::make_shared<ModulationRouter>(*routerPipe_, liveModules_);
    router_->SetChannelGate([this](uint32_t v) { return IsChannelLive(v); });

    // CreateModules builds one input channel per entry in voices_ and reads the voice controller's
    // modulation sources, so the voice engine has to come first.
    CreateVoiceEngine(rate, channelFormat);
    CreateModules();

    RegisterParams();
    FinishParamRegistration();
    // Set only after registration has finished: OnEndUpdate tests this flag and leaves the master
    // gain alone while construction is still under way.
    built_ = true;

    modMeterFlags_.assign(CountModMeterSlots(), false);
    CreateModMeterDelegates();
    CreateModMeterReaders();

    // Every change notifier runs once here, so the engine starts from the registered values.
}

} // namespace DSP::Vesk
