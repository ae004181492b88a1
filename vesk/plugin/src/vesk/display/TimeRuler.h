#pragma once

#include "vesk/display/AudioCanvas.h"
#include "vesk/display/TimeScale.h"
#include "vesk/display/Timecode.h"

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace UI {

class Text;

// The strip above an audio display: ticks and time labels along its time scale in seconds,
// samples or timecode, and a handle on that scale (drag to scroll, keep scrolling while the
// pointer is held outside, wheel to zoom around the pointer, double click for the whole source).
// UI thread only.
class TimeRuler : public Window, public AudioCanvasWindow {
public:
    static constexpr int kSeconds = 0;
    static constexpr int kSamples = 1;
    static constexpr int kTimecode = 2;
    static constexpr int kHeight = 19;

    struct LabelEntry {
        String text;
        int pixel = 0;
        std::shared_ptr<Text> window;
    };
    struct TickMark {
        int pixel = 0;
        uint64_t position = 0;
    };
    struct LabelFont {
        unsigned id = 0;
        bool style = false;
        bool operator==(const LabelFont&) const = default;
    };

    boost::signals2::signal<void()> RightClicked;
    boost::signals2::signal<void()> DragStarted;
    boost::signals2::signal<void()> DragEnded;
    boost::signals2::signal<void()> TicksChanged;

    TimeRuler(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, TimeScale* scale, int mode,
              LabelFont baseFont);
    ~TimeRuler() override;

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

    virtual void RebuildLabels();
    // The end of every seconds or samples layout and of the timecode frames layout.
    virtual void AfterLayout() {}

    void SetMode(int mode);
    void SetLabelFont(std::optional<LabelFont> font);
    void SetLabelsLeftAligned(bool on);
    void SetMinLabelSpacing(unsigned pixels);
    void SetLabelShadow(bool on);

    // True when the label is shown.
    bool PlaceLabel(int pixel, uint64_t position, const String& text, bool withTick);
    void RecycleLabels();
    // One step of scrolling while a drag holds the pointer outside (ruler coordinates).
    void AutoScroll(const Point& point);

    int GetMode() const { return mode_; }
    const std::vector<LabelEntry>& GetLabels() const { return labels_; }
    const std::vector<TickMark>& GetMajorTicks() const { return majorTicks_; }
    const std::vector<TickMark>& GetMinorTicks() const { return minorTicks_; }
    const std::vector<int>& GetMajorTickPixels() const { return majorPixels_; }
    const std::vector<int>& GetMinorTickPixels() const { return minorPixels_; }
    size_t GetRecycledCount() const { return recycled_.size(); }
    Text* GetUnitLabel() const { return unitLabel_; }
    uint32_t GetLabelColor() const { return labelColor_; }

protected:
    std::vector<TickMark>& MajorTicks() { return majorTicks_; }
    std::vector<TickMark>& MinorTicks() { return minorTicks_; }
    std::vector<LabelEntry>& Labels() { return labels_; }
    void RefreshTickPixels();
    void SetLabelColor(uint32_t color) { labelColor_ = color; }
    void SetShadowColor(uint32_t color) { shadowColor_ = color; }
    // A layout completed at the current width.
    bool IsLaidOutAtWidth() const { return laidOut_ && laidOutWidth_ == Width(); }

private:
    void RebuildTimecodeLabels();
    void LayoutTimecodeSeconds(double sampleRate, const Timecode& first, const Timecode& last, double pixelsPerSecond);
    void LayoutTimecodeFrames(double sampleRate, double samplesPerFrame, const Timecode& first, const Timecode& last,
                              double pixelsPerFrame);
    void LayoutTimecodeSubframes(double sampleRate, double samplesPerFrame, double pixelsPerFrame);
    void UpdateRangeCursor();
    void AnchorAt(int x);
    int PixelOf(double position, bool& valid) const;
    // Visible length E - S + 1, 0 when empty.
    uint64_t VisibleLength() const;
    double SampleRate() const { return canvas != nullptr ? double(canvas->GetSampleRate()) : 0.0; }

    int mode_;
    float frameRate_ = 30.0f;
    bool dropFrame_ = false;
    TimeScale* scale_;
    unsigned minLabelSpacing_ = 50;
    LabelFont baseFont_;
    Text* unitLabel_ = nullptr;
    std::vector<LabelEntry> labels_;
    std::map<String, LabelEntry> recycled_;
    std::vector<TickMark> majorTicks_;
    std::vector<TickMark> minorTicks_;
    std::vector<int> majorPixels_;
    std::vector<int> minorPixels_;
    int laidOutWidth_ = 0;
    bool laidOut_ = false;
    bool labelShadows_ = false;
    bool leftAligned_ = false;
    std::optional<LabelFont> labelFont_;
    std::optional<uint64_t> dragAnchor_;
    uint32_t labelColor_ = 0x78BFFF80u;
    uint32_t shadowColor_ = 0xFF000000u;
    uint32_t backgroundColor_ = 0xFF000000u;
    uint32_t borderColor_ = 0x78BFFF80u;
    uint32_t tickColor_ = 0xFF868686u;
    bool outside_ = false;
    int shadowDx_ = 1;
    int shadowDy_ = 1;
    uint32_t timer_ = 0;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
