#pragma once

#include "platform/rewire/ReWire.h"

#include "kvbase/util/threads/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class PluginDefinition;

namespace ReWire {

// Byte layouts of the records a mixer passes (little-endian; pointers 8 bytes).
namespace Records {
inline constexpr size_t kDeviceInfoBytes = 8288;
inline constexpr size_t kEventBytes = 24;
inline constexpr size_t kOpenSampleRate = 8;
inline constexpr size_t kAudioInfoSampleRate = 4;
inline constexpr size_t kEventCount = 12;
inline constexpr size_t kEventPointer = 24;
inline constexpr size_t kPlayPosition = 1080;
inline constexpr size_t kTempo = 1092;
inline constexpr size_t kMessageBytes = 24;
} // namespace Records

inline constexpr int32_t kDeviceVersion = 1000000;
inline constexpr int32_t kTicksPerQuarter = 15360;

// The device side of one mixer connection: forwards the mixer's play position to the panel and
// turns the panel's transport requests into request events for the mixer. It renders no audio.
// DriveAudio runs on the mixer's audio thread (real-time safe, never waits); the rest on its
// main thread.
class ReWireDevice {
public:
    using Listener = std::function<void(const uint8_t* event)>;
    // The milliseconds of a monotonic clock; tests give their own.
    using Clock = uint64_t (*)();

    ReWireDevice(const PluginDefinition& definition, Clock clock = nullptr);
    virtual ~ReWireDevice();
    ReWireDevice(const ReWireDevice&) = delete;
    ReWireDevice& operator=(const ReWireDevice&) = delete;

    int32_t Open(const uint8_t* openInfo);
    virtual bool IsCloseOK();
    virtual void Close();
    virtual void DriveAudio(const uint8_t* in, uint8_t* out);
    virtual void Idle();
    virtual void SetAudioInfo(const uint8_t* info);
    virtual bool IsPanelAppLaunched();
    virtual int32_t LaunchPanelApp() { return 1; }
    virtual void QuitPanelApp() {}
    // The device has no event targets.
    virtual void GetEventInfo(void* /*info*/) {}
    virtual void GetEventBusInfo(int32_t /*a*/, void* /*info*/) {}
    virtual void GetEventChannelInfo(int32_t /*a*/, void* /*info*/) {}
    virtual void GetEventControllerInfo(int32_t /*a*/, int32_t /*b*/, void* /*info*/) {}
    virtual void GetEventNoteInfo(int32_t /*a*/, int32_t /*b*/, void* /*info*/) {}
    virtual void AddEventListener(Listener listener);

    // 1 panel not connected, 0 connected, 2 asked to quit, 3 quit acknowledged.
    int32_t GetState() const { return state_.load(); }

private:
    // Both under lock_.
    void ReadPanelMessages();
    void SendToPanel();
    void HandleMessage(const uint8_t* message);
    bool SendMessage(const uint8_t* message);
    uint64_t Now() const;
    // Ticks at the mixer's tempo and rate; 0 while either is unknown.
    int32_t TicksOf(int32_t samples) const;

    struct OptionalValue {
        std::atomic<int32_t> value {0};
        std::atomic<bool> valid {false};
    };

    const PluginDefinition& definition_;
    Clock clock_;
    std::atomic<uint32_t> tempo_ {0};
    std::atomic<int32_t> sampleRate_ {0};
    // Written by whichever thread reads the panel, taken by the audio thread.
    OptionalValue tempoRequest_;
    std::atomic<bool> tempoPending_ {false};
    std::atomic<bool> playRequest_ {false};
    std::atomic<bool> stopRequest_ {false};
    OptionalValue loopStart_, loopEnd_, loopOn_;
    std::atomic<bool> loopPending_ {false};
    OptionalValue positionRequest_;
    std::atomic<bool> positionPending_ {false};
    std::atomic<float> positionForPanel_ {0.0f};
    std::atomic<bool> positionForPanelPending_ {false};
    std::vector<Listener> listeners_;
    Atomic::CriticalSection lock_;
    std::atomic<int32_t> state_ {1};
    std::atomic<uint64_t> lastAudioTime_ {0};
    Platform::ReWire::Handle channel_ = 0;
    bool libraryOpen_ = false;
    uint8_t readBuffer_[8192] = {};
};

// The process-wide device behind the exported entry points, with the identity they answer.
namespace Exports {
int32_t OpenDevice(const PluginDefinition& definition, const void* openInfo);
void CloseDevice();
void DriveAudio(const void* in, void* out);
void Idle();
void SetAudioInfo(const void* info);
bool IsCloseOK();
bool IsPanelAppLaunched();
int32_t LaunchPanelApp();
int32_t QuitPanelApp();
void GetEventInfo(void* info);
void GetEventBusInfo(int32_t a, void* info);
void GetEventChannelInfo(int32_t a, void* info);
void GetEventControllerInfo(int32_t a, int32_t b, void* info);
void GetEventNoteInfo(int32_t a, int32_t b, void* info);
void GetDeviceNameAndVersion(const PluginDefinition& definition, int32_t* version, char* name);
void GetDeviceSignature(const PluginDefinition& definition, char* signature);
int32_t GetDeviceInfo(const PluginDefinition& definition, void* info);
// The open device, or null.
ReWireDevice* GetDevice();
} // namespace Exports

} // namespace ReWire
