/*
 * Declares the window that stands between a pool view and the selection mouse handler, answering
 * the handler through the delegate interface. Tool, brush and selection answers are looked up on
 * each call, while the scales are borrowed pointers handed out by reference. Markers work
 * differently: the update methods store them as pixel columns and rectangles, which the drawing
 * methods and getters then read, so they have to be recomputed whenever the scale, the bounds or
 * the sample changes. The sample editing part of the delegate is answered with fixed, empty
 * results.
 */
#pragma once

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"

#include "dsp/element/ElementParamMap.h"
#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace DSP::Vesk {
class VeskElement;
}

namespace UI {

class EditorSelectionMouseHandler;
class VeskController;

// The transparent window over one pool's waveform and spectrogram: it owns the pool's mouse
// handler and forwards the mouse to it, answers the handler's questions about the pool, turns
// the end of every selection gesture into an undo step and runs the magic wand. The pool view
// creates one per pool and tells it when the sample comes and goes. UI thread only.
class EditorSelectionOverlay : public Window, public EditorSelectionMouseHandlerDelegate {
public:
    // Used when there are no settings or the brush's key has no stored value.
    static constexpr float kDefaultBrushDiameter = 24.0f;

    // The controller may be null. The three scales are dereferenced without a check, so they must
    // be valid and outlive the overlay.
    EditorSelectionOverlay(Frame* frame, Window* parent, const String& name, VeskController* controller,
                           TimeScale* time, FreqScale* freq, AmpScale* amp, uint32_t pool);
    ~EditorSelectionOverlay() override;

    // Sent on each press, before the handler sees it.
    boost::signals2::signal<void()> Clicked;
    boost::signals2::signal<void()> StartPositionChanged;
    // Carries the position, the wheel delta and the modifier bits, and is sent just while the
    // wheel is delegated.
    boost::signals2::signal<void(const Point&, int, unsigned)> WheelPassed;
    boost::signals2::signal<void()> BrushDiameterChanged;

    // The handler is created in the constructor, so the reference is valid as soon as the overlay
    // exists.
    EditorSelectionMouseHandler& GetMouseHandler() const { return *handler_; }
    uint32_t GetPoolIndex() const { return pool_; }

    // The pool view's side.
    void AttachSample(std::shared_ptr<Velmar::Clip> clip);
    void DetachSample();
    // When set, wheel events leave through WheelPassed and the handler's own zoom does not see
    // them.
    void SetDelegatedWheel(bool delegated) { delegatedWheel_ = delegated; }
    // Stores the two flags for the delegate's questions and requests no redraw.
    void SetDisplayVisibility(bool waveform, bool spectrogram);
    // The markers: playheads from the periodic refresh, the rest after sample and loop edits.
    void UpdatePlayheads();
    void RefreshMarkers();
    void OnScaleChanged();
    void OnStartOffsetChanged();
    void RefreshColours();

    // Marker state in overlay pixels.
    struct Zone {
        // The order is left, right, top, bottom with both ends included, so a right edge one below
        // the left means an empty rectangle. A zone is therefore empty until it is first computed.
        Rect rect {0, -1, 0, -1};
        uint32_t line = 0;
        uint32_t fill = 0;
    };
    const std::vector<int32_t>& GetPlayheadColumns() const { return playheads_; }
    // Empty while there is no start marker to show, so callers have to test it before they use the
    // column.
    std::optional<int32_t> GetStartColumn() const { return startColumn_; }
    Rect GetLoopStartLine() const { return loopStartLine_; }
    Rect GetLoopEndLine() const { return loopEndLine_; }
    const Zone& GetZoneA() const { return zoneA_; }
    const Zone& GetZoneB() const { return zoneB_; }

    // Window.
    void Draw(DrawContext& context) override;
    // The colours are copied into members instead of being looked up while drawing, so a palette
    // change has to fetch them again.
    void OnPaletteChanged() override { RefreshColours(); }
    void OnBoundsChanged() override;
    void OnTimer(int id) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnRightMouseUp(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;

    // The delegate.
    void NotifyPointChanged(const Point&, const Point&) override {}
    // Accepted from the selection's first time position up to (not including) its last.
    void SetStartPosition(int64_t position) override;
    checked_value<uint64_t> GetStartPosition() override;
    // An empty value tells the handler that this window has no cursor column.
    checked_value<int32_t> GetCursorColumn() override { return {}; }
    void NotifyMousePoint(const Point&) override {}
    float GetBrushDiameter() override;
    void SetBrushDiameter(float diameter) override;
    // SetBrushDiameter does not apply this range itself and stores the value it is given.
    value_range<float> GetBrushDiameterRange() override { return {4.0f, 100.0f}; }
    float GetSelectionRegionValue() override;
    int64_t PixelToPosition(const Point& point) override;
    checked_value<uint32_t> GetFramesPerMinute() override;
    // The tool questions with a fixed false do not depend on the current tool. The others compare
    // it with one entry of Tool, so at most one of them is true at a time.
    bool IsTimeAxisToolA() override { return false; }
    bool IsHandTool() override { return IsTool(Tool::Hand); }
    bool IsFreqAxisToolA() override { return false; }
    bool IsTimeAxisToolB() override { return false; }
    bool IsTwoAxisToolB() override { return false; }
    bool IsFreqAxisToolB() override { return false; }
    bool IsTimeSelectTool() override { return IsTool(Tool::TimeSelect); }
    bool IsTimeFreqSelectTool() override { return IsTool(Tool::TimeFreqSelect); }
    bool IsFreqSelectTool() override { return IsTool(Tool::FreqSelect); }
    bool IsBrushTool() override { return IsTool(Tool::Brush); }
    bool IsLassoTool() override { return IsTool(Tool::Lasso); }
    bool IsWandTool() override { return IsTool(Tool::Wand); }
    bool IsEraserTool() override { return IsTool(Tool::Eraser); }
    bool IsZoomTool() override { return IsTool(Tool::Zoom); }
    TimeScale& GetTimeScale() override { return *time_; }
    FreqScale& GetFreqScale() override { return *freq_; }
    AmpScale& GetAmpScale() override { return *amp_; }
    bool IsWaveformVisible() override { return waveformVisible_; }
    bool IsSpectrogramVisible() override { return spectrogramVisible_; }
    bool IsAuxiliaryMode() override { return false; }
    RegionPtr GetSelection() override;
    void ClearSelection() override;
    void ApplySelection(RegionPtr region) override;
    void SelectRectangle(uint64_t firstTime, uint64_t lastTime, float lowFrequency, float highFrequency) override;
    bool IsStartPositionLinked() override { return false; }
    void WandSelectHarmonics(checked_value<uint32_t> polygon, int32_t mode) override;
    void WandSelectAt(uint64_t position, float frequency, RegionPtr base) override;
    std::shared_ptr<Velmar::Clip> GetPoolSample() override { return clip_; }
    // From here to BeginSampleEdit the sample editing calls are inert: notifications and commits
    // are discarded, the state is empty, and the entry and the begin call both answer 0.
    checked_value<uint32_t> QuerySampleEditState() override { return {}; }
    void NotifySampleEditState(int32_t) override {}
    void CommitSampleEdit(int32_t, value_range<int64_t>, const String&, const String&, int32_t, int64_t, RegionPtr,
                          RegionPtr) override
    {
    }
    checked_value<uint32_t> GetSampleEditSourceEntry() override { return 0u; }
    void DiscardSampleEdit(int32_t, value_range<int64_t>) override {}
    int32_t BeginSampleEdit() override { return 0; }

private:
    void UpdateStartMarker(bool forced);
    void UpdateLoopLines();
    void UpdateCrossfadeDisplay();
    void DrawStartLine(DrawContext& context) const;
    void DrawPlayheads(DrawContext& context) const;
    void DrawLoopLines(DrawContext& context) const;
    void DrawCrossfadeZones(DrawContext& context) const;
    void DrawDashes(DrawContext& context, int x, int top, int bottom, uint32_t colour) const;
    // The column of a visible position, none outside the view.
    std::optional<int32_t> VisiblePixel(uint64_t position) const;
    // One pixel wide and as high as the overlay, with both ends included: a height of 200 gives
    // rows 0 to 199.
    Rect Column(int32_t x) const { return {x, x, 0, Height() - 1}; }
    // The pool's parameters the markers read every idle tick, looked up by name once per element.
    struct LoopParams {
        // A weak reference, so the cache does not keep an element alive after the others have let
        // it go.
        std::weak_ptr<DSP::Vesk::VeskElement> element;
        DSP::ElementParam<bool> enabled;
        DSP::ElementParam<float> startOffset;
        DSP::ElementParam<float> crossfadeLength;
        DSP::ElementParamEnum playbackMode;
    };
    // Constant for its callers although it may refill the cache, which is why loopParams_ is
    // mutable.
    const LoopParams& GetLoopParams(const std::shared_ptr<DSP::Vesk::VeskElement>& element) const;
    bool IsLoopEnabled() const;
    bool IsTool(Tool tool) const;
    const char* BrushKey();
    void CommitSelectionUndo();
    void OnPoolSelectionChanged(uint32_t pool);

    VeskController* controller_;
    TimeScale* time_;
    FreqScale* freq_;
    AmpScale* amp_;
    uint32_t pool_;
    // Null while no sample is attached. ApplySelection and GetFramesPerMinute both depend on it.
    std::shared_ptr<Velmar::Clip> clip_;
    EditorSelectionMouseHandler* handler_ = nullptr;
    bool delegatedWheel_ = false;
    // Starts at a size no window can have, so the first usable bounds are laid out. Sizes too
    // small to lay out are not recorded here.
    Size laidOut_ {-1, -1};
    bool waveformVisible_ = false;
    bool spectrogramVisible_ = false;
    // Must not outlive the overlay, since the connected lambdas hold its plain pointer. Being
    // scoped, the connections end with this vector.
    std::vector<boost::signals2::scoped_connection> connections_;

    std::vector<int32_t> playheads_;
    // The position counts samples and the column below counts pixels. The column depends on the
    // view and goes stale with it, while the position does not.
    std::optional<uint64_t> startPosition_;
    std::optional<int32_t> startColumn_;
    Rect loopStartLine_ {0, -1, 0, -1};
    Rect loopEndLine_ {0, -1, 0, -1};
    Zone zoneA_;
    Zone zoneB_;
    uint32_t startColour_ = 0;
    uint32_t loopColour_ = 0;
    uint32_t playheadColour_ = 0;
    uint32_t validLine_ = 0;
    uint32_t validFill_ = 0;
    uint32_t invalidLine_ = 0;
    uint32_t invalidFill_ = 0;
    uint32_t gapColour_ = 0;
    mutable LoopParams loopParams_;
};

} // namespace UI
