/*
 * Copies and moves a preset held in memory whose parameter map sits behind a pointer. Each object
 * keeps a map of its own for life, and the assignments change only what that map holds, so a
 * reference obtained from Params stays usable after its object is assigned to.
 */
#include "plugincore/preset/PresetContents.h"

namespace Preset {

PresetContents::PresetContents() : params_(std::make_unique<PresetParamMap>())
{
}

PresetContents::PresetContents(const PresetContents& other)
    : extraBytes(other.extraBytes), categories(other.categories), sliders(other.sliders), checkBoxes(other.checkBoxes),
      params_(std::make_unique<PresetParamMap>(*other.params_))
{
}

// A fresh map takes over the entries, and the source keeps its own map object, so Params can still
// be called on it.
PresetContents::PresetContents(PresetContents&& other) noexcept
    : extraBytes(std::move(other.extraBytes)), categories(std::move(other.categories)),
      sliders(std::move(other.sliders)), checkBoxes(std::move(other.checkBoxes)),
      params_(std::make_unique<PresetParamMap>(std::move(*other.params_)))
{
}

PresetContents& PresetContents::operator=(const PresetContents& other)
{
    if (this != &other) {
        *params_ = *other.params_;
        extraBytes = other.extraBytes;
        categories = other.categories;
        sliders = other.sliders;
        checkBoxes = other.checkBoxes;
    }
    return *this;
}

PresetContents& PresetContents::operator=(PresetContents&& other) noexcept
{
    if (this != &other) {
        *params_ = std::move(*other.params_);
        extraBytes = std::move(other.extraBytes);
        categories = std::move(other.categories);
        sliders = std::move(other.sliders);
        checkBoxes = std::move(other.checkBoxes);
    }
    return *this;
}

PresetContents::~PresetContents() = default;

} // namespace Preset
