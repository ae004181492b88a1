/*
 * Stands in for a pool when a selection tool is tested without the editor around it. A test sets
 * the public fields, hands the object to a tool and reads the fields back. Calls that change the
 * selection or brush store the new state first and then raise the matching signal, so a listener
 * that asks for the state gets the new one. Sample edits and wand requests are accepted without
 * effect or record.
 */
#pragma once

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"

#include "vesk/display/AmpScale.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"

#include "dsp/selection/Region.h"
#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

// One pool as the sample editor's tools see it: real scales, a selection the tools replace,
// the current tool and the brush size, and a record of what the tools asked for.
class PoolDelegateFake : public UI::EditorSelectionMouseHandlerDelegate {
public:
    // The arguments as the tool passed them, before SelectRectangle widens an empty axis, so a
    // test can still see an inverted range.
    struct RectangleCall {
        uint64_t first, last;
        float low, high;
    };

    PoolDelegateFake() : time("Time", 1 << 20, 0), freq("Freq", true), amp("Amp") {}

    UI::TimeScale time;
    UI::FreqScale freq;
    UI::AmpScale amp;
    // The tool queries compare against this one field, so at most one of them is true at a time.
    Tool tool = Tool::Lasso;
    float brushDiameter = 24.0f;
    // Null when nothing is selected.
    RegionPtr selection;
    std::vector<RectangleCall> rectangles;
    // Counts ApplySelection alone; rectangles are recorded in their own list.
    int applied = 0;
    checked_value<uint32_t> framesPerMinute;
    int cleared = 0;

    UI::TimeScale& GetTimeScale() override { return time; }
    UI::FreqScale& GetFreqScale() override { return freq; }
    UI::AmpScale& GetAmpScale() override { return amp; }
    float GetBrushDiameter() override { return brushDiameter; }
    // The diameter is stored as given, without clamping to the range below.
    void SetBrushDiameter(float diameter) override
    {
        brushDiameter = diameter;
        BrushSizeChanged();
    }
    value_range<float> GetBrushDiameterRange() override { return {4.0f, 100.0f}; }
    int64_t PixelToPosition(const UI::Point& point) override
    {
        // Adding 0.5 before the cast rounds to the nearest frame, so 12.6 becomes 13. The cast
        // cuts toward zero, so this holds for positions from 0 up.
        return int64_t(time.PixelToPositionF(point.x, false, false) + 0.5);
    }
    RegionPtr GetSelection() override { return selection; }
    void ClearSelection() override
    {
        ++cleared;
        selection.reset();
        SelectionChanged(0);
    }
    // A null region is accepted: it counts as applied and leaves nothing selected.
    void ApplySelection(RegionPtr region) override
    {
        ++applied;
        selection = std::move(region);
        SelectionChanged(0);
    }
    void SelectRectangle(uint64_t first, uint64_t last, float low, float high) override
    {
        rectangles.push_back({first, last, low, high});
        // Equal ends are not empty: they mean one frame or one frequency. The negated comparison
        // also treats NaN as empty.
        const bool timeEmpty = first > last, freqEmpty = !(low <= high);
        // Clears the selection without raising the cleared count, which belongs to ClearSelection.
        if (timeEmpty && freqEmpty) {
            selection.reset();
        } else {
            // An empty axis means all of it. With 1000 frames, a call with first 5, last 4 and 200
            // to 800 Hz selects frames 0 to 999 in that band.
            const auto limits = freq.GetLimits();
            // For a length of 0 the last frame stays 0, as subtracting 1 would wrap around.
            if (timeEmpty)
                first = 0, last = time.GetLength() ? time.GetLength() - 1 : 0;
            if (freqEmpty)
                low = limits.first, high = limits.last;
            selection = std::make_shared<DSP::Region>(first, last, low, high, GetSelectionRegionValue());
        }
        SelectionChanged(0);
    }
    float GetSelectionRegionValue() override { return 20.0f; }

    bool IsHandTool() override { return tool == Tool::Hand; }
    bool IsTimeSelectTool() override { return tool == Tool::TimeSelect; }
    bool IsTimeFreqSelectTool() override { return tool == Tool::TimeFreqSelect; }
    bool IsFreqSelectTool() override { return tool == Tool::FreqSelect; }
    bool IsBrushTool() override { return tool == Tool::Brush; }
    bool IsLassoTool() override { return tool == Tool::Lasso; }
    bool IsWandTool() override { return tool == Tool::Wand; }
    bool IsEraserTool() override { return tool == Tool::Eraser; }
    bool IsZoomTool() override { return tool == Tool::Zoom; }
    // The axis tools are off whatever the current tool is.
    bool IsTimeAxisToolA() override { return false; }
    bool IsFreqAxisToolA() override { return false; }
    bool IsTimeAxisToolB() override { return false; }
    bool IsTwoAxisToolB() override { return false; }
    bool IsFreqAxisToolB() override { return false; }

    void NotifyPointChanged(const UI::Point&, const UI::Point&) override {}
    void SetStartPosition(int64_t) override {}
    checked_value<uint64_t> GetStartPosition() override { return {}; }
    checked_value<int32_t> GetCursorColumn() override { return {}; }
    void NotifyMousePoint(const UI::Point&) override {}
    checked_value<uint32_t> GetFramesPerMinute() override { return framesPerMinute; }
    bool IsWaveformVisible() override { return true; }
    bool IsSpectrogramVisible() override { return true; }
    bool IsAuxiliaryMode() override { return false; }
    bool IsStartPositionLinked() override { return false; }
    void WandSelectHarmonics(checked_value<uint32_t>, int32_t) override {}
    void WandSelectAt(uint64_t, float, RegionPtr) override {}
    // There is no clip behind this pool, so it suits only tools that work on scales and
    // selections.
    std::shared_ptr<Velmar::Clip> GetPoolSample() override { return nullptr; }
    checked_value<uint32_t> QuerySampleEditState() override { return {}; }
    void NotifySampleEditState(int32_t) override {}
    void CommitSampleEdit(int32_t, value_range<int64_t>, const String&, const String&, int32_t, int64_t, RegionPtr,
                          RegionPtr) override
    {
    }
    checked_value<uint32_t> GetSampleEditSourceEntry() override { return {}; }
    void DiscardSampleEdit(int32_t, value_range<int64_t>) override {}
    int32_t BeginSampleEdit() override { return 0; }
};
