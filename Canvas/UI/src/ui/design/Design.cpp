#include "ui/design/Design.h"

#include "kvbase/util/io/ConfigFile.h"
#include "ui/core/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/HostWindowStyle.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/UICodeToken.h"
#include "ui/core/Window.h"
#include "ui/design/DesignGeometry.h"
#include "ui/design/DesignTools.h"

#include <algorithm>

namespace UI {

using namespace DesignGeometry;

namespace {

// Takes the mouse capture during design drags and carries the hover timer.
class MouseProxy : public Window {
public:
    MouseProxy(Frame* frame, Design* design) : Window(frame, nullptr, Design::kMouseProxyName), design_(design) {}
    void OnTimer(int) override { design_->UpdateHover(); }

private:
    Design* design_;
};

} // namespace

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

bool Design::Desired(bool& userOff) const
{
    userOff = false;
    if (prevented_ || notEnabled_ || frame_->IsDesignExcluded())
        return false;
    bool on = GetLockKeyDesignSwitch().value_or(false) || (aid_ != nullptr && aid_->IsDesignForced());
    const Canvas* canvas = frame_->GetCanvas();
    if (canvas != nullptr && !canvas->IsDesignAllowed())
        on = false;
    if (!on) {
        userOff = true;
        return false;
    }
    const Native::HostWindow* host = frame_->GetHostWindow();
    if (host == nullptr || frame_->GetNativeWindow() == 0)
        return false;
    // A window being closed takes no design mode, unless it is still shown.
    return host->IsVisible() || !host->IsClosePosted();
}

void Design::Reevaluate()
{
    // Making the design host window may paint and tick frames; the switch under way stands.
    if (switching_)
        return;
    bool userOff = false;
    // Exclusion (a capture, a tool window) wins over a caller's hold.
    const bool on = !frame_->IsDesignExcluded() && (held_ || Desired(userOff));
    if (on == active_)
        return;
    switching_ = true;
    active_ = on;
    EndMarquee();
    // A selection never survives a switch.
    RepaintAndEmptySelection();
    OnSelectionChanged();
    pressPoint_.reset();
    handle_ = 0;
    CancelPrompt();
    if (active_)
        SwitchOn();
    else
        SwitchOff(userOff);
    if (!active_ && proxy_ != nullptr && frame_->GetCaptureWindow() == proxy_)
        frame_->ReleaseCapture();
    RepaintSelectionFrames();
    InvalidateGuides();
    InvalidateMeasuringArea();
    InvalidateCrosshair();
    switching_ = false;
}

void Design::SwitchOn()
{
    if (proxy_ == nullptr) {
        proxy_ = new MouseProxy(frame_, this);
        proxy_->SetLayoutMode(Window::kLayoutHidden);
        proxy_->Hide();
    }
    Canvas* canvas = frame_->GetCanvas();
    if (canvas != nullptr)
        canvas->SetDesignAllowed(false);
    host_ = Native::PlatformSupportFactory::Instance().CreateHostWindow(canvas, kHostWindowName, nullptr, nullptr);
    // A borderless popup tool window kept out of the task list.
    const Native::HostWindowStyle style {true, false, true, true, true, true};
    host_->OpenAt(0, 0, "Dynamic Layout", {1, 1, 1, 1}, false, false, style, true);
    if (Frame* own = host_->GetFrame()) {
        own->SetPaintEnabled(true);
        own->SetDesignExcluded(true);
    }
    if (canvas != nullptr)
        canvas->SetDesignAllowed(true);
    // Just below the designed frame's bottom-left corner.
    const Point origin = frame_->GetScreenOrigin();
    host_->SetWindowRect(origin.x, origin.y + frame_->GetHeight(), 1, 1);
    host_->Show(false);
    host_->SetTopmost(true, false);
    UpdateStatus();
    if (aid_ == nullptr && canvas != nullptr) {
        canvas->EnsureDesignAid();
        aid_ = canvas->GetDesignAid();
    }
    if (aid_ != nullptr) {
        aid_->SetDesignFrame(frame_);
        if (settings_->GetInt("DesignAidVisible", 1) != 0)
            aid_->Show();
        else
            aid_->Hide();
        aid_->ApplyPropertyEditorVisibility();
    }
    hoverTimer_ = frame_->StartTimer(proxy_, 100, true);
}

void Design::SwitchOff(bool byUser)
{
    host_.reset();
    if (byUser && aid_ != nullptr)
        aid_->HideAll();
    if (hoverTimer_ != 0)
        frame_->StopTimer(hoverTimer_);
    hoverTimer_ = 0;
    Cursor::ApplyArrow();
}

void Design::ForgetWindow(Window* window)
{
    if (aid_ != nullptr && !frame_->IsDestroying())
        aid_->WindowDestroyed(window);
    const auto drop = [window](std::vector<Window*>& list) {
        list.erase(std::remove(list.begin(), list.end(), window), list.end());
    };
    drop(selection_);
    drop(noSelect_);
    drop(reparent_);
    drop(initialOrder_);
    for (Window** slot : {&hover_, &reference_, &newParent_, &marqueeContainer_})
        if (*slot == window)
            *slot = nullptr;
    if (window == proxy_) {
        proxy_ = nullptr;
        hoverTimer_ = 0;
    }
    dragStart_.erase(window);
    initialGeometry_.erase(window);
    selectionStore_.erase(window);
    allStore_.erase(window);
    for (auto* history : {&undo_, &redo_})
        for (Snapshot& snapshot : *history)
            std::erase_if(snapshot.windows, [window](const auto& entry) { return entry.first == window; });
}

void Design::AddToSelection(Window* window)
{
    if (window == nullptr || std::find(selection_.begin(), selection_.end(), window) != selection_.end())
        return;
    selection_.push_back(window);
    if (initialGeometry_.try_emplace(window, window->GetBounds()).second)
        initialOrder_.push_back(window);
    OnSelectionChanged();
}

void Design::RepaintAndEmptySelection()
{
    RepaintSelectionFrames();
    selection_.clear();
}

void Design::RepaintSelectionFrames()
{
    for (Window* window : selection_)
        InvalidateSelectionFrame(window);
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

void Design::DeselectAll()
{
    RepaintAndEmptySelection();
    OnSelectionChanged();
    InvalidateGuides();
    selectedGuides_[0].clear();
    selectedGuides_[1].clear();
    if (aid_ != nullptr)
        aid_->UpdateSelectionInfo();
    UpdateStatus();
}

void Design::OnSelectionChanged()
{
    if (selection_.size() == 1 && prompt_ == 6)
        Reparent();
    if (aid_ != nullptr)
        aid_->SetSelection(selection_);
    RepaintSelectionFrames();
}

void Design::InvalidateSelectionFrame(Window* window)
{
    const Rect r = window->GetFrameRect();
    frame_->Invalidate({r.left - 5, r.right + 5, r.top - 5, r.bottom + 5}, true);
    const int w = frame_->GetWidth();
    const int h = frame_->GetHeight();
    const Point c = r.GetCenter();
    if (centerLines_) {
        frame_->Invalidate({0, w - 1, c.y - 1, c.y + 1}, true);
        frame_->Invalidate({c.x - 1, c.x + 1, 0, h - 1}, true);
    }
    if (edgeLines_) {
        for (const int y : {r.top, r.bottom})
            frame_->Invalidate({0, w - 1, y - 1, y + 1}, true);
        for (const int x : {r.left, r.right})
            frame_->Invalidate({x - 1, x + 1, 0, h - 1}, true);
    }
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

void Design::UpdateStatus()
{
    ShowMessage(StatusText());
}

void Design::CancelPrompt()
{
    if (prompt_ == 5 && aid_ != nullptr)
        aid_->PromptEnded();
    prompt_.reset();
}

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
    if (prompt_) {
        switch (*prompt_) {
        case 0:
            return "Align to minimum (L)eft, (R)ight, (T)op, (B)ottom, (W)idth, (H)eight, (V)ertical center, or "
                   "horizontal (C)enter?";
        case 1:
            return "Align to maximum (L)eft, (R)ight, (T)op, (B)ottom, (W)idth, (H)eight, (V)ertical center, or "
                   "horizontal (C)enter?";
        case 2:
            return "Space windows evenly (H)orizontally, evenly (V)ertically, by a specific (X) value, or by a "
                   "specific (Y) value?";
        case 3:
            return "Enter the desired horizontal space between windows.";
        case 4:
            return "Enter the desired vertical space between windows.";
        case 5:
            return String("Click to place the new %1 '%2'").Arg(newType_).Arg(newName_);
        default:
            return String("Select a window to use as the new parent of %1").Arg(FormatWindowList(reparent_));
        }
    }
    if (hover_ != nullptr || selection_.size() == 1) {
        const Window* window = hover_ != nullptr ? hover_ : selection_.front();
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

Rect Design::GetCaptureRect() const
{
    if (captureRect_)
        return *captureRect_;
    const Rect rect = frame_->GetFrameRect();
    return {0, rect.Width() - 1, 0, rect.Height() - 1};
}

// Overlay.

void Design::DrawOverlay(DrawContext& context)
{
    Reevaluate();
    if (!active_)
        return;
    const int width = frame_->GetWidth();
    const int height = frame_->GetHeight();
    if (crosshair_) {
        context.DrawRect(crossV_, 1, kGuideColour, 255);
        context.DrawRect(crossH_, 1, kGuideColour, 255);
    }
    for (size_t axis = 0; axis < 2; ++axis) {
        for (size_t i = 0; i < guides_[axis].size(); ++i) {
            const int p = guides_[axis][i];
            const bool selected = selectedGuides_[axis].count(i) != 0;
            const uint32_t colour = selected ? kSelectedGuideColour : kGuideColour;
            if (axis == 0)
                context.DrawRect({p, p, 0, height}, 1, colour, 255);
            else
                context.DrawRect({0, width, p, p}, 1, colour, 255);
            if (!selected)
                continue;
            if (axis == 0) {
                context.DrawRect({p - 2, p + 2, 0, 4}, 1, colour, 255);
                context.DrawRect({p - 2, p + 2, height - 5, height - 1}, 1, colour, 255);
            } else {
                context.DrawRect({0, 4, p - 2, p + 2}, 1, colour, 255);
                context.DrawRect({width - 5, width - 1, p - 2, p + 2}, 1, colour, 255);
            }
        }
    }
    const auto square = [&context](int x, int y, uint32_t colour) {
        context.DrawRect({x, x + 4, y, y + 4}, 1, colour, 255);
    };
    for (const Window* window : selection_) {
        const uint32_t colour = window->GetLayoutMode() == Window::kLayoutHidden ? kDesignOnlyColour
                                : window->IsDesignCreated()                      ? kDesignCreatedColour
                                                                                 : kSelectionColour;
        const Rect w = window->GetFrameRect();
        const Rect o {w.left - 1, w.right + 1, w.top - 1, w.bottom + 1};
        const int cx = o.left + o.Width() / 2;
        const int cy = o.top + o.Height() / 2;
        if (centerLines_) {
            context.DrawDottedLine(false, cy, 0, o.left - 1, kGuideColour, 136);
            context.DrawDottedLine(false, cy, o.right + 1, width - 1, kGuideColour, 136);
            context.DrawDottedLine(true, cx, 0, o.top - 1, kGuideColour, 136);
            context.DrawDottedLine(true, cx, o.bottom + 1, height - 1, kGuideColour, 136);
        }
        if (edgeLines_) {
            for (const int y : {w.top, w.bottom}) {
                context.DrawDottedLine(false, y, 0, w.left - 1, kGuideColour, 136);
                context.DrawDottedLine(false, y, w.right + 1, width - 1, kGuideColour, 136);
            }
            for (const int x : {w.left, w.right}) {
                context.DrawDottedLine(true, x, 0, w.top - 1, kGuideColour, 136);
                context.DrawDottedLine(true, x, w.bottom + 1, height - 1, kGuideColour, 136);
            }
        }
        if (!selectionFrames_)
            continue;
        context.DrawRect(o, 0, colour, 255);
        square(o.left, o.top, colour);
        square(o.right - 4, o.top, colour);
        square(o.left, o.bottom - 4, colour);
        square(o.right - 4, o.bottom - 4, colour);
        if (!window->IsWidthLocked()) {
            square(o.left, cy - 2, colour);
            square(o.right - 4, cy - 2, colour);
        }
        if (!window->IsHeightLocked()) {
            square(cx - 2, o.top, colour);
            square(cx - 2, o.bottom - 4, colour);
        }
    }
    if (hover_ != nullptr && !pressPoint_) {
        const Rect w = hover_->GetFrameRect();
        context.DrawRect({w.left - 1, w.right + 1, w.top - 1, w.bottom + 1}, 0, kGuideColour, 255);
    }
    if (const Window* target = reference_ != nullptr ? reference_ : hover_)
        DrawMeasuringHints(context, target);
    if (marqueeStart_ && marqueeEnd_)
        DrawMarquee(context);
}

void Design::DrawMarquee(DrawContext& context) const
{
    const Rect m = Normalised(*marqueeStart_, *marqueeEnd_);
    context.DrawRect(m, 0, kMarqueeColour, 255);
    if (m.Width() <= 1 && m.Height() <= 1)
        return;
    Canvas* canvas = frame_->GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(0u, false) : nullptr;
    if (!font)
        return;
    const String label = String("%1 x %2").ArgInt(m.Width()).ArgInt(m.Height());
    const int tw = font->GetStringWidth(label);
    const int left = m.left + m.Width() / 2 - (tw + 4) / 2;
    const Rect box {left, left + tw + 3, m.bottom + 2, m.bottom + 14};
    context.DrawRect(box, 1, 0xff000000u, 136);
    context.DrawText(font.get(), {box.left + 2, box.top}, label, 0xffffffffu, 255);
}

void Design::DrawMeasuringHints(DrawContext& context, const Window* target) const
{
    Canvas* canvas = frame_->GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(1u, false) : nullptr;
    const Rect t = target->GetFrameRect();
    for (int axis = 0; axis < 2; ++axis) {
        const int other = 1 - axis;
        for (const Window* window : selection_) {
            if (window == target)
                continue;
            const Rect w = window->GetFrameRect();
            const int from = std::min(Far(w, other), Far(t, other)) + 1;
            const int to = std::max(Start(w, other), Start(t, other)) - 1;
            const auto line = [&](int at, uint32_t colour, bool dotted) {
                if (dotted)
                    context.DrawDottedLine(axis == 0, at, from, to, colour, 255);
                else if (axis == 0)
                    context.DrawRect({at, at, from, to}, 1, colour, 255);
                else
                    context.DrawRect({from, to, at, at}, 1, colour, 255);
            };
            std::optional<int> first;
            uint32_t firstColour = kMatchColour;
            const int pairs[3][2] = {
                {Start(w, axis), Start(t, axis)}, {Centre(w, axis), Centre(t, axis)}, {Far(w, axis), Far(t, axis)}};
            for (const auto& pair : pairs)
                if (pair[0] == pair[1]) {
                    line(pair[0], kMatchColour, false);
                    if (!first)
                        first = pair[0];
                }
            const bool overlap = Start(w, axis) <= Far(t, axis) && Start(t, axis) <= Far(w, axis);
            if (!first && overlap && w.Intersect(t).IsEmpty()) {
                first = std::clamp(Centre(t, axis), Start(w, axis), Far(w, axis));
                firstColour = kGuideColour;
                line(*first, kGuideColour, true);
            }
            const bool nested = (w.Contains({t.left, t.top}) && w.Contains({t.right, t.bottom})) ||
                                (t.Contains({w.left, w.top}) && t.Contains({w.right, w.bottom}));
            if (!first || nested || !font || to < from)
                continue;
            const String gap = String("%1").ArgInt(to - from + 1);
            const int tw = font->GetStringWidth(gap);
            const int fh = font->GetLineHeight();
            const int middle = (from + to) / 2;
            const Point at = axis == 1 ? Point {middle - tw / 2, *first - fh - 2}
                                       : Point {*first - tw - 5, middle - fh / 2};
            context.DrawRect({at.x - 2, at.x + tw + 1, at.y, at.y + fh - 1}, 1, 0xff000000u, 187);
            context.DrawText(font.get(), at, gap, firstColour, 255);
        }
    }
}

} // namespace UI
