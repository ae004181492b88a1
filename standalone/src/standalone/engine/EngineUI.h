#pragma once

#include "standalone/disk/DiskWriterError.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <boost/signals2.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace Atomic {
class CommandPipeLow;
}

namespace Util {
template <typename T> class FIFO;
}

namespace Velmar {

class Clip;
class EngineAutomationEnvelope;
struct ClipLoadError;
struct ClipRequest;
struct PlayHeadRecord;

// What an offline render step came to; anything but Done leaves the play position where it was.
enum class OfflineRenderStatus : uint32_t {
    Done = 0,
    NotActive,    // no render begun, or a block of no frames or too many
    UnknownSlot,  // a track names a slot beyond the table
    UnknownClip,  // a slot's clip is not known to the disk reader
    ChannelCount, // a clip with no channels or more than the outputs
    NotStereo,    // a track or the output set that is not stereo
    MixBusTooSmall,
};

enum EngineState : uint32_t { Stopped = 0, Running = 1, StopRequested = 2 };

// What the UI side holds of the engine. UI thread.
class EngineUI {
public:
    static constexpr const char* kObjectName = "Velmar EngineUI";
    virtual ~EngineUI() = default;

    // Fire on the UI thread as the disk reader's UI pipe is serviced: a clip's
    // recorded range (first and last frame), and a recording that failed.
    boost::signals2::signal<void(uint32_t, uint64_t, uint64_t)> clipDataRecorded;
    boost::signals2::signal<void(uint32_t, DiskWriterError)> clipRecordFailed;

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
    // Each stops a started engine first; failures land in the error record and
    // leave the clip out null.
    virtual void AddRecordingClip(const ClipRequest& request) = 0;
    virtual void AddClip(ClipLoadError* error, uint32_t clipId, uint32_t track, const String& path, Clip** clipOut,
                         int32_t* slotOut) = 0;
    virtual void AddClipRequest(const ClipRequest& request) = 0;
    // The UI end of "Velmar::DiskReader-UI": servicing it fires the two signals below.
    virtual Atomic::CommandPipeLow* GetDiskReaderPipe() = 0;
    virtual void GetRecordStatus(checked_value<uint32_t>& first, checked_value<uint32_t>& second,
                                 checked_value<uint32_t>& third) = 0;
    virtual checked_value<uint32_t> GetTrackRecordStatus(uint32_t index) = 0;
    virtual bool IsRecordArmed() = 0;
    virtual void SetRecordArmed(bool armed) = 0;
    virtual void SetInputChannelCount(uint32_t count) = 0;
    virtual bool GetPlaying(bool& playing) = 0;
    // One record per rendered block; the UI is its only reader.
    virtual Util::FIFO<PlayHeadRecord>& GetPlayHeadHistory() = 0;
    virtual bool GetPlayPosition(uint64_t& position) = 0;
    virtual checked_value<uint64_t> GetStopPosition() = 0;
    virtual std::pair<uint64_t, uint64_t> GetLoopRange() = 0;
    virtual EngineAutomationEnvelope* GetTrackAutomation(uint32_t track) = 0;
    // A bounce on the calling thread; the engine is stopped while it lasts.
    virtual OfflineRenderStatus BeginOfflineRender(uint32_t blockFrames, uint64_t start) = 0;
    virtual OfflineRenderStatus RenderOfflineBlock(uint32_t frames, float* const* outputs) = 0;
    virtual void EndOfflineRender() = 0;
    // Where recording clips keep their files when a request names no folder.
    virtual String GetDefaultRecordPath() = 0;
    virtual void SetDefaultRecordPath(const String& path) = 0;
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
