#pragma once

#include "plugincore/PluginCreationRecord.h"
#include "plugincore/PluginOperations.h"
#include "plugincore/PluginRecords.h"
#include "plugincore/ThreadController.h"

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <memory>

class PluginDefinition;

namespace DSP {
class Element;
}

// The host-facing interface of an instance: every entry-point opcode lands on one of these.
// Which side (and so which lock) a call runs on is the dispatcher's; each operation says
// whether it is real-time safe.
class PluginCore {
public:
    // Runs the instance's enter and leave brackets around every call into the host.
    struct HookCallWrapper {
        PluginCore* instance = nullptr;
        PluginCoreCallbackFn host = nullptr;

        // Any thread. Throws when there is no host function. The index of a call is the side
        // it is made for, or, for host opcode 14 only, the flag it forwards.
        int32_t operator()(uint32_t opcode, PluginSide side, uint64_t reference, void* arguments) const;
        int32_t operator()(uint32_t opcode, HostCallFlag flag, uint64_t reference, void* arguments) const;

    private:
        int32_t Invoke(uint32_t opcode, uint32_t index, uint64_t reference, void* arguments) const;
    };

    PluginCore(PluginCoreCallbackFn host, uint64_t hostReference, const String& hostText, const KvHostRecord& record);
    PluginCore(const PluginCore&) = delete;
    PluginCore& operator=(const PluginCore&) = delete;

    // State chunk (UI side).
    virtual uint32_t GetStateSize() = 0;
    virtual bool GetState(uint32_t size, void* buffer) = 0;
    virtual bool GetFullState(uint32_t size, void* buffer) = 0;
    virtual bool SetState(uint32_t size, const void* data) = 0;
    virtual bool CompareState(uint32_t size, const void* data, float tolerance, bool& match);
    // Parameter gestures of the elements towards the host.
    virtual void OnParameterBeginEdit(DSP::Element* element, const String& parameter) = 0;
    virtual void OnParameterEndEdit(DSP::Element* element, const String& parameter) = 0;
    virtual void OnParameterChanged(DSP::Element* element, const String& parameter) = 0;
    virtual ~PluginCore();
    virtual void EnterHostCall() {}
    virtual void LeaveHostCall() {}
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void GetDiagnosticCapture(uint32_t* position, uint32_t* capacity, uint32_t* count, uint32_t* buffer,
                                      uint32_t& firstMark, uint32_t& secondMark) = 0;
    virtual int32_t HandleParameterCall(uint32_t opcode, PluginSide side, void* record) = 0;
    virtual void ReportEditorWindows(void* record) = 0;
    // Both locks held, processing first.
    virtual int32_t Reconfigure(PluginSide side, float sampleRate, int32_t channelFormat) = 0;
    virtual int32_t Reinitialize() = 0;
    virtual uint32_t GetLatency(PluginSide side) = 0;
    virtual uint32_t ResetAndGetLatency(PluginSide side) = 0;
    virtual void SetActive(PluginSide side, bool active, bool keepRunningState) = 0;
    // Audio side.
    virtual void onSettle() = 0;
    // Audio thread; real-time safe.
    virtual void ProcessBlock(uint32_t frames, float** channels, KvTransport* transport, bool hostBlockFlag,
                              bool offline, uint32_t auxCount, float** const* auxChannels,
                              const uint32_t* auxCounts) = 0;
    virtual void BeginBlock(uint32_t /*value*/, void* /*data*/) {}
    virtual void EndBlock() {}
    // Audio thread; real-time safe.
    virtual void QueueMIDI(uint32_t count, const uint32_t* events, const uint32_t* offsets) = 0;
    virtual uint32_t HostExtension24(uint32_t value) = 0;
    virtual void HostExtension25(float value) = 0;
    virtual void HostExtension26() = 0;
    virtual bool HostExtension27(KvExtension27Record& record) = 0;
    // UI side.
    virtual int32_t HandleEditorCall(KvEditorRecord& record) = 0;
    virtual bool HandleKeyEvent(KvKeyRecord& record) = 0;
    virtual bool HandleMouseEvent(KvMouseRecord& record) = 0;
    virtual int32_t HostExtension34(void* record) = 0;
    virtual int32_t HostExtension35(void* record) = 0;
    virtual int32_t HostExtension36(void* record) = 0;
    virtual int32_t HandleHostMessage(PluginSide side, uint32_t code, uint64_t first, uint64_t second) = 0;
    virtual bool HostExtension32(uint32_t /*first*/, uint32_t /*second*/) { return false; }
    // No lock held.
    virtual int32_t QueryInstanceInfo(KvInstanceInfoRecord& record) = 0;
    virtual int32_t HandleStateCall(KvStateRecord& record);
    // The channel pointers a block reads from the host's array. Any thread.
    virtual uint32_t GetChannelCount() const = 0;

    // Host opcode 2 with the side's index.
    void NotifyHostLatency(PluginSide side, uint32_t latency);
    // Host opcode 10 (index 1): whether the host lets the editor ask for another size.
    bool CanResizeEditor() const;
    // Host opcode 11 (index 1) with the size kept inside the definition's editor limits.
    void RequestEditorSize(int32_t width, int32_t height) const;
    // Host opcode 18 on the side's index.
    int32_t SendHostMessage(PluginSide side, uint32_t code, uint64_t first, uint64_t second);
    float GetHostDSPSeconds();
    float GetHostUISeconds();
    // "SA", "DX", "VST", ... or "?".
    String GetHostFormatCode() const;
    static String FormatText(int32_t code);

    int32_t CallHost(uint32_t opcode, PluginSide side, void* arguments) const
    {
        return callback_(opcode, side, hostReference_, arguments);
    }
    int32_t CallHost(uint32_t opcode, HostCallFlag flag, void* arguments) const
    {
        return callback_(opcode, flag, hostReference_, arguments);
    }

    ThreadController& GetThreadController() { return *controller_; }
    const PluginDefinition& GetDefinition() const { return *definition_; }
    const KvHostRecord& GetHostRecord() const { return hostRecord_; }
    int32_t GetHostFormat() const { return hostFormat_; }
    const String& GetHostText() const { return hostText_; }
    // The language the host's options asked for at creation; index 0 and not set when they
    // named none the program knows.
    uint32_t GetLanguageIndex() const { return language_.index; }
    bool IsLanguageSet() const { return language_.set; }

private:
    KvHostRecord hostRecord_;
    PluginLanguageChoice language_;
    const PluginDefinition* definition_;
    HookCallWrapper callback_;
    uint64_t hostReference_;
    String hostText_;
    int32_t hostFormat_;
    std::unique_ptr<ThreadController> controller_;
};
