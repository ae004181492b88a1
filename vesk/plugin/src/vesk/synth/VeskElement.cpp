#include "vesk/synth/VeskElement.h"

#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/synth/ModRoutingController.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/SynthData.h"

#include <utility>

namespace DSP::Vesk {

namespace {

// The LFO rates: free in Hz, synced as a step of the tempo grid.
constexpr value_range<float> kRateRange{0.01f, 50.0f};
constexpr float kRateDefault = 1.0f;
constexpr value_range<float> kRateSyncRange{0.0f, 15.0f};
constexpr float kRateSyncDefault = 4.0f;

} // namespace

VeskElement::VeskElement(ElementHost* host, float sampleRate, uint32_t channelFormat,
                         std::shared_ptr<SynthData> synthData)
    : ElementDispatcher(host, String("VeskElement"), sampleRate, channelFormat, 0, 0, 1),
      synthData_(std::move(synthData))
{
    uint32_t index = 0;
    for (uint32_t n = 0; n < kLFOCount; ++n) {
        SynthData::LFOParams& lfo = synthData_->lfos[n];
        AddFloatParam(index++, String("LFO%3_Rate").ArgUInt(n), kRateRange, kRateDefault, &lfo.rate);
        AddFloatParam(index++, String("LFO%3_RateSync").ArgUInt(n), kRateSyncRange, kRateSyncDefault, &lfo.rateSync);
        AddBoolParam(index++, String("LFO%3_Sync").ArgUInt(n), false, &lfo.sync);
    }
    FinishParamRegistration();
}

VeskElement::~VeskElement() = default;

void VeskElement::AttachMIDIDispatcher(std::shared_ptr<Instrument::MIDIDispatcher> dispatcher)
{
    midiDispatcher_ = std::move(dispatcher);
}

void VeskElement::SetVersionNumbers(int32_t a, int32_t b, int32_t c)
{
    versionNumbers_ = {a, b, c};
}

void VeskElement::AttachModRouting(std::shared_ptr<ModRoutingController> routing)
{
    modRouting_ = std::move(routing);
}

void VeskElement::SetParamRemapper(std::shared_ptr<ParamRemapper> remapper)
{
    paramRemapper_ = std::move(remapper);
}

} // namespace DSP::Vesk
