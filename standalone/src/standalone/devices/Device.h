#pragma once

#include "standalone/devices/AudioDeviceInfo.h"

#include <cstdint>
#include <vector>

namespace Velmar::DriverBridge {

enum DeviceState : int32_t { Closed = 0, Open = 1, Running = 2, Stopping = 3 };

// Results of Open and Start; IsSuccess below 3.
enum DeviceResult : uint32_t {
    Success = 0,
    NotOpen = 1,
    StartRefused = 2,
    NotClosed = 3,
    BadClassId = 4,
    CreateFailed = 5,
    InitFailed = 6,
    OpenFailed = 7,
    QueryFailed = 9,
    TooManyOutputs = 10,
    BadOutputChannel = 11,
    NoSampleRate = 12,
    BufferSetupFailed = 13,
    NothingToOpen = 14,
    TooManyInputs = 15,
    BadInputChannel = 16,
};

inline bool IsSuccess(uint32_t result)
{
    return result < 3;
}

// Called once per block on the device's audio thread: user data, frames,
// non-interleaved inputs (or null), outputs (or null), the tick at which the block
// will be heard, and whether it is the first block after a start or a dry spell.
using AudioCallback = int (*)(void* user, uint32_t frames, float** inputs, float** outputs, uint32_t timeStamp,
                              bool firstBlock);

// One audio device of any driver model. UI thread unless said otherwise.
class Device {
public:
    virtual ~Device() = default;

    // Any thread.
    virtual DeviceState GetState() = 0;
    virtual void Service() = 0;
    virtual uint32_t Open(AudioCallback callback, void* user, float sampleRate, checked_value<float> firstAlternative,
                          checked_value<float> secondAlternative, const std::vector<uint32_t>& inputs,
                          const std::vector<uint32_t>& outputs, checked_value<uint32_t> blockSize,
                          checked_value<uint32_t> inputBuffers, checked_value<uint32_t> outputBuffers,
                          String& error) = 0;
    virtual float GetSampleRate() = 0;
    virtual uint32_t GetBlockSize() = 0;
    virtual uint32_t GetInputBufferCount() = 0;
    virtual uint32_t GetOutputBufferCount() = 0;
    virtual std::vector<uint32_t> GetActiveInputChannels() = 0;
    virtual std::vector<uint32_t> GetActiveOutputChannels() = 0;
    virtual uint32_t GetInputChannelCount() = 0;
    virtual String GetInputChannelName(uint32_t index) = 0;
    virtual uint32_t GetOutputChannelCount() = 0;
    virtual String GetOutputChannelName(uint32_t index) = 0;
    virtual uint32_t GetPreferredBlockSize() = 0;
    virtual uint32_t GetDefaultBufferCount() = 0;
    virtual std::vector<uint32_t> GetDefaultInputChannels() = 0;
    virtual std::vector<uint32_t> GetDefaultOutputChannels() = 0;
    virtual checked_value<float> GetRequiredSampleRate() = 0;
    virtual checked_value<float> GetHardwareSampleRate() = 0;
    virtual uint32_t Start() = 0;
    virtual void RequestStop() = 0;
    virtual bool IsStopRequested() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    virtual void ShowControlPanel() = 0;
};

} // namespace Velmar::DriverBridge
