#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Velmar {

class EngineAutomationEnvelope;

enum EngineState : uint32_t { Stopped = 0, Running = 1, StopRequested = 2 };

// What the UI side holds of the engine. UI thread.
class EngineUI {
public:
    static constexpr const char* kObjectName = "Velmar EngineUI";
    virtual ~EngineUI() = default;
    virtual Atomic::CriticalSection& GetMajorLock() = 0;
    virtual void Service() = 0;
    virtual EngineState GetState() = 0;
    virtual bool Start(String& error) = 0;
    virtual void Stop() = 0;
    virtual void RequestStop() = 0;
    virtual checked_value<uint32_t> GetLastDeviceResult() = 0;
    virtual uint32_t GetInputChannelCount() = 0;
    virtual uint32_t GetOutputChannelCount() = 0;
    virtual void SetShortConverterFilter(bool shortFilter) = 0;
    virtual checked_value<float> GetSampleRate() = 0;
    virtual checked_value<float> GetDeviceSampleRate() = 0;
    virtual void SetSampleRate(double sampleRate) = 0;
    virtual void SetBufferSettings(checked_value<uint32_t> blockSize, checked_value<uint32_t> bufferCount) = 0;
    virtual uint32_t GetBlockSize() = 0;
    virtual void SetInputRouting(const std::vector<uint32_t>& routing) = 0;
    virtual void SetOutputsDisabled(bool disabled) = 0;
    virtual void SetOutputRouting(const std::vector<uint32_t>& routing) = 0;
    virtual void SetOutputChannelCount(uint32_t count) = 0;
    virtual bool GetMergeRecordedData() = 0;
    virtual void SetMergeRecordedData(bool merge) = 0;
    virtual void SetChannelMute(uint32_t channel, bool muted) = 0;
    virtual void ClearChannelMutes() = 0;
    virtual void GetRecordStatus(checked_value<uint32_t>& first, checked_value<uint32_t>& second,
                                 checked_value<uint32_t>& third) = 0;
    virtual checked_value<uint32_t> GetTrackRecordStatus(uint32_t index) = 0;
    virtual bool IsRecordArmed() = 0;
    virtual void SetRecordArmed(bool armed) = 0;
    virtual void SetInputChannelCount(uint32_t count) = 0;
    virtual bool GetPlaying(bool& playing) = 0;
    virtual bool GetPlayPosition(uint64_t& position) = 0;
    virtual checked_value<uint64_t> GetStopPosition() = 0;
    virtual std::pair<uint64_t, uint64_t> GetLoopRange() = 0;
    virtual EngineAutomationEnvelope* GetTrackAutomation(uint32_t track) = 0;
    virtual void ConfigureTestTone(uint32_t lengthA, const int16_t* sampleA, uint32_t lengthB,
                                   const int16_t* sampleB) = 0;
    virtual bool IsTestToneOn() = 0;
    virtual void SetTestToneOn(bool on) = 0;
    virtual void SetTestToneSignal(uint32_t kind, float levelDb, float frequency) = 0;
    virtual bool IsRecordingOutput() = 0;
    // "The audio device stopped: %1" when the device failed on its own and the
    // engine stopped it; empty otherwise. Cleared by the next successful Start.
    virtual String GetAudioDeviceError() = 0;
};

} // namespace Velmar
