#pragma once

#include "dsp/element/DSPCommand.h"
#include "dsp/element/DSPCommandMailbox.h"
#include "dsp/element/Element.h"
#include "dsp/element/HostTimeInfo.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/threads/RealTime.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace DSP {

class ElementHost;
class Region;

// One group of a region's loops that lie close together in time, as a region of its
// own with the same value, and the frames it spans.
struct RegionGroup {
    std::shared_ptr<const Region> region;
    int64_t start;
    int64_t end;
};

// The region's loops by time span, gathered into groups: a loop starting more than
// 2 x sampleRate + latency frames after the group's furthest end starts a new one.
// Groups come in time order. Any thread; allocates.
std::vector<RegionGroup> GroupRegionLoops(const Region& region, float sampleRate, int32_t latency);

// The standard element: names, children, channel formats, update nesting, reset,
// suspension, the command mailbox with its process and UI FIFOs, and processing in
// sub-blocks with an optional bypass crossfade. Derived elements plug in through
// the protected hooks. The element is its own command mailbox.
class ElementImpl : public Element, public DSPCommandMailbox {
public:
    // The command that suspends an element from its processing side.
    class SuspendCommand : public DSPCommand {
    public:
        explicit SuspendCommand(ElementImpl* element) : element_(element) {}
        bool ExecuteOnProcessing() override;

    private:
        ElementImpl* element_;
    };

    // On the thread that builds the element set, before any process call can reach it.
    ElementImpl(ElementHost* host, const String& name, float sampleRate, uint32_t channelFormat,
                uint32_t extraInputBuses, uint32_t extraOutputBuses, uint32_t portCount);
    // After processing has stopped: releases and deletes the commands still queued.
    ~ElementImpl() override;

    // The element interface, on the threads Element.h gives.
    String GetName() const override;
    bool QueryFlagA() override { return true; }
    bool QueryFlagB() override { return true; }
    void ServiceUICommands() override;
    uint32_t GetChildCount() const override;
    Element* GetChild(uint32_t index) override;
    const Element* GetChild(uint32_t index) const override;
    bool CanReconfigure() override { return false; }
    void Reconfigure(float sampleRate, uint32_t channelFormat) override;
    float GetSampleRate() const override;
    uint32_t GetChannelFormat() const override;
    uint32_t GetChannelCount() const override;
    int32_t GetLatency(int32_t side) override { return OnGetLatency(side); }
    int32_t GetMaxLatency() override { return OnGetMaxLatency(); }
    int32_t QueryValueC() override { return OnQueryValueC(); }
    void SetContext(void* context) override;
    void* GetContext() const override;
    uint32_t GetPortCount() const override;
    int32_t QueryValueD() override { return 0; }
    void BeginUpdate() override;
    void EndUpdate() override;
    bool HasExtraBytes() override { return false; }
    uint32_t GetExtraBytesSize() override { return 0; }
    void WriteCachedExtraBytes(void* /*buffer*/, uint32_t /*size*/) override {}
    uint32_t GetCachedExtraBytesSize() override { return GetExtraBytesSize(); }
    void WriteExtraBytes(void* /*buffer*/, uint32_t /*size*/) override {}
    void ReadExtraBytes(const void* /*buffer*/, uint32_t /*size*/) override {}
    std::vector<String> GetListA() override { return {}; }
    std::vector<String> GetListB() override { return {}; }
    void Reset() override;
    void ProcessMainBus(uint32_t frames, float** channels) override { Process(0, frames, channels); }
    void Process(uint32_t port, uint32_t frames, float** channels) KV_REALTIME override;
    bool ProcessRegion(RegionSource& source) override;
    void PostCommand(std::unique_ptr<DSPCommand> command) override;
    void NotifyE(int32_t value) override { OnNotifyE(value); }
    bool IsActive(int32_t /*side*/) override { return true; }
    using Element::IsActive;
    MeterDelegateMap GetMeterDelegates() override;
    void SetBypassCrossfadeEnabled(bool enabled) override;
    void OnProcessedSignal(uint32_t /*frames*/, float** /*channels*/) override {}
    void OnDrySignal(uint32_t /*frames*/, float** /*channels*/) override {}
    void ResetAll() override;

    // Resets the port adapters and the offsets only (not the clean flag, the dry
    // delay lines or the crossfader). Any thread that may take the processing lock.
    virtual void ResetPorts();
    // The parameters a user changed, by name: persistence-0 parameters whose UI
    // value differs from the default, floats and bools as values, enums as the
    // names of their values (HumanReadableParamVisitor). Adds to the maps. UI thread.
    virtual void FillHumanReadableParams(std::map<String, float>& floats, std::map<String, bool>& bools,
                                         std::map<String, String>& texts);

    ElementHost* GetElementHost() const;
    // The child stays the caller's; commands, UI service, updates and suspension
    // reach it. While the element set is being built.
    void AddChild(ElementImpl* child);
    const std::vector<ElementImpl*>& GetChildren() const;
    // Runs the commands waiting in the process FIFO, the children's first; nothing
    // while suspended. The processing side, under the processing lock.
    void ExecutePendingCommands();
    // UI thread.
    void PostSuspend();
    // Audio thread (the product transform); takes no lock.
    void SetSuspended(bool suspended);
    // The next Reset runs OnReset. The processing side.
    void MarkNotClean();

    bool IsClean() const;
    bool IsSuspended() const;
    int32_t GetUpdateCount() const;
    bool IsBypassCrossfadeEnabled() const;

    // The offsets carried into each process call, and those of the sub-block being
    // processed. The processing side.
    checked_value<int32_t> GetStartOffset() const;
    checked_value<int32_t> GetEndOffset() const;
    void SetStartOffset(checked_value<int32_t> offset);
    void SetEndOffset(checked_value<int32_t> offset);
    // Frames added to the positions stamped on this element's meter results; 0 until
    // set. Audio thread; real-time safe.
    void SetFrameOffset(uint32_t frames) { frameOffset_.store(frames, std::memory_order_relaxed); }
    uint32_t GetFrameOffset() const { return frameOffset_.load(std::memory_order_relaxed); }
    checked_value<int32_t> GetSubBlockStartOffset() const;
    checked_value<int32_t> GetSubBlockEndOffset() const;
    // Filled by region rendering and advanced by each processed sub-block while valid.
    // The processing side.
    const HostTimeInfo& GetTransportSnapshot() const;
    bool IsTransportSnapshotValid() const;
    void SetTransportSnapshot(const HostTimeInfo& info);
    void InvalidateTransportSnapshot();

protected:
    // Hooks for derived elements. Processing, reset and command hooks run on the
    // processing side under the processing lock; the UI service, update and
    // parameter-poll hooks on the thread of the call that runs them.
    virtual uint32_t GetMaxBlockSize();
    virtual int32_t OnGetLatency(int32_t /*side*/) { return 0; }
    virtual int32_t OnGetMaxLatency() { return 0; }
    virtual void OnReset() {}
    virtual void ProcessAudio(uint32_t /*frames*/, float** /*channels*/) {}
    virtual void ProcessPort(uint32_t port, uint32_t frames, float** channels);
    virtual void OnFormatChanged() {}
    virtual float** GetSideChainInputs() { return nullptr; }
    virtual float** GetExtraOutputs() { return nullptr; }
    virtual void OnHookF(uint32_t /*a*/, uint32_t /*b*/, uint32_t /*c*/) {}
    virtual bool ShouldWriteBackOutput() { return true; }
    virtual bool QueryFlagG() { return true; }
    virtual void OnPortsReset() {}
    virtual bool IsProcessingEnabled() { return true; }
    virtual bool DefersCommandExecution() { return false; }
    virtual void OnParametersPolled(int32_t /*changed*/) {}
    virtual void OnUICommandsServiced() {}
    virtual void OnCommandsExecuted() {}
    virtual void OnNotifyE(int32_t /*value*/) {}
    virtual void OnBeginUpdate() {}
    virtual void OnEndUpdate() {}
    virtual int32_t OnQueryValueC() { return 0; }
    virtual void GetRegionGranularity(uint32_t& frames, bool& enabled);
    virtual bool ProcessRegionByRanges(RegionSource& source);
    virtual bool ProcessRegionSpectral(RegionSource& source, const std::shared_ptr<const Region>& region,
                                       float startFraction, float endFraction, const String& caption);

    // The sub-block arrays while a port is being processed, null otherwise.
    float** GetCurrentSubBlockInputs() const;
    float** GetCurrentSubBlockOutputs() const;

private:
    std::atomic<uint32_t> frameOffset_ {0};
    struct ImplData;
    friend class SuspendCommand;

    // True when the process FIFO came up empty (nothing left waiting).
    bool DrainProcessFIFO();
    void SuspendFromCommand();
    static void SetSuspendedTree(ElementImpl* element, bool suspended);
    void RunUIStep(DSPCommand* command);
    void ReserveRoomOnTheWayBack();
    void ReleaseAndDelete(DSPCommand* command);
    void BuildDryDelayLines();
    // Frames [at, at + frames) of a call of callFrames, under the processing lock.
    void ProcessPiece(uint32_t port, uint32_t at, uint32_t frames, uint32_t callFrames, float** channels, bool enabled,
                      uint32_t maxBlock);

    std::unique_ptr<ImplData> d_;
};

} // namespace DSP
