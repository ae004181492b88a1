#pragma once

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/threads/RealTime.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>

namespace DSP::Vesk {

class Preview;
class Sample;

// Starts the preview with its sample, or with none to stop it. The sample that was
// playing comes back in the command and is released by the UI step.
class PlaySampleCommand : public DSPCommand {
public:
    PlaySampleCommand(Preview* preview, std::shared_ptr<Sample> sample);
    bool ExecuteOnProcessing() KV_REALTIME override;
    bool ExecuteOnUI() override;

private:
    Preview* preview_;
    std::shared_ptr<Sample> sample_;
};

// Lives as long as the preview: picks up the play state and position on every
// processing pass and hands them to the preview on the UI side.
class PlayStateMonitorCommand : public DSPCommand {
public:
    explicit PlayStateMonitorCommand(Preview* preview);
    bool ExecuteOnProcessing() KV_REALTIME override;
    bool ExecuteOnUI() override;

    // UI thread: fired with the new state when it changed.
    boost::signals2::signal<void(bool)>& GetChangedSignal() { return changed_; }

private:
    Preview* preview_;
    boost::signals2::signal<void(bool)> changed_;
    bool lastPlaying_ = false;
    bool changedFlag_ = false;
    int64_t position_ = 0;
    bool positionValid_ = false;
};

} // namespace DSP::Vesk
