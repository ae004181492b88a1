#pragma once

#include "standalone/encode/wav/Encoder.h"

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velmar {

// Captures the engine's device output into a WAV file. The device thread only
// appends interleaved blocks to a preallocated ring; the disk thread encodes
// them, and starts a new file when the channel count or rate changes. A full
// ring drops whole blocks and counts them; a write error finishes the file and
// ends recording, keeping the error for the UI.
class OutputRecorder {
public:
    static constexpr uint32_t kBlocks = 64;
    static constexpr uint32_t kBlockFrames = 4096;

    // UI thread.
    explicit OutputRecorder(uint32_t maxChannels);
    ~OutputRecorder();
    OutputRecorder(const OutputRecorder&) = delete;
    OutputRecorder& operator=(const OutputRecorder&) = delete;

    // UI thread. On with a path starts a fresh file at the next block; off
    // finishes it once the queued blocks are written.
    void SetRecording(bool on, const String& path);
    bool IsRecording() const { return on_.load(std::memory_order_acquire); }
    // UI thread: the error number that ended the last recording, 0 for none.
    int GetLastError() const { return lastError_.load(); }
    // Any thread: blocks dropped because the ring was full.
    uint64_t GetDroppedBlocks() const { return dropped_.load(); }

    // Device thread; real-time safe.
    void Push(uint32_t frames, uint32_t channels, uint32_t rate, float* const* outputs);
    // Disk thread (or the UI thread while the disk thread is stopped).
    void Service();

private:
    struct Block {
        std::vector<float> samples;
        uint32_t frames = 0;
        uint32_t channels = 0;
        uint32_t rate = 0;
    };

    static uint32_t Next(uint32_t index) { return (index + 1) % kBlocks; }
    void Finish();

    uint32_t maxChannels_;
    std::array<Block, kBlocks> blocks_;
    std::atomic<uint32_t> write_ {0};
    std::atomic<uint32_t> read_ {0};
    std::atomic<bool> on_ {false};
    std::atomic<uint64_t> dropped_ {0};
    std::atomic<int> lastError_ {0};
    // Between the UI and the disk thread; never taken by the device thread.
    Atomic::CriticalSection lock_;
    String path_;
    bool restart_ = false;
    std::unique_ptr<Encode::WAV::Encoder> encoder_;
    uint32_t encoderChannels_ = 0;
    uint32_t encoderRate_ = 0;
};

} // namespace Velmar
