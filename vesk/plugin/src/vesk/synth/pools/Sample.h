#pragma once

#include "vesk/synth/pools/XFadeTable.h"
#include "vesk/timestretch/SimplePitcher.h"

#include "dsp/blocks/DataTail.h"

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/RealTime.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Velmar {
class Clip;
}

namespace DSP {
class Region;
}

namespace DSP::Vesk {

// The playable audio of a pool: what remains of the pool's clip after its spectral
// selection was rendered out of it, per channel in memory, with the root note found
// in it and, for the "Vennic RT" pitch mode, the pitcher primed with its first block.
// It also carries the pool's playback settings and the reading state that a voice
// loads before each read and takes back afterwards.
//
// Built once, on the thread that asks for it, before it is shared. Afterwards the
// audio thread writes the playback settings and reading state and reads the frames
// (real-time safe); the UI thread reads the frames, the root note and the table.
class Sample {
public:
    static constexpr uint32_t kScratchFrames = 16384;
    static constexpr uint32_t kBlockFrames = 512;
    static constexpr uint32_t kPitchResample = 0, kPitchVennicRT = 1, kPitchFixed = 2;
    static constexpr uint32_t kForwards = 0, kFwdsBkwds = 1, kBackwards = 2, kBkwdsFwds = 3;

    struct TimeMapEntry {
        uint32_t milliseconds = 0;
        uint64_t clipFrame = 0;
    };

    Sample();
    virtual ~Sample();
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;

    // A file preview: the whole clip of the file, or an invalid sample. Allocates.
    static std::shared_ptr<Sample> SampleFromFile(const String& path, float processingRate, float timeStretchRate,
                                                  double pitchRange);
    // At most one minute of the clip's frames; a longer clip or a failed read leaves
    // the data empty. Allocates.
    void FillFromClip(Velmar::Clip& clip);
    // Renders the selection (or the whole clip) into the sample. False when already
    // built, without a clip, cancelled, or when memory runs out. mode 0 is the
    // extraction thread, 1 any other caller; the result is the same. Allocates.
    bool Build(int mode, const std::shared_ptr<Velmar::Clip>& clip, const std::shared_ptr<const Region>& region,
               float processingRate, float timeStretchRate, double pitchRange, const std::atomic<bool>* cancel);
    bool IsValid() const;
    bool IsBuilt() const { return built_; }

    // The reader: the audio thread (or the building thread before sharing); real-time safe.
    uint32_t ReadFrames(uint32_t frames, uint32_t channels, float* const* outputs) KV_REALTIME;
    void ComputeLoop() KV_REALTIME;
    uint64_t GetCrossfadeLength() const KV_REALTIME;

    // The table is swapped as a whole: any thread reads, the audio thread installs.
    // The replaced table is returned so that it can leave the audio thread.
    std::shared_ptr<XFadeTable> GetXFadeTable() const { return xfadeTable_.load(); }
    std::shared_ptr<XFadeTable> SetXFadeTable(std::shared_ptr<XFadeTable> table) KV_REALTIME
    {
        return xfadeTable_.exchange(std::move(table));
    }

    // Playback settings and reading state. Audio thread (or before sharing).
    void SetPosition(uint64_t position) { position_ = position < frameCount_ ? position : frameCount_; }
    uint64_t GetPosition() const { return position_; }
    void SetBackwards(bool backwards) { backwards_ = backwards; }
    bool IsBackwards() const { return backwards_; }
    void SetPitchMode(uint32_t mode) { pitchMode_ = mode; }
    uint32_t GetPitchMode() const { return pitchMode_; }
    void SetPlaybackMode(uint32_t mode) { playbackMode_ = mode; }
    uint32_t GetPlaybackMode() const { return playbackMode_; }
    void SetLoopEnabled(bool enabled) { loopEnabled_ = enabled; }
    bool IsLoopEnabled() const { return loopEnabled_; }
    void SetLoopFrames(uint64_t start, uint64_t end)
    {
        loopStart_ = start;
        loopEnd_ = end;
    }
    void SetStartOffset(uint64_t offset) { startOffset_ = offset; }
    uint64_t GetStartOffset() const { return startOffset_; }
    uint64_t GetEffectiveLoopStart() const { return effectiveLoopStart_; }
    uint64_t GetEffectiveLoopEnd() const { return effectiveLoopEnd_; }

    float GetSourceRate() const { return sourceRate_; }
    float GetProcessingRate() const { return processingRate_; }
    float GetTimeStretchRate() const { return timeStretchRate_; }
    double GetPitchRange() const { return pitchRange_; }
    uint32_t GetChannelCount() const { return channelCount_; }
    uint64_t GetFrameCount() const { return frameCount_; }
    uint64_t GetStartFrame() const { return startFrame_; }
    const float* GetChannel(uint32_t channel) const { return channels_[channel]; }
    float GetRootFrequency() const { return rootFrequency_; }
    const String& GetRootNoteName() const { return rootNoteName_; }
    const SimplePitcher* GetPitcher() const { return pitcher_.get(); }
    // A pitcher set up as the prepared one but never fed: a note that turns to the stretch
    // while it sounds starts its instance's pitcher afresh from this one.
    const SimplePitcher* GetBlankPitcher() const { return blankPitcher_.get(); }
    const DataTail& GetTimeStretchBuffer() const { return timeStretchBuffer_; }
    const std::vector<TimeMapEntry>& GetTimeMap() const { return timeMap_; }

private:
    bool BuildSteps(const std::shared_ptr<Velmar::Clip>& clip, const std::shared_ptr<const Region>& region,
                    float processingRate, float timeStretchRate, double pitchRange, const std::atomic<bool>* cancel);
    void PrepareTimeStretch();
    void SetChannelPointers();
    // k frames from `from` into the outputs at offset, reversed when asked.
    void CopyFrames(uint64_t from, uint64_t k, uint32_t offset, uint32_t channels, float* const* outputs,
                    bool reversed) const KV_REALTIME;
    void CrossfadeForwards(const XFadeTable& table, uint64_t X, uint64_t k, uint32_t offset, uint32_t channels,
                           float* const* outputs) KV_REALTIME;
    void CrossfadeBackwards(const XFadeTable& table, uint64_t X, uint64_t k, uint32_t offset, uint32_t channels,
                            float* const* outputs) KV_REALTIME;
    const float* SourceChannel(uint32_t output) const
    {
        return channels_[output < channelCount_ ? output : channelCount_ - 1];
    }

    float sourceRate_ = 0.0f, inverseSourceRate_ = 0.0f;
    float processingRate_ = 0.0f, inverseProcessingRate_ = 0.0f;
    float timeStretchRate_ = 0.0f, inverseTimeStretchRate_ = 0.0f;
    double pitchRange_ = 1.0;
    uint32_t channelCount_ = 0;
    uint32_t pitchMode_ = 0;
    uint32_t playbackMode_ = 0;
    bool loopEnabled_ = false;
    uint64_t frameCount_ = 0;
    uint64_t startFrame_ = 0;
    uint64_t loopStart_ = 0, loopEnd_ = 0;
    uint64_t startOffset_ = 0;
    uint64_t position_ = 0;
    uint64_t effectiveLoopStart_ = 0, effectiveLoopEnd_ = 0;
    // Growing leaves new samples unset: every sample is written by the read that follows.
    template <typename T> struct UnsetAllocator : std::allocator<T> {
        template <typename U> struct rebind {
            using other = UnsetAllocator<U>;
        };
        UnsetAllocator() = default;
        template <typename U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
        template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <typename U, typename... Args> void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    std::vector<float, UnsetAllocator<float>> data_;
    std::vector<float*> channels_;
    bool built_ = false;
    bool backwards_ = false;
    std::atomic<std::shared_ptr<XFadeTable>> xfadeTable_;
    float rootFrequency_ = 0.0f;
    String rootNoteName_;
    std::vector<float> scratch_;
    std::unique_ptr<SimplePitcher> pitcher_;
    std::unique_ptr<SimplePitcher> blankPitcher_;
    std::unique_ptr<DataTail> preparedInput_;
    DataTail timeStretchBuffer_;
    std::vector<TimeMapEntry> timeMap_;
};

} // namespace DSP::Vesk
