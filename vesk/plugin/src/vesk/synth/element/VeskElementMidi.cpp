// The synth element's MIDI hookup: all-notes-off, the mod wheel and every control
// change, which the MIDI monitor carries to the UI and the learned assignments apply.

#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/instrument/MIDIFilters.h"

#include "dsp/element/ElementHost.h"

namespace DSP::Vesk {

namespace {

constexpr uint32_t kModWheelIndex = 276;

bool IsAllNotesOff(const MIDI::MIDIMessage& m)
{
    return m.type == 0xB0 && (m.data1 == 123 || m.data1 == 124);
}

} // namespace

void VeskElement::AttachMIDIDispatcher(std::shared_ptr<Instrument::MIDIDispatcher> dispatcher)
{
    if (!dispatcher)
        return;
    dispatcher->AddHandler(IsAllNotesOff,
                           Instrument::MIDIDispatcher::MessageHandler(
                               [this](const MIDI::MIDIMessage&, uint32_t) { ReleaseAllAndForgetKeys(); }));
    dispatcher->AddHandler(Instrument::MIDI_Filter_ModWheel {},
                           Instrument::MIDIDispatcher::MessageHandler(
                               [this](const MIDI::MIDIMessage& message, uint32_t) { OnModWheel(message.data2); }));
    dispatcher->AddHandler(
        Instrument::MIDI_Filter_All_CC {},
        Instrument::MIDIDispatcher::TwoDataBytesHandler(
            [this](uint32_t controller, uint32_t value, uint32_t) { OnControlChange(controller, value); }));
    if (voiceController_)
        voiceController_->RegisterMIDIHandlers(*dispatcher);
}

void VeskElement::OnModWheel(uint8_t value) KV_REALTIME
{
    SetFloatParamValue(0, kModWheelIndex, float(value));
    lastModWheel_.store(value, std::memory_order_relaxed);
}

void VeskElement::OnControlChange(uint32_t controller, uint32_t value) KV_REALTIME
{
    // The number before the flag, so the monitor never pairs the flag with an old number.
    lastController_.store(int32_t(controller), std::memory_order_relaxed);
    controllerSeenFlag_.store(true, std::memory_order_relaxed);
    ApplyControllerChange(controller, 0, 127, float(value));
}

void VeskElement::ApplyControllerChange(uint32_t controller, int32_t minimum, int32_t maximum, float value) KV_REALTIME
{
    if (!paramRemapper_)
        return;
    if (paramRemapper_->ApplyControllerValue(controller, float(minimum), float(maximum), value))
        if (ElementHost* host = GetElementHost())
            host->RequestUpdate();
}

} // namespace DSP::Vesk
