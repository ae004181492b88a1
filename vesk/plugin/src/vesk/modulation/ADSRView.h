#pragma once

#include "ui/controls/ParamView.h"
#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace UI {

class DIBits;

// One envelope drawn as a filled attack-decay-sustain-release shape and edited in place: three
// nodes set the attack time, the decay time with the sustain level, and the release time; a drag
// on a segment bends its curve; a double click or an Alt-click resets what was hit. Attack and
// decay use four-piece time scales that give short times more room, the release gives its first
// 3000 ms half its width. Every finished edit sends one undo label. UI thread only.
class ADSRView : public Window {
public:
    enum Param { Attack, Decay, Sustain, Release, AttackCurve, DecayCurve, ReleaseCurve, kParamCount };
    static constexpr int kDefaultWidth = 352;
    static constexpr int kDefaultHeight = 89;
    static constexpr int kNodeHalf = 6;
    static constexpr float kReleaseKnee = 3000.0f;

    struct Geometry {
        int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
        int releaseStart = 0;
        int attackSpan = 0, decaySpan = 0, releaseSpan = 0;
    };
    struct Piecewise {
        std::array<float, 3> widths {};
        std::array<float, 3> times {};
    };

    // Key paths in Param order.
    ADSRView(Frame* frame, Window* parent, const String& name, const std::array<String, kParamCount>& keyPaths);
    ~ADSRView() override;

    void Draw(DrawContext& context) override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    void OnTimer(int id) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;

    // The pixel mappings, over a parameter range [min, max].
    static int TimeToPixel(float value, value_range<float> range, int span, const Piecewise& scale);
    static float PixelToTime(int pixel, value_range<float> range, int span, const Piecewise& scale);
    static int ReleaseToPixel(float value, value_range<float> range, int span);
    static float PixelToRelease(int pixel, value_range<float> range, int span);
    // The outline points of a curve from p to q (q.x >= p.x) with curve value c.
    static std::vector<std::pair<double, double>> CurvePoints(Point p, Point q, float c);

    // The node last in node order whose rectangle holds the point.
    std::optional<int> NodeAt(const Point& point) const;
    // The segment under x: 0 attack, 1 decay, 2 release.
    std::optional<int> SegmentAt(const Point& point) const;

    const Geometry& GetGeometry() const { return geometry_; }
    Piecewise GetPiecewise() const;
    const std::array<Point, 3>& GetNodes() const { return nodes_; }
    int GetSustainOffset() const { return sustainOffset_; }
    Controller::FloatParam* GetParam(Param which) const;
    Window* GetToolTipWindow(int node) const { return tips_[static_cast<size_t>(node)]; }

    boost::signals2::signal<void(const String&)> UndoLabel;

private:
    class Binding;
    void UpdateNodes();
    void Reset(std::optional<int> node, std::optional<int> segment);
    void SendLabel(const char* name, Param which);
    value_range<float> RangeOf(Param which) const;
    float ValueOf(Param which) const;
    void Set(Param which, float value);

    std::array<std::unique_ptr<Binding>, kParamCount> bindings_;
    Geometry geometry_;
    int sustainOffset_ = 0;
    int attackWidth_ = 0, decayWidth_ = 0, releaseWidth_ = 0;
    std::array<Point, 3> nodes_ {};
    std::array<Rect, 3> nodeRects_ {};
    int timerId_ = 0;
    bool timerRunning_ = false;
    std::optional<int> dragNode_;
    std::optional<int> dragSegment_;
    std::optional<Point> press_;
    std::optional<Point> nodeStart_;
    std::optional<float> curveStart_;
    uint32_t lineColours_[2] {0, 0};
    std::shared_ptr<DIBits> background_, nodeImage_;
    std::array<Window*, 3> tips_ {};
    boost::signals2::scoped_connection undoConnection_;
};

} // namespace UI
