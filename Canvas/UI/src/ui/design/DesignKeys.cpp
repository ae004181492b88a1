#include "kvbase/util/io/ConfigFile.h"
#include "ui/controls/InlineTextEdit.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"
#include "ui/design/Design.h"
#include "ui/design/DesignGeometry.h"

#include <algorithm>

namespace UI {

using namespace DesignGeometry;

namespace {

constexpr int kF4 = 115;
constexpr int kSpace = 32;

std::vector<Window*> SortedByStart(std::vector<Window*> windows, int axis)
{
    // Windows of one start keep their order: their place breaks the tie, as a stable sort would
    // (libstdc++'s stable_sort warns under clang).
    std::vector<std::pair<Window*, size_t>> placed;
    placed.reserve(windows.size());
    for (Window* window : windows)
        placed.emplace_back(window, placed.size());
    std::sort(placed.begin(), placed.end(), [axis](const auto& a, const auto& b) {
        const auto startA = Start(a.first->GetFrameRect(), axis);
        const auto startB = Start(b.first->GetFrameRect(), axis);
        return startA != startB ? startA < startB : a.second < b.second;
    });
    for (size_t i = 0; i < placed.size(); ++i)
        windows[i] = placed[i].first;
    return windows;
}

} // namespace

bool Design::HandleKeyEvent(int type, int key, int, unsigned flags, bool repeated)
{
    if (!active_)
        return false;
    const MouseModifiers held = MouseModifiers::FromBits(flags);
    // The host keeps its window commands.
    if ((key == kF4 || key == kSpace) && held.Alt())
        return false;
    if (type == 0)
        KeyDown(key, repeated, held);
    if (!selection_.empty())
        Changed();
    return true;
}

void Design::KeyDown(int key, bool repeated, MouseModifiers held)
{
    const bool shift = held.Shift();
    const bool ctrl = held.Control();
    if (key >= 37 && key <= 40) {
        const int step = shift ? 10 : 1;
        Nudge(key == 37 ? -step : key == 39 ? step : 0, key == 38 ? -step : key == 40 ? step : 0, ctrl);
        return;
    }
    if (key == 16 || key == 17 || key == 18)
        return;
    if (repeated && key != 9 && key != 48 && key != 57 && key != 70 && key != 90)
        return;
    if (prompt_) {
        if (*prompt_ == 0 || *prompt_ == 1)
            Align(key);
        else if (*prompt_ == 2)
            Space(key);
        else if (*prompt_ != 5 && *prompt_ != 6)
            CancelPrompt();
        return;
    }
    switch (key) {
    case 8:
    case 46:
        DeleteSelectedWindows();
        DeleteSelectedGuides();
        break;
    case 9:
    case 78:
        SelectSibling(!shift);
        break;
    case 48:
        if (aid_ != nullptr)
            aid_->SelectNextTreeRow();
        break;
    case 49:
        ToggleNoSelect();
        return;
    case 57:
        if (aid_ != nullptr)
            aid_->SelectPreviousTreeRow();
        break;
    case 65:
        PromptAlign(shift);
        break;
    case 66:
        ToggleInitialGeometry(ctrl);
        break;
    case 67:
        SelectFirstChild();
        break;
    case 68:
        if (ctrl)
            DeselectAll();
        else if (aid_ != nullptr && aid_->IsShown())
            aid_->ToggleDesignForced();
        break;
    case 69:
        if (aid_ != nullptr)
            aid_->TogglePropertyEditor();
        break;
    case 70:
        if (!held.Alt()) {
            FindWindowByName();
            return;
        }
        if (aid_ != nullptr)
            aid_->TogglePixelZoomFreeze();
        break;
    case 71:
        if (aid_ != nullptr)
            aid_->ToggleSnapToGuides();
        ShowMessage(aid_ != nullptr && aid_->IsSnapToGuides() ? "Snap to guides turned on"
                                                              : "Snap to guides turned off");
        return;
    case 72:
        ToggleDesignAid();
        return;
    case 73:
        ToggleCrosshair();
        return;
    case 74:
        DumpWindowTree();
        return;
    case 76:
        if (ctrl)
            LoadLayout();
        return;
    case 77:
        if (aid_ != nullptr)
            aid_->ShowWindowMaker();
        break;
    case 80:
        SelectParent();
        break;
    case 82:
        if (selection_.empty() ||
            std::any_of(selection_.begin(), selection_.end(), [](const Window* w) { return !w->IsDesignCreated(); }))
            ShowMessage("Select one or more dynamically created windows to allow reparenting");
        else
            BeginReparent(std::vector<Window*>(selection_));
        return;
    case 83:
        if (shift) {
            SaveLayout();
            return;
        }
        PromptSpace();
        break;
    case 84:
        if (aid_ != nullptr)
            aid_->ShowWindowTree();
        break;
    case 90:
        if (ctrl) {
            if (shift)
                Redo();
            else
                Undo();
        }
        break;
    case 187:
    case 189:
        if (aid_ != nullptr)
            aid_->SetSelectedTreeRowsExpanded(key == 187);
        break;
    case 219:
        ToggleCenterLines();
        break;
    case 220:
        ToggleSelectionFrames();
        return;
    case 221:
        ToggleEdgeLines();
        break;
    default:
        break;
    }
    UpdateStatus();
}

void Design::Nudge(int dx, int dy, bool resize)
{
    InvalidateGuides();
    for (size_t axis = 0; axis < 2; ++axis) {
        const int extent = axis == 0 ? frame_->GetWidth() : frame_->GetHeight();
        for (const size_t index : selectedGuides_[axis])
            if (index < guides_[axis].size())
                guides_[axis][index] = std::clamp(guides_[axis][index] + (axis == 0 ? dx : dy), 0,
                                                  std::max(extent - 1, 0));
    }
    InvalidateGuides();
    if (aid_ != nullptr)
        aid_->UpdateSelectionInfo();
    for (Window* window : std::vector<Window*>(selection_)) {
        const Rect b = window->GetBounds();
        if (resize)
            SetWindowRect(window, {b.left, b.top}, {b.right + dx, b.bottom + dy}, 5);
        else
            SetWindowRect(window, {b.left + dx, b.top + dy}, {b.right + dx, b.bottom + dy}, 0);
    }
    UpdateStatus();
}

void Design::PromptAlign(bool toMaximum)
{
    if (selection_.size() < 2) {
        ShowMessage("Select two or more windows to align them");
        return;
    }
    prompt_ = toMaximum ? 1 : 0;
    UpdateStatus();
}

void Design::PromptSpace()
{
    if (selection_.size() < 2) {
        ShowMessage("Select two or more windows to space them evenly");
        return;
    }
    prompt_ = 2;
    UpdateStatus();
}

void Design::Align(int key)
{
    if (selection_.size() < 2)
        return;
    RepaintSelectionFrames();
    const bool toMaximum = prompt_ == 1;
    const auto target = [&](auto value) {
        int t = value(selection_.front());
        for (const Window* window : selection_)
            t = toMaximum ? std::max(t, value(window)) : std::min(t, value(window));
        return t;
    };
    const auto each = [this](auto apply) {
        for (Window* window : selection_)
            apply(*window);
    };
    const char* message = nullptr;
    switch (key) {
    case 76:
    case 84: {
        const int axis = key == 76 ? 0 : 1;
        const int t = target([axis](const Window* w) { return Start(w->GetFrameRect(), axis); });
        each([&](Window& w) { SetFramePosition(w, t, axis); });
        message = axis == 0 ? "Aligned left" : "Aligned top";
        break;
    }
    case 82:
    case 66: {
        const int axis = key == 82 ? 0 : 1;
        const int t = target([axis](const Window* w) { return Far(w->GetFrameRect(), axis); });
        each([&](Window& w) { SetFarEdge(w, t, axis); });
        message = axis == 0 ? "Aligned right" : "Aligned bottom";
        break;
    }
    case 67:
    case 86: {
        const int axis = key == 67 ? 0 : 1;
        const int t = target([axis](const Window* w) { return Centre(w->GetFrameRect(), axis); });
        each([&](Window& w) { SetFramePosition(w, t - Extent(w.GetFrameRect(), axis) / 2, axis); });
        message = axis == 0 ? "Aligned horizontal centers" : "Aligned vertical centers";
        break;
    }
    case 87:
    case 72: {
        const int axis = key == 87 ? 0 : 1;
        const int t = target([axis](const Window* w) { return Extent(w->GetFrameRect(), axis); });
        each([&](Window& w) { SetExtent(w, t, axis); });
        message = axis == 0 ? "Matched widths" : "Matched heights";
        break;
    }
    default:
        ShowMessage("Unknown key");
        CancelPrompt();
        return;
    }
    AfterGeometryChange(true);
    ShowMessage(message);
    CancelPrompt();
}

void Design::Space(int key)
{
    if (selection_.size() < 2)
        return;
    RepaintSelectionFrames();
    if (key == 72 || key == 86) {
        const int axis = key == 72 ? 0 : 1;
        int minStart = Start(selection_.front()->GetFrameRect(), axis);
        int maxFar = Far(selection_.front()->GetFrameRect(), axis);
        int total = 0;
        for (const Window* window : selection_) {
            const Rect r = window->GetFrameRect();
            minStart = std::min(minStart, Start(r, axis));
            maxFar = std::max(maxFar, Far(r, axis));
            total += Extent(r, axis);
        }
        const int gap = (maxFar - total - minStart) / static_cast<int>(selection_.size() - 1);
        int pos = minStart;
        for (Window* window : SortedByStart(selection_, axis)) {
            SetFramePosition(*window, pos, axis);
            pos += Extent(window->GetFrameRect(), axis) + gap;
        }
        AfterGeometryChange(true);
        ShowMessage(axis == 0 ? "Spaced windows evenly horizontally" : "Spaced windows evenly vertically");
        CancelPrompt();
        return;
    }
    if (key == 88 || key == 89) {
        SpaceBy(key == 88 ? 0 : 1);
        return;
    }
    ShowMessage("Unknown key");
    CancelPrompt();
}

void Design::SpaceBy(int axis)
{
    prompt_ = axis == 0 ? 3 : 4;
    UpdateStatus();
    String text;
    const bool accepted = RunInlineEdit(*frame_, {100, frame_->GetHeight() - 50}, text, 200);
    const checked_value<int> distance = accepted ? text.ToInt() : checked_value<int>();
    if (distance) {
        const std::vector<Window*> sorted = SortedByStart(selection_, axis);
        int pos = Start(sorted.front()->GetFrameRect(), axis);
        const int frameExtent = axis == 0 ? frame_->GetWidth() : frame_->GetHeight();
        for (Window* window : sorted) {
            const int extent = Extent(window->GetFrameRect(), axis);
            if (const Window* parent = window->GetParent()) {
                const Rect p = parent->GetFrameRect();
                pos = std::max(std::min(pos, Far(p, axis) - extent), Start(p, axis));
            } else {
                pos = std::max(std::min(pos, frameExtent - extent), 0);
            }
            SetFramePosition(*window, pos, axis);
            pos += extent + *distance;
        }
        AfterGeometryChange(true);
        ShowMessage(
            String("Spaced windows %1 by %2 pixels").Arg(axis == 0 ? "horizontally" : "vertically").ArgInt(*distance));
    }
    CancelPrompt();
}

void Design::SelectFirstChild()
{
    Window* next = nullptr;
    if (!selection_.empty())
        next = selection_.front()->GetChildAt(0);
    else
        next = frame_->GetTopLevelWindowAt(0);
    if (next != nullptr)
        SelectWindow(next);
}

void Design::SelectSibling(bool forward)
{
    const Window* first = selection_.empty() ? nullptr : selection_.front();
    const std::vector<Window*>& siblings = first != nullptr && first->GetParent() != nullptr
                                               ? first->GetParent()->GetChildren()
                                               : frame_->GetTopLevelWindows();
    if (siblings.empty())
        return;
    const size_t count = siblings.size();
    size_t index = 0;
    if (first != nullptr) {
        const auto found = std::find(siblings.begin(), siblings.end(), first);
        if (found == siblings.end())
            return;
        const size_t at = static_cast<size_t>(found - siblings.begin());
        index = forward ? (at + 1) % count : (at + count - 1) % count;
    }
    Window* next = siblings[index];
    RepaintAndEmptySelection();
    AddToSelection(next);
    Changed();
}

void Design::SelectParent()
{
    if (!selection_.empty() && selection_.front()->GetParent() != nullptr)
        SelectWindow(selection_.front()->GetParent());
}

void Design::ToggleCenterLines()
{
    RepaintSelectionFrames();
    centerLines_ = !centerLines_;
    RepaintSelectionFrames();
}

void Design::ToggleEdgeLines()
{
    RepaintSelectionFrames();
    edgeLines_ = !edgeLines_;
    RepaintSelectionFrames();
}

void Design::ToggleSelectionFrames()
{
    selectionFrames_ = !selectionFrames_;
    RepaintSelectionFrames();
}

void Design::ToggleCrosshair()
{
    InvalidateCrosshair();
    crosshair_ = !crosshair_;
    CenterCrosshair();
    InvalidateCrosshair();
}

void Design::ToggleDesignAid()
{
    const bool visible = settings_->GetInt("DesignAidVisible", 1) == 0;
    settings_->SetInt("DesignAidVisible", visible ? 1 : 0);
    if (visible && active_) {
        if (aid_ != nullptr)
            aid_->Show();
        ShowMessage("Design Aid shown");
    } else {
        if (aid_ != nullptr)
            aid_->Hide();
        ShowMessage("Design Aid hidden (press H to show)");
    }
}

} // namespace UI
