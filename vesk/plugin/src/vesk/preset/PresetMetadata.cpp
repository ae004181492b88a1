/*
 * Builds the preset categories from one table of element and category names: the categories are
 * added first, then the set's elements are assigned to them, and last the view's own parameters
 * are excluded.
 */
#include "vesk/preset/PresetMetadata.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"

#include <array>
#include <utility>

namespace Preset {

PresetMetadata::PresetMetadata(DSP::DSPSetBase* set) : set_(set)
{
    // First the name the set knows the element by, then its category.
    static constexpr std::array<std::pair<const char*, const char*>, 6> kElements = {{
        {"Global Element", "Global"},
        {"EffectCanopy", "EffectCanopy"},
        {"Vesk Element", "VeskElement"},
        {"Preview Element", "PreviewElement"},
        {"Maximizer Element", "MaximizerElement"},
        {"Spectrum Meter Element", "SpectrumMeterElement"},
    }};
    for (const auto& [element, category] : kElements)
        AddCategory(String(category));
    for (const auto& [element, category] : kElements) {
        // A null set gives a null element for each row, and the assignment below is still made
        // with both names.
        const std::shared_ptr<DSP::Element> found = set_ ? set_->GetElement(String(element)) : nullptr;
        AssignElementToCategory(found.get(), String(element), String(category));
    }
    // What the editor shows is not part of the sound.
    ExcludeParam(String("Global Element"), String("ToolSelected"));
    ExcludeParam(String("Vesk Element"), String("Selected_LFO"));
    ExcludeParam(String("Vesk Element"), String("Selected_ENV"));
    ExcludeParam(String("Vesk Element"), String("Selected_Mod_View"));
}

} // namespace Preset
