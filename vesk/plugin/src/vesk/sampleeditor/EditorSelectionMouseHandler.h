#pragma once

#include "vesk/sampleeditor/AntsPath.h"
#include "vesk/sampleeditor/SelectionOutline.h"

#include "dsp/selection/DrawnPath.h"
#include "dsp/selection/PolygonBag.h"
#include "kvbase/util/ValueRange.h"
#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace DSP {
class Region;
}

namespace UI {

class DIBits;
class MemoryDrawContext;
class EditorSelectionBrushCursor;
class EditorSelectionMouseHandlerDelegate;

// How a selection gesture combines with the pool's selection.
enum class SelectionCombineMode : int32_t { Replace = 0, Add = 1, Intersect = 2, Subtract = 3 };

// What lies under the pointer of a selection rectangle.
enum class SelectionHandle : int32_t {
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Right = 3,
    BottomRight = 4,
    Bottom = 5,
    BottomLeft = 6,
    Left = 7,
    Inside = 8,
};

// The invisible window over one pool's displays that turns presses and drags into edits of
// the pool's spectral selection: the rectangle tools, the wand's click, reshaping a selection
// rectangle by its handles and moving polygons. Everything about the pool comes through the
// delegate, every change goes back through it. The modifier keys are read from the platform
// at the moment they matter, never from the event. UI thread only.
class EditorSelectionMouseHandler : public Window {
public:
    struct HandleHit {
        SelectionHandle handle;
        uint32_t polygon;
        bool operator==(const HandleHit&) const = default;
    };

    EditorSelectionMouseHandler(Frame* frame, Window* parent, const String& name,
                                EditorSelectionMouseHandlerDelegate* delegate);
    ~EditorSelectionMouseHandler() override;

    boost::signals2::signal<void()> SelectionGestureEnded;
    boost::signals2::signal<void(value_range<unsigned long long>)> ZoomRequested;
    boost::signals2::signal<void(std::shared_ptr<DIBits>)> StencilChanged;

    // Every left-button press, in handler coordinates; true when consumed.
    bool HandleMouseDown(const Point& point, unsigned flags);
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override { RefreshColours(); }
    // The pointer's place: the hover report, the cursor and the brush cursor.
    void OnTimer(int id) override;
    // The cursor for the pointer there, and the brush cursor shown or hidden.
    void UpdateHover(const Point& point);
    // The marching ants over every outline, then the stroke being drawn, then the children.
    void Draw(DrawContext& context) override;
    void RefreshColours();
    // Ctrl+wheel with the brush or the eraser sizes the brush; otherwise the wheel zooms time
    // (no modifier), frequency (Alt) or both (Shift). False when nothing happened.
    bool HandleWheel(const Point& point, int delta, unsigned flags);
    // Zoom and pan results go out through ZoomRequested instead of the time scale.
    void SetDelegatedZoom(bool delegated) { delegatedZoom_ = delegated; }
    // A zoom step by 2 about the point (Alt: out), never below one sample.
    void ZoomAt(const Point& point, int lane);
    // The zoom tool's rubber band: time (empty {1, 0}) and frequency (empty when high < low).
    value_range<int64_t> GetZoomBandTime() const { return bandTime_; }
    value_range<float> GetZoomBandFreq() const { return bandFreq_; }

    // The handle (or inside) of a selection polygon under the pointer in a lane.
    virtual std::optional<HandleHit> HitTestHandle(const Point& point, int lane);
    virtual void ContinueDrag(bool fromAutoScroll, const Point& point);
    // The zoom tool's rubber band as outline records.
    virtual void RebuildDragOutline();
    const std::vector<SelectionOutline>& GetDragOutlines() const { return dragOutlines_; }

    // The lane whose rows hold y, or none (the gaps, above and below).
    std::optional<int> LaneAt(int y) const;
    // Add; Shift with Ctrl Replace; Alt alone or the eraser Subtract. Never Intersect.
    SelectionCombineMode ChooseCombineMode() const;
    static Math::PolygonBag::SetOp ModeToOperation(SelectionCombineMode mode);

    const std::vector<SelectionOutline>& GetOutlines() const { return outlines_; }
    // The points being drawn (time, Hz) and the copy shown and combined.
    const Math::DrawnPath& GetStrokePath() const { return stroke_; }
    const Math::DrawnPath& GetDrawnPath() const { return drawn_; }
    // When the brush cursor's fade ends (seconds), or none while it does not run.
    std::optional<double> GetBrushFadeEnd() const { return fadeEnd_; }
    EditorSelectionBrushCursor* GetBrushCursor() const { return brushCursor_; }

    void OnSelectionChanged();
    void OnViewChanged();

    // Direct sample edits, once a sample is at least 8 pixels wide: a dot per visible sample
    // of the edit channel, dragged up or down to change that sample.
    struct SampleDot {
        int32_t x = 0;
        int32_t y = 0;
        bool valid = false;
    };
    struct SampleDotHit {
        uint64_t position;
        int lane;
        SampleDot dot;
    };
    static constexpr int kDotMinimumPixels = 8;
    // The amplitude scale or the tool settings changed.
    void OnDisplayChanged() { ReadDisplayedSamples(); }
    void ReadDisplayedSamples();
    std::optional<SampleDotHit> HitTestSampleDot(const Point& point);
    const std::vector<float>& GetDisplayedSamples() const { return sampleValues_; }
    const std::vector<SampleDot>& GetSampleDots() const { return sampleDots_; }
    // Every tick of the overlay's timer: the marching ants and the brush cursor's fade.
    void AnimationTick();
    float GetAntsPhase() const { return antsPhase_; }
    // The last published mask of the selection (opaque red inside), or null.
    const std::shared_ptr<DIBits>& GetStencil() const { return stencil_; }
    void RenderStencil();

    // Seconds of a steady clock; tests give their own.
    using Clock = std::function<double()>;
    void SetClock(Clock clock) { clock_ = std::move(clock); }

private:
    // The pointer there (the handler's coordinates) is over the frame's own native window.
    bool FramesOwnWindowUnder(const Point& point) const;
    using RegionPtr = std::shared_ptr<const DSP::Region>;

    bool HoldsCapture() const;
    bool IsSelectionTool() const;
    bool IsTimeOnly() const;
    bool IsFreqOnly() const;
    bool IsRectangleTool() const;
    void RebuildOutlines();
    std::optional<SelectionHandle> HitTestOutlineHandles(const SelectionOutline& outline, const Point& point) const;
    float FrequencyAt(int lane, int y) const;
    int64_t LengthOf() const;

    void BeginSelectionGesture(const Point& point, SelectionCombineMode mode, int lane);
    void ContinueSelectionGesture(const Point& point);
    void ContinueRectangle(const Point& point, int64_t position, bool significant);
    void ClickToMoveEdge(const Point& point);
    void SelectRectangle(int64_t first, int64_t last, float low, float high);
    void WandClick(const Point& point);
    void BeginHandleDrag(const Point& point, int lane, SelectionHandle handle, uint32_t polygon);
    void ContinueHandleDrag(const Point& point);
    bool BeginPolygonMove(const Point& point, int lane);
    void ContinuePolygonMove(const Point& point);
    void ResetDragState();
    void BeginSampleEdit(const Point& point, const SampleDotHit& hit);
    void ContinueSampleEdit(const Point& point);
    void NotifyHover(const Point& point);
    void BeginZoomGesture(const Point& point, int lane);
    void ContinueZoomDrag(const Point& point);
    void EndZoomGesture(const Point& point, bool armed);
    void BeginPan(const Point& point);
    void ContinuePan(const Point& point);
    void ApplyTimeRange(const value_range<unsigned long long>& range);

public:
    // While a drag holds the pointer outside: the view moves towards it, then the drag
    // follows. Runs on every timer tick.
    void AutoScroll(const Point& point);

private:
    // The buttons and keys of the last mouse or key event the frame saw: those of the event under
    // way while one is handled, the ones last seen on a timer's auto-scroll or hover update.
    MouseModifiers LastModifiers() const;
    bool SizeBrushFromWheel(int delta, MouseModifiers held);
    void CentreBrushCursor(const Point& point);
    void DrawMarchingAnts(DrawContext& context);
    void DrawStrokePath(DrawContext& context);
    void DrawDragOutline(DrawContext& context, const SelectionOutline& outline);

    // Free-hand tools.
    void AddLassoPoint(const Point& point);
    void StampBrush(const Point& point, Math::PolygonBag::SetOp operation);
    bool CommitStroke(Math::PolygonBag::SetOp operation, bool smooth);
    void SmoothStroke(bool closed);
    void UpdateStrokeArea(bool smooth);
    void ClearStroke();
    void SetStrokeFromPolygon(const Math::PolygonBag::Loop& polygon);

    EditorSelectionMouseHandlerDelegate* delegate_;
    EditorSelectionBrushCursor* brushCursor_ = nullptr;
    std::vector<boost::signals2::scoped_connection> connections_;
    Rect lastBounds_ {0, -1, 0, -1};
    RegionPtr lastSelection_;
    value_range<unsigned long long> lastTimeRange_ {1, 0};
    value_range<float> lastFreqRange_ {1.0f, 0.0f};
    std::vector<SelectionOutline> outlines_;
    // One per outline record, built with them; empty for rectangle records.
    std::vector<AntsPath> antsPaths_;
    std::vector<AGGRenderer::DashedRun> antsRuns_;
    std::unique_ptr<AGGRenderer> antsRenderer_;

    // Selection gestures.
    bool gestureStarted_ = false;
    bool armed_ = false;
    Point dragStart_;
    int64_t anchorTime_ = 0;
    bool anchorTimeValid_ = false;
    float anchorFreq_ = 0.0f;
    bool anchorFreqValid_ = false;
    int lane_ = 0;
    SelectionCombineMode mode_ = SelectionCombineMode::Add;
    bool modeSet_ = false;
    RegionPtr baseRegion_;
    Point lastDrag_;

    // Polygon moves.
    bool moving_ = false;
    std::optional<uint32_t> movePolygon_;
    bool moveAll_ = false;

    // Rectangle reshapes.
    bool reshaping_ = false;
    RegionPtr reshapeStart_;
    bool reshapeStartTaken_ = false;
    uint32_t reshapePolygon_ = 0;
    bool reshapePolygonValid_ = false;
    value_range<double> reshapeTime_ {1.0, 0.0};
    value_range<double> reshapeFreq_ {1.0, 0.0};
    bool reshapeRangesValid_ = false;
    std::optional<int64_t> fixedTime_;
    std::optional<float> fixedFreq_;
    int reshapeLane_ = 0;
    Point grabOffset_;

    Math::DrawnPath stroke_;
    Math::DrawnPath drawn_;
    std::optional<Point> previousStamp_;
    std::optional<double> fadeEnd_;
    Clock clock_;
    float antsPhase_ = 0.0f;
    float drawTime_ = 0.0f;
    float smoothedDrawTime_ = 0.0f;
    int ticks_ = 0;
    uint32_t antsLight_ = 0;
    uint32_t antsDark_ = 0;
    uint32_t zoomFill_ = 0;
    uint32_t zoomOutline_ = 0;
    std::vector<SelectionOutline> dragOutlines_;
    std::shared_ptr<MemoryDrawContext> stencilContext_;
    std::shared_ptr<DIBits> stencil_;
    bool stencilPublished_ = false;

    std::optional<Point> hover_;

    // Navigation.
    bool delegatedZoom_ = false;
    bool zooming_ = false;
    bool zoomArmed_ = false;
    int zoomLane_ = 0;
    Point zoomGrab_;
    int64_t zoomAnchorTime_ = 0;
    float zoomAnchorFreq_ = 0.0f;
    value_range<int64_t> bandTime_ {1, 0};
    value_range<float> bandFreq_ {1.0f, 0.0f};
    bool panning_ = false;
    uint64_t panAnchor_ = 0;
    int panLastY_ = 0;
    bool buttonDown_ = false;

    // Direct sample edits.
    std::vector<float> sampleValues_;
    std::vector<SampleDot> sampleDots_;
    int editLane_ = 0;
    Point editGrab_;
    Point editGrabOffset_;
    uint64_t editPosition_ = 0;
    bool editing_ = false;
    int32_t editNumber_ = 0;
    bool editWritten_ = false;
};

} // namespace UI
