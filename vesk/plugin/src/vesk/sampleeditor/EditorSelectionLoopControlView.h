#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace UI {

class DIBits;
class PoolController;
class VeskController;

// The 10-pixel strip under a pool's spectrogram: the pool's loop as two arrow handles over a
// band. Dragging a handle moves that loop point, dragging the band moves both; every step snaps
// the moved point to an upward zero crossing that matches the other point's surroundings, and
// the release records one undo step. The pool view owns one per pool. UI thread only.
class EditorSelectionLoopControlView : public Window {
public:
    static constexpr int kHeight = 10;
    static constexpr const char* kLeftImage = "UI/png/Skin/Pool/MarkerViewAnchorArrow_Left.png";
    static constexpr const char* kRightImage = "UI/png/Skin/Pool/MarkerViewAnchorArrow_Right.png";

    enum class Target { None = 0, Start = 1, End = 2, Whole = 3 };

    EditorSelectionLoopControlView(Frame* frame, Window* parent, const String& name, VeskController* root,
                                   PoolController* pool, uint32_t poolIndex);
    ~EditorSelectionLoopControlView() override;

    // The pool's sample or loop changed.
    void Refresh() override;
    void SetLoopStart(int64_t frame) { SetLoopPoint(frame, true); }
    void SetLoopEnd(int64_t frame) { SetLoopPoint(frame, false); }
    int64_t SnapLoopPoint(int64_t candidate, int64_t other, bool compare) const;
    void RefreshColours();

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override { RefreshColours(); }
    void OnTimer(int id) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;

    // The handles (empty when off the strip) and the two loop pixels, unclipped.
    Rect GetLeftHandle() const { return leftHandle_; }
    Rect GetRightHandle() const { return rightHandle_; }
    std::optional<int32_t> GetLoopStartPixel() const { return startPixel_; }
    std::optional<int32_t> GetLoopEndPixel() const { return endPixel_; }
    Target GetTarget() const { return target_; }

private:
    void OnScaleChanged();
    void UpdateLoopMarkers();
    void LayOutHandles();
    Target HitTest(const Point& point) const;
    void UpdatePointer(const Point& point);
    void UpdatePointerIfHovered();
    bool InBand(int x) const;
    bool IsLoopEnabled() const;
    // The frame under a pixel, from the signed fractional position: left of the view gives 0.
    int64_t FrameAt(int x) const;
    void SetLoopPoint(int64_t frame, bool start);
    void AfterLoopEdit();
    void ClearDrag();

    VeskController* root_;
    uint32_t poolIndex_;
    PoolController* pool_;
    std::shared_ptr<DIBits> leftImage_;
    std::shared_ptr<DIBits> rightImage_;
    std::optional<int32_t> startPixel_;
    std::optional<int32_t> endPixel_;
    Rect leftHandle_;
    Rect rightHandle_;
    Target target_ = Target::None;
    Point press_;
    bool pressed_ = false;
    int32_t startAtPress_ = 1;
    int32_t endAtPress_ = 0;
    bool started_ = false;
    uint32_t bandColour_ = 0xFF000000u;
    Size laidOut_ {-1, -1};
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
