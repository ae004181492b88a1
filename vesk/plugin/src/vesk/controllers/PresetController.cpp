/*
 * Finds the library's folders, lists its categories and presets, and opens preset files on demand.
 * The patches and samples folders are looked up below the library folder and cached, so
 * SetLibraryFolder empties both caches before it reads the lists again. The selection is held as
 * indices into the two lists, which is why SortPresets and RescanLibrary look the selected name up
 * again after a change, and why readers test an index against the list's size first. Opened files
 * are kept by name in a map that is emptied when the preset list is read from disk.
 */
#include "vesk/controllers/PresetController.h"

#include "vesk/synth/PresetSynthEngine.h"
#include "vesk/synth/ShippedFolders.h"

#include "plugincore/preset/PresetDSPSetInterface.h"
#include "plugincore/preset/PresetFileBase.h"
#include "plugincore/preset/PresetFileFactoryBase.h"

#include "dsp/element/DSPSet.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/SpecialFolders.h"
#include "kvbase/util/vecmath/UniformRandom.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace UI {

namespace {

const char* const kBundleExtension = ".vesk";
const char* const kContentName = "Content.veskpatch";

// An empty path and a file-system error both count as no folder, so callers can go on to the next
// candidate without catching anything.
bool FolderExists(const String& path)
{
    try {
        return !path.IsEmpty() && Util::Dir::Exists(path);
    } catch (const Exception::Base&) {
        return false;
    }
}

// By the lower-cased names; names equal that way keep their order.
void SortIgnoringCase(std::vector<String>& names)
{
    // The index is the second part of the key: names equal in lower case are ordered by it, which
    // keeps their order although std::sort is not stable. "Bass", "amp", "AMP" become (bass, 0),
    // (amp, 1), (amp, 2) and come out as "amp", "AMP", "Bass".
    std::vector<std::pair<String, size_t>> keyed;
    keyed.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        keyed.emplace_back(names[i].ToLower(), i);
    std::sort(keyed.begin(), keyed.end());
    std::vector<String> sorted;
    sorted.reserve(names.size());
    for (const auto& entry : keyed)
        sorted.push_back(names[entry.second]);
    names = std::move(sorted);
}

bool EqualIgnoringCase(const String& a, const String& b)
{
    return a.ToLower() == b.ToLower();
}

} // namespace

// The transform goes to the engine made here and is not kept; the controller reaches that engine
// through the PresetSynth interface.
PresetController::PresetController(DSP::DSPSetBase* dspSet, DSP::VeskTransform* transform,
                                   Util::ConfigFile* editorSettings, Preset::PresetFileFactoryBase* factory)
    : PresetController(dspSet, editorSettings, factory, std::make_unique<PresetSynthEngine>(dspSet, transform))
{
}

PresetController::PresetController(DSP::DSPSetBase* dspSet, Util::ConfigFile* editorSettings,
                                   Preset::PresetFileFactoryBase* factory, std::unique_ptr<PresetSynth> synth)
    : PresetHubBase(factory, dspSet ? dspSet->GetPresetInterface() : nullptr), dspSet_(dspSet),
      editorSettings_(editorSettings), synth_(std::move(synth)),
      factoryLibrary_(DSP::Vesk::FindShippedFolder("Vesk 2 Library")),
      random_(std::make_unique<Util::RandGenerator>(std::make_pair(0.0f, 1.0f)))
{
    // Without an element the lookup is left to the first call of a getter. The shipped folder is
    // already set at this point, so GetLibraryFolder below can fall back to it.
    if (!synth_->HasElement())
        return;
    const String library = GetLibraryFolder();
    synth_->SetLibraryFolder(library.IsEmpty() ? library : Util::Path::ToNativeFolder(library));
    synth_->SetLibrarySubPath(Util::Path::ToNativeFolder(GetLibrarySubPath()));
}

PresetController::~PresetController()
{
    // Names are stored rather than indices, since an index means nothing once the lists are read
    // again. With nothing selected, or an index past its list, the value stored earlier stays.
    if (!editorSettings_)
        return;
    if (selectedPreset_ && *selectedPreset_ < presets_.size())
        editorSettings_->SetString(String("PresetLastSelected"), presets_[*selectedPreset_]);
    if (selectedCategory_ && *selectedCategory_ < categories_.size())
        editorSettings_->SetString(String("CategoryLastSelected"), categories_[*selectedCategory_]);
}

std::map<String, bool> PresetController::GetCategoryMap() const
{
    std::map<String, bool> categories;
    for (const char* name :
         {"Global", "EffectCanopy", "VeskElement", "PreviewElement", "MaximizerElement", "SpectrumMeterElement"})
        categories[String(name)] = true;
    return categories;
}

String PresetController::DefaultLibrary() const
{
    return Util::Path::ToNativeFolder(Util::SpecialFolders::GetDocuments()) + "Tolvane/Vesk 2/Vesk 2 Library";
}

String PresetController::DefaultSubPath() const
{
    return Util::Path::ToNativeFolder(Util::SpecialFolders::GetAppData()) + "Tolvane/Vesk 2/Sub";
}

// Tries the folder from the settings, then the default one in the documents folder, then the
// shipped library, and caches the first that exists. When none does, the member stays empty and
// the next call searches again.
String PresetController::GetLibraryFolder()
{
    if (!libraryFolder_.IsEmpty())
        return libraryFolder_;
    const String fallback = DefaultLibrary();
    const String library = editorSettings_ ? editorSettings_->GetString(String("Library"), fallback) : fallback;
    // The path is recorded before it is known whether its folder exists, and before a fallback is
    // taken; a value already stored is kept.
    if (editorSettings_ && editorSettings_->GetString(String("OriginalLibrary"), String()).IsEmpty())
        editorSettings_->SetString(String("OriginalLibrary"), library);
    if (FolderExists(library))
        libraryFolder_ = Util::Path::AsFolder(library);
    else if (FolderExists(fallback))
        libraryFolder_ = Util::Path::AsFolder(fallback);
    else if (FolderExists(factoryLibrary_))
        libraryFolder_ = Util::Path::AsFolder(factoryLibrary_);
    return libraryFolder_;
}

// Without a sub-folder of that name the library folder itself is the answer, so a library that has
// no "Patches" folder is listed from its root.
String PresetController::LibraryChild(const char* name)
{
    const String library = GetLibraryFolder();
    if (library.IsEmpty())
        return String();
    const String candidate = Util::Path::ToNativeFolder(library) + name;
    return FolderExists(candidate) ? Util::Path::AsFolder(candidate) : library;
}

String PresetController::GetPatchesFolder()
{
    // The cached value may be the library folder itself, taken because "Patches" did not exist at
    // the time; it then holds until SetLibraryFolder empties the cache. The samples folder works
    // the same way.
    if (patchesFolder_.IsEmpty())
        patchesFolder_ = LibraryChild("Patches");
    return patchesFolder_;
}

String PresetController::GetSamplesFolder()
{
    if (samplesFolder_.IsEmpty())
        samplesFolder_ = LibraryChild("Samples");
    return samplesFolder_;
}

// Prefers the configured folder, then "Sub" inside the samples folder. Unlike the library folder,
// the result may name a folder that does not exist: the configured path is the last resort and is
// cached too, so the search is not repeated while it is held.
String PresetController::GetLibrarySubPath()
{
    if (!subPath_.IsEmpty())
        return subPath_;
    const String fallback = DefaultSubPath();
    const String sub = Util::Path::AsFolder(editorSettings_ ? editorSettings_->GetString(String("SubPath"), fallback)
                                                            : fallback);
    if (FolderExists(sub)) {
        subPath_ = sub;
    } else if (const String samples = GetSamplesFolder(); !samples.IsEmpty()) {
        const String inSamples = Util::Path::ToNativeFolder(samples) + "Sub";
        if (FolderExists(inSamples))
            subPath_ = Util::Path::AsFolder(inSamples);
    }
    if (subPath_.IsEmpty())
        subPath_ = sub;
    return subPath_;
}

String PresetController::GetOriginalLibraryFolder() const
{
    const String original = editorSettings_ ? editorSettings_->GetString(String("OriginalLibrary"), String())
                                            : String();
    return Util::Path::AsFolder(original);
}

// The path is taken as given, without a test that the folder exists. Listeners are told last, when
// the folders and lists already belong to the new library.
void PresetController::SetLibraryFolder(const String& path)
{
    if (path.IsEmpty())
        return;
    const String native = Util::Path::ToNativeFolder(path);
    libraryFolder_ = Util::Path::AsFolder(native);
    if (editorSettings_)
        editorSettings_->SetString(String("Library"), native);
    synth_->SetLibraryFolder(native);
    // Both caches point into the old library. They have to be empty before the getters run, or the
    // rescan below would list the old folders.
    patchesFolder_ = String();
    samplesFolder_ = String();
    GetPatchesFolder();
    GetSamplesFolder();
    // This selects the first category, so the refresh that follows reads that category's presets.
    RescanCategories();
    RefreshPresetList({});
    LibraryChanged();
}

String PresetController::GetCategoryFolder(uint32_t index, bool useIndex)
{
    if (!useIndex) {
        if (!selectedCategory_)
            return GetPatchesFolder();
        index = *selectedCategory_;
    }
    if (index >= categories_.size())
        return GetPatchesFolder();
    const String folder = Util::Path::ToNativeFolder(GetPatchesFolder()) + categories_[index];
    // A listed category whose folder is gone gives an empty string, not the patches folder, so
    // that callers stop instead of working on the parent.
    return FolderExists(folder) ? Util::Path::AsFolder(folder) : String();
}

std::vector<String> PresetController::ListEntries(const String& folder)
{
    std::vector<String> names;
    Util::Dir::ListFolders(folder, names, String("*"));
    // Sorted before the ending is cut, so the order follows the folder names on disk. Categories
    // and presets share this listing: a folder without the ending is listed too, under its whole
    // name.
    SortIgnoringCase(names);
    // Only the bundle extension goes: a category "Drums.Old" keeps its name.
    for (String& name : names)
        if (name.EndsWith(String(kBundleExtension)))
            name = name.Left(name.Length() - String(kBundleExtension).Length());
    return names;
}

// Leaves the first category selected, or none when the list is empty or cannot be read. A caller
// that wants to keep its selection has to save it first, as RescanLibrary does. The preset list is
// not touched.
void PresetController::RescanCategories()
{
    categories_.clear();
    try {
        const String patches = GetPatchesFolder();
        if (!patches.IsEmpty())
            categories_ = ListEntries(patches);
    } catch (const Exception::Base&) {
        categories_.clear();
    }
    selectedCategory_ = categories_.empty() ? checked_value<uint32_t>() : checked_value<uint32_t>(0u);
}

void PresetController::RescanLibrary()
{
    // Both names are copied before the lists are rebuilt, because the indices refer to the old
    // lists.
    const checked_value<String> category = selectedCategory_ && *selectedCategory_ < categories_.size()
                                               ? checked_value<String>(categories_[*selectedCategory_])
                                               : checked_value<String>();
    const checked_value<String> preset = selectedPreset_ && *selectedPreset_ < presets_.size()
                                             ? checked_value<String>(presets_[*selectedPreset_])
                                             : checked_value<String>();
    RescanCategories();
    // Drops the first category, which the rescan has just selected, so that a vanished category
    // leaves none selected instead of a different one.
    selectedCategory_ = {};
    if (category) {
        const auto found = std::find(categories_.begin(), categories_.end(), *category);
        if (found != categories_.end())
            selectedCategory_ = static_cast<uint32_t>(found - categories_.begin());
    }
    // Needs the category restored above, as it reads the selected one; with none selected it reads
    // the patches folder itself.
    RefreshPresetList({});
    selectedPreset_ = {};
    // The preset is looked up only when its category was found again or none was selected before.
    // If "Bass" with its preset "Deep" is gone, a "Deep" directly in the patches folder must not
    // be taken for it.
    if (preset && (selectedCategory_ || !category)) {
        const auto found = std::find(presets_.begin(), presets_.end(), *preset);
        if (found != presets_.end())
            selectedPreset_ = static_cast<uint32_t>(found - presets_.begin());
    }
}

// Given names replace the list as they are, unsorted, and the opened files stay. The selected
// index is left alone in either case.
void PresetController::RefreshPresetList(const std::vector<String>& names, checked_value<uint32_t> category)
{
    presets_.clear();
    if (!names.empty()) {
        presets_ = names;
        return;
    }
    // The map is keyed by preset name alone, so a file kept from another category would answer for
    // a preset of the same name in this one.
    presetFiles_.clear();
    try {
        const String folder = category ? GetCategoryFolder(*category, true) : GetCategoryFolder();
        if (!folder.IsEmpty())
            presets_ = ListEntries(folder);
    } catch (const Exception::Base&) {
        presets_.clear();
    }
}

// A missing folder or a file-system error leaves the caller's list as it was. An index past the
// categories lists the patches folder.
void PresetController::ListCategoryPresets(std::vector<String>& out, uint32_t categoryIndex)
{
    try {
        const String folder = GetCategoryFolder(categoryIndex, true);
        if (!folder.IsEmpty())
            out = ListEntries(folder);
    } catch (const Exception::Base&) {
    }
}

void PresetController::SortPresets()
{
    // Only with a selected preset whose file opens.
    if (!selectedPreset_ || *selectedPreset_ >= presets_.size() || !GetSelectedPresetFile())
        return;
    // A copy, since sorting moves the entries under the index. The name is still in the list
    // afterwards, so the search below finds it: with "b", "a" and index 0 the new index is 1.
    const String selected = presets_[*selectedPreset_];
    SortIgnoringCase(presets_);
    selectedPreset_ = static_cast<uint32_t>(std::find(presets_.begin(), presets_.end(), selected) - presets_.begin());
}

String PresetController::FindContentFile(const String& bundleFolder)
{
    std::vector<String> files;
    try {
        Util::Dir::ListFiles(bundleFolder, files, String("*.veskpatch"));
    } catch (const Exception::Base&) {
        return String();
    }
    // The listing's pattern ignores letter case; the content file's extension is matched exactly.
    const auto found = std::find_if(files.begin(), files.end(),
                                    [](const String& name) { return name.EndsWith(String(".veskpatch")); });
    // The listing gives bare file names, hence the folder put in front of the match.
    return found == files.end() ? String() : Util::Path::ToNativeFolder(bundleFolder) + *found;
}

// Reads the file from disk even when the map already holds one, and replaces that entry;
// GetSelectedPresetFile is the one that asks the map first.
std::shared_ptr<Preset::PresetFileBase> PresetController::OpenPresetFile(const String& name)
{
    // Without its category's folder the bundle would be looked for relative to
    // the current folder.
    const String category = GetCategoryFolder();
    if (category.IsEmpty())
        return nullptr;
    // A name with a separator could lead out of the category's folder.
    if (!IsValidPresetName(name))
        return nullptr;
    const String bundle = Util::Path::ToNativeFolder(category) + name + kBundleExtension + "/";
    // The usual content name is tried first; the bundle is searched for another ".veskpatch" file
    // only when that one is absent.
    String content = bundle + kContentName;
    if (!Util::File::Exists(content))
        content = FindContentFile(bundle);
    if (content.IsEmpty() || !Util::File::Exists(content))
        return nullptr;
    std::shared_ptr<Preset::PresetFileBase> file = GetFactory()->CreatePresetFile();
    // The element reads state as a preset's while the file loads, and gets its
    // own mode back however the load ends.
    const PresetSynth::LoadMode previous = synth_->GetLoadMode();
    synth_->SetLoadMode({0, true});
    try {
        file->Load(content);
    } catch (const Exception::Base&) {
        synth_->SetLoadMode(previous);
        return nullptr;
    } catch (const std::exception&) {
        synth_->SetLoadMode(previous);
        return nullptr;
    }
    // Reached only after a successful load, so a failure is not remembered and the next request
    // tries the disk again.
    presetFiles_[name] = file;
    synth_->SetLoadMode(previous);
    return file;
}

std::shared_ptr<Preset::PresetFileBase> PresetController::GetSelectedPresetFile()
{
    // No selection stands for the unsaved new patch, which is null until one has been made; an
    // index past the list gives null.
    if (!selectedPreset_)
        return newPatch_;
    if (*selectedPreset_ >= presets_.size())
        return nullptr;
    const String& name = presets_[*selectedPreset_];
    const auto found = presetFiles_.find(name);
    return found != presetFiles_.end() && found->second ? found->second : OpenPresetFile(name);
}

String PresetController::GetSelectedCategory() const
{
    if (!selectedCategory_ || *selectedCategory_ >= categories_.size())
        return String("(Uncategorized)");
    return categories_[*selectedCategory_];
}

String PresetController::GetSelectedPresetName() const
{
    // The empty base yields "New Patch", or "New Patch(1)" when that name is listed.
    if (!selectedPreset_ || *selectedPreset_ >= presets_.size())
        return MakeUniqueName(String());
    return presets_[*selectedPreset_];
}

String PresetController::GetCurrentPatchEntry() const
{
    if (!selectedPreset_ || *selectedPreset_ >= presets_.size())
        return String();
    return presets_[*selectedPreset_];
}

String PresetController::GetCurrentPatchName() const
{
    const String entry = GetCurrentPatchEntry();
    const String ending(kBundleExtension);
    // The ending is cut only when something remains before it; an entry that is just ".vesk" is
    // returned whole.
    if (entry.Length() > ending.Length() && entry.EndsWith(ending))
        return entry.Left(entry.Length() - ending.Length());
    return entry;
}

String PresetController::GetSuggestedSaveName()
{
    const String name = GetSelectedPresetName();
    if (!selectedPreset_ || *selectedPreset_ >= presets_.size())
        return name;
    const std::shared_ptr<Preset::PresetFileBase> file = GetSelectedPresetFile();
    // A preset "Lead" whose file reports the type "Vesk" is suggested as "Lead-Vesk2". If the file
    // does not open, the plain name is used.
    return file && file->GetFileType() == "Vesk" ? name + "-Vesk2" : name;
}

// Compares with the preset list in memory, not with the disk, and ignores letter case. With "Lead"
// and "lead(1)" listed, the base " Lead " is trimmed, "Lead" and "Lead(1)" are taken, and the
// result is "Lead(2)".
String PresetController::MakeUniqueName(const String& base) const
{
    String stem = base.Trimmed();
    if (stem.IsEmpty())
        stem = String("New Patch");
    const auto taken = [this](const String& candidate) {
        return std::any_of(presets_.begin(), presets_.end(),
                           [&](const String& preset) { return EqualIgnoringCase(preset, candidate); });
    };
    String candidate = stem;
    for (uint32_t n = 1; taken(candidate); ++n)
        candidate = stem + "(" + String::NumberUnsigned(n) + ")";
    return candidate;
}

bool PresetController::PresetExists(const String& name, uint32_t categoryIndex, bool useIndex)
{
    // Where SavePreset writes: the given category, else the selected one; with neither it
    // writes nothing.
    const checked_value<uint32_t> category = useIndex ? checked_value<uint32_t>(categoryIndex) : selectedCategory_;
    if (!category || *category >= categories_.size() || !IsValidPresetName(name))
        return false;
    // Asks the disk rather than the preset list, which may belong to another category or hold
    // names handed to RefreshPresetList.
    const String folder = Util::Path::AsFolder(Util::Path::ToNativeFolder(GetPatchesFolder()) + categories_[*category]);
    return FolderExists(Util::Path::ToNativeFolder(folder) + name + kBundleExtension);
}

} // namespace UI
