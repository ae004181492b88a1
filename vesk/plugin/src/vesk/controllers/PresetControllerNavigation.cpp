/*
 * Moves through the preset lists and keeps the selection valid while bundles are deleted or
 * imported. The stepping and random methods only work out a category and preset index, then hand
 * over to LoadSelectedPreset, whose result they return. Indices refer to whatever presets_
 * currently holds, so a category must be listed before a preset in it is chosen. Deleting and
 * importing change the disk first and the lists afterwards, so a file error leaves the lists as
 * they were.
 */
#include "vesk/controllers/PresetController.h"

#include "plugincore/preset/PresetFileBase.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/vecmath/UniformRandom.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace UI {

namespace {

const char* const kBundleExtension = ".vesk";
const char* const kContentName = "Content.veskpatch";

// Half away from zero; r × (count − 1) is never negative.
uint32_t Scaled(float r, size_t count)
{
    return static_cast<uint32_t>(std::lround(double(r) * double(count - 1)));
}

// Only plain files: a link in an imported bundle could copy any file it names.
bool IsRegularFile(const String& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(std::filesystem::path(path.CStr()), error).type() ==
           std::filesystem::file_type::regular;
}

} // namespace

// The preset index is checked against the list as it stands, with no refresh here, so the caller
// must already have listed that category. A null preset passes the check and clears the selection,
// and the load then returns false.
bool PresetController::SelectByIndices(checked_value<uint32_t> category, checked_value<uint32_t> preset)
{
    if (preset && *preset >= presets_.size())
        return false;
    selectedCategory_ = category;
    selectedPreset_ = preset;
    return LoadSelectedPreset();
}

void PresetController::BrowseCategory(checked_value<uint32_t> category)
{
    RefreshPresetList({}, category);
}

// Does nothing if the pair is already selected, which avoids reloading the preset over edits made
// since. If the name is not found, SelectNamed leaves no selection and the load stops at its first
// check.
void PresetController::SelectAndLoadByNames(const checked_value<String>& categoryName,
                                            const checked_value<String>& presetName)
{
    if (!categoryName || !presetName)
        return;
    if (*categoryName == GetSelectedCategory() && *presetName == GetSelectedPresetName())
        return;
    SelectNamed(*categoryName, *presetName);
    LoadSelectedPreset();
}

// Unlike SelectByNames, this clears the preset selection when the name is not listed, and it
// neither writes to the synth nor notifies.
void PresetController::SelectNamed(const String& categoryName, const String& presetName)
{
    const auto category = std::find(categories_.begin(), categories_.end(), categoryName);
    if (category != categories_.end()) {
        selectedCategory_ = static_cast<uint32_t>(category - categories_.begin());
        RefreshPresetList({});
    }
    const auto preset = std::find(presets_.begin(), presets_.end(), presetName);
    selectedPreset_ = preset != presets_.end() ? checked_value<uint32_t>(uint32_t(preset - presets_.begin()))
                                               : checked_value<uint32_t>();
}

void PresetController::StepCategory(bool forward)
{
    // Without a selected category the patches folder is listed once; with one,
    // each category at most once, so empty folders everywhere end the walk.
    const size_t count = categories_.size();
    const size_t rounds = selectedCategory_ && count > 0 ? count : 1;
    for (size_t step = 0; step < rounds; ++step) {
        if (selectedCategory_ && count > 0) {
            // The modulo brings an index left over from a longer list back into range. Both
            // directions wrap: with 3 categories, forward from 2 gives 0, and backward from 0
            // gives 3 − 1 = 2.
            const uint32_t index = *selectedCategory_ % uint32_t(count);
            selectedCategory_ = forward ? (index + 1) % uint32_t(count) : (index == 0 ? uint32_t(count) : index) - 1;
        }
        RefreshPresetList({});
        if (!presets_.empty()) {
            // Going forward enters a category at its first preset and going backward at its last,
            // so stepping continues in the same direction across the border.
            selectedPreset_ = forward ? 0u : uint32_t(presets_.size() - 1);
            return;
        }
    }
    selectedPreset_ = {};
}

// With nothing listed and no preset name in the synth there is nothing to step from, which counts
// as success. Past the end of the list the step moves on to another category: with 5 presets and
// index 4, next is 5 and StepCategory takes over.
bool PresetController::NextPreset()
{
    if (presets_.empty() && !synth_->GetPresetName())
        return true;
    const uint32_t next = selectedPreset_.ValueOr(0) + 1;
    if (next < presets_.size())
        selectedPreset_ = next;
    else
        StepCategory(true);
    return LoadSelectedPreset();
}

bool PresetController::PreviousPreset()
{
    if (presets_.empty() && !synth_->GetPresetName())
        return true;
    const uint32_t current = selectedPreset_.ValueOr(0);
    if (current != 0)
        selectedPreset_ = current - 1;
    else
        StepCategory(false);
    return LoadSelectedPreset();
}

bool PresetController::RandomPreset()
{
    const size_t count = categories_.size();
    if (count == 0)
        return false;
    uint32_t c = Scaled(random_->Next(), count);
    BrowseCategory(c);
    // tried starts at 1 because one category has already been listed. With 3 categories at most
    // two more follow, so each is listed once before giving up.
    for (size_t tried = 1; presets_.empty(); ++tried) {
        if (tried >= count)
            return false;
        c = uint32_t((c + 1) % count);
        BrowseCategory(c);
    }
    uint32_t p = Scaled(random_->Next(), presets_.size());
    // Never the current preset again while the category holds another.
    if (selectedCategory_ && selectedPreset_ && *selectedCategory_ == c && *selectedPreset_ == p)
        p = uint32_t((p + 1) % presets_.size());
    return SelectByIndices(c, p);
}

// Follows a change made in the synth itself: the selection is set from its names and nothing is
// loaded, as the synth already holds that state.
void PresetController::SyncSelectionFromElement()
{
    const checked_value<String> category = synth_->GetPresetCategory();
    const checked_value<String> name = synth_->GetPresetName();
    if (category && name)
        SelectNamed(*category, *name);
    else
        selectedPreset_ = {};
    SelectionChanged();
}

// The return value tells whether the preset was deleted, loadedNext whether a neighbour was loaded
// in its place. loadedNext is cleared first so that it is defined on the early returns too.
bool PresetController::DeleteSelectedPreset(bool& loadedNext)
{
    loadedNext = false;
    if (!selectedPreset_ || *selectedPreset_ >= presets_.size())
        return false;
    const std::shared_ptr<Preset::PresetFileBase> file = GetSelectedPresetFile();
    if (!file || file->IsRemoved())
        return false;
    const String category = ExistingCategoryFolder();
    if (category.IsEmpty())
        return false;
    const uint32_t index = *selectedPreset_;
    // A copy, because the entry it comes from is erased below.
    const String name = presets_[index];
    try {
        RemoveBundle(Util::Path::AsFolder(category + name + kBundleExtension), *file);
    } catch (const Util::Exception::FileIO&) {
        return false;
    }
    presetFiles_.erase(name);
    presets_.erase(presets_.begin() + index);
    const size_t left = presets_.size();
    // After the erase the following preset sits at the same index, so that one is selected.
    // Deleting index 2 of 3 leaves 2 presets and min(2, 1) = 1, the new last one. An empty list
    // gives no selection, and the load then returns false.
    selectedPreset_ = left == 0 ? checked_value<uint32_t>()
                                : checked_value<uint32_t>(std::min<uint32_t>(index, uint32_t(left - 1)));
    loadedNext = LoadSelectedPreset();
    SelectionChanged();
    return true;
}

bool PresetController::ImportPatch(const String& path)
{
    if (path.IsEmpty())
        return false;
    // A chosen content file comes in under its bundle's name, or its own outside a bundle.
    String folder = path;
    String chosenContent;
    String bundleName;
    if (IsRegularFile(path)) {
        chosenContent = Util::Path::Normalize(path);
        folder = Util::Path::GetParent(chosenContent);
        const String parentName = Util::Path::GetFileName(folder);
        bundleName = parentName.EndsWith(String(kBundleExtension)) ? parentName
                                                                   : Util::Path::GetBaseName(chosenContent);
    } else {
        bundleName = Util::Path::GetFileName(folder);
    }
    // "Growl.vesk" has 10 characters and the extension 5, which leaves "Growl". The result becomes
    // a folder name, so it must pass the same check as a name typed for saving.
    if (bundleName.EndsWith(String(kBundleExtension)))
        bundleName = bundleName.Left(bundleName.Length() - String(kBundleExtension).Length());
    if (!IsValidPresetName(bundleName))
        return false;
    try {
        const String patches = GetPatchesFolder();
        if (patches.IsEmpty())
            return false;
        String root = Util::Path::ToNative(patches);
        // If the patches folder itself is the current category, the bundle goes straight into it;
        // otherwise it goes into "Imported", which is made on first use.
        if (!Util::Path::IsSame(GetCategoryFolder(), patches)) {
            root += "/Imported";
            if (!Util::Dir::Exists(root))
                Util::Dir::Create(root, true);
        }
        const String target = root + "/" + bundleName + kBundleExtension;
        if (Util::Dir::Exists(Util::Path::AsFolder(target)))
            return false;
        // Found before anything is made, so a failed import leaves no bundle behind.
        const String source = Util::Path::Normalize(folder);
        String content = chosenContent;
        if (content.IsEmpty())
            content = source + "/" + kContentName;
        if (!Util::File::Exists(content))
            content = FindContentFile(source);
        if (content.IsEmpty() || !Util::File::Exists(content))
            return false;
        CreateBundle(Util::Path::AsFolder(target), Util::Path::AsFolder(target + "/Contents/"));
        // Whatever the content file was called, the copy gets the fixed name, which is also the
        // first one looked for when importing a folder.
        CopyFile(content, Util::Path::Normalize(target) + "/" + kContentName);

        // A loose file's neighbours are not its samples; a bundle's "Samples" folder is.
        const String samples = source + "/Samples";
        const bool inBundle = chosenContent.IsEmpty() ||
                              Util::Path::GetFileName(folder).EndsWith(String(kBundleExtension));
        if (inBundle && Util::Dir::Exists(samples)) {
            const String copies = target + "/Samples/";
            Util::Dir::Create(copies, true);
            std::vector<String> names;
            Util::Dir::ListFiles(samples, names);
            for (const String& name : names)
                if (IsRegularFile(samples + "/" + name))
                    CopyFile(samples + "/" + name, copies + name);
        }
    } catch (const Exception::Base&) {
        return false;
    }
    // "Imported" may have just been created, so the categories are rescanned before it is looked
    // up by name. The true returned below reports the copy, not whether the load worked.
    RescanCategories();
    if (!Util::Path::IsSame(GetCategoryFolder(), GetPatchesFolder())) {
        SelectAndLoadByNames(String("Imported"), bundleName);
    }
    return true;
}

} // namespace UI
