#pragma once

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Instrument {
class Wavetable;
}

namespace DSP::Vesk {

class ModulationSources;

// Installs one wavetable (none clears) into LFO n of each source set, in list order:
// the global sources first, then every voice's. The tables it replaces stay in the
// command, which dies on the UI side, so the audio thread never drops a last reference.
class LFOWavetableCommand : public DSPCommand {
public:
    // UI thread; the source sets must outlive the command's processing step.
    LFOWavetableCommand(std::vector<ModulationSources*> targets, uint32_t lfo,
                        std::shared_ptr<Instrument::Wavetable> wavetable, bool sampleAndHold);
    // Audio thread; real-time safe.
    bool ExecuteOnProcessing() KV_REALTIME override;

    // After the processing step: the tables that were replaced, one per source set.
    const std::vector<std::shared_ptr<Instrument::Wavetable>>& GetReplaced() const { return slots_; }

private:
    std::vector<ModulationSources*> targets_;
    // One per target: the new table before the step, the replaced one after it.
    std::vector<std::shared_ptr<Instrument::Wavetable>> slots_;
    uint32_t lfo_;
    bool sampleAndHold_;
};

} // namespace DSP::Vesk
