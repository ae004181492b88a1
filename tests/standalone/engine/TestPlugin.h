/*
 * Takes a plug-in's place in the engine: Process notes the size of each block and the denormal
 * mode of its thread, then calls an optional body supplied by the test to fill the buffers. The
 * block and deletion counters are atomic; the other records are plain fields, to be read once the
 * processing thread is done with them.
 */
#pragma once
// A plug-in that records what the engine hands it and writes what the test asks.

#include "standalone/engine/Plugin.h"

#include <xmmintrin.h>

#include <atomic>
#include <functional>
#include <thread>

namespace EngineTest {

class TestPlugin : public Velmar::Plugin {
public:
    // Format 0 mono, 1 stereo, 5 six channels.
    explicit TestPlugin(uint32_t format = 1, std::atomic<int>* deletions = nullptr,
                        std::thread::id* deletedOn = nullptr)
        : Plugin(44100.0f, format), deletions_(deletions), deletedOn_(deletedOn)
    {
    }
    // The object cannot be asked once it is gone, so it reports its end through the two pointers:
    // how many were deleted, and on which thread. Both targets must outlive the plug-in.
    ~TestPlugin() override
    {
        if (deletions_)
            ++*deletions_;
        if (deletedOn_)
            *deletedOn_ = std::this_thread::get_id();
    }

    bool IsValid() const override { return true; }
    Description GetDescription() const override { return {}; }
    String GetName() const override { return "Test"; }
    int32_t GetLatency() override { return latency; }
    uint32_t GetParamCount() const override { return 0; }
    String GetParamName(uint32_t) const override { return {}; }
    ParamInfo GetParamInfo(uint32_t) const override { return {}; }
    String GetParamLabel(uint32_t) override { return {}; }
    bool GetParamFlag(uint32_t) override { return false; }
    String GetParamValueName(uint32_t, uint32_t) const override { return {}; }
    float GetParamValue(int32_t, uint32_t) const override { return 0.0f; }
    void SetParamValue(int32_t, uint32_t, float) override {}
    void GetState(int32_t, std::vector<uint8_t>&) override {}
    bool SetState(int32_t, uint32_t, const uint8_t*) override { return true; }
    void Reset() override { ++resets; }
    bool ProcessRegion(DSP::RegionSource&) override { return true; }
    void StoreTransportInfo(const Velmar::TransportInfo& info) override { lastInfo = info; }

    void Process(uint32_t frames, uint32_t channels, float** buffers) override
    {
        // An empty call leaves the records alone and skips body, so blocks counts only calls that
        // carry audio.
        if (frames == 0)
            return;
        ++blocks;
        framesSeen += frames;
        lastFrames = frames;
        lastChannels = channels;
        // The control register belongs to the calling thread, so the flags show how the engine set
        // up the thread that runs Process. Bit 0x8000 is flush-to-zero and 0x0040 is
        // denormals-are-zero.
        const unsigned csr = _mm_getcsr();
        flushToZero = (csr & 0x8000u) != 0;
        denormalsAreZero = (csr & 0x0040u) != 0;
        // Runs after the records are updated, so body sees blocks as 1 during the first block.
        if (body)
            body(frames, channels, buffers);
    }

    // While this is empty, Process leaves the buffers as they came.
    std::function<void(uint32_t, uint32_t, float**)> body;
    int32_t latency = 0;
    std::atomic<int> blocks {0};
    uint64_t framesSeen = 0;
    uint32_t lastFrames = 0;
    uint32_t lastChannels = 0;
    bool flushToZero = false;
    bool denormalsAreZero = false;
    int resets = 0;
    Velmar::TransportInfo lastInfo;

private:
    // Either pointer may be null, which turns that report off.
    std::atomic<int>* deletions_;
    std::thread::id* deletedOn_;
};

// Writes value into every channel it processes.
inline std::function<void(uint32_t, uint32_t, float**)> Writes(float value)
{
    // The value is captured by copy, so the returned function can outlive this call. It overwrites
    // the buffers and does not mix into them.
    return [value](uint32_t frames, uint32_t channels, float** buffers) {
        for (uint32_t c = 0; c < channels; ++c)
            std::fill(buffers[c], buffers[c] + frames, value);
    };
}

} // namespace EngineTest
