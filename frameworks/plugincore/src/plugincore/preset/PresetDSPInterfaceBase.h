#pragma once

#include "plugincore/preset/PresetContents.h"

#include "dsp/element/DSPSet.h"

#include <memory>

namespace Preset {

class PresetMetadataBase;

// Joins preset contents and the running DSP: builds contents from the elements'
// parameters and extra bytes, writes contents back, finds elements by name. What
// belongs to which category is the metadata's. UI thread.
class PresetDSPInterfaceBase {
public:
    // The only merge mode the system uses.
    static constexpr int kMergeByCategory = 1;

    // The metadata is not owned and must outlive the interface.
    explicit PresetDSPInterfaceBase(PresetMetadataBase* metadata) : metadata_(metadata) {}
    PresetDSPInterfaceBase(const PresetDSPInterfaceBase&) = delete;
    PresetDSPInterfaceBase& operator=(const PresetDSPInterfaceBase&) = delete;
    virtual ~PresetDSPInterfaceBase() = default;

    virtual const DSP::ElementMap& GetElements() const = 0;

    PresetMetadataBase* GetMetadata() const { return metadata_; }

    // Every entry, without values.
    void BuildContents(PresetContents& out) const;
    // Every entry at its default, extra bytes from the elements' cached bytes.
    void BuildDefaultContents(PresetContents& out) const;
    // Every entry at its current (UI side) value. Each element's extra bytes are
    // sized and written in one step; false when an element's bytes changed size
    // while they were written: that entry is left empty rather than half filled.
    [[nodiscard]] bool CaptureContents(PresetContents& out) const;
    // Writes the values and extra bytes into the DSP inside one update bracket
    // per element; the brackets are closed also when an element throws.
    void Apply(const PresetContents& contents) const;
    std::shared_ptr<DSP::Element> FindElement(const String& name) const;
    // Copies source's values into target by source's categories (mode 1 only;
    // other modes change nothing).
    static void Merge(const PresetContents& source, PresetContents& target, int mode);

private:
    PresetMetadataBase* metadata_;
};

} // namespace Preset
