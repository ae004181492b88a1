#pragma once

#include "standalone/resampler/KvResamplerImpl.h"

#include "kvbase/util/vecmath/Rng.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Velmar {

// The signal the audio settings play through a device: sines, pink or white noise,
// or a two-part sample. Gain and pitch glide across each block; starts and stops
// fade over 5 ms. Render and Restart run on the audio thread and are real-time safe
// (a sample set by SetSamples is brought to the render rate once, on the first block
// at a new rate, which allocates). SetSignal may run on the UI thread.
class TestToneGenerator {
public:
    enum Kind : uint32_t {
        Samples = 0,
        SineMiddleC = 1,
        Sine440 = 2,
        Sine1000 = 3,
        Sine2000 = 4,
        SineFree = 5,
        PinkNoise = 6,
        WhiteNoise = 7,
        SampleBuffer = 8,
    };

    TestToneGenerator();
    virtual ~TestToneGenerator() = default;

    // The parts are not owned and must outlive their use.
    virtual void SetSamples(uint32_t lengthA, const int16_t* sampleA, uint32_t lengthB, const int16_t* sampleB);
    void SetSignal(uint32_t kind, float levelDb, float frequency);
    void Restart();
    void Render(float sampleRate, uint32_t channels, uint32_t frames, float* const* output, bool fadeIn, bool fadeOut);

    float GetGain() const { return gain_; }

private:
    float KindFrequency() const;
    void PrepareSampleBuffer(float sampleRate);

    uint32_t kind_ = 0;
    float level_ = -12.0f;
    float frequency_ = 400.0f;
    uint32_t lengthA_ = 0;
    uint32_t lengthB_ = 0;
    const int16_t* sampleA_ = nullptr;
    const int16_t* sampleB_ = nullptr;
    bool firstBlock_ = true;
    float gain_;
    double phase_ = 0.0;
    uint32_t playPosition_ = 0;
    std::array<float, 7> pink_ {};
    float previousGain_ = 0.0f;
    float previousFrequency_ = 0.0f;
    std::array<std::vector<float>, 2> buffer_;
    float bufferRate_ = 0.0f;
    KvResampler::KvResamplerImpl converter_;
    // One generator per tone: the runtime's rand() would lock on the audio thread.
    Util::Rng random_;
};

} // namespace Velmar
