#pragma once

#include <cstdint>
#include <vector>

namespace DSP {

// The newest samples of one channel over a window set in frames and reported in
// milliseconds, at most the longest window given at construction. The samples form
// a ring: the next sample goes to GetWriteIndex(), so the oldest one is there too
// once the window is full. Storage is reserved for the longest window when it is
// built (allocates; configuration thread); SetLength, Push and Clear then allocate
// nothing and are real-time safe. One thread at a time.
class SampleWindow {
public:
    SampleWindow(float sampleRate, float maxMilliseconds);
    SampleWindow(const SampleWindow&) = delete;
    SampleWindow& operator=(const SampleWindow&) = delete;
    SampleWindow(SampleWindow&&) = default;
    SampleWindow& operator=(SampleWindow&&) = default;

    // Capacity ceil(milliseconds / 1000 x rate) frames, reserved (allocates); the
    // current length stays.
    void SetMaxTime(float milliseconds);

    // Clamped to 0 .. capacity. A new length starts silent with the write index at 0;
    // an unchanged one keeps the samples.
    void SetLength(int32_t frames);

    // Writes count samples at the write index, wrapping; a window of no samples
    // ignores them.
    void Push(uint32_t count, const float* samples);

    // Silence, write index 0.
    void Clear();

    const std::vector<float>& GetSamples() const { return ring_.samples; }
    uint32_t GetWriteIndex() const { return ring_.writeIndex; }
    uint32_t GetCapacity() const { return capacity_; }
    int32_t GetLengthFrames() const { return lengthFrames_; }
    float GetLengthMilliseconds() const { return lengthMilliseconds_; }
    float GetMaxMilliseconds() const { return maxMilliseconds_; }
    float GetSampleRate() const { return sampleRate_; }

private:
    struct Ring {
        std::vector<float> samples;
        uint32_t writeIndex = 0;
    };

    float sampleRate_;
    float maxMilliseconds_;
    Ring ring_;
    uint32_t capacity_ = 0;
    float lengthMilliseconds_ = 0.0f;
    int32_t lengthFrames_ = 0;
};

} // namespace DSP
