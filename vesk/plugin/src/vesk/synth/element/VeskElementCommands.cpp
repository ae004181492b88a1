// The synth element's command-side operations: clearing a pool, running a function
// on the processing side and the long-lived monitors.

#include "vesk/synth/element/MIDIMonitorCommand.h"
#include "vesk/synth/element/MacroMonitorCommand.h"
#include "vesk/synth/element/TempoChangeMonitorCommand.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/voices/GetPlayheadsCommand.h"

#include "dsp/element/FunctionObjectCommand.h"

namespace DSP::Vesk {

// Empties one pool: the waiting flag is cleared first, then path, clip, selection and sample are
// set to null, and the cross-fade table is updated last. An index at or past kPoolCount changes
// nothing.
void VeskElement::ClearPool(uint32_t n)
{
    if (n >= SynthData::kPoolCount)
        return;
    SetPoolAwaitingClip(n, false);
    SetPoolFilePath(n, nullptr);
    SetPoolClip(n, nullptr);
    SetPoolSelection(n, nullptr);
    SetPoolSample(n, nullptr);
    UpdatePoolXFadeTable(n, SynthData::kXFadeTableEntries);
}

void VeskElement::PostFunction(std::function<void()> fn)
{
    // Calling an empty std::function throws, so one is dropped here and never gets posted.
    if (!fn)
        return;
    PostCommand(std::make_unique<FunctionObjectCommand>(std::move(fn)));
}

void VeskElement::StartMonitors()
{
    // Each slot is connected before PostCommand takes its command, because the moved-from pointer
    // is null afterwards. The slots capture this, so the element must outlive their use.
    auto midi = std::make_unique<MIDIMonitorCommand>(this);
    midi->GetSignal().connect([this](int32_t controller) { OnControllerSeen(uint32_t(controller)); });
    PostCommand(std::move(midi));
    auto macro = std::make_unique<MacroMonitorCommand>(this);
    macro->GetSignal().connect([this] { OnMacroChanged(); });
    PostCommand(std::move(macro));
    auto tempo = std::make_unique<TempoChangeMonitorCommand>(this);
    tempo->GetSignal().connect([this](float bpm, bool valid) { tempoChanged_(bpm, valid); });
    PostCommand(std::move(tempo));
    PostCommand(std::make_unique<GetPlayheadsCommand>(this, voiceController_.get()));
}

void VeskElement::CancelPendingPoolLoad(uint32_t n)
{
    // A pool that already holds a clip has no load to cancel, so its path and flag stay.
    if (n >= SynthData::kPoolCount || poolClips_[n])
        return;
    poolFilePaths_[n].reset();
    poolAwaitingClip_[n] = false;
}

} // namespace DSP::Vesk
