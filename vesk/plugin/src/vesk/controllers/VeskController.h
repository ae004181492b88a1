#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/Object.h"
#include "kvbase/util/ValueRange.h"
#include "kvbase/util/text/String.h"
#include "ui/core/PlatformSupportFactory.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Plugin;

namespace Util {
class ByteStream;
class ConfigFile;
class DataStream;
} // namespace Util

namespace Preset {
class PresetFileFactory;
}

namespace DSP {
class DSPSet;
class Region;
class VeskTransform;
namespace Vesk {
class Global;
class Preview;
class Sample;
class VeskElement;
} // namespace Vesk
} // namespace DSP

namespace Velmar {
class Clip;
}

namespace UI {

namespace Native {
class FileDialogPresenter;
}

class ExtractionThread;
struct ExtractionThreadData;
class SimpleTimer;
class GlobalController;
class MacroController;
class PianoController;
class PoolController;
class PresetController;
class SelectionController;
class StateController;
class SynthController;
class TimeController;
class ToolsController;
class UndoRedoController;
class VeskViewBase;
class MixerView;

// The root of the editor's controller layer, one per synthesizer instance. The
// element set creates it at every configuration, holds it, and calls
// CreateControllers at once; views and sub-controllers keep plain pointers back.
// It owns the sub-controllers and holds the editor-wide state: the selected
// pool, the docked panel, the panel flags, the MIDI-learn target, the editor
// size and the standalone tempo. A sub-controller that does not exist yet is a
// null answer of its accessor, and every call through it is skipped. UI thread
// unless said otherwise.
class VeskController : public Object {
public:
    static constexpr uint32_t kPoolCount = 4;
    static constexpr uint32_t kLFOCount = 5;

    // Sets every member to its initial value; creates no sub-controller.
    VeskController(Util::ConfigFile* settings, Plugin* plugin, DSP::DSPSet* set, DSP::VeskTransform* transform);
    // Writes the editor state back, then lets the sub-controllers go in the
    // reverse of their creation.
    ~VeskController() override;

    // Creates and wires the sub-controllers and reads the stored editor state,
    // in thirteen steps. Once, right after construction.
    void CreateControllers();

    // Called with each step's name ("1 selection" ... "13 notification", then
    // "~" and the teardown steps) while it is set; for tests of the order.
    using StepTrace = std::function<void(const char* step)>;
    void SetStepTrace(StepTrace trace) { stepTrace_ = std::move(trace); }

    // Sub-controllers.
    std::shared_ptr<SelectionController> GetSelectionController() const { return selection_; }
    std::shared_ptr<GlobalController> GetGlobalController() const { return global_; }
    // Empty for pool 4 or more.
    std::shared_ptr<PoolController> GetPoolController(uint32_t pool) const;
    std::shared_ptr<TimeController> GetTimeController() const { return time_; }
    std::shared_ptr<ToolsController> GetToolsController() const { return tools_; }
    // The per-pool controller for perPool and a pool below 4, else the main one.
    std::shared_ptr<SynthController> GetSynthController(uint32_t pool, bool perPool) const;
    std::shared_ptr<PianoController> GetPianoController() const { return piano_; }
    std::shared_ptr<PresetController> GetPresetController() const { return preset_; }
    std::shared_ptr<MacroController> GetMacroController() const { return macro_; }
    std::shared_ptr<StateController> GetStateController() const { return state_; }
    std::shared_ptr<UndoRedoController> GetUndoRedoController() const { return undoRedo_; }

    // The element set's engine elements; null when absent.
    std::shared_ptr<DSP::Vesk::VeskElement> GetVeskElement() const;
    std::shared_ptr<DSP::Vesk::Global> GetGlobalElement() const;
    std::shared_ptr<DSP::Vesk::Preview> GetPreviewElement() const;

    Util::ConfigFile* GetSettings() const { return settings_; }
    // Null in the standalone program.
    Plugin* GetPluginInstance() const { return plugin_; }
    Plugin* GetPlugin() const { return plugin_; }
    DSP::DSPSet* GetDSPSet() const { return set_; }
    DSP::VeskTransform* GetTransform() const { return transform_; }

    // The root view; view notifications are skipped while none is registered.
    VeskViewBase* GetView() const { return view_; }
    void SetView(VeskViewBase* view) { view_ = view; }
    // The mix page, while it exists; it sets and clears itself.
    MixerView* GetMixerView() const { return mixerView_; }
    void SetMixerView(MixerView* view) { mixerView_ = view; }

    // The pool controllers' scales; neutral answers (empty ranges, length 0)
    // while a pool has no controller.
    value_range<float> GetPoolFreqLimits(uint32_t pool) const;
    uint64_t GetPoolTimeLength(uint32_t pool) const;
    value_range<float> GetPoolFreqRange(uint32_t pool) const;
    value_range<unsigned long long> GetPoolTimeRange(uint32_t pool) const;

    // Pool selection and panels.
    uint32_t GetSelectedPool() const { return selectedPool_; }
    // Nothing for pool 4 or more or the selected pool.
    void SelectPool(uint32_t pool);
    int32_t GetDockedPanel() const { return dockedPanel_; }
    // Closes the root view's popups first; without a root view the panel stays.
    void SetDockedPanel(int32_t panel);
    // Tab (forward) and Shift+Tab: pools 0-3 of panel 0, then panel 1; panel 2
    // stays. A step that would change the panel does nothing without a root view.
    void StepDockedPanel(bool forward);
    bool IsMixerDocked() const { return mixerDocked_; }
    bool IsUndockedMixerVisible() const { return undockedMixerVisible_; }
    bool IsToolsDocked() const { return toolsDocked_; }
    bool IsPresetBrowserDocked() const { return presetBrowserDocked_; }
    bool IsUndockedPresetBrowserVisible() const { return undockedPresetBrowserVisible_; }
    bool IsModViewDocked() const { return modViewDocked_; }
    bool IsUndockedModViewVisible() const { return undockedModViewVisible_; }
    bool IsMacroViewVisible() const { return macroViewVisible_; }
    // Each stores a changed value and tells the root view; the store is written
    // by the destructor.
    void SetMacroViewVisible(bool visible);
    void SetModViewDocked(bool docked);
    void SetUndockedModViewVisible(bool visible);
    void SetPresetBrowserDocked(bool docked);
    void SetUndockedPresetBrowserVisible(bool visible);
    void SetUndockedMixerVisible(bool visible);
    // Forwarded to the selected pool's controller; nothing without one.
    void SetToolDiameter(float diameter);
    void SetSelectedPoolAmpRange(value_range<float> range);
    void SetSelectedPoolFreqRange(value_range<float> range);
    void SetSelectedPoolTimeRange(value_range<unsigned long long> range);

    // Editor state.
    struct EditorSize {
        int32_t width = -1;
        int32_t height = -1;
        bool valid = false;
    };
    EditorSize GetEditorSize() const { return editorSize_; }
    void SetEditorSize(int32_t width, int32_t height, bool valid) { editorSize_ = {width, height, valid}; }
    float GetHostTempo() const { return hostTempo_.load(std::memory_order_relaxed); }
    void SetHostTempo(float tempo);
    bool IsPresetModified() const;
    void SetPresetModified(bool modified);
    checked_value<String> GetMIDILearnTarget() const { return midiLearnTarget_; }
    // Fires MIDILearnTargetChanged unless the same target is set again.
    void SetMIDILearnTarget(const checked_value<String>& keyPath);
    bool IsPromptForUnsavedPresetChanges() const { return promptForUnsavedChanges_; }
    bool IsDelayFeedbackLinked() const { return delayFeedbackLink_; }
    // The delay panels' shared link toggle; they fire DelayLinkChanged after writing it.
    bool IsDelayTimeLinked() const { return delayTimeLink_; }
    void SetDelayTimeLinked(bool linked) { delayTimeLink_ = linked; }
    // The global element's "ClearSelections", copied in by the options and sample views.
    bool IsClearSelections() const { return clearSelections_; }
    void SetClearSelections(bool clear) { clearSelections_ = clear; }
    // Set first thing in the destructor. Any thread.
    const std::atomic<bool>& GetShuttingDownFlag() const { return shuttingDown_; }

    // Refreshes.
    void RefreshControllers();
    void RefreshSynthAndTime();
    void FireContentSignals();

    // Preview; an invalid or null sample does nothing.
    void PreviewSample(const std::shared_ptr<DSP::Vesk::Sample>& sample);
    void PreviewSelectedPoolSample();
    void StopPreview();
    // The preview element's last announced state.
    bool IsPreviewPlaying() const { return previewPlaying_; }

    // Engine requests.
    void KillAllVoices();
    void ManageTimeStretchInstances();
    void NotifyMIDILearnModeChanged();

    // Pool samples and selections.
    // Appends the folder's sample files (".wav", ".aif", ".aiff", ".vess", exact case),
    // by lowered name.
    void ListSampleFilesInFolder(const String& folder, std::vector<String>& out) const;
    // The file after (before) the pool's own in its folder, wrapping.
    void LoadNextSampleInFolder(uint32_t pool);
    void LoadPreviousSampleInFolder(uint32_t pool);
    void LoadPoolSampleFile(const String& path, uint32_t pool);
    // owner: the window the dialog was asked from, which it comes up over (0: the editor's).
    void ShowLoadSampleDialog(uint32_t pool, Native::NativeWindow owner = 0);
    // Takes over a newly made clip: its selection and loop carried over, its sample built
    // here, the root note set by "RootNoteUpdateMode".
    void ApplyClipToPool(std::shared_ptr<Velmar::Clip> clip, const String& path, uint32_t pool);
    void ClearPoolSample(uint32_t pool);
    uint32_t CountLoadedPools() const;
    // A pool's new selection (null: none), cut to its sample, reaches the synth element
    // and the selection controller at once; its sample is built on the extraction thread
    // and handed over by a later tick.
    void ApplySelectionToPool(std::shared_ptr<const DSP::Region> region, uint32_t pool);
    // The selection controller's region of the pool applied again.
    void SetPoolSelection(uint32_t pool);
    // Hands the job to the extraction thread and starts the 10 ms tick.
    void StartExtraction(std::shared_ptr<ExtractionThreadData> job);
    // The tick: a finished build goes to the synth element; without anything outstanding
    // the tick stops.
    void PollExtraction();
    bool HasExtractionTimer() const { return pollTimer_ != nullptr; }
    // A new extraction thread whose builds run `builder` (tests hold builds with it).
    using ExtractionBuilder = std::function<bool(ExtractionThreadData& job, const std::atomic<bool>* cancel)>;
    void ReplaceExtractionBuilder(ExtractionBuilder builder);
    // The presenter of the load-sample dialog; none: the dialog answers cancelled.
    void SetFileDialogPresenter(Native::FileDialogPresenter* presenter) { fileDialogs_ = presenter; }
    Native::FileDialogPresenter* GetFileDialogPresenter() const { return fileDialogs_; }

    // Persisted options. Each real-time stretch setting is clamped (instances 4..10,
    // octaves 1..5), stored at once and handed to the synth element.
    void SetPromptForUnsavedPresetChanges(bool prompt);
    void SetVennicRTInstances(int64_t instances);
    void SetVennicRTOctaves(int64_t octaves);
    // Stored; when it changes the element's quality, the ready pools are rendered again
    // and VennicRTQualityChanged fires.
    void SetVennicRTHighQuality(bool highQuality);
    uint32_t GetVennicRTInstances() const;
    int32_t GetVennicRTOctaves() const;
    bool IsVennicRTHighQuality() const;
    // Docks the browsers, hides the macro view, forgets the stored layout and window
    // geometry, and sizes the editor to 1080 x 630.
    void ResetWindowLayout();

    // Pool clipboard (VeskControllerClipboard.cpp). Kinds: 0 sample and selection, 1 sample,
    // 2 parameters, 3 all. The window owns the clipboard while a call has it open.
    static constexpr size_t kMaxClipboardBytes = 900000000;
    // Registered on first use; 0 for a kind above 3.
    unsigned GetClipboardFormat(int32_t kind);
    bool CopyAllToClipboard(void* window, uint32_t pool);
    bool CopyParamsToClipboard(void* window, uint32_t pool);
    bool CopySampleToClipboard(void* window, uint32_t pool, bool sampleOnly);
    // A paste reads every block up to the root note before it applies anything: data that
    // does not read changes nothing and records no undo step. The display block, last, keeps
    // what it read before a failure.
    bool PasteAllFromClipboard(void* window, uint32_t pool);
    bool PasteParamsFromClipboard(void* window, uint32_t pool);
    bool PasteSampleFromClipboard(void* window, uint32_t pool, bool sampleOnly);
    // The paste of one kind's bytes, from whatever process they came.
    bool PasteClipboardBytes(int32_t kind, const std::vector<uint8_t>& bytes, uint32_t pool);
    // Mode 0: copy group 1, 1: group 2, 2: both. False when anything fails.
    bool WriteParamsToStream(Util::DataStream& stream, uint32_t pool, uint32_t mode);
    // Reads both blocks before it applies either.
    bool ReadParamsFromStream(Util::ByteStream& stream, uint32_t pool, uint32_t mode);
    void WriteDisplayRanges(Util::DataStream& stream, uint32_t pool);
    bool ReadDisplayRanges(Util::DataStream& stream, uint32_t pool);

    boost::signals2::signal<void(bool)> PreviewStateChanged;
    boost::signals2::signal<void()> PoolSelected;
    boost::signals2::signal<void()> PoolSamplesMissing;
    boost::signals2::signal<void()> PoolSamplesComplete;
    boost::signals2::signal<void()> VennicRTQualityChanged;
    boost::signals2::signal<void()> MIDILearnTargetChanged;
    boost::signals2::signal<void(uint32_t)> MIDILearned;
    boost::signals2::signal<void(uint32_t)> SynthElementNotified;
    boost::signals2::signal<void()> WavetablesMissing;
    boost::signals2::signal<void()> DelayLinkChanged;
    // A pool's mute or solo button of the key map was pressed; the buttons raise it and
    // whatever shows the pools' playing state listens.
    boost::signals2::signal<void()> MuteSoloToggled;

private:
    void Step(const char* name) const
    {
        if (stepTrace_)
            stepTrace_(name);
    }
    // Shared by step 7, step 12 and the destructor's writing (VeskControllerSettings.cpp).
    void ReadEditorState();
    // Without a plug-in instance, hands the editor's tempo to the element host the set
    // runs on (the standalone engine's), which the transform asks every block.
    void PublishHostTempo();
    void ReadOptions();
    void WriteEditorState();
    // False, changing nothing, without a root view.
    bool ChangeDockedPanel(int32_t panel);
    void SetPanelFlag(bool& flag, bool value, void (VeskViewBase::*handler)());
    bool IsMIDILearnMode() const;

    void OnPresetLoaded();
    void OnMIDIEvent(uint32_t controller);
    void OnMacroChanged();
    void OnTempoChanged();
    void OnPreviewState(bool playing);

    void StepSampleInFolder(uint32_t pool, bool forwards);
    bool CopyToClipboard(void* window, uint32_t pool, int32_t kind);
    bool PasteFromClipboard(void* window, uint32_t pool, int32_t kind);
    void RefreshAfterLoad();

    std::atomic<bool> shuttingDown_ {false};
    std::shared_ptr<SelectionController> selection_;
    std::shared_ptr<GlobalController> global_;
    std::vector<std::shared_ptr<PoolController>> pools_;
    std::shared_ptr<TimeController> time_;
    std::shared_ptr<ToolsController> tools_;
    std::shared_ptr<SynthController> mainSynth_;
    std::shared_ptr<PianoController> piano_;
    std::vector<std::shared_ptr<SynthController>> poolSynths_;
    std::shared_ptr<PresetController> preset_;
    std::shared_ptr<MacroController> macro_;
    std::shared_ptr<StateController> state_;
    std::shared_ptr<UndoRedoController> undoRedo_;
    Util::ConfigFile* settings_;
    MixerView* mixerView_ = nullptr;
    Plugin* plugin_;
    DSP::DSPSet* set_;
    DSP::VeskTransform* transform_;
    std::unique_ptr<Preset::PresetFileFactory> presetFactory_;
    uint32_t selectedPool_ = 0;
    int32_t dockedPanel_ = 0;
    bool mixerDocked_ = false;
    bool undockedMixerVisible_ = false;
    bool toolsDocked_ = true;
    bool presetBrowserDocked_ = false;
    bool undockedPresetBrowserVisible_ = false;
    bool modViewDocked_ = false;
    bool undockedModViewVisible_ = false;
    bool macroViewVisible_ = false;
    bool promptForUnsavedChanges_ = true;
    bool delayFeedbackLink_ = false;
    bool delayTimeLink_ = false;
    checked_value<String> midiLearnTarget_;
    // The editor's copy; the audio thread reads what PublishHostTempo hands the element host.
    std::atomic<float> hostTempo_ {120.0f};
    VeskViewBase* view_ = nullptr;
    EditorSize editorSize_;
    std::unique_ptr<ExtractionThread> extraction_;
    bool clearSelections_ = false;
    std::unique_ptr<SimpleTimer> pollTimer_;
    std::array<unsigned, 4> clipboardFormats_ {};
    Native::FileDialogPresenter* fileDialogs_ = nullptr;
    // The preview element's last announced state.
    bool previewPlaying_ = false;
    StepTrace stepTrace_;
};

} // namespace UI
