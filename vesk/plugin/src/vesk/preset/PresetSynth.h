#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <cstdint>

namespace UI {

// What the preset library asks of the running synthesizer: the preset-change
// bracket, the effects' settling after a load, and the synthesizer element's
// load mode, library folders, pool sample paths and the preset it remembers
// (name, category, the bundle's samples folder). UI thread.
class PresetSynth {
public:
    struct LoadMode {
        uint32_t mode = 0;
        bool loading = false;
    };

    PresetSynth() = default;
    PresetSynth(const PresetSynth&) = delete;
    PresetSynth& operator=(const PresetSynth&) = delete;
    virtual ~PresetSynth() = default;

    // Without the synthesizer element the element operations do nothing.
    virtual bool HasElement() const = 0;

    virtual void BeginPresetChange() = 0;
    virtual void EndPresetChange() = 0;
    virtual void RequestSettle() = 0;

    virtual LoadMode GetLoadMode() const = 0;
    virtual void SetLoadMode(LoadMode mode) = 0;
    virtual void SetLibraryFolder(const String& folder) = 0;
    virtual void SetLibrarySubPath(const String& folder) = 0;
    // Empty when the pool (0-3) holds no sample.
    virtual String GetPoolFilePath(uint32_t pool) const = 0;

    virtual checked_value<String> GetPresetName() const = 0;
    virtual void SetPresetName(const checked_value<String>& name) = 0;
    virtual checked_value<String> GetPresetCategory() const = 0;
    virtual void SetPresetCategory(const checked_value<String>& category) = 0;
    virtual checked_value<String> GetPresetSamplesFolder() const = 0;
    virtual void SetPresetSamplesFolder(const checked_value<String>& folder) = 0;
};

} // namespace UI
