#pragma once

#include "vesk/display/AudioDisplayFrame.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace UI {

class SelectionController;

// The thin strip above a pool's displays: the whole sample as a small waveform, the spans the
// selection covers, and a light box over the part the main displays show. Dragging the box
// scrolls the main view, dragging an edge sets that end, pressing beside the box jumps there
// and follows the pointer; the wheel zooms the strip's amplitude. UI thread only.
class OverviewAudioDisplayFrame : public VeskAudioDisplayFrame {
public:
    static constexpr int kHeight = 37;
    static constexpr uint32_t kBoxColor = 0xFFD8D8D8u;
    static constexpr uint32_t kSpanColor = 0xFFFFFFFFu;
    static constexpr unsigned kSpanAlpha = 61;
    static constexpr uint32_t kDisplayColor = 0xFF1A1A1Au;

    OverviewAudioDisplayFrame(Frame* frame, AudioCanvas* canvas, Window* parent, const String& name,
                              SelectionController* selection, TimeScale* mainScale, TimeScale* overviewScale,
                              AmpScale* ampScale, uint32_t pool);
    ~OverviewAudioDisplayFrame() override;

    boost::signals2::signal<void()> NavigationStarted;
    boost::signals2::signal<void()> NavigationEnded;

    void OnSelectionChanged();
    void OnViewChanged();

    void Draw(DrawContext& context) override;
    void OnTimer(int id) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override { return true; }
    bool OnRightMouseDown(const MouseEvent&) override { return true; }
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;

    // The box (empty when right < left), the spans and the three zones, in pixels.
    std::pair<int, int> GetBox() const { return box_; }
    const std::vector<std::pair<int, int>>& GetSpans() const { return spans_; }
    Rect GetInterior() const { return interior_; }

protected:
    void OnSizeChanged() override;

private:
    void UpdatePointer(const Point& point);
    double PositionAt(double x) const;
    int BoxWidth() const;
    void CentreOn(double x);
    void ClearDrag();

    uint32_t pool_;
    SelectionController* selection_;
    TimeScale* main_;
    std::pair<int, int> box_ {1, 0};
    std::vector<std::pair<int, int>> spans_;
    Rect leftZone_ {0, -1, 0, -1};
    Rect rightZone_ {0, -1, 0, -1};
    Rect interior_ {0, -1, 0, -1};
    std::optional<int> grab_;
    // The other end of an edge drag, in whole frames: single precision would lose frames past 2^24.
    std::optional<uint64_t> fixedEnd_;
    bool edgeDrag_ = false;
    bool boxMove_ = false;
    bool jumpLeft_ = false;
    bool jumpRight_ = false;
    Size laidOut_ {-1, -1};
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
