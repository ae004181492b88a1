#pragma once

#include "vesk/controllers/TimeController.h"

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <vector>

namespace UI {

class PixmapButton;
class PoolController;
class StretchableBits;
class Text;
class VeskController;
class VeskDoubleScrubText;
class VeskScrubText;

// The selected pool's timing fields in one row: loop start and end through the time controller,
// cross-fade length, start offset and start delay bound to the pool's parameters, each with its
// caption and a minus and plus button that move it by one sample. UI thread only.
class TimeView : public Window, public TimeViewBase {
public:
    static constexpr double kMaxXFadeLength = 5760000.0;

    TimeView(Frame* frame, Window* parent, VeskController* controller);
    ~TimeView() override;

    // Asks for the current pool view's selection and loop markers to be drawn again (the root
    // view connects it).
    boost::signals2::signal<void()> SelectionAndMarkersChanged;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    void Refresh() override;

    void OnLoopStartChanged(double value);
    void OnLoopEndChanged(double value);
    void OnTimingEdited();
    void OnTimingValueChanged();
    void OnXFadeLengthChanged(float length);

    VeskDoubleScrubText* GetLoopStart() const { return loopStart_; }
    VeskDoubleScrubText* GetLoopEnd() const { return loopEnd_; }
    VeskScrubText* GetStartOffset() const { return startOffset_; }
    VeskScrubText* GetStartDelay() const { return startDelay_; }
    VeskScrubText* GetXFadeLength() const { return xfade_; }
    Window* GetField(int id) const;
    const StretchableBits& GetBackground() const { return *background_; }

private:
    Text* MakeCaption(const char* name, const char* text, const char* tip);
    PixmapButton* MakeButton(const char* name, bool plus, const char* tip);
    VeskScrubText* MakeParamField(const char* name, const char* parameter, bool fixedStep);
    void Connect(PixmapButton* button, std::function<void()> action);
    int Property(const char* name) const;
    // The width of each field's value text, by the field's id.
    std::map<int, int> FieldTexts() const;
    // Lays the row out again when a value's text no longer fits its field, or fits a narrower one.
    void FitFieldsToTheirTexts();
    uint32_t Pool() const;

    VeskController* controller_;
    std::shared_ptr<TimeController> time_;
    std::shared_ptr<PoolController> poolController_;
    bool constructing_ = true;
    std::map<int, int> laidOutFor_; // the fields' value texts at the last layout
    std::unique_ptr<StretchableBits> background_;
    std::map<int, Window*> fields_;
    std::vector<VeskScrubText*> bound_;
    std::vector<String> templates_;
    std::vector<Text*> captions_;
    std::vector<Window*> controls_; // the five fields and ten buttons
    String prefix_;
    VeskDoubleScrubText* loopStart_ = nullptr;
    VeskDoubleScrubText* loopEnd_ = nullptr;
    VeskScrubText* startOffset_ = nullptr;
    VeskScrubText* startDelay_ = nullptr;
    VeskScrubText* xfade_ = nullptr;
    int timeViewHeight_ = 27;
    int arrowGap_ = 0;
    int arrowSpacer_ = 6;
    int controlSpacer_ = 10;
};

} // namespace UI
