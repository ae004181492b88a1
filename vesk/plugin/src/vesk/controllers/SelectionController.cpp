/*
 * Keeps one selection region per pool for the editor and works out inverted selections. Inverting
 * and deselecting do not write the regions kept here: they pass the new region to the root
 * controller's ApplySelectionToPool. RefreshFromElement reads the element's regions back and
 * notifies for the pools that differ.
 */
#include "vesk/controllers/SelectionController.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/selection/Region.h"

namespace UI {

namespace {
// How far the inverting rectangle reaches past the pool's limits.
constexpr float kMargin = 50.0f;
} // namespace

SelectionController::SelectionController(VeskController* root, uint32_t poolCount)
    : Object(String("SelectionController")), root_(root)
{
    for (uint32_t pool = 0; pool < poolCount; ++pool)
        regions_.push_back(std::make_shared<DSP::Region>(0.0f));
}

SelectionController::~SelectionController() = default;

std::shared_ptr<const DSP::Region> SelectionController::GetRegion(uint32_t pool) const
{
    return pool < PoolCount() ? regions_[pool] : nullptr;
}

// Regions are compared by pointer, not by shape, so a new object with the same outline still
// counts as a change and notifies.
void SelectionController::SetRegion(std::shared_ptr<const DSP::Region> region, uint32_t pool)
{
    if (pool >= PoolCount() || regions_[pool] == region)
        return;
    regions_[pool] = std::move(region);
    SelectionChanged(pool);
}

void SelectionController::ClearSelection(uint32_t pool)
{
    if (pool < PoolCount())
        SetRegion(std::make_shared<DSP::Region>(0.0f), pool);
}

// An empty selection is reported as reversed ranges, 1 to 0, which InvertPool recognises as
// nothing selected. A pool out of range leaves both outputs untouched, so callers should
// initialise them.
void SelectionController::GetSelectionBounds(value_range<unsigned long long>& time, value_range<float>& frequency,
                                             uint32_t pool) const
{
    if (pool >= PoolCount())
        return;
    const auto& region = regions_[pool];
    if (region && region->IsNonEmpty()) {
        region->GetBounds(time, frequency);
        return;
    }
    time = {1, 0};
    frequency = {1.0f, 0.0f};
}

float SelectionController::GetRegionValue(uint32_t pool) const
{
    const auto region = GetRegion(pool);
    return region ? region->GetSmoothingTime() : kDefaultSmoothingTime;
}

void SelectionController::RefreshFromElement()
{
    const auto element = root_ ? root_->GetVeskElement() : nullptr;
    if (!element)
        return;
    // Bounded by both counts, as the controller's number of pools is set by its creator and may
    // differ from the element's.
    for (uint32_t pool = 0; pool < PoolCount() && pool < DSP::Vesk::SynthData::kPoolCount; ++pool) {
        auto region = element->GetPoolSelection(pool);
        if (region != regions_[pool]) {
            regions_[pool] = std::move(region);
            SelectionChanged(pool);
        }
    }
}

void SelectionController::SetCurrentTool(int32_t tool)
{
    if (tool == currentTool_)
        return;
    currentTool_ = tool;
    ToolChanged();
}

void SelectionController::InvertTime(checked_value<uint32_t> pool)
{
    InvertPools(Invert::Time, pool);
}
void SelectionController::InvertFreq(checked_value<uint32_t> pool)
{
    InvertPools(Invert::Freq, pool);
}
void SelectionController::InvertTimeFreq(checked_value<uint32_t> pool)
{
    InvertPools(Invert::TimeFreq, pool);
}

// A null filter means all pools, otherwise only the pool it names; InvertPools reads its filter
// the same way.
void SelectionController::DeselectAll(checked_value<uint32_t> filter)
{
    for (uint32_t pool = 0; pool < PoolCount(); ++pool)
        if (root_ && (!filter || *filter == pool))
            root_->ApplySelectionToPool(nullptr, pool);
}

void SelectionController::InvertPools(Invert kind, checked_value<uint32_t> filter)
{
    for (uint32_t pool = 0; pool < PoolCount(); ++pool)
        if (!filter || *filter == pool)
            InvertPool(kind, pool);
}

// Inverts by an exclusive-or of the selection with a rectangle, time running across and frequency
// up. For Freq, a selection of time 100 to 200 and frequency 300 to 400 under a limit of 1000
// gives a rectangle of 100 to 200 by −50 to 1050, leaving −50 to 300 and 400 to 1050. Time does
// the same along the other axis. Both need a selection to supply the fixed side; TimeFreq does
// not, and selects the whole rectangle when nothing was selected.
void SelectionController::InvertPool(Invert kind, uint32_t pool)
{
    if (!root_)
        return;
    value_range<unsigned long long> time {1, 0};
    value_range<float> frequency {1.0f, 0.0f};
    GetSelectionBounds(time, frequency, pool);
    const bool selected = time.IsValid() && frequency.last >= frequency.first;
    const float top = root_->GetPoolFreqLimits(pool).last + kMargin;

    double left = 0.0, right = 0.0, bottom = -kMargin, high = top;
    switch (kind) {
    case Invert::Freq:
        if (!selected)
            return;
        left = double(time.first);
        right = double(time.last);
        break;
    case Invert::Time:
        if (!selected)
            return;
        left = -kMargin;
        right = float(root_->GetPoolTimeLength(pool)) + kMargin;
        bottom = frequency.first;
        high = frequency.last;
        break;
    case Invert::TimeFreq:
        right = double(root_->GetPoolTimeLength(pool));
        break;
    }
    // The first corner is repeated at the end to close the loop.
    const std::vector<Math::PolygonBag::Loop> drawn {
        {{left, bottom}, {left, high}, {right, high}, {right, bottom}, {left, bottom}}};

    const auto current = regions_[pool];
    const float smoothing = current ? current->GetSmoothingTime() : kDefaultSmoothingTime;
    const Math::PolygonBag empty;
    const Math::PolygonBag& bag = current ? current->GetPolygonBag() : empty;
    Math::PolygonBag combined;
    // If the operation fails, the current selection stays. Otherwise the new region takes over the
    // old smoothing time, so inverting changes only the shape.
    if (!bag.SimplifyAndApplyOperation(drawn, Math::PolygonBag::SetOp::ExclusiveOr, combined))
        return;
    root_->ApplySelectionToPool(std::make_shared<DSP::Region>(combined, smoothing), pool);
}

} // namespace UI
