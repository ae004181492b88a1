/*
 * Carries samples and play state between the UI and audio threads for the preview. A play command
 * swaps its sample in and comes back with the old one, while the monitor keeps cycling between
 * both steps.
 */
#include "vesk/synth/PreviewCommands.h"

#include "vesk/synth/Preview.h"
#include "vesk/synth/pools/Sample.h"

namespace DSP::Vesk {

PlaySampleCommand::PlaySampleCommand(Preview* preview, std::shared_ptr<Sample> sample)
    : preview_(preview), sample_(std::move(sample))
{
}

bool PlaySampleCommand::ExecuteOnProcessing()
{
    preview_->Start(sample_);
    return true;
}

bool PlaySampleCommand::ExecuteOnUI()
{
    sample_.reset();
    return false;
}

PlayStateMonitorCommand::PlayStateMonitorCommand(Preview* preview) : preview_(preview)
{
}

bool PlayStateMonitorCommand::ExecuteOnProcessing()
{
    // Compares with the last pass only, so a start and stop between two passes raise no change.
    const bool playing = preview_->IsPlaying();
    const int64_t position = playing ? preview_->GetPlayPosition() : -1;
    positionValid_ = position >= 0;
    position_ = positionValid_ ? position : 0;
    if (playing != lastPlaying_) {
        lastPlaying_ = playing;
        changedFlag_ = true;
    }
    return true;
}

bool PlayStateMonitorCommand::ExecuteOnUI()
{
    // Stored before the signal fires, so listeners read the matching position.
    preview_->SetLastPosition(position_, positionValid_);
    if (changedFlag_) {
        changedFlag_ = false;
        changed_(lastPlaying_);
    }
    return true;
}

} // namespace DSP::Vesk
