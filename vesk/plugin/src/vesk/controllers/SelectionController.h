#pragma once

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/Object.h"
#include "kvbase/util/ValueRange.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace DSP {
class Region;
}

namespace UI {

class VeskController;

// Every pool's current spectral selection and the current selection tool.
// Regions are replaced, never edited: a change builds a new region and hands it
// to the root controller, which stores it back here once the pool has it.
// UI thread.
class SelectionController : public Object {
public:
    // The tools view's radio buttons over "ToolSelected".
    using Tool = EditorSelectionMouseHandlerDelegate::Tool;
    // Smoothing time (ms) for a pool without a region.
    static constexpr float kDefaultSmoothingTime = 20.0f;

    // Every pool starts with an empty region of smoothing time 0.
    SelectionController(VeskController* root, uint32_t poolCount);
    ~SelectionController() override;

    // Null for a pool out of range.
    std::shared_ptr<const DSP::Region> GetRegion(uint32_t pool) const;
    // Stores the region (compared by identity) and fires SelectionChanged;
    // nothing for the same object or a pool out of range.
    void SetRegion(std::shared_ptr<const DSP::Region> region, uint32_t pool);
    // A new empty region, smoothing time 0.
    void ClearSelection(uint32_t pool);
    // The region's bounds; the empty ranges when the pool has no non-empty
    // region; nothing written for a pool out of range.
    void GetSelectionBounds(value_range<unsigned long long>& time, value_range<float>& frequency, uint32_t pool) const;
    // The region's smoothing time; 20 without a region or for a pool out of range.
    float GetRegionValue(uint32_t pool) const;
    // Takes over the synth element's pool selections that differ by identity.
    void RefreshFromElement();

    // The exclusive-or of a pool's selection with a rectangle, handed to the
    // root controller; an absent filter means every pool. A pool whose
    // selection fails the operation's precondition, or whose combination
    // fails, keeps its selection.
    void InvertTime(checked_value<uint32_t> pool = {});
    void InvertFreq(checked_value<uint32_t> pool = {});
    void InvertTimeFreq(checked_value<uint32_t> pool = {});
    // Hands no region to the root controller for each pool of the filter.
    void DeselectAll(checked_value<uint32_t> pool = {});

    int32_t GetCurrentTool() const { return currentTool_; }
    // Fires ToolChanged when the tool differs.
    void SetCurrentTool(int32_t tool);

    boost::signals2::signal<void()> ToolChanged;
    boost::signals2::signal<void(uint32_t)> SelectionChanged;

private:
    enum class Invert { Time, Freq, TimeFreq };
    void InvertPools(Invert kind, checked_value<uint32_t> filter);
    void InvertPool(Invert kind, uint32_t pool);
    uint32_t PoolCount() const { return static_cast<uint32_t>(regions_.size()); }

    VeskController* root_;
    std::vector<std::shared_ptr<const DSP::Region>> regions_;
    int32_t currentTool_ = static_cast<int32_t>(Tool::Lasso);
};

} // namespace UI
