/*
 * Connects the tools view and the named editor commands to the selection, preview and zoom actions
 * of the selected pool. Signals from the root, the view and the command manager arrive in lambdas
 * that capture this, so their connections are tracked and dropped in the destructor. Selection
 * commands go to the selection controller and then push an undo step, while zooming computes new
 * visible ranges from the pool controller and hands them to the root or the view.
 */
#include "vesk/controllers/ToolsController.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/display/AmpScale.h"
#include "vesk/synth/element/VeskElement.h"

#include "ui/core/CommandManager.h"

#include <algorithm>
#include <functional>

namespace UI {

namespace {

// The span of a real range; 0 when inverted.
float Span(const value_range<float>& range)
{
    // A range of a single value, such as 440 to 440, also gives 0, so Zoom treats it as no
    // frequency selection.
    return range.IsEmpty() ? 0.0f : range.last - range.first;
}

} // namespace

ToolsController::ToolsController(VeskController* root) : Object(String("ToolsController")), root_(root)
{
    Track(root_->PreviewStateChanged.connect([this](bool playing) {
        // Without a view preview_ also stays as it is, and then only TogglePreview changes it.
        if (!view_)
            return;
        view_->SetPreviewButton(playing);
        preview_ = playing;
    }));
}

ToolsController::~ToolsController()
{
    DisconnectTracked();
}

void ToolsController::Refresh()
{
    if (view_)
        view_->Refresh();
}

void ToolsController::ConnectView()
{
    if (!view_)
        return;
    Track(view_->GetToolGroupChanged().connect(
        [this](unsigned value) { SetSelectionTool(static_cast<int32_t>(value)); }));
    // The signal reports later changes only, so the group's present value is taken over once by
    // hand.
    SetSelectionTool(static_cast<int32_t>(view_->GetToolGroupValue()));
}

void ToolsController::RegisterCommands(Command::CommandManager& commands)
{
    auto selection = [this](void (SelectionController::*edit)(checked_value<uint32_t>)) {
        // The method pointer is captured by value because the command runs long after this
        // function has returned.
        return [this, edit] {
            if (const auto controller = root_->GetSelectionController())
                (controller.get()->*edit)(root_->GetSelectedPool());
            AfterSelectionEdit();
        };
    };
    const std::pair<const char*, std::function<void()>> table[] = {
        {"Zoom Out Full", [this] { Zoom(0); }},
        {"Zoom To Selection", [this] { Zoom(1); }},
        {"Deselect All", selection(&SelectionController::DeselectAll)},
        {"Invert Time", selection(&SelectionController::InvertTime)},
        {"Invert Time+Freq", selection(&SelectionController::InvertTimeFreq)},
        {"Invert Freq", selection(&SelectionController::InvertFreq)},
        {"Preview Selection", [this] { TogglePreview(); }},
    };
    // Each connection keeps its own copy of the action, since the table is gone when the function
    // returns.
    for (const auto& [name, action] : table)
        Track(commands.Register(String(name), String(name), false)
                  .connect([action](const Command::CommandInvocation&, bool&) { action(); }));
}

void ToolsController::AfterSelectionEdit()
{
    // Every selection command is one undo step, changed or not.
    if (const auto undo = root_->GetUndoRedoController())
        undo->PushState(true);
}

void ToolsController::SetSelectionTool(int32_t tool)
{
    const auto selection = root_->GetSelectionController();
    // An equal tool is not set again.
    if (selection && selection->GetCurrentTool() != tool)
        selection->SetCurrentTool(tool);
}

void ToolsController::UpdateToolsEnabled()
{
    const auto element = root_->GetVeskElement();
    toolsEnabled_ = element && element->GetPoolSample(root_->GetSelectedPool()) != nullptr;
    ToolsEnabled(toolsEnabled_);
}

void ToolsController::TogglePreview()
{
    // Flipped here at once; with a view, PreviewStateChanged then overwrites it with the state the
    // root reports.
    preview_ = !preview_;
    if (preview_)
        root_->PreviewSelectedPoolSample();
    else
        root_->StopPreview();
}

// Mode 0 shows everything and mode 1 the selection; other modes are ignored. The target ranges are
// worked out first, then limited to the clip and the frequency limits, and only then applied.
void ToolsController::Zoom(int mode)
{
    const uint32_t pool = root_->GetSelectedPool();
    const auto controller = root_->GetPoolController(pool);
    if (!controller || (mode != 0 && mode != 1))
        return;
    using Frames = unsigned long long;
    const Frames n = controller->GetTimeLength();
    const value_range<Frames> visible = controller->GetTimeScaleRange();
    const Frames v = visible.Size();
    const value_range<float> limits = controller->GetFreqLimits();
    const value_range<float> shown = controller->GetFreqRange();
    // Inverted ranges count as empty, so a missing selection controller looks like no selection.
    value_range<Frames> selTime {1, 0};
    value_range<float> selFreq {1.0f, 0.0f};
    if (const auto selection = root_->GetSelectionController())
        selection->GetSelectionBounds(selTime, selFreq, pool);
    const Frames s = selTime.Size();
    const Frames selStart = selTime.IsEmpty() ? 0 : selTime.first;
    const float fs = Span(selFreq);
    const float selLow = selFreq.IsEmpty() ? 0.0f : selFreq.first;
    if (v == 0)
        return;

    Frames start = visible.first;
    Frames size = v;
    float low = shown.IsEmpty() ? 0.0f : shown.first;
    float span = Span(shown);
    // Zooming to an absent selection falls back to the full view, which also resets the amplitude
    // range.
    if (mode == 0 || (s == 0 && fs == 0.0f)) {
        controller->SetAmpRange({-1.0f, 1.0f});
        start = 0;
        size = n;
        low = limits.first;
        span = Span(limits);
    } else {
        // Time and frequency are taken separately: an axis the selection does not span keeps what
        // is shown now.
        if (s > 0) {
            start = selStart;
            size = s;
        }
        if (fs > 0.0f) {
            low = selLow;
            span = fs;
        }
    }
    if (size == 0)
        return;

    if (static_cast<long long>(start) < 0)
        start = 0;
    if (n > 0 && start > n - 1)
        start = n - 1;
    // Cut to what remains after start: with 1000 frames, start 900 and size 300 give 100.
    size = std::min(size, n > start ? n - start : 0);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    low = std::clamp(low, limits.first, std::max(limits.first, limits.last));
    // Needs the limited low: with limits 0 to 20000, low 15000 and span 8000 give 5000.
    span = std::clamp(span, 0.0f, std::max(0.0f, limits.last - low));

    const auto time = value_range<Frames>::FromStartLength(start, size);
    VeskViewBase* view = root_->GetView();
    // With all pools shown the time range goes to every pool, but the frequency range below still
    // goes to the selected one alone.
    if (view && view->IsAllPoolsViewShown())
        view->SetAllPoolsTimeRange(time);
    else
        root_->SetSelectedPoolTimeRange(time);
    root_->SetSelectedPoolFreqRange({low, low + span});
}

} // namespace UI
