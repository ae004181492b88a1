#pragma once

#include "vesk/instrument/PatchableBuffer.h"

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Instrument {

// A phase signal, one double per frame of a block, that drives periodic processes. Runs
// forwards, backwards, bouncing or once; follows a per-sample rate signal; restarts at a fixed
// period. Restarts and ends of a one-shot run call callbacks with the frame index. Built off
// the audio thread; everything else runs on the audio thread and is real-time safe (the
// callbacks must be too).
class Phasor {
public:
    enum Direction : int32_t {
        Forward = 0,
        Backward = 1,
        BounceForward = 2,
        BounceBackward = 3,
    };
    using Callback = std::function<void(uint32_t)>;

    Phasor(float sampleRate, uint32_t blockLength, bool looping, bool freeRunning);
    // Marks the phase buffer invalid for readers that outlive the phasor.
    virtual ~Phasor();
    Phasor(const Phasor&) = delete;
    Phasor& operator=(const Phasor&) = delete;

    virtual void Reset();
    virtual void Restart(uint32_t frame);

    const std::shared_ptr<PatchableBuffer<double>>& GetOutput() const { return phases_; }
    void SetRateInput(std::shared_ptr<PatchableBuffer<float>> input) { rateInput_ = std::move(input); }

    void SetRate(double hz);
    // The restart period: round(sampleRate / hz) frames, never for 0.
    void SetFrequency(double hz);
    void SetPosition(double phase);
    void SetCounterFraction(double fraction);
    void SetRestartCallback(Callback callback) { onRestart_ = std::move(callback); }
    void SetEndCallback(Callback callback) { onEnd_ = std::move(callback); }
    void SetRestartResetsPhase(bool resets) { restartResetsPhase_ = resets; }

    // Entries 0 .. start - 1 become 0, start .. frames - 1 the phase.
    void Advance(uint32_t frames, uint32_t start) KV_REALTIME;

    double GetPhase() const { return phase_; }
    double GetRate() const { return rate_; }
    uint64_t GetPeriod() const { return period_; }
    uint64_t GetFrameCounter() const { return counter_; }
    bool IsForward() const { return forward_; }

private:
    enum class Boundary { ForwardWrap, BackwardWrap, Bounce, Clamp };

    bool ApplyBoundary();
    void Rewrap();

    float sampleRate_;
    uint32_t blockLength_;
    std::shared_ptr<PatchableBuffer<double>> phases_;
    std::shared_ptr<PatchableBuffer<float>> rateInput_;
    double rate_ = 1.0;
    double increment_;
    double frequency_ = 0.0;
    uint64_t period_ = UINT64_MAX;
    uint64_t counter_ = 0;
    double phase_ = 0.0;
    double restartPhase_ = 0.0;
    double minimum_ = 0.0;
    double maximum_ = 1.0;
    double span_ = 1.0;
    int32_t mode_ = Forward;
    bool forward_ = true;
    bool looping_;
    bool freeRunning_;
    bool restartResetsPhase_ = true;
    Boundary boundary_ = Boundary::ForwardWrap;
    Callback onRestart_ = [](uint32_t) {};
    Callback onEnd_ = [](uint32_t) {};
};

} // namespace Instrument
