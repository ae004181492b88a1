/*
 * The device's callback runs on the device thread, where it renders the tone, folds the input into
 * a running peak and counts the block. The test thread polls those results through atomics. The
 * rate and channel counts are plain fields, so they have to be set before the device runs.
 */
#pragma once

// A small engine behind the device pool for device tests: the 1 kHz test tone at
// -12 dB on every output, the largest input sample seen, blocks counted.

#include "standalone/devices/DevicePoolUI.h"
#include "standalone/engine/TestToneGenerator.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace TestSupport {

class ToneEngine : public Velmar::DevicePoolEngine {
public:
    ToneEngine() { tone_.SetSignal(Velmar::TestToneGenerator::Sine1000, -12.0f, 1000.0f); }

    bool IsStopped() override { return stopped_; }
    void Stop() override { stopped_ = true; }

    void SetRate(float rate) { rate_ = rate; }
    void SetChannels(uint32_t outputs, uint32_t inputs)
    {
        outputs_ = outputs;
        inputs_ = inputs;
    }

    // Device thread.
    static int Callback(void* user, uint32_t frames, float** inputs, float** outputs, uint32_t, bool first)
    {
        auto* self = static_cast<ToneEngine*>(user);
        if (inputs) {
            // Starts from the stored peak, so one block at 0.5 still reads 0.5 after any silence.
            float peak = self->inputPeak_.load();
            for (uint32_t c = 0; c < self->inputs_; ++c)
                for (uint32_t i = 0; i < frames; ++i)
                    peak = std::fmax(peak, std::fabs(inputs[c][i]));
            self->inputPeak_ = peak;
        }
        // The tone follows rate_, not the device: left at 48000, it is 1 kHz only on a 48 kHz
        // device.
        if (outputs)
            self->tone_.Render(self->rate_, self->outputs_, frames, outputs, false, false);
        if (first)
            ++self->firstBlocks_;
        // Stored before the count goes up, so whoever sees the new count reads this block's size
        // or a later one.
        self->lastFrames_ = frames;
        ++self->blocks_;
        return 0;
    }

    uint64_t Blocks() const { return blocks_.load(); }
    uint32_t LastFrames() const { return lastFrames_.load(); }
    uint32_t FirstBlocks() const { return firstBlocks_.load(); }
    float InputPeak() const { return inputPeak_.load(); }

private:
    Velmar::TestToneGenerator tone_;
    bool stopped_ = true;
    float rate_ = 48000.0f;
    uint32_t outputs_ = 2;
    uint32_t inputs_ = 0;
    std::atomic<uint64_t> blocks_ {0};
    std::atomic<uint32_t> lastFrames_ {0};
    std::atomic<uint32_t> firstBlocks_ {0};
    std::atomic<float> inputPeak_ {0.0f};
};

} // namespace TestSupport
