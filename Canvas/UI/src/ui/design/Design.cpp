#include "ui/design/Design.h"

#include "kvbase/util/ConfigFile.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/UICodeToken.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindow.h"

#include <algorithm>

namespace UI {

Design::Design(Frame* frame) : frame_(frame), settings_(std::make_unique<Util::ConfigFile>("SOFTWARE/Tolvane"))
{
    ReadSettings();
}

Design::~Design() = default;

void Design::ReadSettings()
{
    // A missing value reads as off.
    prevented_ = settings_->GetInt("PreventRuntimeDesign", 0) != 0;
    notEnabled_ = settings_->GetInt("RuntimeDesignEnable", 0) == 0;
}

void Design::ReloadSettings()
{
    ReadSettings();
    ++settingsReloads_;
}

bool Design::Desired() const
{
    if (prevented_ || notEnabled_ || frame_->IsDesignExcluded())
        return false;
    if (!GetLockKeyDesignSwitch().value_or(false))
        return false;
    const Native::HostWindow* host = frame_->GetHostWindow();
    if (host == nullptr || frame_->GetNativeWindow() == 0)
        return false;
    // A window being closed takes no design mode, unless it is still shown.
    return host->IsVisible() || !host->IsClosePosted();
}

void Design::Reevaluate()
{
    const bool on = held_ || Desired();
    if (on == active_)
        return;
    active_ = on;
    // A selection never survives a switch.
    RepaintAndEmptySelection();
    OnSelectionChanged();
    if (active_)
        UpdateStatus();
}

void Design::ForgetWindow(Window* window)
{
    selection_.erase(std::remove(selection_.begin(), selection_.end(), window), selection_.end());
    initialGeometry_.erase(window);
}

void Design::AddToSelection(Window* window)
{
    if (window == nullptr || std::find(selection_.begin(), selection_.end(), window) != selection_.end())
        return;
    selection_.push_back(window);
    initialGeometry_.try_emplace(window, window->GetBounds());
    OnSelectionChanged();
}

void Design::RepaintAndEmptySelection()
{
    for (Window* window : selection_)
        InvalidateSelectionFrame(window);
    selection_.clear();
}

void Design::ClearSelection()
{
    RepaintAndEmptySelection();
    OnSelectionChanged();
}

void Design::SelectWindow(Window* window)
{
    RepaintAndEmptySelection();
    AddToSelection(window);
    Changed();
}

void Design::SelectWindows(const std::vector<Window*>& windows)
{
    RepaintAndEmptySelection();
    for (Window* window : windows)
        AddToSelection(window);
    Changed();
}

void Design::OnSelectionChanged()
{
    if (aid_ != nullptr)
        aid_->SetSelection(selection_);
    for (Window* window : selection_)
        InvalidateSelectionFrame(window);
}

void Design::InvalidateSelectionFrame(Window* window)
{
    const Rect r = window->GetFrameRect();
    frame_->Invalidate({r.left - 5, r.right + 5, r.top - 5, r.bottom + 5}, true);
}

std::optional<Rect> Design::GetInitialGeometry(Window* window) const
{
    const auto found = initialGeometry_.find(window);
    return found != initialGeometry_.end() ? std::optional<Rect>(found->second) : std::nullopt;
}

void Design::ShowMessage(const String& text)
{
    if (aid_ != nullptr)
        aid_->SetStatusText(text);
}

void Design::UpdateStatus() { ShowMessage(StatusText()); }

namespace {

bool HasAncestor(const Window* window, const Window* ancestor)
{
    for (const Window* up = window->GetParent(); up != nullptr; up = up->GetParent())
        if (up == ancestor)
            return true;
    return false;
}

String Placed(const String& lead, int left, int top, int width, int height)
{
    return String("%1 [%2,%3 %4x%5]").Arg(lead).ArgInt(left).ArgInt(top).ArgInt(width).ArgInt(height);
}

} // namespace

String Design::StatusText() const
{
    if (selection_.size() == 1) {
        const Window* window = selection_.front();
        const Rect r = window->GetBounds();
        return Placed(window->GetName(), r.left, r.top, r.Width(), r.Height());
    }
    if (selection_.empty())
        return "No windows selected";
    Rect all = selection_.front()->GetFrameRect();
    for (const Window* window : selection_)
        all = all.Union(window->GetFrameRect());
    // Relative to the nearest window that holds every selected one, else to the frame.
    const Window* common = selection_.front()->GetParent();
    while (common != nullptr && !std::all_of(selection_.begin(), selection_.end(),
                                             [common](const Window* w) { return HasAncestor(w, common); }))
        common = common->GetParent();
    const Point origin = common != nullptr ? common->GetAbsolutePosition() : Point {0, 0};
    return Placed(String("%1 windows").ArgInt(static_cast<int>(selection_.size())), all.left - origin.x,
                  all.top - origin.y, all.Width(), all.Height());
}

void Design::DrawOverlay(DrawContext& context)
{
    Reevaluate();
    if (!active_)
        return;
    const auto square = [&context](int x, int y, uint32_t colour) {
        context.DrawRect({x, x + 4, y, y + 4}, 1, colour, 255);
    };
    for (const Window* window : selection_) {
        const uint32_t colour = window->GetLayoutMode() == 4 ? kDesignOnlyColour
                                : window->IsDesignCreated() ? kDesignCreatedColour
                                                            : kSelectionColour;
        const Rect w = window->GetFrameRect();
        const Rect o {w.left - 1, w.right + 1, w.top - 1, w.bottom + 1};
        context.DrawRect(o, 0, colour, 255);
        square(o.left, o.top, colour);
        square(o.right - 4, o.top, colour);
        square(o.left, o.bottom - 4, colour);
        square(o.right - 4, o.bottom - 4, colour);
        const int cx = o.left + o.Width() / 2;
        const int cy = o.top + o.Height() / 2;
        if (!window->IsWidthLocked()) {
            square(o.left, cy - 2, colour);
            square(o.right - 4, cy - 2, colour);
        }
        if (!window->IsHeightLocked()) {
            square(cx - 2, o.top, colour);
            square(cx - 2, o.bottom - 4, colour);
        }
    }
}

Rect Design::GetCaptureRect() const
{
    if (captureRect_)
        return *captureRect_;
    const Rect rect = frame_->GetFrameRect();
    return {0, rect.Width() - 1, 0, rect.Height() - 1};
}

} // namespace UI
