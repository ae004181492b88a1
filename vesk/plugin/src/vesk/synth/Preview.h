#pragma once

#include "vesk/synth/SynthData.h"
#include "vesk/synth/voices/PanTable.h"
#include "vesk/timestretch/TarshResampler.h"

#include "dsp/element/ElementDispatcher.h"

#include "kvbase/util/threads/RealTime.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>

namespace DSP::Vesk {

class Sample;
class SamplerGen;

// Plays one sample once from its start, at its own pitch, for audition, outside
// the voices; mixed on top of what reaches it. Built by the element set under
// "Preview Element".
class Preview : public ElementDispatcher {
public:
    // While the element set is being built.
    Preview(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~Preview() override;

    // UI thread; they only post. The caller checks the sample (IsValid) first.
    void PlaySample(std::shared_ptr<Sample> sample);
    void Stop();

    // UI thread: fired with the new state whenever it changed.
    boost::signals2::signal<void(bool)>& GetPlayStateSignal() { return playStateChanged_; }
    // UI thread: the frame last played, as of the last serviced update.
    int64_t GetLastPosition() const { return lastPosition_; }
    bool IsPositionValid() const { return positionValid_; }

    // The commands' steps. Audio thread; real-time safe.
    // Exchanges sample with the one playing and starts it from its start.
    void Start(std::shared_ptr<Sample>& sample) KV_REALTIME;
    bool IsPlaying() const { return playing_; }
    // -1 while there is nothing to play.
    int64_t GetPlayPosition() const KV_REALTIME;
    // UI thread.
    void SetLastPosition(int64_t position, bool valid);

protected:
    void OnReset() override;
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;

private:
    static constexpr uint32_t kChunk = 32;

    boost::signals2::signal<void(bool)> playStateChanged_;
    PanTable panTable_;
    KvTarsh::Resampler resampler_;
    SynthData::PoolRecord record_;
    std::unique_ptr<SamplerGen> generator_;
    bool playing_ = false;
    int64_t lastPosition_ = 0;
    bool positionValid_ = false;
};

} // namespace DSP::Vesk
