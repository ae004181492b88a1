#pragma once

#include "standalone/devices/DevicePool.h"
#include "standalone/disk/DiskReader.h"
#include "standalone/disk/DiskReaderCommands.h"
#include "standalone/disk/DiskThread.h"
#include "standalone/disk/DiskWriter.h"
#include "standalone/disk/OutputRecorder.h"
#include "standalone/engine/EngineAutomationEnvelope.h"
#include "standalone/engine/EngineUI.h"
#include "standalone/engine/MuteGainRamp.h"
#include "standalone/engine/Plugin.h"
#include "standalone/engine/TestToneGenerator.h"
#include "standalone/engine/TransportCommand.h"
#include "standalone/resampler/ResamplerEngine.h"
#include "zoriduz/audio/ElementHostImpl.h"

#include "dsp/element/BufferProfiler.h"
#include "kvbase/util/threads/CommandPipe.h"
#include "kvbase/util/threads/FIFO.h"
#include "kvbase/util/threads/RealTime.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace Velmar {

struct PluginEntry {
    Plugin* plugin = nullptr;
    bool bypassed = false;
};

struct EngineTrack {
    uint32_t index = 0;
    uint32_t channels = 2;
    bool monitor = false;
    float busGain = 0.0f;
    bool busSend = false;
    bool hidden = false;
    std::vector<uint32_t> clipSlots;
    std::vector<PluginEntry> plugins;
    EngineAutomationEnvelope* envelope = nullptr;
    MuteGainRamp* ramp = nullptr;
};

// One clip the tracks play or record into; filled by AddClipSlot, never emptied.
struct ClipSlot {
    uint32_t clipId = 0;
    uint32_t track = 0;
    bool used = false;
    uint32_t take = 0;
    uint32_t channels = 0;
    uint64_t start = 0;
    uint64_t length = 0;
    ClipBlockRing* ring = nullptr;
    bool realtime = false;
    RealtimeChunkRing* realtimeBuffers = nullptr;
};

// What the recorder reports of itself and of each clip entry; every value
// starts unset.
struct RecordStatus {
    static constexpr uint32_t kEntries = 128;
    std::array<checked_value<uint32_t>, 3> values;
    std::array<checked_value<uint32_t>, kEntries> entries;
};

// The arguments of the engine's clip requests.
struct ClipRequest {
    ClipLoadError* error = nullptr;
    uint32_t clipId = 0;
    checked_value<uint32_t> track;
    checked_value<uint32_t> channels;
    checked_value<float> sampleRate;
    checked_value<uint64_t> length;
    Clip** clipOut = nullptr;
    int32_t* slotOut = nullptr;
    String path;
    const std::vector<EditList::Version>* editList = nullptr;
    String tempPath;
};

struct ClipEvent {
    uint8_t valid = 0;
    uint64_t offset = 0;
    uint32_t tag = 0;
};

// One rendered block, as the UI reads it back from the play-head history.
struct PlayHeadRecord {
    uint32_t frames = 0;
    uint32_t timeStamp = 0;
    uint64_t loopStart = 1;
    uint64_t loopEnd = 0;
    uint64_t stopPosition = 0;
    uint8_t stopPositionSet = 0;
    uint8_t wasPlaying = 0;
    uint8_t audition = 0;
    uint64_t startPosition = 0;
    uint64_t endPosition = 0;
    uint64_t framesAdvanced = 0;
    uint8_t stoppedAtStop = 0;
    uint8_t waitingForReadAhead = 0;
    std::array<ClipEvent, 5> clipEvents {};
};

// The standalone program's audio engine: owns the device pool and the current
// device, renders every device block through its chains and tracks, and converts
// between the engine rate and the device rate. The UI holds it as EngineUI and
// changes the tables through the "Velmar::Engine-UI" pipe; the device thread
// enters only through AudioCallback and only try-locks.
class Engine : public EngineUI, public DevicePoolEngine {
public:
    static constexpr uint32_t kMaxChannels = 24;
    static constexpr uint32_t kTrackCount = 16;
    static constexpr uint32_t kClipSlotCount = 128;
    static constexpr uint32_t kChainCount = 5;
    static constexpr uint32_t kTrackPlugins = 8;
    static constexpr std::array<uint32_t, kChainCount> kChainCapacity {24, 8, 8, 8, 8};
    static constexpr uint32_t kPipeEntries = 1024;
    static constexpr uint32_t kHoldLimitMs = 2000;

    // UI thread. ok reports whether the engine could be built (at most 24
    // channels, and the clips' private temporary folder made or found). Without a MIDI backend the pool uses the
    // system's.
    Engine(uint32_t channelCount, bool& ok, ElementHostImpl* host, bool audioEnabled, bool midiEnabled,
           bool includeNetworkDevice, std::unique_ptr<Platform::Midi::Backend> midi = nullptr);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // EngineUI, UI thread.
    Atomic::CriticalSection& GetMajorLock() override { return major_; }
    void Service() override;
    EngineState GetState() override { return state_; }
    bool Start(String& error) override;
    void Stop() override;
    void RequestStop() override;
    checked_value<uint32_t> GetLastDeviceResult() override { return lastDeviceResult_; }
    uint32_t GetInputChannelCount() override { return inputChannels_; }
    uint32_t GetOutputChannelCount() override { return outputChannels_; }
    void SetShortConverterFilter(bool shortFilter) override { shortConverterFilter_ = shortFilter; }
    checked_value<float> GetSampleRate() override { return engineRate_; }
    checked_value<float> GetDeviceSampleRate() override { return deviceRate_; }
    void SetSampleRate(double sampleRate) override;
    void SetBufferSettings(checked_value<uint32_t> blockSize, checked_value<uint32_t> bufferCount) override;
    uint32_t GetBlockSize() override { return blockSize_; }
    void SetInputRouting(const std::vector<uint32_t>& routing) override;
    void SetOutputsDisabled(bool disabled) override;
    void SetOutputRouting(const std::vector<uint32_t>& routing) override;
    void SetOutputChannelCount(uint32_t count) override;
    bool GetMergeRecordedData() override { return mergeRecordedData_; }
    void SetMergeRecordedData(bool merge) override { mergeRecordedData_ = merge; }
    void SetChannelMute(uint32_t channel, bool muted) override;
    void ClearChannelMutes() override;
    void GetRecordStatus(checked_value<uint32_t>& first, checked_value<uint32_t>& second,
                         checked_value<uint32_t>& third) override;
    // An index past the last entry answers unset.
    checked_value<uint32_t> GetTrackRecordStatus(uint32_t index) override;
    bool IsRecordArmed() override { return recordArmed_; }
    void SetRecordArmed(bool armed) override { recordArmed_ = armed; }
    void SetInputChannelCount(uint32_t count) override;
    bool GetPlaying(bool& playing) override;
    // Also the render's own view (audio thread).
    bool GetPlayPosition(uint64_t& position) override;
    checked_value<uint64_t> GetStopPosition() override { return stopPosition_; }
    std::pair<uint64_t, uint64_t> GetLoopRange() override { return {loopStart_, loopEnd_}; }
    EngineAutomationEnvelope* GetTrackAutomation(uint32_t track) override;
    void ConfigureTestTone(uint32_t lengthA, const int16_t* sampleA, uint32_t lengthB, const int16_t* sampleB) override;
    bool IsTestToneOn() override { return testToneOn_; }
    void SetTestToneOn(bool on) override;
    void SetTestToneSignal(uint32_t kind, float levelDb, float frequency) override;
    bool IsRecordingOutput() override { return outputRecorder_->IsRecording(); }
    String GetAudioDeviceError() override { return deviceError_; }
    // UI thread: capture the device output into a WAV file at path (16-bit, the
    // output channels, the engine rate); off finishes the file.
    void SetRecordingOutput(bool on, const String& path) { outputRecorder_->SetRecording(on, path); }
    // UI thread: the error number that ended output recording (0: none), and
    // how many blocks a full ring dropped.
    int GetOutputRecordError() const { return outputRecorder_->GetLastError(); }
    uint64_t GetOutputRecordDroppedBlocks() const { return outputRecorder_->GetDroppedBlocks(); }
    uint32_t GetChannelCount() const { return channelCount_; }

    // DevicePoolEngine, UI thread.
    bool IsStopped() override { return state_ == Stopped; }

    DevicePool* GetDevicePool() { return pool_.get(); }
    // The UI end of "Velmar::Engine-UI".
    Atomic::CommandPipeLow* GetUIPipe() { return uiPipe_.get(); }
    // The UI end of "Velmar::DiskReader-UI".
    Atomic::CommandPipeLow* GetDiskReaderPipe() override { return diskReader_->GetUIPipe(); }
    DiskReader* GetDiskReader() { return diskReader_.get(); }
    Util::FIFO<PlayHeadRecord>& GetPlayHeadHistory() override { return history_; }
    bool HasConverter() const { return converter_ != nullptr; }
    uint32_t GetMaxRenderFrames() const { return maxRenderFrames_; }

    // The device callback; user is the engine. Device thread; real-time safe.
    static int AudioCallback(void* user, uint32_t frames, float** inputs, float** outputs, uint32_t timeStamp,
                             bool firstBlock) KV_REALTIME;
    void ProcessAudio(uint32_t frames, float** inputs, float** outputs, uint32_t timeStamp,
                      bool firstBlock) KV_REALTIME;
    // Clip slots: audio side (or the UI thread while stopped); real-time safe.
    void AddClipSlot(const ClipSlotData& data) KV_REALTIME;
    void UpdateClipSlot(uint32_t clipId, uint32_t slot, uint32_t channels, uint64_t start, uint64_t length) KV_REALTIME;
    const ClipSlot& GetClipSlot(uint32_t slot) const { return clipSlots_[slot]; }
    // UI thread; each stops a started engine first. Failures land in the error
    // record and leave the clip out null.
    void AddRecordingClip(const ClipRequest& request) override;
    void AddClip(ClipLoadError* error, uint32_t clipId, uint32_t track, const String& path, Clip** clipOut,
                 int32_t* slotOut) override;
    void AddClipRequest(const ClipRequest& request) override;
    String GetDefaultRecordPath() override { return diskReader_->GetDefaultRecordPath(); }
    void SetDefaultRecordPath(const String& path) override { diskReader_->SetDefaultRecordPath(path); }
    // UI thread while stopped: record into the slot's clip while playing.
    void SetClipSlotArmed(uint32_t slot, bool armed);
    // UI thread while stopped: the slot plays its clip's realtime buffers
    // instead of the disk ring, and the transport waits when they run short.
    void SetClipSlotRealtime(uint32_t slot, bool realtime);
    // UI thread: transport changes through "Velmar::Engine-UI"; GetPlaying and
    // GetPlayPosition report false until the playing and position changes landed.
    void RequestPlaying(bool playing);
    void RequestPlayPosition(uint64_t position);
    // A range with first > last switches the loop off.
    void RequestLoop(uint64_t first, uint64_t last);
    // Slots record only inside the punch range; first > last switches it off.
    void RequestPunch(uint64_t first, uint64_t last);
    void RequestStopPosition(checked_value<uint64_t> position);
    void RequestCursorPosition(checked_value<uint64_t> position);
    void RequestSlotArmed(uint32_t slot, bool armed);
    // Audio side (or the UI thread while stopped); real-time safe.
    void ApplyTransport(const TransportChange& change) KV_REALTIME;
    DiskWriter* GetDiskWriter() { return diskWriter_.get(); }
    DiskThread* GetDiskThread() { return diskThread_.get(); }
    // Rendering thread; real-time safe. Adds n frames of the clip from clip
    // offset o into destination (none: read and drop) at block offset d; false
    // when the ring ran dry. A slot on realtime buffers lowers n to what they
    // held and then waits for read-ahead.
    bool ReadClip(uint32_t slot, uint64_t o, uint32_t& n, uint32_t d, uint32_t channels, float* const* destination,
                  bool& progress) KV_REALTIME;
    bool ReadClipBlocks(uint32_t slot, uint64_t a, uint32_t n, uint32_t channels, float* const* destination,
                        bool& progress) KV_REALTIME;
    // Frames the slot's realtime chunks held from clip position b on (added
    // into destination unless only delivering); each chunk's first use is a clip event.
    uint32_t ReadRealtimeBuffers(uint32_t slot, uint64_t b, uint32_t n, uint32_t d, uint32_t channels,
                                 float* const* destination, bool deliverOnly) KV_REALTIME;
    // Rendering thread; real-time safe. A full writer ring drops the rest.
    void WriteRecordInput(uint32_t slot, uint64_t position, uint32_t frames, float* const* inputs) KV_REALTIME;
    // Offline render on the calling (UI) thread while the engine is stopped.
    OfflineRenderStatus BeginOfflineRender(uint32_t blockFrames, uint64_t start) override;
    OfflineRenderStatus RenderOfflineBlock(uint32_t frames, float* const* outputs) override;
    void EndOfflineRender() override;
    bool IsOfflineRendering() const { return offline_; }
    // Renders into the render outputs. Rendering thread, both locks held; real-time safe.
    void RenderBlock(uint32_t frames, float* const* inputs, uint32_t timeStamp, uint32_t tickAtStart,
                     bool firstBlock) KV_REALTIME;
    float* const* GetRenderOutputs() { return renderOut_.pointers.data(); }
    // Audio side of the transport; real-time safe.
    void SetPlaying(bool playing, bool counted) KV_REALTIME;

    // Table operations: audio side (or UI thread while stopped); real-time safe. An insert answers
    // whether the engine took the plug-in; a refused one stays the caller's.
    bool InsertChainPlugin(Plugin* plugin, uint32_t position, bool bypassed, int32_t chain) KV_REALTIME;
    bool InsertTrackPlugin(uint32_t track, Plugin* plugin, uint32_t position, bool bypassed) KV_REALTIME;
    bool RemoveChainPlugin(Plugin* plugin, uint32_t position, int32_t chain) KV_REALTIME;
    bool RemoveTrackPlugin(uint32_t track, Plugin* plugin, uint32_t position) KV_REALTIME;
    void SetChainPluginBypass(Plugin* plugin, uint32_t position, bool bypassed, int32_t chain) KV_REALTIME;
    void SetTrackPluginBypass(uint32_t track, Plugin* plugin, uint32_t position, bool bypassed) KV_REALTIME;
    void ResetChainPlugin(Plugin* plugin, uint32_t position, int32_t chain) KV_REALTIME;
    void ResetTrackPlugin(uint32_t track, Plugin* plugin, uint32_t position) KV_REALTIME;
    void ResetAllPlugins() KV_REALTIME;
    const std::vector<PluginEntry>& GetChain(uint32_t chain) const { return chains_[chain]; }
    EngineTrack& GetTrack(uint32_t track) { return tracks_[track]; }

    // Channel operations over per-channel pointers; any thread, real-time safe.
    static void CopyChannels(uint32_t frames, float* const* source, uint32_t sourceCount, float* const* destination,
                             uint32_t destinationCount) KV_REALTIME;
    static void AddChannels(uint32_t frames, float* const* source, uint32_t sourceCount, float* const* destination,
                            uint32_t destinationCount) KV_REALTIME;
    void MixChannels(bool add, uint32_t frames, uint32_t sourceCount, float* const* source, uint32_t destinationCount,
                     float* const* destination, float gain) KV_REALTIME;

    // Rendering thread; real-time safe.
    void ProcessChain(std::vector<PluginEntry>& list, const TransportInfo& info, uint32_t frames, uint32_t channels,
                      uint32_t maxChannels, float* const* buffers, bool loopSplit) KV_REALTIME;
    void ProcessTrack(EngineTrack& track, const TransportInfo& info, uint32_t frames, float* const* buffers,
                      bool forced) KV_REALTIME;

private:
    struct ChannelBuffers {
        std::vector<float> samples;
        std::vector<float*> pointers;
        void Allocate(uint32_t channels, uint32_t frames);
        void Zero(uint32_t frames);
    };

    struct TransportResult {
        uint64_t position = 0;
        bool apply = false;
        bool stopReached = false;
        bool loop = true;
        uint64_t advanced = 0;
    };

    void UpdateResampler();
    void PrepareBuffers(uint32_t maxFrames);
    void AllocateChannelBuffers();
    void StopFirst();
    // True when it stopped the engine.
    bool CheckDeviceHealth(DriverBridge::Device& device);
    void CloseAll();
    void SilenceOutputs(uint32_t frames, float** outputs) KV_REALTIME;
    void RenderDirect(uint32_t frames, float** inputs, float** outputs, uint32_t timeStamp, uint32_t tick,
                      bool firstBlock) KV_REALTIME;
    void RenderConverted(uint32_t frames, float** inputs, float** outputs, uint32_t timeStamp, uint32_t tick,
                         bool firstBlock) KV_REALTIME;
    void CopyOut(uint32_t frames, float* const* source, float** outputs, uint32_t sourceOffset,
                 uint32_t destinationOffset) KV_REALTIME;
    TransportInfo MakeTransportInfo() const KV_REALTIME;
    void PushTransport(const TransportInfo& info) KV_REALTIME;
    void FlushPluginCommands() KV_REALTIME;
    void RunDirect(std::vector<PluginEntry>& list, uint32_t frames, uint32_t channels,
                   float* const* buffers) KV_REALTIME;
    TransportResult RenderPlaying(uint32_t frames, const TransportInfo& info) KV_REALTIME;
    void RenderStopped(uint32_t frames, const TransportInfo& info) KV_REALTIME;
    void RunBusChain(uint32_t frames, const TransportInfo& info) KV_REALTIME;
    void RunOutputChains(uint32_t frames) KV_REALTIME;
    void PushPlayHead(uint32_t frames, uint32_t timeStamp, uint32_t tickAtStart, bool firstBlock,
                      const TransportResult& result, bool wasPlaying, uint64_t startPosition) KV_REALTIME;
    // Armed for recording and holding a clip.
    bool SlotRecording(uint32_t slot) const KV_REALTIME;
    bool AnySlotArmed() const KV_REALTIME;
    void ArmSlot(uint32_t slot, bool armed);
    // Answers the frames the track rendered; shortMark drops to where a read came up short.
    uint32_t ReadTrackClips(EngineTrack& track, uint32_t frames, float* const* scratch,
                            uint32_t& shortMark) KV_REALTIME;
    // Frames from a timeline frame to the next loop or punch boundary, at most frames.
    uint32_t SegmentLength(uint64_t from, uint32_t frames) const KV_REALTIME;
    // True also while no punch range is set.
    bool InPunch(uint64_t frame) const KV_REALTIME;
    void PostRangeChange(TransportChange::Kind kind, uint64_t first, uint64_t last);
    void AddRecordMonitor(uint32_t frames, uint32_t at, float* const* scratch, uint32_t channels) KV_REALTIME;
    void RecordInput(uint32_t frames) KV_REALTIME;
    void CloseRecordBlock() KV_REALTIME;
    void CheckStartWait() KV_REALTIME;
    void CheckReadAheadWait() KV_REALTIME;
    void PublishReadPosition() KV_REALTIME;
    template <typename F> void ForEachPlugin(F&& f);

    Atomic::CriticalSection major_;
    std::unique_ptr<DevicePool> pool_;
    ElementHostImpl* host_;
    checked_value<float> engineRate_;
    checked_value<float> deviceRate_;
    checked_value<uint32_t> requestedBlockSize_ = 512u;
    checked_value<uint32_t> requestedBufferCount_ = 2u;
    uint32_t blockSize_ = 512;
    uint32_t maxRenderFrames_ = 0;
    bool prepared_ = false;
    bool shortConverterFilter_ = false;
    KvResampler::ResamplerEngine* converter_ = nullptr;
    // Device inputs to the engine rate, one device block per call, into a ring.
    KvResampler::ResamplerEngine* inputConverter_ = nullptr;
    uint32_t channelCount_;
    EngineState state_ = Stopped;
    checked_value<uint32_t> lastDeviceResult_;
    String deviceError_;
    uint64_t seenDropouts_ = 0;

    uint64_t playPosition_ = 0;
    std::atomic<int32_t> pendingPlayChanges_ {0};
    std::atomic<int32_t> pendingPositionChanges_ {0};
    checked_value<uint64_t> stopPosition_;
    checked_value<uint64_t> cursorPosition_;
    bool playing_ = false;
    bool startWait_ = false;
    bool readAheadWait_ = false;
    bool mergeRecordedData_ = false;
    bool recordArmed_ = false;
    float tempo_ = 120.0f;
    std::vector<bool> channelMutes_;
    Util::FIFO<PlayHeadRecord> history_;
    std::vector<ClipEvent> clipEvents_;
    uint64_t loopStart_ = 1;
    uint64_t loopEnd_ = 0;
    uint64_t punchStart_ = 1;
    uint64_t punchEnd_ = 0;
    bool cursorAwareLooping_ = true;
    uint32_t inputChannels_ = 0;
    uint32_t outputChannels_ = 2;
    std::vector<uint32_t> inputRouting_;
    std::vector<uint32_t> outputRouting_ {0, 1};
    bool outputsDisabled_ = false;

    Atomic::CommandPipe::ThreadMark uiMark_;
    Atomic::CommandPipe::ThreadMark audioMark_;
    // The device thread's id, looked up again only when another thread calls back
    // (the lookup is a system call); forgotten on every start.
    std::thread::id audioThread_;
    uint32_t audioThreadId_ = 0;
    std::unique_ptr<Atomic::CommandPipe> uiPipe_;
    std::unique_ptr<Atomic::CommandPipe> diskPipe_;
    struct OfflineClip {
        Clip* clip = nullptr;
        std::shared_ptr<EditList::Reader> reader;
    };
    OfflineRenderStatus RenderOfflineTracks(uint32_t frames, float* const* outputs, const TransportInfo& info);
    bool offline_ = false;
    ChannelBuffers offlineMix_;
    ChannelBuffers offlineTrack_;
    std::vector<float> offlineRead_;
    std::map<uint32_t, OfflineClip> offlineReaders_;
    DiskReadPosition readPosition_;
    std::unique_ptr<DiskReader> diskReader_;
    std::unique_ptr<DiskWriter> diskWriter_;
    std::unique_ptr<DiskThread> diskThread_;
    std::unique_ptr<OutputRecorder> outputRecorder_;
    std::array<ClipSlot, kClipSlotCount> clipSlots_ {};
    RecordStatus recordStatus_;

    ChannelBuffers trackScratch_;
    ChannelBuffers inputCopy_;
    ChannelBuffers renderOut_;
    ChannelBuffers spare_;
    ChannelBuffers mixBus_;
    ChannelBuffers temp_;
    ChannelBuffers converterOut_;
    // Converted device input: a ring per input channel, and one device block of scratch.
    ChannelBuffers inputRing_;
    ChannelBuffers inputBlock_;
    uint32_t inputRingRead_ = 0;
    uint32_t inputRingFill_ = 0;

    std::array<std::vector<PluginEntry>, kChainCount> chains_;
    std::vector<std::unique_ptr<EngineAutomationEnvelope>> envelopes_;
    std::vector<std::unique_ptr<MuteGainRamp>> ramps_;
    std::vector<EngineTrack> tracks_;
    std::vector<bool> slotArmed_;
    // How many of slotArmed_ are set: most blocks have none and skip the scan.
    uint32_t armedSlots_ = 0;
    std::vector<float> rampRising_;
    std::vector<float> rampFalling_;
    std::vector<MuteRun> muteRuns_;
    float mixBusGain_ = 0.0f;
    bool mixBusEnabled_ = false;

    bool testToneOn_ = false;
    bool testToneStartEdge_ = false;
    bool testToneStopEdge_ = false;
    TestToneGenerator testTone_;
    DSP::BufferProfiler profiler_;
};

} // namespace Velmar
