#pragma once

#include "vesk/synth/voices/AudioGen.h"

#include "dsp/blocks/DataTail.h"

namespace KvTarsh {
class Resampler;
}

namespace DSP::Vesk {

// A player that reads its source at a fractional rate: source frames arrive through
// ReadSource into a window with the resampler's look-ahead of silence in front, and
// the shared resampler reads the window at the current ratio. Ratios glide linearly.
//
// Built off the audio thread (allocates); everything else runs on the audio thread
// and is real-time safe.
class ResamplingAudioGen : public AudioGen {
public:
    static constexpr uint32_t kSourceFrames = 2048;
    static constexpr double kMaximumRatio = 2048.0;

    ResamplingAudioGen(float sampleRate, uint32_t channels, uint32_t maxChunk, SynthData::PoolRecord* pool,
                       const PanTable* panTable, KvTarsh::Resampler* resampler);
    ~ResamplingAudioGen() override;

    void NoteOn(uint32_t offset) KV_REALTIME override;
    void ClearState() KV_REALTIME override;
    // Writes up to frames resampled frames at ratio into the output; fewer when the
    // source runs out.
    uint32_t RenderResampled(uint32_t frames, double ratio) KV_REALTIME override;
    void SetPitchBend(double cents) override { pitchBend_ = cents; }

    // The ratio a glide starts from; the current ratio jumps there.
    void SetGlideStart(double ratio) { currentRatio_ = glideStart_ = ratio; }
    void ClearGlide()
    {
        glideStep_ = 0.0;
        glideStart_ = targetRatio_;
    }

    double GetCurrentRatio() const { return currentRatio_; }
    double GetTargetRatio() const { return targetRatio_; }
    double GetGlideStep() const { return glideStep_; }
    double GetWindowPosition() const { return windowPosition_; }
    const DataTail& GetWindow() const { return window_; }

protected:
    // Frames of silence in front of the source: the resampler's look-ahead.
    uint32_t LookAhead() const { return lookAhead_; }
    // The window's full size; frames past the fill read as silence.
    uint32_t WindowLength() const { return window_.GetLength(); }
    void ZeroWindowTail() KV_REALTIME;
    // RenderResampled's walk through the window, chunk by chunk and refill by refill. Without
    // compute no frame is made, yet the window, its position and the source's reading end as
    // they would; the frames passed either way.
    uint32_t WalkResampled(uint32_t frames, double ratio, bool compute) KV_REALTIME;

    std::vector<float> sourceStorage_;
    std::vector<float*> sourceBuffers_;
    KvTarsh::Resampler* resampler_;
    uint32_t lookAhead_;
    DataTail window_;
    double windowPosition_ = 0.0;
    double currentRatio_ = 1.0;
    double glideStart_ = 1.0;
    double targetRatio_ = 1.0;
    double glideStep_ = 0.0;
    double pitchBend_ = 0.0;
    // Set by the owner while every window channel holds the same frames: only the first
    // is resampled, and copied to the others.
    bool sameChannels_ = false;
};

} // namespace DSP::Vesk
