/*
 * Moves preset values between the running elements and a PresetContents. BuildContents lays out
 * the entries from the metadata and the elements' parameter maps; BuildDefaultContents and
 * CaptureContents start from that layout and fill in default or current values and bytes. Apply
 * sends a filled contents back to the elements, and Merge copies values between two contents
 * without touching the DSP. An empty category or an unset value means that Apply leaves the
 * parameter alone.
 */
#include "plugincore/preset/PresetDSPInterfaceBase.h"

#include "plugincore/preset/PresetMetadataBase.h"

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/ElementParamAttributes.h"

#include <type_traits>
#include <variant>

namespace Preset {

namespace {

constexpr int32_t kSideUI = DSP::ChangeOrigin::kSideUI;

// The contents entry kind of an element parameter handle.
template <typename Handle>
using EntryOf = std::conditional_t<
    std::is_same_v<Handle, DSP::ElementParam<float>>, PresetFloatParam,
    std::conditional_t<std::is_same_v<Handle, DSP::ElementParam<bool>>, PresetBoolParam, PresetEnumParam>>;

// The second test lets in an element that reports extra bytes although its current size is 0.
bool HoldsExtraBytes(DSP::Element& element)
{
    return element.GetExtraBytesSize() != 0 || element.HasExtraBytes();
}

} // namespace

void PresetDSPInterfaceBase::BuildContents(PresetContents& out) const
{
    out = PresetContents();
    if (!metadata_)
        return;
    for (const String& category : metadata_->GetCategories())
        out.categories[category] = true;
    for (const auto& [elementName, element] : GetElements()) {
        if (!element)
            continue;
        for (const auto& [id, handle] : element->GetParamMap()) {
            std::visit(
                [&, &id = id, &elementName = elementName](const auto& param) {
                    using Entry = EntryOf<std::remove_cvref_t<decltype(param)>>;
                    if (param.GetInfo().persistence != DSP::ElementParamAttributes::kSavedInState)
                        return;
                    // No category from the metadata means that the parameter is not part of
                    // presets, even when it is saved with the session.
                    const checked_value<String> category = metadata_->GetParamCategory(elementName, id);
                    if (!category)
                        return;
                    out.Params().try_emplace(ParamKey(elementName, id), Entry {{}, *category, param});
                },
                handle);
        }
        // Only the size is taken from the element here; the bytes themselves start as zeros.
        if (const checked_value<String> category = metadata_->GetElementCategory(elementName))
            out.extraBytes[elementName] = ExtraBytesEntry {std::vector<uint8_t>(element->GetExtraBytesSize()),
                                                           *category};
    }
}

void PresetDSPInterfaceBase::BuildDefaultContents(PresetContents& out) const
{
    BuildContents(out);
    for (auto& [key, entry] : out.Params())
        std::visit([](auto& e) { e.value = e.param.GetDefaultValue(); }, entry);
    for (auto& [name, entry] : out.extraBytes) {
        const std::shared_ptr<DSP::Element> element = FindElement(name);
        if (!element)
            continue;
        // The cached size may differ from the current size used in BuildContents, so the buffer is
        // sized again before the element writes to it. With no cached bytes it is emptied, which
        // Apply takes as nothing to restore.
        const uint32_t size = element->GetCachedExtraBytesSize();
        if (size != 0 && !entry.category.IsEmpty()) {
            entry.bytes.assign(size, 0);
            element->WriteCachedExtraBytes(entry.bytes.data(), size);
        } else {
            entry.bytes.clear();
        }
    }
    for (auto& [category, enabled] : out.categories)
        enabled = true;
}

bool PresetDSPInterfaceBase::CaptureContents(PresetContents& out) const
{
    BuildContents(out);
    for (auto& [key, entry] : out.Params())
        std::visit([](auto& e) { e.value = e.param.GetValue(kSideUI); }, entry);
    bool whole = true;
    for (auto& [name, entry] : out.extraBytes) {
        const std::shared_ptr<DSP::Element> element = FindElement(name);
        if (!element || entry.category.IsEmpty() || !HoldsExtraBytes(*element))
            continue;
        const uint32_t size = element->GetExtraBytesSize();
        entry.bytes.assign(size, 0);
        if (size != 0)
            element->WriteExtraBytes(entry.bytes.data(), size);
        // The buffer was sized by the first answer. If that was 16 and the element now reports 24,
        // the 16 bytes may be a partial state, so the entry is emptied and the call returns false;
        // the other entries are still captured.
        if (element->GetExtraBytesSize() != size) {
            entry.bytes.clear();
            whole = false;
        }
    }
    return whole;
}

void PresetDSPInterfaceBase::Apply(const PresetContents& contents) const
{
    const DSP::ElementMap& elements = GetElements();
    std::vector<DSP::Element*> opened;
    // Room for every element is reserved so that push_back cannot throw after BeginUpdate, which
    // would leave a bracket open that closeAll does not know of.
    opened.reserve(elements.size());
    const auto closeAll = [&opened] {
        for (DSP::Element* element : opened)
            element->EndUpdate();
    };
    try {
        for (const auto& [name, element] : elements) {
            if (!element)
                continue;
            element->BeginUpdate();
            opened.push_back(element.get());
        }
        for (const auto& [key, entry] : contents.Params()) {
            std::visit(
                [](const auto& e) {
                    // Every entry that reaches here holds a value; one without is skipped.
                    if (!e.category.IsEmpty() && e.value)
                        e.param.SetValue(kSideUI, *e.value, DSP::ChangeOrigin::kTagUser, kSideUI);
                },
                entry);
        }
        for (const auto& [name, entry] : contents.extraBytes) {
            const std::shared_ptr<DSP::Element> element = FindElement(name);
            if (element && HoldsExtraBytes(*element) && !entry.bytes.empty() && !entry.category.IsEmpty())
                element->ReadExtraBytes(entry.bytes.data(), static_cast<uint32_t>(entry.bytes.size()));
        }
    } catch (...) {
        closeAll();
        throw;
    }
    closeAll();
}

std::shared_ptr<DSP::Element> PresetDSPInterfaceBase::FindElement(const String& name) const
{
    const DSP::ElementMap& elements = GetElements();
    const auto found = elements.find(name);
    return found == elements.end() ? nullptr : found->second;
}

void PresetDSPInterfaceBase::Merge(const PresetContents& source, PresetContents& target, int mode)
{
    if (mode != kMergeByCategory)
        return;
    const std::map<String, bool>& filter = source.categories;
    for (const auto& [key, from] : source.Params()) {
        const auto to = target.Params().find(key);
        // Both sides must hold the same kind of parameter: the typed get below throws on a
        // mismatch.
        if (to == target.Params().end() || to->second.index() != from.index())
            continue;
        std::visit(
            [&](const auto& f) {
                // An empty filter lets every parameter through; otherwise its category must be
                // listed and switched on. With Filter on and Amp off, only Filter values are
                // copied.
                if (!filter.empty()) {
                    const auto category = filter.find(f.category);
                    if (category == filter.end() || !category->second)
                        return;
                }
                std::get<std::remove_cvref_t<decltype(f)>>(to->second).value = f.value;
            },
            from);
    }
    for (const auto& [name, entry] : source.extraBytes) {
        if (source.categories.count(entry.category) == 0)
            continue;
        const auto to = target.extraBytes.find(name);
        // A missing entry is added with its category, while an existing one keeps its own category
        // and takes only the bytes, unless there are none.
        if (to == target.extraBytes.end())
            target.extraBytes.emplace(name, entry);
        else if (!entry.bytes.empty())
            to->second.bytes = entry.bytes;
    }
}

} // namespace Preset
