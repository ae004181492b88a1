#pragma once

#include "vesk/instrument/Sample.h"

#include "dsp/blocks/Resampler.h"

#include "kvbase/util/threads/RealTime.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Instrument {

// A sequence of single-cycle waveforms of frameSize samples each, read with band-limited
// interpolation at any fractional position; the morph picks the nearest waveform. Built and
// filled on a loading thread, immutable afterwards: Read runs on the audio thread (any number
// at once), is real-time safe and allocates nothing.
class Wavetable {
public:
    // Wavetable files: magic 0xFFF7AB1E at byte 0, frame size at byte 8, little-endian floats
    // from byte 24 to the end, one channel.
    static constexpr uint32_t kMagic = 0xFFF7AB1Eu;
    static constexpr std::size_t kHeaderBytes = 24;

    Wavetable(uint32_t frameSize, float sampleRate);
    Wavetable(const Wavetable&) = delete;
    Wavetable& operator=(const Wavetable&) = delete;

    // The wavetable in a file's bytes at sampleRate; empty when they hold none (too short, other
    // magic, frame size 0). Throws std::bad_alloc when the storage cannot be had. Loading thread.
    static std::shared_ptr<Wavetable> FromFileBytes(const uint8_t* bytes, std::size_t count, float sampleRate);

    void SetSample(std::shared_ptr<Sample> sample, bool loaded);

    // position in samples within a waveform (0 .. frame size), morph 0 .. 1 (below 0 reads as
    // 0); 0 past either end, for a position that is not finite, or without waveforms.
    float Read(double position, float morph, uint32_t channel) const KV_REALTIME;

    uint32_t GetFrameSize() const { return frameSize_; }
    uint64_t GetWaveformCount() const { return waveformCount_; }
    bool IsLoaded() const { return loaded_; }
    const std::shared_ptr<Sample>& GetSample() const { return sample_; }

private:
    std::shared_ptr<Sample> sample_;
    std::shared_ptr<DSP::Resampler> interpolator_;
    uint32_t frameSize_;
    uint64_t waveformCount_ = 0;
    bool loaded_ = false;
    float sampleRate_;
};

} // namespace Instrument
