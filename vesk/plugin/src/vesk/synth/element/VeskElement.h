#pragma once

#include "vesk/synth/SynthData.h"
#include "vesk/synth/element/VeskElementProxy.h"
#include "vesk/synth/voices/KeyBits.h"
#include "vesk/synth/voices/PlayheadTable.h"
#include "vesk/synth/voices/Playheads.h"

// Voice engine and modulation graph
#include "vesk/instrument/PatchableBuffer.h"

#include "dsp/element/ElementDispatcher.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/threads/RealTime.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Voice engine and modulation graph
#include <functional>
#include <map>

class ParamRemapper;

namespace Instrument {
class MIDIDispatcher;
class Wavetable;
class WavetableManager;
} // namespace Instrument

namespace Util {
class DataStream;
}

// Voice engine and modulation graph
namespace Atomic {
class CommandPipe;
}
namespace Instrument {
class Phasor;
class Wavetable;
class WavetableManager;
} // namespace Instrument
namespace KvTarsh {
class Resampler;
}
namespace MeterResults {
class ModResult;
}
namespace Util {
class ByteStream;
}
namespace DSP::Meter {
template <typename T> class MeterResultDelegate;
}

namespace DSP::Vesk {

class ModRoutingController;
class ModulationSources;
class TarshVoiceAccess;

// Voice engine and modulation graph
class BasicModule;
class ModuleInput;
class ModulationRouter;
class PanTable;
class VeskVoice;
class VeskVoiceBuilder;
class VeskVoiceController;

// The synthesizer element. Its LFO parameters live in the shared synth data.
// Built by the element set under "Vesk Element".
class VeskElement : public ElementDispatcher, public VeskElementProxy {
public:
    static constexpr uint32_t kLFOCount = 5;

    // While the element set is being built.
    VeskElement(ElementHost* host, float sampleRate, uint32_t channelFormat, std::shared_ptr<SynthData> synthData);
    ~VeskElement() override;

    // UI thread, while the set is configured.
    void SetVersionNumbers(int32_t a, int32_t b, int32_t c);
    void AttachModRouting(std::shared_ptr<ModRoutingController> routing);
    void SetParamRemapper(std::shared_ptr<ParamRemapper> remapper);

    // What the transform hands on each block. Audio thread; real-time safe.
    void SetTempo(double tempo) KV_REALTIME { SetTempo(tempo, true); }
    void SetHostTransportValueA(double value) KV_REALTIME { SetHostTransportValueA(value, true); }
    void SetHostTransportValueB(double value) KV_REALTIME { SetHostTransportValueB(value, true); }
    checked_value<double> GetTempo() const override { return tempo_; }
    checked_value<double> GetHostTransportValueA() const { return transportA_; }
    checked_value<double> GetHostTransportValueB() const { return transportB_; }
    // Registers the element's control-change handlers and the voice controller's;
    // keeps no reference. While the transform is configured.
    void AttachMIDIDispatcher(std::shared_ptr<Instrument::MIDIDispatcher> dispatcher);

    // Pool n's solo and mute parameters.
    static constexpr uint32_t kSoloIndex = 285;
    static constexpr uint32_t kMuteIndex = 289;
    // exp(0.115129254758358 x dB), 0 below -400 dB. Any thread; real-time safe.
    static float DecibelsToFactor(float db);

    // The pools' UI-side mirrors. UI thread. For a pool index of 4 or more the
    // getters answer an empty handle, 0 or false and the setters do nothing. A setter
    // shows in the mirror at once and reaches the engine's record when its command runs.
    std::shared_ptr<Velmar::Clip> GetPoolClip(uint32_t n) const;
    std::shared_ptr<const String> GetPoolFilePath(uint32_t n) const;
    std::shared_ptr<const Region> GetPoolSelection(uint32_t n) const;
    std::shared_ptr<Sample> GetPoolSample(uint32_t n) const;
    uint64_t GetPoolLoopStartFrame(uint32_t n) const;
    uint64_t GetPoolLoopEndFrame(uint32_t n) const;
    // Voice v's play position in pool n as the play-head display last let it fall due; none while
    // the voice does not play there.
    std::optional<uint64_t> GetVoicePoolPosition(uint32_t voice, uint32_t n) const;
    bool IsPoolAwaitingClip(uint32_t n) const;
    // Set while the pool reader waits for a clip it could not make at once.
    void SetPoolAwaitingClip(uint32_t n, bool awaiting);
    // The table the mirror's sample carries.
    std::shared_ptr<XFadeTable> GetPoolXFadeTable(uint32_t n) const;
    // A sample in the "Vennic RT" pitch mode.
    bool IsPoolReady(uint32_t n);
    uint32_t CountReadyPools();
    void SetPoolClip(uint32_t n, std::shared_ptr<Velmar::Clip> clip);
    void SetPoolFilePath(uint32_t n, std::shared_ptr<const String> path);
    void SetPoolSelection(uint32_t n, std::shared_ptr<const Region> selection);
    void SetPoolSample(uint32_t n, std::shared_ptr<Sample> sample);
    void SetPoolLoopStartFrame(uint32_t n, uint64_t frame);
    void SetPoolLoopEndFrame(uint32_t n, uint64_t frame);
    // A new table of length entries (none for 0) for the pool and its sample.
    void UpdatePoolXFadeTable(uint32_t n, uint64_t length);
    // Posts a new set of time-stretch instances for the ready pools. UI thread.
    void ManageTarshInstances();
    // After pool n's pitch mode changed, however it changed (editor, host, load): a ready
    // pool gets a sample prepared for the stretch when it has none, and the instances follow
    // the ready pools. Inside a load, at its end. UI thread; allocates.
    void FollowPitchMode(uint32_t n);
    // The time-stretch settings: instance budget, octave range, reduced rate. UI thread.
    // A budget change first stops every voice when a pool is ready; the budget and
    // the octaves fire the settings signal.
    void SetVennicRTInstances(uint32_t budget);
    void SetVennicRTOctaves(int32_t octaves);
    void SetVennicRTReducedRate(bool reduced);
    uint32_t GetVennicRTInstances() const { return vennicRTInstances_; }
    int32_t GetVennicRTOctaves() const { return vennicRTOctaves_; }
    bool IsVennicRTReducedRate() const { return vennicRTReducedRate_; }
    boost::signals2::signal<void()>& GetTimeStretchSettingsChangedSignal() { return timeStretchSettingsChanged_; }
    // The voices the instances go to; null until the voice controller is attached.
    // While the set is configured.
    void SetTarshVoiceAccess(TarshVoiceAccess* voices) { tarshVoices_ = voices; }
    // Stop fades for every voice, no key held. Audio thread; real-time safe.
    void ReleaseAllAndForgetKeys() KV_REALTIME;
    // Sample updates posted and not yet retired. UI thread.
    int32_t GetPendingSampleUpdates() const { return pendingSampleUpdates_; }
    void AddPendingSampleUpdates(int32_t delta) { pendingSampleUpdates_ += delta; }

    std::array<int32_t, 3> GetVersionNumbers() const { return versionNumbers_; }
    const std::shared_ptr<ModRoutingController>& GetModRouting() const { return modRouting_; }
    const std::shared_ptr<ParamRemapper>& GetParamRemapper() const { return paramRemapper_; }
    const std::shared_ptr<SynthData>& GetSynthData() const { return synthData_; }

    // The MIDI and macro monitors' reactions: the three elements take over what the
    // audio side changed before the signal's listeners look. UI thread.
    void OnControllerSeen(uint32_t controller);
    void OnMacroChanged();
    boost::signals2::signal<void(uint32_t)>& GetControllerSeenSignal() { return controllerSeen_; }
    boost::signals2::signal<void()>& GetMacroChangedSignal() { return macroChanged_; }
    // A value for the editor, passed on by the root controller as it is. UI thread.
    boost::signals2::signal<void(uint32_t)>& GetNotificationSignal() { return notification_; }
    // A pool's pitch mode was changed from the editor. UI thread.
    boost::signals2::signal<void()>& GetPitchModeSignal() { return pitchModeChanged_; }

    // Commands, monitors, pool restore, MIDI hookup and the smaller operations.
    // UI thread unless said otherwise.

    // Empties pool n (file, clip, selection, sample) and gives it a new 176-entry
    // table; nothing for n above 3.
    void ClearPool(uint32_t n);
    // Runs fn once on the processing side; fn must not be empty.
    void PostFunction(std::function<void()> fn);
    // Restores pool n from its stored form; false when the stream ends early or
    // fails, keeping what was applied before.
    bool ReadPoolState(Util::DataStream& stream, uint32_t n, bool sampleOnly);
    // Posts the four monitors and connects their signals. Once per editor.
    void StartMonitors();
    // Forgets the file a pool without a clip waits for.
    void CancelPendingPoolLoad(uint32_t n);
    // Whether a candidate sample file may be opened; by default only regular files.
    using PoolFileProbe = std::function<bool(const String& path)>;
    void SetPoolFileProbe(PoolFileProbe probe) { poolFileProbe_ = std::move(probe); }

    // The (mode, loading) pair callers set around a load: 1000 reads without
    // applying, 1001 writes the mirrors only.
    void SetLoadMode(uint32_t mode, bool loading);
    std::pair<uint32_t, bool> GetLoadMode() const { return {loadMode_, loading_}; }

    // Written by the MIDI handlers on the audio side, read and cleared by the
    // monitors' processing steps. Any thread; real-time safe.
    bool IsControllerSeen() const { return controllerSeenFlag_.load(std::memory_order_relaxed); }
    int32_t GetLastController() const { return lastController_.load(std::memory_order_relaxed); }
    void ClearControllerSeen() { controllerSeenFlag_.store(false, std::memory_order_relaxed); }
    bool IsMacroChanged() const { return macroChangedFlag_.load(std::memory_order_relaxed); }
    void SetMacroChanged(bool changed) { macroChangedFlag_.store(changed, std::memory_order_relaxed); }
    uint8_t GetLastModWheel() const { return lastModWheel_.load(std::memory_order_relaxed); }
    // (tempo, valid) when the host's tempo changes or goes away.
    boost::signals2::signal<void(float, bool)>& GetTempoChangedSignal() { return tempoChanged_; }

    // Macro n (below 8); an empty text beyond.
    String GetMacroName(uint32_t n) const;
    void SetMacroName(uint32_t n, const String& name);
    boost::signals2::signal<void(uint32_t, String)>& GetMacroNameChangedSignal() { return macroNameChanged_; }

    // The sample library's folder and sub-path, stored with a trailing separator.
    void SetLibraryFolder(checked_value<String> folder);
    void SetLibrarySubPath(checked_value<String> subPath);
    checked_value<String> GetLibraryFolder() const { return libraryFolder_; }
    checked_value<String> GetLibrarySubPath() const { return librarySubPath_; }
    // Stored paths carry "VESKLIBRARY" and "SUBPATH" and "/" separators.
    String ExpandLibraryPath(const String& path) const;
    String CollapseLibraryPath(const String& path) const;
    // What the preset library keeps with the element.
    checked_value<String> GetPresetName() const { return presetName_; }
    void SetPresetName(checked_value<String> name) { presetName_ = std::move(name); }
    checked_value<String> GetPresetCategory() const { return presetCategory_; }
    void SetPresetCategory(checked_value<String> category) { presetCategory_ = std::move(category); }
    checked_value<String> GetPresetSamplesFolder() const { return presetSamplesFolder_; }
    void SetPresetSamplesFolder(checked_value<String> folder) { presetSamplesFolder_ = std::move(folder); }

    // -8191 .. 8191 is full deflection.
    void SetPitchWheel(int32_t wheel);
    int32_t GetPitchWheelPosition() const;
    // The on-screen keyboard; no velocity sends 0.
    void SetNoteState(uint8_t note, checked_value<uint8_t> velocity, bool on);
    // The voice controller's 128 key-down bits.
    void GetKeyStates(std::bitset<128>& keys) const;
    // The notes of the voices that sounded at the end of the last block, releases included. Any
    // thread; real-time safe.
    std::bitset<128> GetSoundingNotes() const { return soundingNotes_.Copy(); }
    void ReactivateVoices();
    // The editor's play-heads, filled from the voices' snapshot.
    void ReceivePlayheads(const PlayheadTable& snapshot);
    ::PlayheadTable& GetPlayheadDisplay() { return playheadDisplay_; }
    const ::PlayheadTable& GetPlayheadDisplay() const { return playheadDisplay_; }
    // The editor's idle step: the queued play positions that are due by the platform's tick
    // count become the per-pool positions GetVoicePoolPosition answers. UI thread; no lock.
    void UpdatePlayPositions() { playheadDisplay_.Update(); }
    // Voices (of 32) with a pool layer sounding, as the play-head display last saw them. UI thread.
    uint32_t GetActiveVoiceCount() const { return playheadDisplay_.CountActiveVoices(); }
    // A control change through the learned assignments; asks the host to update
    // when one was set. Audio thread; real-time safe.
    void ApplyControllerChange(uint32_t controller, int32_t minimum, int32_t maximum, float value) KV_REALTIME;

    // Voice engine and modulation graph
    using WavetableFolder = std::function<String()>;
    using ModMeterDelegate = Meter::MeterResultDelegate<MeterResults::ModResult>;
    using ModuleHandle = std::shared_ptr<BasicModule>;
    static constexpr uint32_t kMaxBlock = 32;
    static constexpr uint32_t kVoiceCount = 32;
    // The default LFO wavetable, relative to the wavetable folder.
    static const char* const kDefaultWavetableName;
    // While the element set is being built; wavetables are read from the folder
    // the resolver answers.
    VeskElement(ElementHost* host, float sampleRate, uint32_t channelFormat, std::shared_ptr<SynthData> synthData,
                WavetableFolder wavetableFolder);
    // The shipped wavetables: "Wavetables/" beside the plug-in library or the program, or in the
    // install folder (FindShippedFolder). Any thread.
    static String DefaultWavetableFolder();
    // The folder the resolver answers now, where wavetable names are looked up. UI thread.
    String GetWavetableFolder() const { return wavetableFolder_ ? wavetableFolder_() : String(); }

    // Audio thread, under the processing lock (or the UI thread while audio is
    // stopped); real-time safe. Blocks over 32 frames are ignored.
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;
    void OnReset() KV_REALTIME override;
    // The phasor back to 0 and every voice's LFO run counters cleared. Audio thread; real-time safe.
    void RestartGlobalModulators() KV_REALTIME;
    // Lets routing changes through while no audio runs. UI thread.
    void OnUIServiced();
    void OnUICommandsServiced() override { OnUIServiced(); }

    // The meter key of a slot's target and instance ("LFO0_Rate", "Filter_Cutoff"). Any thread.
    static String MakeModMeterKey(uint32_t target, uint32_t instance);
    // Value 0, not present. Audio thread; real-time safe.
    static void ClearModResult(MeterResults::ModResult& result) KV_REALTIME;

    // Built with the element and kept for its life. Any thread once built.
    VeskVoiceController* GetVoiceController() const { return voiceController_.get(); }
    const std::shared_ptr<VeskVoiceBuilder>& GetVoiceBuilder() const { return voiceBuilder_; }
    const std::vector<VeskVoice*>& GetVoices() const { return voices_; }
    ModulationRouter& GetModulationRouter() const { return *router_; }
    Atomic::CommandPipe& GetModulationPipe() const { return *routerPipe_; }
    const std::shared_ptr<std::vector<ModuleHandle>>& GetLiveModules() const { return liveModules_; }
    // The modules in the order they were made.
    const std::vector<ModuleHandle>& GetModules() const { return modules_; }
    const std::shared_ptr<Instrument::Phasor>& GetGlobalPhasor() const { return phasor_; }
    const std::shared_ptr<Instrument::Wavetable>& GetDefaultWavetable() const { return defaultWavetable_; }
    const std::shared_ptr<Instrument::WavetableManager>& GetWavetableManager() const { return wavetableManager_; }
    const PanTable& GetPanTable() const { return *panTable_; }
    const String& GetControllerName(uint32_t controller) const { return controllerNames_[controller & 127]; }
    // Slot order; the map by meter key.
    const std::vector<std::shared_ptr<ModMeterDelegate>>& GetModMeterDelegates() const { return modMeterDelegates_; }
    const std::map<String, std::shared_ptr<ModMeterDelegate>>& GetModMeterDelegatesByKey() const
    {
        return modMeterDelegatesByKey_;
    }

    // --- Editor interface and state blob ---
    // The editor interface; UI thread.
    bool SetLFOWavetable(const String& name, uint32_t lfo) override;
    String GetLFOWavetableName(uint32_t lfo) const override;
    bool IsLFOWavetableMissing(uint32_t lfo) const override;
    std::shared_ptr<Instrument::Wavetable> GetLFOWavetable(uint32_t lfo) override;
    std::shared_ptr<ModMeterDelegate> GetModMeterDelegate(const String& key) override;

    // The kinds of load callers announce around a state load (SetLoadMode).
    static constexpr uint32_t kLoadPreset = 0;
    static constexpr uint32_t kLoadOwnState = 1;
    static constexpr uint32_t kLoadKeepReference = 1000;
    static constexpr uint32_t kLoadMirrorsOnly = 1001;
    static constexpr uint32_t kStateMagic = 0xD00DCFDEu;
    // The editor's own state, kept with the element by key.
    using UIStateStore = std::map<uint32_t, std::vector<uint8_t>>;

    // The extra bytes: the state blob. The thread that loads or saves state (UI).
    bool HasExtraBytes() override { return true; }
    uint32_t GetExtraBytesSize() override;
    void WriteCachedExtraBytes(void* buffer, uint32_t size) override;
    uint32_t GetCachedExtraBytesSize() override;
    void WriteExtraBytes(void* buffer, uint32_t size) override;
    void ReadExtraBytes(const void* buffer, uint32_t size) override;
    // The start of a load: pitch-mode changes wait for its end, where the pools are read.
    void OnBeginUpdate() override;
    // The end of a load (a state blob with or without extra bytes, a preset): the master
    // gain's slot 2 follows the gain just loaded, and the pools follow their pitch modes.
    void OnEndUpdate() override;
    // The blob itself. False on a stream failure (or a wrong magic when reading);
    // what was written or applied before it stays. UI thread.
    bool WriteState(Util::ByteStream& stream);
    bool WriteDefaultState(Util::ByteStream& stream);
    bool ReadState(Util::DataStream& stream);
    // Pool n's path (collapsed), selection and loop frames, or the path alone.
    bool WritePoolState(Util::DataStream& stream, uint32_t n, bool shortForm);
    // The UI-state entries after their present flag: count, then key, size and bytes
    // each. Throws Util::Exception::DataStreamIO ("Ran out of bytes", "Found map size
    // of 0 for serialized UI state", "Error reading UI state vector size").
    static void ReadUIStateEntries(Util::DataStream& stream, UIStateStore& store);

    void SetPresetModified(bool modified) { presetModified_ = modified; }
    bool IsPresetModified() const { return presetModified_; }
    // Which preset the state came from; either text may be absent.
    void SetPresetReference(checked_value<String> first, checked_value<String> second);
    const checked_value<String>& GetPresetReferenceFirst() const { return presetReference_[0]; }
    const checked_value<String>& GetPresetReferenceSecond() const { return presetReference_[1]; }
    UIStateStore& GetUIStateStore() { return uiState_; }
    // A new sample of pool n with its playback settings and loop frames, rendered from
    // the clip and selection at the current time-stretch settings. UI thread; allocates.
    std::shared_ptr<Sample> MakePoolSample(uint32_t n, const std::shared_ptr<Velmar::Clip>& clip,
                                           const std::shared_ptr<const Region>& selection);
    // Renders pool n's selection of its clip again; nothing without a clip.
    void ReapplyPoolSelection(uint32_t n);
    // A new, unbuilt sample of pool n with its playback settings, loop frames, start offset
    // and the pool's current cross-fade table, for a build elsewhere. UI thread; allocates.
    std::shared_ptr<Sample> PreparePoolSample(uint32_t n);
    // Host tempo, tempo sync, parameter notifiers and routing
    // Resyncs the LFOs when (tempo, valid) changed; an absent transport value changes
    // nothing. Audio thread; real-time safe.
    void SetTempo(double tempo, bool valid) KV_REALTIME;
    void SetHostTransportValueA(double value, bool present) KV_REALTIME;
    void SetHostTransportValueB(double value, bool present) KV_REALTIME;
    // LFO n's effective rate from its sync settings (120 BPM without a tempo), handed
    // to every voice and the controller's LFO. Audio thread (a tempo change, the
    // notifiers), or construction; real-time safe.
    void ResyncLFO(uint32_t n) KV_REALTIME;
    float GetLFOEffectiveRate(uint32_t n) const;
    // Connects the parameter notifiers (on every change of their parameter: the slot
    // settings' on the UI thread, the others on the processing side) and runs each once
    // with its parameter's value, in registration order, so the engine starts from the
    // parameters. The last step of construction, before the element's first block.
    void RunNotifiersOnce();

private:
    void RefreshEditedElements();

    void RegisterParams();
    void RegisterPoolParams(uint32_t n);
    void RegisterLFOParams(uint32_t n);
    void RegisterEnvelopeParams(uint32_t n);
    // A parameter followed by its three target slots (amount, combine operation);
    // pool >= 0 marks the slots as that pool's.
    ParamHandle AddModulated(uint32_t index, const String& id, value_range<float> range, float defaultValue,
                             float& value, std::array<float, 3>& amounts, std::array<uint32_t, 3>& operations,
                             FloatNotifier notifier, int32_t pool, const char* target);
    ParamHandle AddModulated(uint32_t index, const String& id, value_range<float> range, float defaultValue,
                             SynthData::Modulated& storage, FloatNotifier notifier, int32_t pool, const char* target);
    // The engine's change notifiers. The processing side (real-time safe), but for the
    // two slot notifiers, which run on the UI thread.
    enum class EnvelopeStage : uint32_t { kAttack, kDecay, kRelease };
    void OnVoiceCount(float value);
    void OnPolyMode(uint32_t value);
    void OnGlideTime(float value);
    void OnLFORate(uint32_t lfo, float value);
    void OnLFOResync(uint32_t lfo);
    void OnLFODepth(uint32_t lfo, float value);
    void OnLFOPhase(uint32_t lfo, float value);
    void OnLFOShape(uint32_t lfo, float value);
    void OnLFOAttack(uint32_t lfo, float value);
    void OnLFORestart(uint32_t lfo, bool value);
    void OnLFOInvert(uint32_t lfo, bool value);
    void OnEnvelopeTime(uint32_t envelope, EnvelopeStage stage, float value);
    void OnEnvelopeSustain(uint32_t envelope, float value);
    void OnEnvelopeCurve(uint32_t envelope, EnvelopeStage stage, float value);
    void OnEnvelopeInvert(uint32_t envelope, bool value);
    void OnMasterGain(float value);
    void OnMasterPan(float value);
    // A slot of a modulatable parameter: the target's module and input, the slot, and
    // the amount or the combine operation that changed.
    void OnModulationAmount(const String& module, const String& input, uint32_t slot, float value);
    void OnModulationOperation(const String& module, const String& input, uint32_t slot, uint32_t value);

    // A pool is silenced when muted, or when another pool is soloed and it is not.
    // Processing side.
    void UpdateSilencedPools();

    std::shared_ptr<SynthData> synthData_;
    uint32_t selectedPool_ = 0;
    bool midiLearnEnabled_ = false;
    std::array<int32_t, 3> versionNumbers_ {};
    std::shared_ptr<ModRoutingController> modRouting_;
    std::shared_ptr<ParamRemapper> paramRemapper_;
    checked_value<double> tempo_;
    checked_value<double> transportA_;
    checked_value<double> transportB_;

    std::vector<std::shared_ptr<const Region>> poolSelections_ = std::vector<std::shared_ptr<const Region>>(
        SynthData::kPoolCount);
    std::vector<std::shared_ptr<Velmar::Clip>> poolClips_ = std::vector<std::shared_ptr<Velmar::Clip>>(
        SynthData::kPoolCount);
    std::vector<std::shared_ptr<const String>> poolFilePaths_ = std::vector<std::shared_ptr<const String>>(
        SynthData::kPoolCount);
    std::vector<std::shared_ptr<Sample>> poolSamples_ = std::vector<std::shared_ptr<Sample>>(SynthData::kPoolCount);
    std::bitset<SynthData::kPoolCount> poolAwaitingClip_;
    std::vector<uint64_t> poolLoopStartFrames_ = std::vector<uint64_t>(SynthData::kPoolCount, 0);
    std::vector<uint64_t> poolLoopEndFrames_ = std::vector<uint64_t>(SynthData::kPoolCount, 0);
    int32_t pendingSampleUpdates_ = 0;
    TarshVoiceAccess* tarshVoices_ = nullptr;
    uint32_t vennicRTInstances_ = 4;
    int32_t vennicRTOctaves_ = 2;
    bool vennicRTReducedRate_ = true;
    // The ready pools the last instance set was posted for.
    std::bitset<SynthData::kPoolCount> tarshPoolsPosted_;
    // Pools whose pitch mode changed inside a load, followed at its end.
    std::bitset<SynthData::kPoolCount> pitchModesToFollow_;
    bool updating_ = false;
    boost::signals2::signal<void(uint32_t)> controllerSeen_;
    boost::signals2::signal<void()> macroChanged_;
    boost::signals2::signal<void()> timeStretchSettingsChanged_;
    boost::signals2::signal<void(uint32_t)> notification_;
    boost::signals2::signal<void()> pitchModeChanged_;

    // Commands, monitors, pool restore, MIDI hookup and operations.
    std::bitset<SynthData::kPoolCount> ReadyPools();
    // The rate the time-stretch pitchers run at: the sample rate, reduced at high rates when asked.
    float TimeStretchRate() const;
    // Whether pool n's sample carries a pitcher prepared at the current stretch rate.
    bool HasPreparedStretch(uint32_t n) const;
    bool ReadPoolStateSteps(Util::DataStream& stream, uint32_t n, bool sampleOnly);
    std::shared_ptr<Velmar::Clip> FindPoolClip(const String& path, const String& currentPath,
                                               const std::shared_ptr<Velmar::Clip>& currentClip, String& foundPath);
    bool IsLoadingMode(uint32_t mode) const { return loading_ && loadMode_ == mode; }
    void OnControlChange(uint32_t controller, uint32_t value) KV_REALTIME;
    void OnModWheel(uint8_t value) KV_REALTIME;
    static bool IsRegularPoolFile(const String& path);

    PoolFileProbe poolFileProbe_ = IsRegularPoolFile;
    uint32_t loadMode_ = 0;
    bool loading_ = false;
    // Set once the parameters are built: the update brackets after it are loads.
    bool built_ = false;
    std::atomic<int32_t> lastController_ {0};
    std::atomic<bool> controllerSeenFlag_ {false};
    std::atomic<bool> macroChangedFlag_ {false};
    std::atomic<uint8_t> lastModWheel_ {0};
    boost::signals2::signal<void(float, bool)> tempoChanged_;
    boost::signals2::signal<void(uint32_t, String)> macroNameChanged_;
    checked_value<String> libraryFolder_;
    checked_value<String> librarySubPath_;
    checked_value<String> presetName_;
    checked_value<String> presetCategory_;
    checked_value<String> presetSamplesFolder_;
    ::PlayheadTable playheadDisplay_;
    // Voice engine and modulation graph
    using Setter = std::function<void(const std::shared_ptr<Instrument::PatchableBuffer<float>>&)>;
    using Consumer =
        std::function<void(float, float, const std::shared_ptr<Instrument::PatchableBuffer<float>>&, uint32_t)>;
    void CreateVoiceEngine(float sampleRate, uint32_t channelFormat);
    void CreateModules();
    void CreateLFOModule(uint32_t n);
    void CreateEnvelopeModule(uint32_t n);
    void CreateMasterModule();
    void CreateFilterModule();
    void CreateSourceModules();
    void CreatePoolModule(uint32_t p);
    // A module input with one channel per voice, fed to setter(voice, buffer); the consumer
    // (a callable of Consumer's signature) is called directly, not through a second wrapper.
    template <typename Mapping>
    void AddVoiceInput(
        BasicModule& module, const char* input,
        const std::function<void(VeskVoice&, const std::shared_ptr<Instrument::PatchableBuffer<float>>&)>& setter,
        Mapping consumer);
    ModuleHandle AddModule(const String& name);
    void RenderSharedLFO(uint32_t n, uint32_t frames) KV_REALTIME;
    // True unless v names a voice that is not sounding. Audio thread.
    bool IsChannelLive(uint32_t v) const KV_REALTIME;
    void CreateModMeterDelegates();
    void CreateModMeterReaders();
    void PublishModulationMeters() KV_REALTIME;
    void PublishSoundingNotes() KV_REALTIME;
    void SetModMeterActive(uint32_t slot, bool active) KV_REALTIME;
    void ReadModMeter(uint32_t slot, MeterResults::ModResult& result) const KV_REALTIME;
    // The voice's channel of the slot's target input; null when there is none.
    const Instrument::PatchableBuffer<float>* FindTargetBuffer(uint32_t slot, uint32_t voice) const KV_REALTIME;

    std::unique_ptr<PanTable> panTable_;
    std::unique_ptr<Util::ByteStream> stateStreamA_;
    std::unique_ptr<Util::ByteStream> stateStreamB_;
    std::vector<String> controllerNames_;
    std::vector<String> macroNames_;
    WavetableFolder wavetableFolder_;
    std::shared_ptr<Instrument::WavetableManager> wavetableManager_;
    std::shared_ptr<Instrument::Wavetable> defaultWavetable_;
    std::array<String, kLFOCount> lfoWavetableNames_;
    std::array<bool, kLFOCount> lfoWavetableFlags_ {};
    std::shared_ptr<Instrument::Phasor> phasor_;
    std::shared_ptr<std::vector<ModuleHandle>> liveModules_;
    std::unique_ptr<Atomic::CommandPipe> routerPipe_;
    std::shared_ptr<ModulationRouter> router_;
    std::unique_ptr<KvTarsh::Resampler> resampler_;
    std::shared_ptr<VeskVoiceBuilder> voiceBuilder_;
    std::unique_ptr<VeskVoiceController> voiceController_;
    std::vector<VeskVoice*> voices_;
    KeyBits soundingNotes_;
    std::vector<ModuleHandle> modules_;
    // The inputs the meters read, in slot order.
    std::vector<const ModuleInput*> targetInputs_;
    // Source outputs the element writes: per voice, or one channel.
    std::vector<std::shared_ptr<Instrument::PatchableBuffer<float>>> velocityOutputs_;
    std::vector<std::shared_ptr<Instrument::PatchableBuffer<float>>> keyTrackingOutputs_;
    std::vector<std::shared_ptr<Instrument::PatchableBuffer<float>>> aftertouchOutputs_;
    std::shared_ptr<Instrument::PatchableBuffer<float>> modWheelOutput_;
    std::array<std::shared_ptr<Instrument::PatchableBuffer<float>>, SynthData::kMacroCount> macroOutputs_;
    std::array<bool, kLFOCount> lfoRendered_ {};
    // Each LFO module's five inputs, in the voices' order: rate, depth, phase, attack, shape.
    std::array<std::array<const ModuleInput*, 5>, kLFOCount> lfoInputs_ {};
    uint32_t blockFrames_ = kMaxBlock;
    std::vector<bool> modMeterFlags_;
    std::vector<bool> modMeterActive_;
    // How many of modMeterActive_ are set.
    uint32_t modMeterActiveCount_ = 0;
    std::vector<std::shared_ptr<ModMeterDelegate>> modMeterDelegates_;
    std::map<String, std::shared_ptr<ModMeterDelegate>> modMeterDelegatesByKey_;
    std::vector<std::function<void(MeterResults::ModResult&)>> modMeterReaders_;
    std::vector<std::pair<uint32_t, uint32_t>> modMeterSlots_;
    // Borrowed from voices_ (the controller owns it): the meters touch no count per block.
    const VeskVoice* meterVoice_ = nullptr;

    // Host tempo, tempo sync, parameter notifiers and routing
    // Records notifier for the parameter at index, to run on the UI side after every
    // change there; the processing side gets none. For the slot settings, which the
    // module inputs take from the UI thread.
    FloatNotifier OnUI(uint32_t index, FloatNotifier notifier);
    BoolNotifier OnUI(uint32_t index, BoolNotifier notifier);
    EnumNotifier OnUI(uint32_t index, EnumNotifier notifier);
    // Records notifier for the parameter at index and answers the processing-side
    // notifier that runs it, right after the processing side stored the value: the
    // notifiers that write into voices, LFOs and the voice controller, so that only the
    // audio side writes what the audio side reads, and they read the records after the
    // change. Silent until RunNotifiersOnce.
    FloatNotifier OnProcessing(uint32_t index, FloatNotifier notifier);
    BoolNotifier OnProcessing(uint32_t index, BoolNotifier notifier);
    EnumNotifier OnProcessing(uint32_t index, EnumNotifier notifier);
    struct Notifier {
        uint32_t index = 0;
        bool processing = false;
        FloatNotifier onFloat;
        BoolNotifier onBool;
        EnumNotifier onEnum;
    };
    void AddNotifier(Notifier notifier);
    std::vector<Notifier> notifiers_;
    // Set once RunNotifiersOnce connected and ran them.
    std::atomic<bool> notifiersLive_ {false};
    std::array<std::atomic<float>, kLFOCount> lfoEffectiveRates_ {};

    // --- Editor interface and state blob ---
    // The LFO holders a wavetable goes to: the global sources, then every voice's.
    std::vector<ModulationSources*> CollectLFOTargets() const;
    // Steps that follow a blob read: master gain slot, host update, voices, envelopes.
    void AfterStateRead();
    // The UI side of "Master_Gain"'s slot 2 from the gain, and a host update.
    void FollowMasterGain();
    bool presetModified_ = false;
    std::array<checked_value<String>, 2> presetReference_;
    UIStateStore uiState_;
};

} // namespace DSP::Vesk
