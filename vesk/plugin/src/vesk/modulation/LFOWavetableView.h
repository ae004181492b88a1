#pragma once

#include "vesk/controllers/LFOVizController.h"

#include "ui/core/Window.h"

#include "kvbase/util/params/GrabbedParamHandle.h"

#include <memory>
#include <optional>

namespace UI {

class AmpScale;
class AudioCanvas;
class AudioUpdater;
class TimeScale;
class VeskWaveform;

// The LFO panel's display of the selected LFO's wave: one whole cycle of its wavetable, shown
// by a private waveform display, and a sideways drag that changes the LFO's shape (one view
// width = 1.0, Shift x10, Ctrl x0.1), one undo step per drag that changed it. UI thread only.
class LFOWavetableView : public Window, public LFOWavetableViewBase {
public:
    static constexpr float kSampleRate = 44100.0f;
    static constexpr float kAmpLimit = 1.04f;

    LFOWavetableView(Frame* frame, Window* parent, const String& name);
    ~LFOWavetableView() override;

    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;

    void SetSource(std::shared_ptr<AudioDisplaySource> source, uint64_t length) override;
    void SetVisibleRange(const value_range<uint64_t>& range) override;

    VeskWaveform* GetWaveform() const { return waveform_; }
    TimeScale* GetTimeScale() const { return timeScale_.get(); }
    LFOVizController* GetController() const { return controller_.get(); }
    bool IsDragging() const { return grab_ != nullptr; }

private:
    // Null without an element: then nothing is dragged.
    Controller::FloatParam* Shape() const;
    void ApplyColours();
    void EndDrag();

    std::unique_ptr<AudioCanvas> audioCanvas_;
    std::unique_ptr<AudioUpdater> updater_;
    std::unique_ptr<AmpScale> ampScale_;
    std::unique_ptr<TimeScale> timeScale_;
    VeskWaveform* waveform_ = nullptr;
    std::shared_ptr<LFOVizController> controller_;
    bool hasElement_ = false;
    std::optional<Point> press_;
    std::optional<Point> last_;
    std::optional<float> startValue_;
    std::shared_ptr<Controller::GrabbedParamHandle<float>> grab_;
};

} // namespace UI
