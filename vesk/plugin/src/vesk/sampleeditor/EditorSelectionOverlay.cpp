/*
 * Turns the questions and results of one pool's mouse handler into calls on the selection
 * controller, the synth controller and the settings. Mouse events pass from the window to
 * handler_, which calls back through the delegate methods for the tool, the scales and the current
 * region. Rectangle and wand selections both leave through ApplySelection, which needs an attached
 * clip, and the end of a gesture adds the undo step. Controllers are looked up when needed and may
 * be missing: getters then fall back to a default or an empty value, and setters store nothing.
 */
#include "vesk/sampleeditor/EditorSelectionOverlay.h"

#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"
#include "vesk/sampleeditor/MagicWandAnalysis.h"

#include "dsp/selection/Region.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/text/String.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandInvocation.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "zoriduz/audio/Clip.h"

namespace UI {

// The handler receives this object both as its parent window and as its delegate, so the pointers
// its questions rely on are set in the initializer list before it is created. The controller may
// be null, which leaves out the connections to the selection and synth controllers.
EditorSelectionOverlay::EditorSelectionOverlay(Frame* frame, Window* parent, const String& name,
                                               VeskController* controller, TimeScale* time, FreqScale* freq,
                                               AmpScale* amp, uint32_t pool)
    : Window(frame, parent, name), controller_(controller), time_(time), freq_(freq), amp_(amp), pool_(pool)
{
    handler_ = new EditorSelectionMouseHandler(frame, this, String("%1 Mouse Handler").Arg(name), this);
    // The connections are kept as scoped ones, so destroying the overlay disconnects every lambda
    // that captured it.
    connections_.emplace_back(handler_->SelectionGestureEnded.connect([this] { CommitSelectionUndo(); }));
    if (controller_) {
        if (const auto selection = controller_->GetSelectionController()) {
            connections_.emplace_back(selection->ToolChanged.connect([this] { HoverRefreshRequested(); }));
            connections_.emplace_back(
                selection->SelectionChanged.connect([this](uint32_t index) { OnPoolSelectionChanged(index); }));
        }
        // Whoever moves the pool's start, the line follows.
        if (const auto synth = controller_->GetSynthController(pool_, true))
            connections_.emplace_back(synth->StartOffsetChanged.connect([this] { OnStartOffsetChanged(); }));
    }
    // This timer drives OnTimer and through it the handler's animation. Without a frame the
    // outlines do not move.
    if (frame)
        frame->StartTimer(this, 0, true);
    RefreshColours();
}

EditorSelectionOverlay::~EditorSelectionOverlay() = default;

// The tool is read from the selection controller on each call, so a tool change needs no update
// here. Without a controller every tool question is answered with false.
bool EditorSelectionOverlay::IsTool(Tool tool) const
{
    const auto selection = controller_ ? controller_->GetSelectionController() : nullptr;
    return selection && selection->GetCurrentTool() == int32_t(tool);
}

// Stores the clip without announcing it, unlike DetachSample, and updates no markers.
void EditorSelectionOverlay::AttachSample(std::shared_ptr<Velmar::Clip> clip)
{
    clip_ = std::move(clip);
}

void EditorSelectionOverlay::DetachSample()
{
    // The clip is released before the signal goes out, so a listener that asks GetPoolSample
    // already gets null.
    clip_.reset();
    SampleChanged();
}

void EditorSelectionOverlay::SetDisplayVisibility(bool waveform, bool spectrogram)
{
    waveformVisible_ = waveform;
    spectrogramVisible_ = spectrogram;
}

// Markers are kept as pixel columns, so a new scale makes all of them stale. They are recomputed
// before ViewChanged tells the listeners.
void EditorSelectionOverlay::OnScaleChanged()
{
    UpdatePlayheads();
    UpdateStartMarker(true);
    UpdateLoopLines();
    UpdateCrossfadeDisplay();
    ViewChanged();
}

void EditorSelectionOverlay::OnPoolSelectionChanged(uint32_t pool)
{
    // The signal carries the index of the pool that changed, so each overlay ignores the changes
    // of the others.
    if (pool != pool_)
        return;
    RefreshMarkers();
    SelectionChanged(int(pool));
}

void EditorSelectionOverlay::OnStartOffsetChanged()
{
    UpdateStartMarker(false);
}

void EditorSelectionOverlay::OnBoundsChanged()
{
    const Size size {Width(), Height()};
    // Sizes below two pixels are ignored without being recorded. Going from 800 by 200 down to 1
    // by 200 and back therefore does no work, as the handler has kept its 800 by 200 bounds.
    if (size == laidOut_ || size.width < 2 || size.height < 2)
        return;
    laidOut_ = size;
    handler_->SetBounds(0, 0, size.width, size.height);
    UpdatePlayheads();
    UpdateStartMarker(true);
    UpdateLoopLines();
    UpdateCrossfadeDisplay();
}

void EditorSelectionOverlay::OnTimer(int)
{
    handler_->AnimationTick();
}

bool EditorSelectionOverlay::OnMouseDown(const MouseEvent& event)
{
    // Listeners hear of the press before the handler starts a gesture with it.
    Clicked();
    return handler_->HandleMouseDown(event.position, event.modifiers.Bits());
}

bool EditorSelectionOverlay::OnMouseUp(const MouseEvent& event)
{
    return handler_->OnMouseUp(event);
}

bool EditorSelectionOverlay::OnMouseMove(const MouseEvent& event)
{
    return handler_->OnMouseMove(event);
}

// The release of the right button is reported as handled and does not reach the handler.
bool EditorSelectionOverlay::OnRightMouseUp(const MouseEvent&)
{
    return true;
}

bool EditorSelectionOverlay::OnMouseWheel(const MouseEvent& event)
{
    // With the wheel delegated the event goes out as a signal and counts as handled whatever the
    // listeners do. Otherwise the handler's own answer is returned.
    if (!delegatedWheel_)
        return handler_->HandleWheel(event.position, event.wheelDelta, event.modifiers.Bits());
    WheelPassed(event.position, event.wheelDelta, event.modifiers.Bits());
    return true;
}

void EditorSelectionOverlay::CommitSelectionUndo()
{
    const Command::UndoCommandInvocation invocation("Add to Undo Stack", this,
                                                    String("Pool %1 Selection Changed").ArgUInt(pool_));
    // Without a canvas there is no command manager to reach, and the gesture leaves no undo step.
    if (Canvas* canvas = GetCanvas())
        canvas->GetCommandManager().Invoke(invocation);
}

// The synth controller writes the offset once, from whole frames; a negative position never
// reaches its unsigned argument.
void EditorSelectionOverlay::SetStartPosition(int64_t position)
{
    const auto synth = controller_ ? controller_->GetSynthController(pool_, true) : nullptr;
    if (synth && position >= 0)
        synth->SetSelectionPlayStart(uint64_t(position));
    // The signal is sent even when the position was refused or there is no synth controller, so
    // listeners should read the position back instead of assuming it moved.
    StartPositionChanged();
}

checked_value<uint64_t> EditorSelectionOverlay::GetStartPosition()
{
    const auto synth = controller_ ? controller_->GetSynthController(pool_, true) : nullptr;
    if (!synth)
        return {};
    const std::optional<uint64_t> start = synth->GetSelectionPlayStart();
    return start ? checked_value<uint64_t>(*start) : checked_value<uint64_t>();
}

// The eraser has a setting of its own, so changing its size leaves the brush size alone. Every
// tool other than the eraser reads the brush's value.
const char* EditorSelectionOverlay::BrushKey()
{
    return IsEraserTool() ? "EraserToolDiameter" : "BrushToolDiameter";
}

float EditorSelectionOverlay::GetBrushDiameter()
{
    Util::ConfigFile* settings = controller_ ? controller_->GetSettings() : nullptr;
    return settings ? settings->GetFloat(String(BrushKey()), kDefaultBrushDiameter) : kDefaultBrushDiameter;
}

// An unchanged diameter returns early and sends no signal. Without settings GetBrushDiameter keeps
// giving the default, so any other value is still announced although it is not stored.
void EditorSelectionOverlay::SetBrushDiameter(float diameter)
{
    if (diameter == GetBrushDiameter())
        return;
    if (Util::ConfigFile* settings = controller_ ? controller_->GetSettings() : nullptr)
        settings->SetFloat(String(BrushKey()), diameter);
    BrushDiameterChanged();
}

float EditorSelectionOverlay::GetSelectionRegionValue()
{
    const auto selection = controller_ ? controller_->GetSelectionController() : nullptr;
    return selection ? selection->GetRegionValue(pool_) : SelectionController::kDefaultSmoothingTime;
}

int64_t EditorSelectionOverlay::PixelToPosition(const Point& point)
{
    return int64_t(time_->PixelToPosition(point.x, false, false));
}

checked_value<uint32_t> EditorSelectionOverlay::GetFramesPerMinute()
{
    if (!clip_)
        return {};
    // A sample rate of 44100 gives 2646000. RenderStencil adds this to the selection's start to
    // find where its fill ends.
    return uint32_t(double(clip_->GetSampleRate()) * 60.0);
}

EditorSelectionMouseHandlerDelegate::RegionPtr EditorSelectionOverlay::GetSelection()
{
    const auto selection = controller_ ? controller_->GetSelectionController() : nullptr;
    return selection ? selection->GetRegion(pool_) : nullptr;
}

void EditorSelectionOverlay::ClearSelection()
{
    if (const auto selection = controller_ ? controller_->GetSelectionController() : nullptr)
        selection->ClearSelection(pool_);
}

void EditorSelectionOverlay::ApplySelection(RegionPtr region)
{
    // Without a clip or a controller the region is dropped and the current selection stays.
    if (clip_ && controller_)
        controller_->ApplySelectionToPool(std::move(region), pool_);
}

// An inverted pair means that the caller leaves that axis open, and the open axis is filled with
// its full extent. If both pairs are inverted, the selection is cleared.
void EditorSelectionOverlay::SelectRectangle(uint64_t first, uint64_t last, float low, float high)
{
    // This must come before the clearing test below, which would otherwise take a frequency
    // selection without times for an empty one. With a length of 1000 the times become 0 to 999.
    if (low <= high && first > last) {
        const uint64_t length = time_->GetLength();
        first = 0;
        last = length ? length - 1 : 0;
    }
    if (first > last) {
        ClearSelection();
        return;
    }
    // Written as a negated comparison so that a NaN bound also counts as an open axis.
    if (!(low <= high)) {
        const value_range<float> limits = freq_->GetLimits();
        low = limits.first;
        high = limits.last;
    }
    // The limits themselves may be inverted or NaN, in which case no rectangle can be made.
    if (!(high >= low)) {
        ClearSelection();
        return;
    }
    ApplySelection(std::make_shared<DSP::Region>(double(first), double(last), double(low), double(high),
                                                 GetSelectionRegionValue()));
}

void EditorSelectionOverlay::WandSelectAt(uint64_t position, float frequency, RegionPtr base)
{
    const ScopedCursor wait(Cursor::FromKind(unsigned(CursorKind::Wait)));
    if (!base)
        base = std::make_shared<DSP::Region>();
    const RegionPtr current = GetSelection();
    MagicWandAnalysis analysis(this, current);
    // The traced region starts with the current selection's value, or 0 without one, and replaces
    // the selection just when the trace returns 0. Any other result leaves the selection as it
    // was.
    DSP::Region result(current ? current->GetValue() : 0.0f);
    if (analysis.TracePartial(position, frequency, base, &result) == 0)
        ApplySelection(std::make_shared<DSP::Region>(std::move(result)));
}

void EditorSelectionOverlay::WandSelectHarmonics(checked_value<uint32_t> polygon, int32_t mode)
{
    const ScopedCursor wait(Cursor::FromKind(unsigned(CursorKind::Wait)));
    RegionPtr current = GetSelection();
    if (!current)
        current = std::make_shared<DSP::Region>();
    MagicWandAnalysis analysis(this, current);
    std::vector<uint32_t> harmonics;
    Math::PolygonBag bag;
    // The index falls back to 0 when there is no polygon, so its validity is passed beside it to
    // tell polygon 0 from none.
    if (analysis.TraceHarmonics(polygon.ValueOr(0), polygon.IsValid(), mode != 0, harmonics, bag) == 0) {
        auto region = std::make_shared<DSP::Region>(current->GetValue());
        Math::PolygonBag swapped;
        swapped.Swap(bag);
        region->SetPolygonBag(std::move(swapped));
        ApplySelection(std::move(region));
    }
}

} // namespace UI
