/*
 * Takes a snapshot of where each voice plays in each pool, all stamped with one tick count so the
 * cells share a time base. The caller supplies a table of the full size; with another size it is
 * left untouched. A cell with tickValid false keeps its other fields from an earlier snapshot, so
 * tickValid has to be checked first.
 */
#include "vesk/synth/voices/Playheads.h"

#include "vesk/synth/SynthData.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "platform/os/Clock.h"

#include <cmath>

namespace DSP::Vesk {

void VeskVoiceController::GetPlayheads(double scale, PlayheadTable& table) const KV_REALTIME
{
    if (table.size() != kVoiceCount)
        return;
    const uint32_t now = Platform::Os::TickCountMs();
    for (uint32_t v = 0; v < kVoiceCount; ++v) {
        PlayheadRow& row = table[v];
        VeskVoice* voice = v < voices_.size() ? &Voice(v) : nullptr;
        if (!voice || !voice->IsActive() || voice->IsFinished()) {
            for (PlayheadCell& cell : row) {
                cell.tick = 0;
                cell.tickValid = false;
            }
            continue;
        }
        for (uint32_t p = 0; p < row.size(); ++p) {
            PlayheadCell& cell = row[p];
            cell.tick = now;
            cell.tickValid = true;
            // Rounded to whole milliseconds: a scaled time of 0.0126 becomes 13.
            cell.delay = uint32_t(std::round(double(voice->GetPoolTimePosition(p)) * scale * 1000.0));
            cell.delayValid = true;
            const int64_t position = voice->GetPoolPlayPosition(p);
            cell.positionValid = position >= 0;
            cell.position = position >= 0 ? position : 0;
            cell.stretchStart = voice->TakePoolStretchStart(p);
            if (synthData_) {
                // Unlike the player's own key range, this holds whether or not low lies above high.
                const SynthData::PoolRecord& pool = synthData_->pools[p];
                const float note = float(voice->GetNote());
                // The bounds lose their fractions first: a high note of 60.9 admits 60 but not 61.
                // With low 60 and high 50 every note is outside, so no position is shown.
                if (note > std::trunc(pool.highNote) || note < std::trunc(pool.lowNote)) {
                    cell.position = 0;
                    cell.positionValid = false;
                    cell.stretchStart = false;
                }
            }
        }
    }
}

} // namespace DSP::Vesk
