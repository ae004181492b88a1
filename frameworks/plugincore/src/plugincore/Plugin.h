#pragma once

#include "plugincore/HistoryDelegate.h"
#include "plugincore/PluginCore.h"
#include "plugincore/PluginEditorHost.h"
#include "plugincore/RenderPace.h"

#include "dsp/element/AudioActivity.h"
#include "dsp/element/ElementHost.h"
#include "dsp/element/ElementParamMap.h"
#include "dsp/element/HostTransport.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/memory/ScratchPool.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "kvbase/util/vecmath/FFTPool.h"

#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace DSP {
class DSPSetBase;
class TransformBase;
} // namespace DSP

namespace Util {
class ConfigFile;
class ConfigFileString;
struct HelpContext;
class TaskQueue;
} // namespace Util

// One instance the host created: the host-facing operations, the element host of its
// synthesizer and the state source of the undo history. Construction and teardown run on the
// host thread of opcodes 1 and 7 without locks; the rest as each operation says.
class Plugin : public PluginCore, public DSP::ElementHost, public Util::HistoryDelegate {
public:
    using Clock = std::function<uint64_t()>;
    // (side, automatable index) -> 1 when it took the host's write itself.
    using ParameterInterceptor = std::function<int32_t(PluginSide side, uint32_t index)>;

    Plugin(PluginCoreCallbackFn host = nullptr, uint64_t hostReference = 0, const String& hostText = {},
           const KvHostRecord& hostRecord = {}, float sampleRate = 44100.0f, int32_t channelFormat = 1,
           uint32_t reserved = 0, uint32_t diagnostic = 0);
    ~Plugin() override;

    DSP::ElementHost& GetElementHost() { return *this; }

    // PluginCore: state (UI side).
    uint32_t GetStateSize() override;
    bool GetState(uint32_t size, void* buffer) override;
    bool GetFullState(uint32_t size, void* buffer) override;
    bool SetState(uint32_t size, const void* data) override;
    bool CompareState(uint32_t size, const void* data, float tolerance, bool& match) override;
    void OnParameterBeginEdit(DSP::Element* element, const String& parameter) override;
    void OnParameterEndEdit(DSP::Element* element, const String& parameter) override;
    void OnParameterChanged(DSP::Element* element, const String& parameter) override;
    // Around host calls; the calling thread.
    void EnterHostCall() override;
    void LeaveHostCall() override;
    // Either side, under its lock.
    void Start() override;
    void Stop() override;
    void GetDiagnosticCapture(uint32_t* position, uint32_t* capacity, uint32_t* count, uint32_t* buffer,
                              uint32_t& firstMark, uint32_t& secondMark) override;
    int32_t HandleParameterCall(uint32_t opcode, PluginSide side, void* record) override;
    void ReportEditorWindows(void* record) override;
    // Both locks, processing first; not real-time safe.
    int32_t Reconfigure(PluginSide side, float sampleRate, int32_t channelFormat) override;
    int32_t Reinitialize() override;
    uint32_t GetLatency(PluginSide side) override;
    uint32_t ResetAndGetLatency(PluginSide side) override;
    void SetActive(PluginSide side, bool active, bool keepRunningState) override;
    // Audio side, under the processing lock.
    void onSettle() override;
    // Audio thread under the processing lock; real-time safe.
    void ProcessBlock(uint32_t frames, float** channels, KvTransport* transport, bool hostBlockFlag, bool offline,
                      uint32_t auxCount, float** const* auxChannels, const uint32_t* auxCounts) KV_REALTIME override;
    void BeginBlock(uint32_t value, void* data) override;
    void EndBlock() override;
    void QueueMIDI(uint32_t count, const uint32_t* events, const uint32_t* offsets) KV_REALTIME override;
    uint32_t HostExtension24(uint32_t value) override;
    void HostExtension25(float value) override;
    void HostExtension26() override;
    bool HostExtension27(KvExtension27Record& record) override;
    // UI side, under the UI lock.
    int32_t HandleEditorCall(KvEditorRecord& record) override;
    bool HandleKeyEvent(KvKeyRecord& record) override;
    bool HandleMouseEvent(KvMouseRecord& record) override;
    int32_t HostExtension34(void* record) override;
    int32_t HostExtension35(void* record) override;
    int32_t HostExtension36(void* record) override;
    int32_t HandleHostMessage(PluginSide side, uint32_t code, uint64_t first, uint64_t second) override;
    bool HostExtension32(uint32_t first, uint32_t second) override;
    // No lock held; any thread the host calls on.
    int32_t QueryInstanceInfo(KvInstanceInfoRecord& record) override;

    // Instance operations offered to code that holds a Plugin.
    virtual bool IsBetweenBlocks();
    virtual int32_t CallHost14(bool flag, uint32_t value);
    virtual int32_t CallHost3();

    // ElementHost: each answers on the thread the landed interface names (see ElementHost.h).
    void ReserveScratch(uint32_t bytes) override;
    void* AllocateScratch(uint32_t bytes) override;
    void ReleaseScratch(void* block, uint32_t bytes) override;
    uint32_t GetScratchBytesInUse() override;
    void PrepareFFT(uint32_t order) override;
    IPP::FFTState_Float* GetFFT(uint32_t order) override;
    uint8_t* GetFFTWorkBuffer() override;
    bool IsAudioRunning() override;
    Atomic::CriticalSection& GetProcessingLock() override;
    bool GetHostBlockFlagA() override { return hostBlockFlag_; }
    bool GetHostBlockFlagB() override { return offline_; }
    void ReservedNotification(uint32_t /*value*/) override {}
    void NotifyLatencyChanged(int32_t side) override;
    bool IsReconfiguring() override { return reconfiguring_.load(); }
    uint32_t IsNotProcessingThread() override;
    bool MayAccessProcessingState() override;
    bool IsTearingDown() override { return exclusive_.load(); }
    void OnCommandPosted(DSP::Element* element, DSP::DSPCommand* command) override;
    void ReleaseCommand(DSP::Element* element, DSP::DSPCommand* command) override;
    void RequestHostRefresh() override { deferredParamChange_.store(true); }
    std::shared_ptr<Util::TaskQueue> GetTaskQueue() override { return tasks_; }
    uint32_t GetMaxBlockSize() override;
    int64_t GetStreamPosition() override;
    void SetSubBlockOffset(uint32_t frames) override;
    uint32_t GetSubBlockOffset() override;
    bool IsEditorOpen() override { return editorWindow_ != 0; }
    void GetTimeInfo(DSP::HostTimeInfo& info) override;
    checked_value<int64_t> GetHostSamplePosition() override;
    void BeginEdit(DSP::Element* element, const String& paramName) override;
    void EndEdit(DSP::Element* element, const String& paramName) override;
    void PerformEdit(DSP::Element* element, const String& paramName) override;
    uint32_t GetPlayState() override { return transport_.GetPlayState(); }
    checked_value<double> GetTempo() override { return transport_.GetTempo(); }
    void GetHostCycle(checked_value<bool>& flag, checked_value<double>& first, checked_value<double>& second) override;
    void GetTimeSignature(checked_value<uint32_t>& numerator, checked_value<uint32_t>& denominator) override;
    checked_value<double> GetHostTransportValueA() override { return transport_.valueA; }
    checked_value<double> GetHostTransportValueB() override { return transport_.valueB; }
    checked_value<double> GetHostTransportValueC() override { return transport_.valueC; }
    checked_value<double> GetFramesToNextBeat() override { return transport_.GetFramesToNextBeat(); }
    checked_value<double> GetHostTransportValueE() override { return transport_.valueE; }

    // HistoryDelegate (UI thread).
    int32_t GetHistoryValue() override;
    String GetHistoryFilePath() override;
    void OnStateChanged() override;

    // Host parameters. The side's thread, under its lock (opcodes 8-15).
    void BuildElementParameterList();
    const std::vector<DSP::ElementParamVariant>& GetElementParameterList() const { return elementParams_; }
    // 6 for a value that is not finite; 0 otherwise, written or not.
    int32_t SetParameterFromHost(PluginSide side, const DSP::ElementParamVariant& handle, float value);
    // UI thread, before the host writes parameters.
    void SetParameterInterceptor(ParameterInterceptor interceptor) { interceptor_ = std::move(interceptor); }
    // A side-0 change waiting for the UI timer. Any thread.
    bool IsParameterChangePending() const { return deferredParamChange_.load(); }
    // Any thread; while set, no gesture reaches the host.
    void SetSuppressHostNotifications(bool suppress) { suppressHostNotifications_ = suppress; }

    // Files and texts. UI thread.
    String GetLanguage();
    String GetDataFolder();
    // The canvas's string width cache folder, made when missing.
    String GetStringWidthCacheFolder();
    String GetHelpFilePath();
    // Every "%LANGUAGE" in the name becomes the language.
    static String ExpandHelpFileName(const String& name, const String& language);
    bool OpenHelp(checked_value<uint32_t> contextId, unsigned count, const Util::HelpContext* table);
    String GetVersionText(bool multiLine);
    void ApplyResourceOverride();
    void SetResourceOverridePath(const std::optional<String>& path);
    void RequestReinstantiation();

    // The UI timer's tick. UI thread, inside the code token.
    void OnUITimer();
    // What the UI timer does with parameters the host set on the audio side, done now on the UI
    // thread while the calling block waits: an offline block renders what a live one would
    // after the timer's tick. The audio thread of an offline block only.
    void FollowAudioSideChangesNow();
    // The side's own thread.
    void UpdateLatency(PluginSide side, bool notify);
    void SettlePendingLatency(PluginSide side);
    // False when the state could not be carried across the change. Takes both locks,
    // processing first; not real-time safe.
    bool ApplyFormat(float sampleRate, int32_t channelFormat, bool force);

    // The editor. The UI thread (the library's UI event thread when it runs one). Creation: 0, or
    // 7 when one is open already or none could be made.
    int32_t CreatePluginEditor(uint64_t parent, int32_t width, int32_t height, uint64_t attached, bool canvasOption,
                               bool diagnostic);
    void CloseEditor(bool storeSettings);
    // Writes why an editor could not be built to standard error (the debugger's output).
    void LogEditorFailure(const std::exception_ptr& failure) const;
    // Closes the editor and makes it again as it was made, after a format change.
    void RebuildEditor();
    // Posts the editor message (code 0 refresh, 3 activation); false without an editor window.
    // Any thread.
    bool PostEditorMessage(unsigned code, uint8_t data);
    void ClearEditorNotifyPending() { editorNotifyPending_ = false; }
    // The format changed under an open editor: its views hold the previous elements until the
    // UI timer rebuilds it. Any thread.
    bool IsEditorRebuildPending() const { return rebuildPending_.load(); }
    // Runs an editor call (opcodes 28-30, 38) on the UI event thread when the library runs one,
    // else at once; inside the UI lock either way. The host's thread waits and holds no lock.
    int32_t RunEditorCall(const std::function<int32_t()>& call);

    // Opcode 7, before the locks are taken and released once.
    void SetExclusiveForTeardown() { exclusive_ = true; }
    void DeleteUITimer();

    // Milliseconds; tests give a fake clock. Not while blocks run.
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    DSP::TransformBase* GetTransform() const { return transform_.get(); }
    Util::ConfigFile& GetSettings() { return *settings_; }
    std::shared_ptr<PluginUICodeToken> GetUICodeToken() const
    {
        return editorHost_ ? editorHost_->GetUICodeToken() : nullptr;
    }
    // The window side the factory gave; null for a product without one.
    PluginEditorHost* GetEditorHost() const { return editorHost_.get(); }
    float GetSampleRate() const { return sampleRate_; }
    int32_t GetChannelFormat() const { return channelFormat_; }
    uint32_t GetChannelCount() const override { return channelCount_; }
    bool IsStarted() const { return started_.load(); }
    // Events dropped because the MIDI queue had no room. Any thread.
    uint32_t GetDroppedMIDIEvents() const { return droppedMIDI_.load(); }

    // The most events a host may queue ahead of one block.
    static constexpr uint32_t kMIDIQueueEvents = 4096;
    // The memory an instance takes grows with its rate: rates outside these are refused.
    static constexpr float kMinSampleRate = 1.0f;
    static constexpr float kMaxSampleRate = 1536000.0f;
    static bool IsSupportedSampleRate(float rate)
    {
        return std::isfinite(rate) && rate >= kMinSampleRate && rate <= kMaxSampleRate;
    }

private:
    struct SavedChunk {
        std::vector<uint8_t> bytes;
        bool valid = false;
    };

    uint64_t Now() const;
    DSP::DSPSetBase* GetSet() const;
    std::vector<DSP::Element*> Elements() const;
    bool WriteState(uint32_t size, void* buffer);
    bool LoadChunk(uint32_t size, const uint8_t* data);
    void CopyTransport(const KvTransport& record);
    void StorePersistent();
    void LoadPersistent();
    void BuildChannelPointers();
    void ComputeFixedStateSize();
    void RefreshProcessOrder();
    void ForgetCommandsOfGoneElements();
    int32_t ApplyFormatGuarded(float sampleRate, int32_t channelFormat, bool force);
    static void RunSettleHook(void* user, DSP::Element* element, bool before);
    int32_t HandleStateCall(KvStateRecord& record) override;
    int32_t GetParameterInfos(uint32_t count, uint8_t* records, bool elementList);
    int32_t GetParameterValue(PluginSide side, KvParameterValue& record, bool elementList);
    int32_t SetParameterValue(PluginSide side, const KvParameterValue& record, bool elementList);
    void SendGesture(int32_t kind, DSP::Element* element, const String& parameter);
    bool IsMarkedProcessingThread() const { return markedThread_.load() == std::this_thread::get_id(); }
    // Where the window side runs its work; at once without one.
    void RunOnUIThread(const std::function<void()>& work);
    bool HasEditor() const { return editorHost_ && editorHost_->HasEditor(); }

    std::atomic<bool> diagnostics_ {false};
    std::atomic<bool> reconfiguring_ {true};
    // Set on the side the host starts from, read by the UI timer.
    std::atomic<bool> started_ {false};
    std::unique_ptr<Util::ConfigFile> settings_;
    float sampleRate_;
    int32_t channelFormat_;
    uint32_t channelCount_;
    uint32_t reportedLatency_[2] = {0, 0};
    uint32_t rawLatency_[2] = {0, 0};
    bool delayCompensation_ = true;
    checked_value<int32_t> frozenLatency_;
    std::atomic<int32_t> pendingLatency_[2] = {0, 0};
    // What the editor was made with, for a rebuild.
    struct EditorSetup {
        uint64_t parent = 0;
        int32_t width = 0;
        int32_t height = 0;
        uint64_t attached = 0;
        bool canvasOption = false;
    };
    std::atomic<uint64_t> editorWindow_ {0};
    std::atomic<bool> editorNotifyPending_ {false};
    std::thread::id editorThread_;
    bool editorDiagnostic_ = false;
    EditorSetup editorSetup_;
    std::atomic<bool> rebuildPending_ {false};
    // The elements an editor waiting for its rebuild still shows.
    std::unique_ptr<DSP::TransformBase> retiredTransform_;
    std::vector<std::pair<DSP::Element*, DSP::DSPCommand*>> posted_;
    Util::ScratchPool scratch_;
    Util::FFTPool fft_;
    std::shared_ptr<Util::TaskQueue> tasks_;
    // The capture is read by opcode 2 on either side and reserved by an editor's creation.
    Atomic::CriticalSection captureLock_ {String("Plugin Memory Allocs")};
    std::vector<uint32_t> capture_;
    uint32_t capturePosition_ = 0;
    uint32_t firstMark_ = 0;
    uint32_t secondMark_ = 0;
    uint32_t cachedStateSize_ = 0;
    bool stateSizeFixed_ = false;
    // A size measured by sub-operation 0 and the bytes it measured, for the write that follows.
    std::vector<uint8_t> measured_;
    bool measuredValid_ = false;
    Clock clock_;
    DSP::AudioActivity activity_;
    // Set when the host deactivates or the format changes: the last block no longer counts.
    std::atomic<bool> activityCleared_ {true};
    std::atomic<bool> processingNow_ {false};
    std::atomic<std::thread::id> lastAudioThread_ {};
    std::atomic<bool> deferredParamChange_ {false};
    // Set by the UI timer while it follows a deferred change: a bounce's block waits for it too.
    std::atomic<bool> followingChange_ {false};
    bool hostBlockFlag_ = false;
    bool offline_ = false;
    RenderPace pace_;
    DSP::HostTransport transport_;
    bool transportInUse_ = false;
    std::vector<float*> channelPointers_;
    // The set's elements, looked up outside the audio thread.
    std::vector<DSP::Element*> processOrder_;
    std::unique_ptr<DSP::TransformBase> transform_;
    // The UI thread, the UI timer, the code token, the resource watcher and the editor window.
    std::unique_ptr<PluginEditorHost> editorHost_;
    SavedChunk savedForRebuild_;
    std::atomic<bool> exclusive_ {false};
    std::atomic<bool> rebuilding_ {false}; // the transform is rebuilding its elements
    std::atomic<uint32_t> droppedMIDI_ {0};
    uint32_t queuedSinceBlock_ = 0;
    bool formatSaveFailed_ = false;
    uint32_t hostStart_[3] = {0, 0, 0};
    KvSettleHook settleHook_ = nullptr;
    void* settleUser_ = nullptr;
    bool settleFullReset_ = false;
    std::vector<DSP::ElementParamVariant> elementParams_;
    ParameterInterceptor interceptor_;
    std::atomic<bool> suppressHostNotifications_ {false};
    // A host thread reading or writing side 0 outside a block.
    std::atomic<std::thread::id> markedThread_ {};
    // Read at creation, written back when the instance ends.
    std::unique_ptr<Util::ConfigFileString> resourceOverride_;
    String ResourceOverride() const;
};
