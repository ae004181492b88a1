/*
 * The processing step copies the element's tempo into the command's fields, and the UI step
 * signals it only when it differs from what was last sent.
 */
#include "vesk/synth/element/TempoChangeMonitorCommand.h"

#include "vesk/synth/element/VeskElement.h"

namespace DSP::Vesk {

bool TempoChangeMonitorCommand::ExecuteOnProcessing() KV_REALTIME
{
    const checked_value<double> tempo = element_->GetTempo();
    valid_ = tempo.IsValid();
    if (valid_)
        tempo_ = float(*tempo);
    return true;
}

bool TempoChangeMonitorCommand::ExecuteOnUI()
{
    if (valid_ && (valid_ != lastSentValid_ || tempo_ != lastSentTempo_)) {
        lastSentTempo_ = tempo_;
        lastSentValid_ = valid_;
        signal_(lastSentTempo_, lastSentValid_);
    } else if (!valid_ && lastSentValid_) {
        // Clearing this flag lets a returning tempo be sent even if its number is unchanged.
        lastSentValid_ = false;
        signal_(lastSentTempo_, false);
    }
    return true;
}

} // namespace DSP::Vesk
