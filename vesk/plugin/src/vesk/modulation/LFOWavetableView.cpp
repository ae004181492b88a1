/*
 * Draws the wave in a private display with its own canvas, worker and axes, and turns a sideways
 * drag into changes of the shape parameter. The constructor hands this view to an
 * LFOVizController; SetSource and SetVisibleRange are the interface through which wave and time
 * range come in. A press takes a grab on the parameter, moves add to its value, and EndDrag drops
 * the grab and asks for an undo step if the value has changed. hasElement_ decides whether the
 * parameter is reachable: without an element the view is still built, but a drag has no effect.
 */
#include "vesk/modulation/LFOWavetableView.h"

#include "vesk/controllers/PublishedObjects.h"
#include "vesk/display/AmpScale.h"
#include "vesk/display/AudioCanvas.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/TimeScale.h"
#include "vesk/display/VeskWaveform.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/ui/UndoRequest.h"

#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include "kvbase/util/params/FloatParam.h"

#include <stdexcept>

namespace UI {

namespace {

// The first meter target of the first LFO's shape, null when the element has none.
LFOVizController::Delegate* ShapeMeter(DSP::Vesk::VeskElement* element)
{
    if (!element)
        return nullptr;
    // The exception ends here because it would otherwise leave the constructor below and stop the
    // whole view from being built.
    try {
        return element->GetModMeterDelegate(String("LFO0_Shape")).get();
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

} // namespace

LFOWavetableView::LFOWavetableView(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    DSP::Vesk::VeskElement* element = nullptr;
    if (Canvas* canvas = GetCanvas())
        if (DSP::Vesk::VeskDSPSetContents* contents = PublishedSetContents(*canvas))
            element = contents->GetVeskElement().get();
    controller_ = std::make_shared<LFOVizController>(element, element, ShapeMeter(element), this);
    hasElement_ = element != nullptr;

    audioCanvas_ = std::make_unique<AudioCanvas>(kSampleRate);
    updater_ = std::make_unique<AudioUpdater>();
    ampScale_ = std::make_unique<AmpScale>(String("AmpScale"));
    // The range is slightly wider than -1 to 1, so a wave that peaks at 1.0 keeps a small distance
    // from the edges.
    ampScale_->SetLimits({-kAmpLimit, kAmpLimit});
    ampScale_->SetRange({-kAmpLimit, kAmpLimit}, false);
    ampScale_->laneCount = 1;
    timeScale_ = std::make_unique<TimeScale>(String("TimeScale"), 0, 0);

    waveform_ = new VeskWaveform(audioCanvas_.get(), frame, this, String("LFO Waveform"), 0, updater_.get(),
                                 timeScale_.get(), ampScale_.get());
    waveform_->SetWheelZoomEnabled(false);
    ApplyColours();
    // Attaching waits until axes and waveform exist, since SetSource and SetVisibleRange use them
    // without a null check.
    if (hasElement_)
        controller_->Attach();
    SetLayoutMode(kLayoutFull);
    SetCursorWithOverride(Cursor::FromKind(2), false);
}

LFOWavetableView::~LFOWavetableView()
{
    // A grab still held when the view is destroyed mid-drag is dropped first. The controller
    // follows, as it was given this view and must not outlast the display it feeds.
    grab_.reset();
    controller_.reset();
    // The display child goes before the axes and worker it was given.
    delete waveform_;
    waveform_ = nullptr;
}

Controller::FloatParam* LFOWavetableView::Shape() const
{
    return hasElement_ ? controller_->GetShapeParam() : nullptr;
}

void LFOWavetableView::ApplyColours()
{
    // A colour the palette lacks becomes 0, whose alpha byte is 0 too.
    const uint32_t fill1 = GetPaletteColor(String("LFOWaveformFill1Color")).value_or(0);
    const uint32_t fill2 = GetPaletteColor(String("LFOWaveformFill2Color")).value_or(0);
    const uint32_t fill3 = GetPaletteColor(String("LFOWaveformFill3Color")).value_or(0);
    const uint32_t lfo = GetPaletteColor(String("LFOColor")).value_or(0);
    WaveformStyle style;
    style.zeroLine = 0;
    style.topRow = lfo;
    style.envelopeAbove = fill1;
    style.envelopeZero = fill2;
    style.envelopeBelow = fill3;
    style.curve = lfo;
    style.peakAbove = fill1;
    style.peakZero = fill2;
    style.peakBelow = fill3;
    // The alpha is the top byte of the colour: 0x80FFFFFF gives 0x80.
    style.alphaOverride = static_cast<uint8_t>(lfo >> 24);
    waveform_->SetStyle(style);
}

void LFOWavetableView::OnBoundsChanged()
{
    waveform_->SetBounds(0, 0, Width(), Height());
}

void LFOWavetableView::OnPaletteChanged()
{
    ApplyColours();
}

void LFOWavetableView::SetSource(std::shared_ptr<AudioDisplaySource> source, uint64_t length)
{
    // The axis takes the new length even when a null source clears the waveform.
    timeScale_->SetLength(length);
    if (source)
        waveform_->SetSource(source);
    else
        waveform_->ClearSource();
}

void LFOWavetableView::SetVisibleRange(const value_range<uint64_t>& range)
{
    timeScale_->SetVisibleRange({range.first, range.last}, false);
}

bool LFOWavetableView::OnMouseDown(const MouseEvent& event)
{
    Frame* frame = GetFrame();
    frame->SetFocusWindow(this);
    frame->SetCaptureWindow(this);
    press_ = event.position;
    last_ = event.position;
    Controller::FloatParam* shape = Shape();
    if (shape) {
        // The value is noted before the drag can change it; EndDrag compares against it. Without a
        // shape parameter the press still takes focus and capture, and the note is emptied.
        startValue_ = shape->GetValue();
        grab_ = shape->Grab();
    } else {
        startValue_.reset();
    }
    return true;
}

bool LFOWavetableView::OnMouseMove(const MouseEvent& event)
{
    if (GetFrame()->GetCaptureWindow() != this)
        return false;
    if (last_ && *last_ == event.position)
        return true;
    const int lastX = last_ ? last_->x : event.position.x;
    // The step is measured from the last event, not from the press, so changing a modifier
    // mid-drag affects just the movement that follows. In a view 200 wide, 10 pixels to the right
    // add 0.05, with Shift 0.5, with Ctrl 0.005; both keys together leave 0.05.
    float delta = static_cast<float>(event.position.x - lastX) / static_cast<float>(Width());
    const bool shift = event.modifiers.Shift();
    const bool ctrl = event.modifiers.Control();
    if (shift && !ctrl)
        delta *= 10.0f;
    else if (ctrl && !shift)
        delta *= 0.1f;
    last_ = event.position;
    if (Controller::FloatParam* shape = Shape())
        shape->SetValueWithGrab(shape->GetValue() + delta);
    return true;
}

bool LFOWavetableView::OnMouseUp(const MouseEvent&)
{
    // Either sign of a drag is enough: if capture was lost before the button came up, the grab
    // still has to be released.
    if (GetFrame()->GetCaptureWindow() != this && !grab_)
        return false;
    EndDrag();
    return true;
}

void LFOWavetableView::EndDrag()
{
    if (GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
    press_.reset();
    last_.reset();
    // Remembered before the reset, because afterwards a real drag and a press without a parameter
    // look the same. An early return below may leave startValue_ set; the next press overwrites or
    // empties it.
    const bool dragged = grab_ != nullptr;
    grab_.reset();
    Controller::FloatParam* shape = Shape();
    if (!dragged || !shape)
        return;
    const float value = shape->GetValue();
    // The comparison is exact, so a plain click or a drag that ends on its starting value adds no
    // undo step.
    if (!startValue_ || value != *startValue_)
        SendAddToUndoStack(this, String("LFO Shape: %1").ArgFloat(value));
    startValue_.reset();
}

} // namespace UI
