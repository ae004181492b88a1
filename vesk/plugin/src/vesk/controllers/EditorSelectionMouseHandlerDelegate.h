#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/ValueRange.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>

class String;

namespace DSP {
class Region;
}

namespace Velmar {
class Clip;
}

namespace UI {

class TimeScale;
class FreqScale;
class AmpScale;
struct Point;

// How the sample editor's tools (mouse handler, brush cursor, magic wand) reach one
// pool: its scales, sample and selection, the current tool and the brush size, and
// the changes they make to the selection and the start position. They hold it as a
// plain pointer; the selection overlay is its one implementation. UI thread only.
class EditorSelectionMouseHandlerDelegate {
public:
    // The global element's "ToolSelected"; the selection controller starts at Lasso.
    enum class Tool : int32_t {
        Zoom = 0,
        Hand = 1,
        TimeSelect = 2,
        TimeFreqSelect = 3,
        FreqSelect = 4,
        Lasso = 5,
        Brush = 6,
        Wand = 7,
        Eraser = 8,
    };
    static constexpr int kToolCount = 9;
    // The names of the tools, by value.
    static const char* const kToolNames[kToolCount];

    using RegionPtr = std::shared_ptr<const DSP::Region>;

    virtual void NotifyPointChanged(const Point& point, const Point& previous) = 0;
    virtual void SetStartPosition(int64_t position) = 0;
    virtual checked_value<uint64_t> GetStartPosition() = 0;
    virtual checked_value<int32_t> GetCursorColumn() = 0;
    virtual void NotifyMousePoint(const Point& point) = 0;
    virtual float GetBrushDiameter() = 0;
    virtual void SetBrushDiameter(float diameter) = 0;
    virtual value_range<float> GetBrushDiameterRange() = 0;
    virtual float GetSelectionRegionValue() = 0;
    virtual int64_t PixelToPosition(const Point& point) = 0;
    virtual checked_value<uint32_t> GetFramesPerMinute() = 0;
    virtual bool IsTimeAxisToolA() = 0;
    virtual bool IsHandTool() = 0;
    virtual bool IsFreqAxisToolA() = 0;
    virtual bool IsTimeAxisToolB() = 0;
    virtual bool IsTwoAxisToolB() = 0;
    virtual bool IsFreqAxisToolB() = 0;
    virtual bool IsTimeSelectTool() = 0;
    virtual bool IsTimeFreqSelectTool() = 0;
    virtual bool IsFreqSelectTool() = 0;
    virtual bool IsBrushTool() = 0;
    virtual bool IsLassoTool() = 0;
    virtual bool IsWandTool() = 0;
    virtual bool IsEraserTool() = 0;
    virtual bool IsZoomTool() = 0;
    virtual TimeScale& GetTimeScale() = 0;
    virtual FreqScale& GetFreqScale() = 0;
    virtual AmpScale& GetAmpScale() = 0;
    virtual bool IsWaveformVisible() = 0;
    virtual bool IsSpectrogramVisible() = 0;
    virtual bool IsAuxiliaryMode() = 0;
    // May be null.
    virtual RegionPtr GetSelection() = 0;
    virtual void ClearSelection() = 0;
    virtual void ApplySelection(RegionPtr region) = 0;
    virtual void SelectRectangle(uint64_t firstTime, uint64_t lastTime, float lowFrequency, float highFrequency) = 0;
    virtual bool IsStartPositionLinked() = 0;
    // The handler passes 1 as the second argument.
    virtual void WandSelectHarmonics(checked_value<uint32_t> polygon, int32_t mode) = 0;
    virtual void WandSelectAt(uint64_t position, float frequency, RegionPtr base) = 0;
    // Null without a sample.
    virtual std::shared_ptr<Velmar::Clip> GetPoolSample() = 0;
    virtual checked_value<uint32_t> QuerySampleEditState() = 0;
    virtual void NotifySampleEditState(int32_t state) = 0;
    virtual void CommitSampleEdit(int32_t edit, value_range<int64_t> range, const String& shortLabel,
                                  const String& longLabel, int32_t value, int64_t timeStamp, RegionPtr before,
                                  RegionPtr after) = 0;
    virtual checked_value<uint32_t> GetSampleEditSourceEntry() = 0;
    virtual void DiscardSampleEdit(int32_t edit, value_range<int64_t> range) = 0;
    virtual int32_t BeginSampleEdit() = 0;
    virtual ~EditorSelectionMouseHandlerDelegate() = default;

    boost::signals2::signal<void()> SampleChanged;
    boost::signals2::signal<void()> HoverRefreshRequested;
    boost::signals2::signal<void()> ToolSettingsChanged;
    boost::signals2::signal<void(int)> SelectionChanged;
    boost::signals2::signal<void()> BrushSizeChanged;
    boost::signals2::signal<void()> ViewChanged;
    boost::signals2::signal<void()> RedrawRequested;
};

} // namespace UI
