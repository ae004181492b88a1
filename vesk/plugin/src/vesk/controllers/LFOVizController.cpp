/*
 * Shows the selected LFO's wavetable and moves the view to the waveform its shape value picks. A
 * new selection swaps the meter, then the wavetable. The shape comes from meter results while
 * live_ is set and from the shape parameter otherwise; both paths end in ShowShape. Nothing is
 * connected to the element or proxy until Attach runs.
 */
#include "vesk/controllers/LFOVizController.h"

#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/instrument/Sample.h"
#include "vesk/instrument/Wavetable.h"
#include "vesk/synth/element/VeskElementProxy.h"

#include "dsp/element/ElementDispatcher.h"

#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace UI {

LFOVizController::LFOVizController(DSP::ElementDispatcher* element, DSP::Vesk::VeskElementProxy* proxy,
                                   Delegate* initial, LFOWavetableViewBase* view)
    : Object(String("LFO Visualization Controller")), MeterUI(nullptr, initial, 0, String(), 0, {}, {}, {}, {}),
      element_(element), proxy_(proxy), view_(view)
{
}

LFOVizController::~LFOVizController()
{
    // The connected lambdas capture this, so they are cut off before the members go.
    DisconnectTracked();
    shapeConnection_.disconnect();
    UnsubscribeAll();
}

uint32_t LFOVizController::SelectedLFO() const
{
    // An element without this parameter counts as having LFO 0 selected.
    const Controller::EnumParam* selected = element_->GetEnumController(String("Selected_LFO"));
    return selected ? selected->GetValue() : 0;
}

void LFOVizController::Attach()
{
    if (Controller::EnumParam* selected = element_->GetEnumController(String("Selected_LFO"))) {
        Track(selected->valueChanged.connect([this](const unsigned& lfo) { OnSelectedLFOChanged(lfo); }));
        // Connecting reports later changes only, so the current selection is applied by hand.
        OnSelectedLFOChanged(selected->GetValue());
    }
    Track(proxy_->GetLFOWavetableChangedSignal().connect([this](uint32_t lfo) { OnWavetableChanged(lfo); }));
    // Also covers an element without "Selected_LFO", for which the block above does nothing.
    OnWavetableChanged(SelectedLFO());
}

Controller::FloatParam* LFOVizController::GetShapeParam() const
{
    // The number replaces %1: LFO 2 gives "LFO2_Shape".
    return element_->GetFloatController(String("LFO%1_Shape").ArgUInt(displayedLFO_));
}

void LFOVizController::OnSelectedLFOChanged(uint32_t lfo)
{
    std::shared_ptr<Delegate> delegate;
    try {
        delegate = proxy_->GetModMeterDelegate(String("LFO%1_Shape").ArgUInt(lfo));
    } catch (const std::out_of_range&) {
        // No meter for it: the display follows the shape parameter alone.
    }
    SetMeterPath(delegate.get(), String(), false);
    // Both fields are set before OnWavetableChanged, which reads them: displayedLFO_ picks the
    // shape parameter, and a leftover live_ would keep its value from being shown.
    live_ = false;
    displayedLFO_ = lfo;
    OnWavetableChanged(lfo);
}

void LFOVizController::OnWavetableChanged(uint32_t lfo)
{
    // The signal names the LFO that changed; one that is not selected leaves the display alone.
    if (lfo != SelectedLFO())
        return;
    wavetable_ = proxy_->GetLFOWavetable(lfo);
    const std::shared_ptr<Instrument::Sample> sample = wavetable_ ? wavetable_->GetSample() : nullptr;
    if (!sample) {
        view_->SetSource(nullptr, 0);
        return;
    }
    const uint64_t length = sample->GetFrameCount();
    view_->SetSource(std::make_shared<AudioDisplayMemorySource>(String("Wavetable Display Source"), 44100.0f, 1,
                                                                static_cast<uint32_t>(length), sample->GetChannels(), 0,
                                                                length, wavetable_),
                     length);
    Controller::FloatParam* shape = GetShapeParam();
    if (!shape)
        return;
    shapeConnection_ = shape->valueChanged.connect([this](const float& value) { OnShapeChanged(value); });
    // While the meter is live, its next present result sets the range instead.
    if (!live_)
        ShowShape(shape->GetValue());
}

void LFOVizController::OnShapeChanged(float value)
{
    if (!live_)
        ShowShape(value);
}

void LFOVizController::ShowShape(float value)
{
    if (!wavetable_)
        return;
    const uint64_t frames = wavetable_->GetWaveformCount();
    const uint64_t frameLength = wavetable_->GetFrameSize();
    // Spreads 0..1 over the waveforms and rounds to the nearest. With 5 waveforms of 2048 frames,
    // 0.6 gives x = 2.4, so index 2 and the range 4096..6143, both ends included.
    const double x = (static_cast<double>(frames) - 1.0) * static_cast<double>(value);
    const double rounded = x >= 0.0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
    // Clamped to the frames there are: a value outside 0..1 shows an end frame.
    const double last = frames > 0 ? static_cast<double>(frames - 1) : 0.0;
    // Clamp lets NaN through and converting it to an integer is undefined, so any non-finite value
    // shows waveform 0.
    const uint64_t index = static_cast<uint64_t>(std::isfinite(rounded) ? std::clamp(rounded, 0.0, last) : 0.0);
    const uint64_t first = frameLength * index;
    view_->SetVisibleRange({first, first + frameLength - 1});
}

void LFOVizController::OnResults(const Batch& results, checked_value<unsigned>)
{
    if (results.empty() || !wavetable_)
        return;
    // Only the last result of a batch counts; earlier ones are already outdated for the display.
    const MeterResults::ModResult& newest = *results.back();
    if (newest.present) {
        live_ = true;
        ShowShape(newest.value);
    } else if (live_) {
        // The meter has just stopped giving values: the parameter's value is shown once, and from
        // then on OnShapeChanged drives the display again.
        if (const Controller::FloatParam* shape = GetShapeParam())
            ShowShape(shape->GetValue());
        live_ = false;
    }
}

} // namespace UI
