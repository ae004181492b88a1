#pragma once

#include "plugincore/editor/PresetHubBase.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include "vesk/preset/PresetSynth.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <vector>

namespace DSP {
class DSPSetBase;
class VeskTransform;
} // namespace DSP

namespace Preset {
class PresetFileBase;
class PresetFileFactoryBase;
} // namespace Preset

namespace Util {
class ConfigFile;
class RandGenerator;
} // namespace Util

namespace UI {

// The editor's view of the preset library: a library folder whose "Patches"
// folder holds one folder per category and, inside, one "<name>.vesk" bundle
// per preset. Folders are found once and cached; the lists are rebuilt only on
// request; opened preset files stay until the preset list is read again.
// Loads are laid over a baseline of complete contents and run inside the
// synthesizer's preset-change bracket, which closes however a load ends.
// Nothing here throws: a file-system failure gives an empty folder or list, or
// a null file or a false answer. UI thread only.
class PresetController : public Preset::PresetHubBase {
public:
    // Pointers not owned; they outlive the controller.
    PresetController(DSP::DSPSetBase* dspSet, DSP::VeskTransform* transform, Util::ConfigFile* editorSettings,
                     Preset::PresetFileFactoryBase* factory);
    // The synthesizer as the library sees it; owned.
    PresetController(DSP::DSPSetBase* dspSet, Util::ConfigFile* editorSettings, Preset::PresetFileFactoryBase* factory,
                     std::unique_ptr<PresetSynth> synth);
    // Remembers the selected preset and category in the settings.
    ~PresetController() override;

    std::map<String, bool> GetCategoryMap() const override;
    DSP::DSPSetBase* GetDSPSet() const { return dspSet_; }

    boost::signals2::signal<void()> SelectionChanged;
    boost::signals2::signal<void()> PresetChanged;
    boost::signals2::signal<void()> LibraryChanged;
    boost::signals2::signal<void()> SnapshotMarkerChanged;

    // Empty when no folder was found.
    String GetLibraryFolder();
    String GetPatchesFolder();
    String GetSamplesFolder();
    String GetLibrarySubPath();
    String GetOriginalLibraryFolder() const;
    // Nothing for an empty path.
    void SetLibraryFolder(const String& path);
    // Without useIndex the selected category; the patches folder with none or
    // past the list; empty when the category's folder does not exist.
    String GetCategoryFolder(uint32_t index = 0, bool useIndex = false);

    std::vector<String> GetCategories() const { return categories_; }
    const std::vector<String>& GetPresets() const { return presets_; }
    void RescanCategories();
    // The categories and the selected category's presets read again, the selection kept by
    // name where it is still there. Fires nothing.
    void RescanLibrary();
    // No names: read the category's folder (no category: the selected one).
    void RefreshPresetList(const std::vector<String>& names, checked_value<uint32_t> category = {});
    void ListCategoryPresets(std::vector<String>& out, uint32_t categoryIndex);
    // Sub-folder names sorted without regard to ASCII case, a ".vesk" ending cut.
    // Throws Util::Exception::FileIO.
    static std::vector<String> ListEntries(const String& folder);
    void SortPresets();
    // The first "*.veskpatch" file of the bundle; empty when there is none.
    static String FindContentFile(const String& bundleFolder);

    std::shared_ptr<Preset::PresetFileBase> OpenPresetFile(const String& name);
    std::shared_ptr<Preset::PresetFileBase> GetSelectedPresetFile();

    checked_value<uint32_t> GetSelectedCategoryIndex() const { return selectedCategory_; }
    void SelectCategory(checked_value<uint32_t> index) { selectedCategory_ = index; }
    checked_value<uint32_t> GetSelectedPresetIndex() const { return selectedPreset_; }
    void SelectPreset(checked_value<uint32_t> index) { selectedPreset_ = index; }
    String GetSelectedCategory() const;
    String GetSelectedPresetName() const;
    // The selected list entry and the patch name taken from it (a bundle ending cut); both
    // empty while nothing is selected, an unsaved new patch included.
    String GetCurrentPatchEntry() const;
    String GetCurrentPatchName() const;
    String GetSuggestedSaveName();
    String MakeUniqueName(const String& base) const;
    bool PresetExists(const String& name, uint32_t categoryIndex, bool useIndex);

    // A name that stays inside its folder: no "/" or "\\", not "." or "..".
    static bool IsValidPresetName(const String& name);

    // The baseline, the list of categories and the selection the synthesizer
    // remembers.
    void Initialize();
    // Selects without loading; false when the preset is not in the list.
    bool SelectByNames(const String& categoryName, const String& presetName);
    // False, before anything changes, when nothing loadable is selected; false
    // also when applying fails (the bracket is closed then too).
    bool LoadSelectedPreset();
    // Default values under a new unique name, unsaved.
    void NewPatch();
    // Over the preset of that name in the category, else as a new bundle.
    bool SavePreset(const String& name, uint32_t categoryIndex, bool useIndex);
    // False for a read-only preset, before anything changes.
    bool SaveOverSelected();
    bool SaveAsNew(const checked_value<String>& name = {});
    void SetSnapshotMarker(const checked_value<int32_t>& marker);
    checked_value<int32_t> GetSnapshotMarker() const { return snapshotMarker_; }
    std::map<String, bool> GetBaselineCategories() const;
    const std::shared_ptr<Preset::PresetFileBase>& GetBaseline() const { return baseline_; }
    const std::shared_ptr<Preset::PresetFileBase>& GetNewPatch() const { return newPatch_; }

    // Selection moves that load what they select.
    bool SelectByIndices(checked_value<uint32_t> category, checked_value<uint32_t> preset);
    void BrowseCategory(checked_value<uint32_t> category);
    void SelectAndLoadByNames(const checked_value<String>& categoryName, const checked_value<String>& presetName);
    // Across categories, at most one round of them.
    bool NextPreset();
    bool PreviousPreset();
    bool RandomPreset();
    // The selection the synthesizer remembers, without loading.
    void SyncSelectionFromElement();
    bool DeleteSelectedPreset(bool& loadedNext);
    // Copies a bundle into "Imported" and loads it: a bundle folder, or a patch's content file
    // (in a "*.vesk" bundle folder the patch takes the bundle's name, else the file's).
    bool ImportPatch(const String& path);

    // The current sound as a bundle at path, with copies of its samples. Over an existing
    // bundle only: false, writing nothing, where a file or another folder is in the way; false
    // also when the bundle or its content file cannot be written.
    bool ExportPatch(const String& path);
    // A folder holding a patch's content file or the bundle marker files.
    static bool IsBundleFolder(const String& folder);

    // The library shipped beside the plug-in, used when no library is set or found.
    String GetFactoryLibraryFolder() const { return factoryLibrary_; }
    void SetFactoryLibraryFolder(const String& folder) { factoryLibrary_ = folder; }
    // The current contents (which become the baseline) as the bundle's content file.
    bool SaveFileIntoBundle(Preset::PresetFileBase& file, const String& bundleFolder);

    // An empty bundle: its "Contents" files, and "Desktop.ini" when
    // "InstallPath" is set and none exists. False when a step fails.
    bool CreateBundle(const String& bundleFolder, const String& contentsFolder);
    // The text's bytes and nothing else, through a temporary file beside the
    // target; false on a file error, which leaves an earlier file as it was.
    static bool WriteTextFile(const String& path, const String& text);
    // Through a temporary file beside the destination, so that a failed copy
    // leaves no partial file. Reports nothing.
    static void CopyFile(const String& source, const String& destination);
    // The known files, the samples, the preset's own file, then the folder.
    // Throws Util::Exception::FileIO; what was removed stays removed.
    static void RemoveBundle(const String& bundleFolder, Preset::PresetFileBase& file);

private:
    void EnsureBaseline();
    // Clears the marker, closes the bracket, tells the listeners.
    void FinishPresetChange();
    // A category's folder that exists, as the native folder form; empty when
    // there is none, so nothing is made or removed relative to the current folder.
    String ExistingCategoryFolder();
    // Moves through the categories in one direction until a list is not empty,
    // at most once round.
    void StepCategory(bool forward);
    // The category of that name, listed, when there is one; then the preset of
    // that name, or none.
    void SelectNamed(const String& categoryName, const String& presetName);

    String DefaultLibrary() const;
    String DefaultSubPath() const;
    String LibraryChild(const char* name);

    DSP::DSPSetBase* dspSet_;
    Util::ConfigFile* editorSettings_;
    std::unique_ptr<PresetSynth> synth_;
    std::shared_ptr<Preset::PresetFileBase> baseline_;
    std::shared_ptr<Preset::PresetFileBase> newPatch_;
    String libraryFolder_;
    String factoryLibrary_;
    String patchesFolder_;
    String samplesFolder_;
    String subPath_;
    std::vector<String> categories_;
    std::vector<String> presets_;
    std::map<String, std::shared_ptr<Preset::PresetFileBase>> presetFiles_;
    checked_value<uint32_t> selectedCategory_;
    checked_value<uint32_t> selectedPreset_;
    checked_value<int32_t> snapshotMarker_;
    std::unique_ptr<Util::RandGenerator> random_;
};

} // namespace UI
