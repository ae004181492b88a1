#pragma once

#include "dsp/blocks/ProcessingPools.h"
#include "dsp/element/HostTimeInfo.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/memory/PoolAllocator.h"
#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "kvbase/util/vecmath/VecMathFFT.h"

#include <cstdint>
#include <memory>

namespace Util {
class TaskQueue;
}

namespace DSP {

class DSPCommand;
class Element;

// Everything an element may ask of whoever owns it. A host outlives every element
// built on it.
class ElementHost : public ProcessingMemoryPool, public ProcessingFFTPool {
public:
    // No process call carries more frames than this by default.
    static constexpr uint32_t kDefaultMaxBlockSize = 8192;

    ElementHost();
    ~ElementHost() override;

    ElementHost(const ElementHost&) = delete;
    ElementHost& operator=(const ElementHost&) = delete;

    // True during a process call and while the last one began less than 2500 ms ago.
    // Any thread; real-time safe.
    virtual bool IsAudioRunning() = 0;
    // Held by elements for their whole process call; the UI side only try-enters it.
    // Any thread; real-time safe.
    virtual Atomic::CriticalSection& GetProcessingLock() = 0;
    // Per-block booleans of a plug-in host wrapper. Audio thread; real-time safe.
    virtual bool GetHostBlockFlagA() { return false; }
    virtual bool GetHostBlockFlagB() { return false; }
    virtual void ReservedNotification(uint32_t value) = 0;
    // An element's latency on that side (0 = processing) changed. Any thread.
    virtual void NotifyLatencyChanged(int32_t side) = 0;
    // While true, commands and latency updates act at once. Any thread; real-time safe.
    virtual bool IsReconfiguring() = 0;
    virtual void SetReconfiguring(bool /*reconfiguring*/) {}
    // 0 when the caller is the recorded processing thread, else 1. Any thread; real-time safe.
    virtual uint32_t IsNotProcessingThread() = 0;
    // Any thread; real-time safe.
    virtual bool MayAccessProcessingState() = 0;
    virtual bool IsTearingDown() = 0;
    // Called first for every command posted to an element. The posting thread.
    virtual void OnCommandPosted(Element* element, DSPCommand* command) = 0;
    // Called just before a finished command is deleted by the caller. UI thread.
    virtual void ReleaseCommand(Element* element, DSPCommand* command) = 0;
    // Raises a flag the host's next UI service consumes. Any thread; real-time safe.
    virtual void RequestHostRefresh() {}
    // Work that may be spread over threads. Not the audio thread.
    virtual std::shared_ptr<Util::TaskQueue> GetTaskQueue() = 0;
    // Any thread; real-time safe.
    virtual uint32_t GetMaxBlockSize() { return kDefaultMaxBlockSize; }
    // Fallback stream position when the host gives none. Audio thread; real-time safe.
    virtual int64_t GetStreamPosition() { return 0; }
    // Where in the current process call the running sub-block starts. Audio thread;
    // real-time safe.
    virtual void SetSubBlockOffset(uint32_t /*frames*/) {}
    virtual uint32_t GetSubBlockOffset() { return 0; }
    // Audio thread; real-time safe.
    virtual bool IsEditorOpen() = 0;
    // Fills what the host knows and leaves the rest as the caller prepared it.
    // Audio thread; real-time safe.
    virtual void GetTimeInfo(HostTimeInfo& /*info*/) {}
    // The transport queries below: audio thread; real-time safe.
    virtual checked_value<int64_t> GetHostSamplePosition() { return {}; }
    virtual checked_value<int32_t> GetExtraTransportValue() { return {}; }
    // Parameter gestures towards the plug-in host. UI thread.
    virtual void BeginEdit(Element* element, const String& paramName) = 0;
    virtual void EndEdit(Element* element, const String& paramName) = 0;
    virtual void PerformEdit(Element* element, const String& paramName) = 0;
    virtual uint32_t GetPlayState() { return 0; }
    virtual checked_value<double> GetTempo() { return {}; }
    // The engine changed parameter values by itself; the host should refresh its
    // view of them. Nothing here; the standalone host marks its state dirty.
    virtual void RequestUpdate() {}
    virtual void GetHostCycle(checked_value<bool>& flag, checked_value<double>& first, checked_value<double>& second)
    {
        flag = {};
        first = {};
        second = {};
    }
    virtual void GetTimeSignature(checked_value<uint32_t>& numerator, checked_value<uint32_t>& denominator)
    {
        numerator = {};
        denominator = {};
    }
    virtual checked_value<double> GetHostTransportValueA() { return {}; }
    virtual checked_value<double> GetHostTransportValueB() { return {}; }
    virtual checked_value<double> GetHostTransportValueC() { return {}; }
    virtual checked_value<double> GetFramesToNextBeat() { return {}; }
    virtual checked_value<double> GetHostTransportValueE() { return {}; }
    virtual checked_value<uint32_t> GetReservedPair() { return {}; }

    // Elements only save and restore its offset around command execution and each
    // port's processing; nothing allocates from it here. The processing thread.
    Util::PoolAllocator& GetPoolAllocator() { return *poolAllocator_; }

private:
    std::unique_ptr<Util::PoolAllocator> poolAllocator_;
};

} // namespace DSP
