#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Blocking PCM streams as the standalone's wave-device model sees them: the
// system's devices by name, a stream opened at one width, rate and channel count
// with a ring of periods, interleaved reads and writes, and a bounded wait for room.
// One backend over the system's sound library; tests bring their own to inject faults.
namespace Platform::Audio {

enum class PcmWidth { S32, S24Packed, S16 };

uint32_t BytesPerSample(PcmWidth width);

struct PcmHint {
    std::string name;
    std::string description;
    bool input = false;
    bool output = false;
};

// Results are frames (>= 0) or a negative error number (-EPIPE: the ring ran dry
// or over; -ENODEV: the device went away; -EINVAL: the format is refused).
class PcmStream {
public:
    virtual ~PcmStream() = default;
    // The device's thread; never blocks longer than the call says.
    virtual long Write(const void* interleaved, uint32_t frames) = 0;
    virtual long Read(void* interleaved, uint32_t frames) = 0;
    // Up to timeoutMs for room or data: 1 ready, 0 timed out, negative error.
    virtual int Wait(int timeoutMs) = 0;
    // Recovers from a dry ring: ready for the next write.
    virtual int Prepare() = 0;
    // Starts a capture stream.
    virtual int Start() = 0;
    // Any thread: stops at once, dropping what is queued; a waiting Wait returns.
    virtual void Drop() = 0;
    // Frames still queued for playing (0 when none or on error).
    virtual long Queued() = 0;
};

class PcmBackend {
public:
    virtual ~PcmBackend() = default;
    // UI thread; not real-time safe. The devices the sound library lists.
    virtual std::vector<PcmHint> ListDevices() = 0;
    // Null with a negative error number when the device refuses.
    virtual std::unique_ptr<PcmStream> Open(const std::string& name, bool capture, uint32_t channels, uint32_t rate,
                                            PcmWidth width, uint32_t period, uint32_t periods, int& error) = 0;
};

std::unique_ptr<PcmBackend> CreateAlsaBackend();

} // namespace Platform::Audio
