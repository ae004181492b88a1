#pragma once

#include "vesk/display/MeterUI.h"
#include "vesk/meter/ModResult.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/ValueRange.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>

namespace Controller {
class FloatParam;
}

namespace DSP {
class ElementDispatcher;
namespace Vesk {
class VeskElementProxy;
}
} // namespace DSP

namespace Instrument {
class Wavetable;
}

namespace UI {

class AudioDisplaySource;

// What the LFO visualisation asks of the wavetable panel's display. UI thread.
class LFOWavetableViewBase {
public:
    // A null source of length 0 clears the display.
    virtual void SetSource(std::shared_ptr<AudioDisplaySource> source, uint64_t length) = 0;
    // The visible samples, both ends inside.
    virtual void SetVisibleRange(const value_range<uint64_t>& range) = 0;

protected:
    ~LFOWavetableViewBase() = default;
};

// Shows the selected LFO's wavetable with the frame it plays: from the LFO's shape meter while
// that reports activity, else from its shape parameter. UI thread.
class LFOVizController : public Object, public MeterUI<MeterResults::ModResult> {
public:
    LFOVizController(DSP::ElementDispatcher* element, DSP::Vesk::VeskElementProxy* proxy, Delegate* initial,
                     LFOWavetableViewBase* view);
    ~LFOVizController() override;

    // Follows "Selected_LFO" and wavetable loads from now on.
    void Attach();
    // "LFO<n>_Shape" of the displayed LFO.
    Controller::FloatParam* GetShapeParam() const;
    void OnSelectedLFOChanged(uint32_t lfo);
    void OnWavetableChanged(uint32_t lfo);
    void OnShapeChanged(float value);
    // The frame round half away from zero((frames - 1) x value) fills the view.
    void ShowShape(float value);
    void OnResults(const Batch& results, checked_value<unsigned> index) override;

    uint32_t GetDisplayedLFO() const { return displayedLFO_; }
    bool IsLive() const { return live_; }

private:
    uint32_t SelectedLFO() const;

    DSP::ElementDispatcher* element_;
    DSP::Vesk::VeskElementProxy* proxy_;
    LFOWavetableViewBase* view_;
    std::shared_ptr<Instrument::Wavetable> wavetable_;
    boost::signals2::scoped_connection shapeConnection_;
    uint32_t displayedLFO_ = 0;
    bool live_ = false;
};

} // namespace UI
