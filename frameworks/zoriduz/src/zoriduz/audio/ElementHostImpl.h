#pragma once

#include "dsp/element/ReferenceElementHost.h"

#include <atomic>
#include <thread>

namespace Velmar {

// The element host of element sets that run without a plug-in instance: the
// standalone engine's set and offline renderings. Its owner brackets each
// process call with BeginProcessing (or a successful TryBeginProcessing) and
// EndProcessing, which hold the processing lock; audio counts as running during
// the call and for 2500 ms after it began.
class ElementHostImpl : public DSP::ReferenceElementHost {
public:
    explicit ElementHostImpl(Clock clock = {}) : ReferenceElementHost(std::move(clock)) {}

    // The owner's processing thread; blocks for the lock. Not real-time safe.
    void BeginProcessing();
    // The owner's audio thread; never blocks. Real-time safe.
    bool TryBeginProcessing();
    // The thread that began; real-time safe.
    void EndProcessing();
    // Whether a host refresh was asked for since the last call; clears it. Any thread; real-time safe.
    bool TakeRequest() { return TakeRefreshRequest(); }

    // Only between a begin and its end, and only on the thread that began.
    uint32_t IsNotProcessingThread() override;
    // While set, commands posted to elements may run at once (the set is being
    // built and nothing processes yet). UI thread.
    void SetImmediateCommands(bool immediate) { immediate_.store(immediate); }
    bool MayAccessProcessingState() override
    {
        return immediate_.load() || ReferenceElementHost::MayAccessProcessingState();
    }
    // An element changed parameter values by itself. Any thread; real-time safe.
    void RequestUpdate() override { pollRequested_.store(true); }
    // True once after RequestUpdate. UI thread; real-time safe.
    bool TakeParamPollRequest() { return pollRequested_.exchange(false); }

private:
    void Began();

    std::atomic<bool> processing_ {false};
    std::atomic<std::thread::id> thread_ {};
    std::atomic<bool> immediate_ {false};
    std::atomic<bool> pollRequested_ {false};
};

} // namespace Velmar
