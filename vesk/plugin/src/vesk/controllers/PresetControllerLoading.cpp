/*
 * Loads, creates, saves and exports presets, keeping the listed presets, the selected indices and
 * the names held by the synth in step. A load merges the chosen file with the baseline contents
 * and applies the result between BeginPresetChange and EndPresetChange, a bracket that has to be
 * closed on failure as well as on success. A save captures the state of the DSP and writes it as a
 * content file inside a bundle folder. The baseline is shared by both directions: it starts as
 * defaults, but a save replaces its contents with the captured state. Selections are indices, so
 * they mean something only against the current lists.
 */
#include "vesk/controllers/PresetController.h"

#include "plugincore/preset/PresetDSPInterfaceBase.h"
#include "plugincore/preset/PresetFileBase.h"
#include "plugincore/preset/PresetFileFactoryBase.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"

#include <algorithm>
#include <exception>

namespace UI {

namespace {

const char* const kBundleExtension = ".vesk";
const char* const kContentName = "Content";
const char* const kContentExtension = ".veskpatch";

// The contents of every element, unfiltered. A capture whose state changed
// size while it was written leaves that entry empty; the rest still counts.
Preset::PresetContents Capture(Preset::PresetDSPInterfaceBase* dsp)
{
    Preset::PresetContents contents;
    if (dsp)
        (void)dsp->CaptureContents(contents);
    return contents;
}

} // namespace

// Creates the baseline on first use and then leaves it alone, so a later call does not bring the
// defaults back after a save has replaced the contents. Call it before dereferencing baseline_.
void PresetController::EnsureBaseline()
{
    if (baseline_)
        return;
    baseline_ = GetFactory()->CreatePresetFile();
    baseline_->ResetToDefaults();
}

std::map<String, bool> PresetController::GetBaselineCategories() const
{
    return baseline_ ? baseline_->GetContents().categories : std::map<String, bool>();
}

// An empty folder stays empty instead of going through ToNativeFolder, because callers test
// IsEmpty to learn that there is no category folder to work in.
String PresetController::ExistingCategoryFolder()
{
    const String folder = GetCategoryFolder();
    return folder.IsEmpty() ? folder : Util::Path::ToNativeFolder(folder);
}

// Selects what the synth already names and loads nothing, so the synth's current state survives.
// The rescan comes first because SelectByNames searches categories_. If either name is missing,
// only the preset list is filled.
void PresetController::Initialize()
{
    EnsureBaseline();
    RescanCategories();
    const checked_value<String> category = synth_->GetPresetCategory();
    const checked_value<String> name = synth_->GetPresetName();
    if (category && name)
        SelectByNames(*category, *name);
    else
        RefreshPresetList({});
}

// Moves the selection to a preset without loading it. An unknown category leaves the current list
// in place, and the preset is still looked up there; an unknown preset returns false and leaves
// the synth's preset name unchanged.
bool PresetController::SelectByNames(const String& categoryName, const String& presetName)
{
    const auto category = std::find(categories_.begin(), categories_.end(), categoryName);
    if (category != categories_.end()) {
        selectedCategory_ = static_cast<uint32_t>(category - categories_.begin());
        RefreshPresetList({});
    }
    const auto preset = std::find(presets_.begin(), presets_.end(), presetName);
    if (preset == presets_.end())
        return false;
    // The old index is kept so that SelectionChanged fires only when the index really moves, while
    // the synth gets the name either way.
    const checked_value<uint32_t> before = selectedPreset_;
    selectedPreset_ = static_cast<uint32_t>(preset - presets_.begin());
    synth_->SetPresetName(presetName);
    if (before != selectedPreset_)
        SelectionChanged();
    return true;
}

// Closes the bracket after a successful load or new patch. The snapshot marker belongs to the
// state just replaced, so it is dropped first, and listeners hear of that only if a marker was
// set. Failure paths call EndPresetChange alone and send none of these notifications.
void PresetController::FinishPresetChange()
{
    if (snapshotMarker_) {
        snapshotMarker_ = {};
        SnapshotMarkerChanged();
    }
    synth_->EndPresetChange();
    PresetChanged();
    SelectionChanged();
}

bool PresetController::LoadSelectedPreset()
{
    // These checks run before BeginPresetChange, so returning here needs no matching
    // EndPresetChange.
    if (!selectedPreset_ || *selectedPreset_ >= presets_.size())
        return false;
    const std::shared_ptr<Preset::PresetFileBase> file = GetSelectedPresetFile();
    if (!file)
        return false;
    EnsureBaseline();
    synth_->BeginPresetChange();
    // A damaged state makes an element's reader throw: the output must not stay
    // muted and the elements suspended, so the bracket closes on that way out too.
    try {
        const String name = presets_[*selectedPreset_];
        const String category = ExistingCategoryFolder();
        // The pieces are joined without a separator, so the category folder has to end in one:
        // "/P/Bass/" and "Growl" give "/P/Bass/Growl.vesk/Samples/". When that folder does not
        // exist an empty value is passed, which keeps the previous preset's folder from staying in
        // force.
        const String samples = category + name + kBundleExtension + "/Samples/";
        synth_->SetPresetSamplesFolder(!category.IsEmpty() && Util::Dir::Exists(samples)
                                           ? checked_value<String>(samples)
                                           : checked_value<String>());
        Preset::PresetContents merged;
        file->MergeInto(merged, baseline_->GetContents(), Preset::PresetDSPInterfaceBase::kMergeByCategory);
        Load(file, merged);
        synth_->SetPresetName(name);
        synth_->SetPresetCategory(selectedCategory_ && *selectedCategory_ < categories_.size()
                                      ? checked_value<String>(categories_[*selectedCategory_])
                                      : checked_value<String>());
        synth_->RequestSettle();
        // Reached only once Load has succeeded: the loaded file takes the place of the unsaved
        // patch.
        newPatch_ = nullptr;
    } catch (const Exception::Base&) {
        synth_->EndPresetChange();
        return false;
    } catch (const std::exception&) {
        synth_->EndPresetChange();
        return false;
    }
    FinishPresetChange();
    return true;
}

// Builds a patch from defaults and loads it without writing to disk. Its file name is the fixed
// "Content", so the unique name is given to the synth instead. The preset selection is cleared
// because no listed preset matches the patch, while the category stays selected.
void PresetController::NewPatch()
{
    EnsureBaseline();
    synth_->BeginPresetChange();
    try {
        newPatch_ = GetFactory()->CreatePresetFile();
        const String name = MakeUniqueName(String());
        newPatch_->ResetToDefaults();
        newPatch_->SetExtension(String(kContentExtension));
        newPatch_->SetName(String(kContentName));
        newPatch_->GetContents().categories = GetBaselineCategories();
        synth_->SetPresetName(name);
        selectedPreset_ = {};
        Load(newPatch_, newPatch_->GetContents());
        if (selectedCategory_ && *selectedCategory_ < categories_.size())
            synth_->SetPresetCategory(categories_[*selectedCategory_]);
        synth_->RequestSettle();
    } catch (const Exception::Base&) {
        synth_->EndPresetChange();
        return;
    } catch (const std::exception&) {
        synth_->EndPresetChange();
        return;
    }
    FinishPresetChange();
}

// Chooses between overwriting and creating by looking the name up in the target category.
// categoryIndex counts only when useIndex is true; otherwise the selected category is used.
bool PresetController::SavePreset(const String& name, uint32_t categoryIndex, bool useIndex)
{
    if (!IsValidPresetName(name))
        return false;
    if (useIndex)
        selectedCategory_ = categoryIndex;
    if (!selectedCategory_ || *selectedCategory_ >= categories_.size())
        return false;
    synth_->SetPresetCategory(categories_[*selectedCategory_]);
    synth_->SetPresetName(name);
    // The list may still show another category that was being browsed, so it is rebuilt before the
    // search; a match there would lead to overwriting the wrong preset.
    RefreshPresetList({});
    const auto found = std::find(presets_.begin(), presets_.end(), name);
    if (found == presets_.end())
        return SaveAsNew(name);
    selectedPreset_ = static_cast<uint32_t>(found - presets_.begin());
    return SaveOverSelected();
}

bool PresetController::SaveOverSelected()
{
    const std::shared_ptr<Preset::PresetFileBase> file = GetSelectedPresetFile();
    if (!file)
        return false;
    // A preset marked read-only is never overwritten; the user saves it under
    // another name. Refused before anything changes in memory.
    if (file->GetFileProperty(String("ReadOnly")) == "1")
        return false;
    EnsureBaseline();
    baseline_->GetContents() = Capture(GetDSPInterface());

    Preset::PresetContents& contents = file->GetContents();
    // The preset's own category flags are set aside because the merge has to see the baseline's
    // flags, and the move below replaces the whole contents. They go back afterwards, so saving
    // does not alter which categories the preset is marked with.
    std::map<String, bool> own = contents.categories;
    contents.categories = baseline_->GetContents().categories;
    Preset::PresetContents merged;
    baseline_->MergeInto(merged, contents, Preset::PresetDSPInterfaceBase::kMergeByCategory);
    contents = std::move(merged);
    contents.categories = std::move(own);

    file->StampLastModified();
    file->SetFromLegacy(false);
    try {
        file->SaveInPlace(true);
    } catch (const Util::Exception::FileIO&) {
        return false;
    }
    return true;
}

// Writes a new bundle and then lists it. A null or empty name is replaced by a generated one. The
// folders come first, and the file is written only if they could be made; presetFiles_ and
// presets_ change after both succeed, so a failed save adds no entry.
bool PresetController::SaveAsNew(const checked_value<String>& name)
{
    const String n = name && !name->IsEmpty() ? *name : MakeUniqueName(String());
    if (!IsValidPresetName(n))
        return false;
    const String category = ExistingCategoryFolder();
    if (category.IsEmpty())
        return false;
    const String bundle = Util::Path::AsFolder(category + n + kBundleExtension);
    const String contentsFolder = Util::Path::AsFolder(bundle + "Contents/");
    const std::shared_ptr<Preset::PresetFileBase> file = GetFactory()->CreatePresetFile();
    if (!CreateBundle(bundle, contentsFolder) || !SaveFileIntoBundle(*file, bundle))
        return false;
    presetFiles_[n] = file;
    presets_.push_back(n);
    selectedPreset_ = static_cast<uint32_t>(presets_.size() - 1);
    SortPresets();
    SelectByNames(GetSelectedCategory(), name.ValueOr(String()));
    return true;
}

// Fills the file from the DSP and writes it at the top of the bundle as "Content.veskpatch". Name
// and extension must be set before SaveAs, which receives only the folder. SaveAsNew and
// ExportPatch both write through here.
bool PresetController::SaveFileIntoBundle(Preset::PresetFileBase& file, const String& bundleFolder)
{
    try {
        EnsureBaseline();
        baseline_->GetContents() = Capture(GetDSPInterface());
        file.GetContents() = Capture(GetDSPInterface());
        file.SetExtension(String(kContentExtension));
        file.SetName(String(kContentName));
        file.GetContents().categories = baseline_->GetContents().categories;
        file.SetFromLegacy(false);
        file.SaveAs(bundleFolder, true);
    } catch (const Exception::Base&) {
        return false;
    }
    return true;
}

void PresetController::SetSnapshotMarker(const checked_value<int32_t>& marker)
{
    if (marker == snapshotMarker_)
        return;
    snapshotMarker_ = marker;
    SnapshotMarkerChanged();
}

bool PresetController::ExportPatch(const String& path)
{
    if (path.IsEmpty())
        return false;
    try {
        const String native = Util::Path::ToNative(path);
        const String bundle = Util::Path::AsFolder(native);
        // Only a bundle is replaced: never a file, nor a folder of something else.
        if (Util::File::Exists(native) && !Util::Dir::Exists(native))
            return false;
        if (Util::Dir::Exists(native) && !IsBundleFolder(bundle))
            return false;
        // A fresh file object is used, so exporting leaves the preset list and the selection as
        // they were.
        const std::shared_ptr<Preset::PresetFileBase> file = GetFactory()->CreatePresetFile();
        if (!CreateBundle(bundle, Util::Path::AsFolder(native + "/Contents/")) || !SaveFileIntoBundle(*file, bundle))
            return false;
        const String samples = native + "/Samples/";
        Util::Dir::Create(samples, true);
        // A sample that cannot be copied is skipped; two pools' samples of one
        // name end as one file, the later pool's.
        for (uint32_t pool = 0; pool < 4; ++pool) {
            const String sample = synth_->GetPoolFilePath(pool);
            if (sample.IsEmpty())
                continue;
            const String source = Util::Path::Normalize(sample);
            CopyFile(source, samples + Util::Path::GetFileName(source));
        }
    } catch (const Exception::Base&) {
        return false;
    }
    return true;
}

} // namespace UI
