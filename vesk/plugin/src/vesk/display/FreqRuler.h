#pragma once

#include "vesk/display/AudioCanvas.h"
#include "vesk/display/FreqScale.h"

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace UI {

class Text;

// The frequency axis beside or above an audio display: ticks, frequency labels and "Hz" along
// its frequency scale, and a handle on that scale (drag to pan, keep panning while the pointer
// is held outside, wheel to zoom around the pointer, double click or Alt+click for the default
// range). Horizontal rulers hang their ticks from the top edge; vertical ones show one lane
// per channel lane of the scale. UI thread only.
class FreqRuler : public Window, public AudioCanvasWindow {
public:
    static constexpr int kHorizontal = 0;
    static constexpr int kVertical = 1;

    struct LabelEntry {
        int pixel = 0;
        std::shared_ptr<Text> window;
    };

    boost::signals2::signal<void()> RightClicked;
    // Every rebuild, once the old labels are gone and before the new ones are made.
    boost::signals2::signal<void()> LabelsChanged;

    FreqRuler(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, int orientation, FreqScale* scale,
              int thickness, bool background, std::optional<unsigned> labelFont);
    ~FreqRuler() override;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    void OnTimer(int id) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnRightMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;

    // The end of every rebuild that laid labels out.
    virtual void AfterLayout() {}

    void RebuildLabels();
    void SetLabelFont(std::optional<unsigned> font);
    // Vertical rulers only.
    void SetLabelsBelowTicks(bool on);
    void SetAbbreviateThousands(bool on);
    // One step of panning while a drag holds the pointer outside (ruler coordinates).
    void AutoScroll(const Point& point);
    std::optional<unsigned> LaneAt(int position) const;
    String FormatFrequency(float value, int decimals) const;

    int GetOrientation() const { return orientation_; }
    const std::vector<LabelEntry>& GetLabels() const { return labels_; }
    const std::vector<int>& GetMajorTicks() const { return majorTicks_; }
    const std::vector<int>& GetMinorTicks() const { return minorTicks_; }
    Text* GetUnitLabel() const { return unitLabel_; }
    uint32_t GetLabelColor() const { return labelColor_; }
    uint32_t GetShadowColor() const { return shadowColor_; }
    bool HasBackground() const { return background_; }

protected:
    std::vector<LabelEntry>& Labels() { return labels_; }
    std::vector<int>& MajorTicks() { return majorTicks_; }
    std::vector<int>& MinorTicks() { return minorTicks_; }
    FreqScale* Scale() const { return scale_; }
    void SetLabelColor(uint32_t color) { labelColor_ = color; }
    void SetShadowColor(uint32_t color) { shadowColor_ = color; }
    void SetLabelShadows(bool on) { labelShadows_ = on; }

private:
    enum class Table { kLog, kMelBark };

    int Length() const { return orientation_ == kHorizontal ? Width() : Height(); }
    std::shared_ptr<Text> MakeLabel(const String& name, const String& text);
    void LayoutLinearHorizontal();
    void LayoutLinearVertical();
    void LayoutTables(Table table);
    void LayoutTableLane(Table table, unsigned lane);
    void Finish();
    void DrawTicks(DrawContext& context, uint32_t color, unsigned alpha);

    int orientation_;
    FreqScale* scale_;
    Text* unitLabel_ = nullptr;
    std::vector<LabelEntry> labels_;
    std::vector<int> majorTicks_;
    std::vector<int> minorTicks_;
    int laidOutLength_ = 0;
    bool laidOut_ = false;
    bool background_;
    uint32_t labelColor_ = 0xFFE0E0E0u;
    uint32_t shadowColor_ = 0xFF000000u;
    bool outside_ = false;
    bool labelShadows_ = true;
    bool abbreviateThousands_ = false;
    bool labelsBelowTicks_ = false;
    std::optional<unsigned> labelFont_;
    std::optional<unsigned> dragLane_;
    std::optional<int> lastPosition_;
    int shadowDx_ = 1;
    int shadowDy_ = 1;
    uint32_t timer_ = 0;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
