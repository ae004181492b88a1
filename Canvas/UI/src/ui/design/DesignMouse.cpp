#include "ui/core/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"
#include "ui/core/WindowFactory.h"
#include "ui/design/Design.h"
#include "ui/design/DesignGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace UI {

using namespace DesignGeometry;

namespace {

bool Listed(const std::vector<Window*>& list, const Window* window)
{
    return std::find(list.begin(), list.end(), window) != list.end();
}

} // namespace

bool Design::HandleMouseEvent(const MouseEvent& event)
{
    if (!active_)
        return false;
    const Point& point = event.position;
    switch (event.kind) {
    case MouseEventKind::LeftDown:
        Press(point, event.modifiers);
        break;
    case MouseEventKind::LeftUp:
        Release();
        break;
    case MouseEventKind::LeftDoubleClick:
        DoubleClick(event.modifiers);
        break;
    case MouseEventKind::RightDown:
        ClearSelection();
        CancelPrompt();
        break;
    case MouseEventKind::Move:
        Move(point, event.modifiers);
        break;
    default:
        break;
    }
    if (event.kind != MouseEventKind::Move && event.kind != MouseEventKind::CursorUpdate)
        UpdateStatus();
    if (!selection_.empty())
        Changed();
    return true;
}

Window* Design::HitTestWindow(const Point& point) const
{
    const auto candidate = [this, &point](const Window* w) {
        return w->IsVisible() && w->GetFrameRect().Contains(point) && !Listed(noSelect_, w);
    };
    const auto leaf = [](const Window* w) { return w->GetChildren().empty() && w->GetLayoutMode() == 0; };
    const auto search = [&](const auto& self, Window* window) -> Window* {
        if (leaf(window) || window->IsPickedWhole())
            return window;
        const std::vector<Window*>& children = window->GetChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (!candidate(*child))
                continue;
            if (leaf(*child))
                return *child;
            if (Window* found = self(self, *child))
                return found;
        }
        return window;
    };
    const std::vector<Window*>& top = frame_->GetTopLevelWindows();
    auto it = top.rbegin();
    if (frame_->GetFocusIndicator() != nullptr && it != top.rend())
        ++it;
    for (; it != top.rend(); ++it)
        if (candidate(*it))
            return search(search, *it);
    return nullptr;
}

int Design::HitTestHandle(const Window* window, const Point& p)
{
    const Rect f = window->GetFrameRect();
    const bool widthFree = !window->IsWidthLocked();
    const bool heightFree = !window->IsHeightLocked();
    const auto in = [&p](int left, int right, int top, int bottom) {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    };
    if (widthFree || heightFree) {
        if (in(f.left, f.left + 4, f.top, f.top + 4))
            return 1;
        if (in(f.left, f.left + 4, f.bottom - 4, f.bottom))
            return 3;
        if (in(f.right - 4, f.right, f.bottom - 4, f.bottom))
            return 5;
        if (in(f.right - 4, f.right, f.top, f.top + 4))
            return 7;
    }
    if (widthFree && in(f.left, f.left + 4, f.top, f.bottom + 1))
        return 2;
    if (widthFree && in(f.right - 4, f.right, f.top, f.bottom + 1))
        return 6;
    if (heightFree && in(f.left, f.right + 1, f.top, f.top + 4))
        return 8;
    if (heightFree && in(f.left, f.right + 1, f.bottom - 4, f.bottom))
        return 4;
    return 0;
}

std::optional<int> Design::HitTestSelectionHandle(const Point& point) const
{
    for (const Window* window : selection_)
        if (window->GetFrameRect().Contains(point))
            return HitTestHandle(window, point);
    return std::nullopt;
}

namespace {

Cursor HandleCursor(int handle)
{
    static constexpr unsigned kinds[] = {3, 6, 7, 4, 5, 6, 7, 4, 5};
    return handle >= 0 && handle <= 8 ? Cursor::FromKind(kinds[handle]) : Cursor();
}

} // namespace

void Design::CaptureMouse()
{
    if (proxy_ != nullptr)
        frame_->SetCaptureWindow(proxy_);
}

void Design::ReleaseMouse()
{
    if (proxy_ != nullptr && frame_->GetCaptureWindow() == proxy_)
        frame_->ReleaseCapture();
}

void Design::Press(const Point& point, MouseModifiers held)
{
    if (prompt_ == 5) {
        PlaceNewWindow(point);
        return;
    }
    if (prompt_ && prompt_ != 6)
        CancelPrompt();
    const bool ctrl = held.Control();
    const bool shift = held.Shift();
    if (held.Alt()) {
        marqueeStart_ = marqueeEnd_ = point;
        marqueeContainer_ = HitTestWindow(point);
        while (marqueeContainer_ != nullptr && marqueeContainer_->GetChildren().empty())
            marqueeContainer_ = marqueeContainer_->GetParent();
        InvalidateMarquee();
        CaptureMouse();
        return;
    }
    bool guideHit = false;
    for (size_t axis = 0; axis < 2; ++axis) {
        const int p = Coordinate(point, static_cast<int>(axis));
        const auto& guides = guides_[axis];
        const auto found = std::find_if(guides.begin(), guides.end(), [p](int32_t g) { return std::abs(g - p) < 5; });
        if (found == guides.end())
            continue;
        const size_t index = static_cast<size_t>(found - guides.begin());
        // Emptied once, so that a press on a crossing catches one guide of each axis.
        if (!guideHit && !shift && !ctrl) {
            ClearSelection();
            selectedGuides_[0].clear();
            selectedGuides_[1].clear();
        }
        guideHit = true;
        if (ctrl && selectedGuides_[axis].count(index) != 0) {
            selectedGuides_[axis].erase(index);
        } else {
            selectedGuides_[axis].insert(index);
            guideDrag_[axis] = index;
        }
    }
    if (guideHit) {
        if (aid_ != nullptr)
            aid_->UpdateSelectionInfo();
        InvalidateGuides();
        return;
    }
    if (!shift && !ctrl) {
        selectedGuides_[0].clear();
        selectedGuides_[1].clear();
        InvalidateGuides();
    }
    Window* window = HitTestWindow(point);
    if (window == nullptr) {
        if (!ctrl)
            ClearSelection();
        return;
    }
    int handle = 0;
    if (!Listed(selection_, window)) {
        if (!ctrl && !shift)
            ClearSelection();
        AddToSelection(window);
        pressOnSelected_ = false;
    } else {
        const std::optional<int> hit = HitTestSelectionHandle(point);
        pressOnSelected_ = true;
        if (!hit) {
            CaptureMouse();
            return;
        }
        handle = *hit;
    }
    PushUndoState();
    if (ctrl) {
        reference_ = window;
        referenceMoved_ = false;
        InvalidateMeasuringArea();
    }
    dragStart_.clear();
    for (Window* selected : selection_)
        dragStart_[selected] = selected->GetFrameRect();
    pressPoint_ = point;
    handle_ = handle;
    CaptureMouse();
}

void Design::PlaceNewWindow(const Point& point)
{
    Canvas* canvas = frame_->GetCanvas();
    Window* window = canvas != nullptr ? canvas->GetWindowFactory().Create(newType_, frame_, newParent_, newName_)
                                       : nullptr;
    if (window != nullptr) {
        const Point origin = newParent_ != nullptr ? newParent_->GetAbsolutePosition() : Point {0, 0};
        const Point at {point.x - origin.x, point.y - origin.y};
        SetWindowRect(window, at, {at.x + window->Width() - 1, at.y + window->Height() - 1}, 0);
        SelectWindow(window);
        window->Refresh();
    }
    CancelPrompt();
    UpdateStatus();
}

void Design::Release()
{
    guideDrag_[0].reset();
    guideDrag_[1].reset();
    EndMarquee();
    pressPoint_.reset();
    handle_ = 0;
    if (reference_ != nullptr || hover_ != nullptr)
        InvalidateMeasuringArea();
    if (reference_ != nullptr && pressOnSelected_ && !referenceMoved_) {
        InvalidateSelectionFrame(reference_);
        selection_.erase(std::remove(selection_.begin(), selection_.end(), reference_), selection_.end());
        OnSelectionChanged();
    }
    reference_ = nullptr;
    ReleaseMouse();
}

void Design::DoubleClick(MouseModifiers held)
{
    if (!held.Shift()) {
        selectedGuides_[0].clear();
        selectedGuides_[1].clear();
        ClearSelection();
    }
    const int axis = held.Alt() ? 1 : 0;
    AddGuide(axis, Coordinate(frame_->GetMousePosition(), axis), true);
}

void Design::AddGuide(int axis, int32_t position, bool selected)
{
    auto& guides = guides_[Axis(axis)];
    guides.push_back(position);
    if (selected)
        selectedGuides_[Axis(axis)].insert(guides.size() - 1);
    if (aid_ != nullptr)
        aid_->UpdateSelectionInfo();
    InvalidateGuides();
}

void Design::Move(const Point& point, MouseModifiers held)
{
    if (crosshair_) {
        InvalidateCrosshair();
        CenterCrosshair();
        InvalidateCrosshair();
    }
    for (size_t axis = 0; axis < 2; ++axis) {
        if (!guideDrag_[axis])
            continue;
        InvalidateGuides();
        const int a = static_cast<int>(axis);
        int p = Coordinate(point, a);
        if (aid_ != nullptr && aid_->IsSnapToGuides())
            for (const Window* window : selection_) {
                const Rect r = window->GetFrameRect();
                const int centre = Coordinate(r.GetCenter(), a);
                if (std::abs(Start(r, a) - p) <= 4)
                    p = Start(r, a);
                else if (std::abs(centre - p) <= 4)
                    p = centre;
                else if (std::abs(Far(r, a) - p) <= 4)
                    p = Far(r, a);
            }
        const int extent = axis == 0 ? frame_->GetWidth() : frame_->GetHeight();
        p = std::clamp(p, 0, std::max(extent - 1, 0));
        if (*guideDrag_[axis] < guides_[axis].size())
            guides_[axis][*guideDrag_[axis]] = p;
        if (aid_ != nullptr)
            aid_->UpdateSelectionInfo();
        InvalidateGuides();
        break;
    }
    if (marqueeStart_) {
        InvalidateMarquee();
        marqueeEnd_ = point;
        InvalidateMarquee();
        if (!held.Shift()) {
            ClearSelection();
            const Rect m = Normalised(*marqueeStart_, point);
            const std::vector<Window*> pool = marqueeContainer_ != nullptr ? marqueeContainer_->GetChildren()
                                                                           : frame_->GetTopLevelWindows();
            for (Window* window : pool)
                if (!window->GetFrameRect().Intersect(m).IsEmpty() && window->GetLayoutMode() != Window::kLayoutHidden)
                    AddToSelection(window);
            RepaintSelectionFrames();
        }
        return;
    }
    if (!pressPoint_) {
        if (prompt_ == 5) {
            Cursor::FromKind(2).Apply();
            return;
        }
        UpdateHover();
        if (const std::optional<int> handle = HitTestSelectionHandle(point)) {
            handle_ = *handle;
            HandleCursor(*handle).Apply();
        } else {
            Cursor::ApplyArrow();
        }
        return;
    }
    RepaintSelectionFrames();
    DragSelection(point.x - pressPoint_->x, point.y - pressPoint_->y, held.Shift());
    RepaintSelectionFrames();
}

void Design::DragSelection(int dx, int dy, bool shift)
{
    if (selection_.size() != dragStart_.size())
        return;
    const int handle = handle_;
    if (handle == 0 && shift) {
        if (std::abs(dx) < std::abs(dy))
            dx = 0;
        else
            dy = 0;
    }
    std::vector<Window*> windows = selection_;
    if (reference_ != nullptr) {
        windows = {reference_};
        referenceMoved_ = true;
        InvalidateMeasuringArea();
    }
    const bool leftMoves = handle != 5 && handle != 6 && handle != 7;
    const bool rightMoves = handle != 1 && handle != 2 && handle != 3;
    const bool topMoves = handle != 3 && handle != 4 && handle != 5;
    const bool bottomMoves = handle != 1 && handle != 7 && handle != 8;
    const bool snapping = aid_ != nullptr && aid_->IsSnapToGuides();
    for (Window* window : windows) {
        const auto start = dragStart_.find(window);
        if (start == dragStart_.end())
            continue;
        const Rect s = start->second;
        const Point origin = window->GetParent() != nullptr ? window->GetParent()->GetAbsolutePosition() : Point {0, 0};
        const int x0 = s.left - origin.x;
        const int y0 = s.top - origin.y;
        const int w = s.Width();
        const int h = s.Height();
        const int right0 = x0 + w - 1;
        const int bottom0 = y0 + h - 1;
        if (snapping) {
            const int factor = handle != 0 ? 2 : 1;
            for (int axis = 0; axis < 2; ++axis) {
                int& d = axis == 0 ? dx : dy;
                std::vector<int> starts(guides_[Axis(axis)].begin(), guides_[Axis(axis)].end());
                std::vector<int> centres = starts;
                std::vector<int> fars = starts;
                if (reference_ != nullptr)
                    for (const Window* other : selection_) {
                        if (other == reference_ || HasAncestorOrSelf(other, reference_))
                            continue;
                        const Rect r = other->GetFrameRect();
                        starts.push_back(Start(r, axis));
                        centres.push_back(Centre(r, axis));
                        fars.push_back(Far(r, axis));
                    }
                const int c = Centre(s, axis);
                for (const int n : centres)
                    if (std::abs((c - n) * factor + d) < 6)
                        d = (n - c) * factor;
                if (axis == 0 ? rightMoves : bottomMoves)
                    for (const int n : fars)
                        if (std::abs(d + Far(s, axis) - n) < 6)
                            d = n - Far(s, axis);
                if (axis == 0 ? leftMoves : topMoves)
                    for (const int n : starts)
                        if (std::abs(d + Start(s, axis) - n) < 6)
                            d = n - Start(s, axis);
            }
        }
        if (handle != 0 && shift) {
            if (topMoves || bottomMoves)
                dy = ((dy + h + 5) / 10) * 10 - h;
            if (leftMoves || rightMoves)
                dx = ((dx + w + 5) / 10) * 10 - w;
        }
        Point topLeft {x0, y0};
        Point bottomRight {right0, bottom0};
        switch (handle) {
        case 0:
            topLeft = {x0 + dx, y0 + dy};
            bottomRight = {right0 + dx, bottom0 + dy};
            break;
        case 1:
            topLeft = {x0 + dx, y0 + dy};
            break;
        case 2:
            topLeft = {x0 + dx, y0};
            break;
        case 3:
            topLeft = {x0 + dx, y0};
            bottomRight = {right0, bottom0 + dy};
            break;
        case 4:
            bottomRight = {right0, bottom0 + dy};
            break;
        case 5:
            bottomRight = {right0 + dx, bottom0 + dy};
            break;
        case 6:
            bottomRight = {right0 + dx, bottom0};
            break;
        case 7:
            topLeft = {x0, y0 + dy};
            bottomRight = {right0 + dx, bottom0};
            break;
        default:
            topLeft = {x0, y0 + dy};
            break;
        }
        SetWindowRect(window, topLeft, bottomRight, handle);
    }
}

void Design::SetWindowRect(Window* window, const Point& topLeftIn, const Point& bottomRightIn, int handle)
{
    InvalidateSelectionFrame(window);
    Point tl = topLeftIn;
    Point br = bottomRightIn;
    if (br.x < tl.x) {
        if (handle >= 1 && handle <= 3)
            tl.x = br.x;
        else
            br.x = tl.x;
    }
    if (br.y < tl.y) {
        if (handle == 1 || handle == 7 || handle == 8)
            tl.y = br.y;
        else
            br.y = tl.y;
    }
    const Window* parent = window->GetParent();
    const Point origin = parent != nullptr ? parent->GetAbsolutePosition() : Point {0, 0};
    int limitX = frame_->GetWidth();
    int limitY = frame_->GetHeight();
    int minX = -origin.x;
    int minY = -origin.y;
    // Called from mouse and key handlers alike: the frame has the keys of the event under way.
    if (!frame_->GetLastModifiers().Alt()) {
        if (parent != nullptr) {
            limitX = parent->Width();
            limitY = parent->Height();
        }
        minX = std::max(0, minX);
        minY = std::max(0, minY);
    }
    int x, y, width, height;
    if (handle != 0) {
        x = std::clamp(tl.x, minX, std::max(minX, limitX - 1));
        y = std::clamp(tl.y, minY, std::max(minY, limitY - 1));
        width = std::clamp(br.x - tl.x + 1, 1, std::max(1, limitX - x));
        height = std::clamp(br.y - tl.y + 1, 1, std::max(1, limitY - y));
    } else {
        width = std::clamp(br.x - tl.x + 1, 1, std::max(1, limitX));
        height = std::clamp(br.y - tl.y + 1, 1, std::max(1, limitY));
        x = std::min(std::max(tl.x, minX), limitX - width);
        y = std::min(std::max(tl.y, minY), limitY - height);
    }
    window->SetBounds(x, y, width, height);
    AfterGeometryChange(true);
}

void Design::AfterGeometryChange(bool dropToggleStores)
{
    if (dropToggleStores) {
        selectionStore_.clear();
        allStore_.clear();
    }
    if (aid_ != nullptr)
        aid_->UpdateSelectionInfo();
    InvalidateMeasuringArea();
    RepaintSelectionFrames();
    UpdateStatus();
}

void Design::BeginPlaceNewWindow(const String& typeName, Window* parent, const String& windowName)
{
    if (parent != nullptr && parent->GetFrame() != frame_)
        return;
    newType_ = typeName;
    newParent_ = parent;
    newName_ = windowName;
    prompt_ = 5;
    UpdateStatus();
}

void Design::UpdateHover()
{
    Window* now = nullptr;
    // Also on a timer, between events: the keys last seen stand for those held now.
    if (frame_->GetLastModifiers().Control() && frame_->IsMouseInside())
        now = HitTestWindow(frame_->GetMousePosition());
    if (now == hover_)
        return;
    InvalidateMeasuringArea();
    for (Window* window : {hover_, now})
        if (window != nullptr)
            InvalidateSelectionFrame(window);
    hover_ = now;
    InvalidateMeasuringArea();
    UpdateStatus();
}

std::vector<int32_t> Design::GetSelectedGuidePositions(int axis) const
{
    std::vector<int32_t> positions;
    for (const size_t index : selectedGuides_[Axis(axis)])
        if (index < guides_[Axis(axis)].size())
            positions.push_back(guides_[Axis(axis)][index]);
    std::sort(positions.begin(), positions.end());
    return positions;
}

void Design::MoveSelectedGuides(int32_t position, int axis)
{
    const std::vector<int32_t> positions = GetSelectedGuidePositions(axis);
    if (positions.empty())
        return;
    InvalidateGuides();
    const int32_t delta = position - positions.front();
    const int extent = axis == 0 ? frame_->GetWidth() : frame_->GetHeight();
    for (const size_t index : selectedGuides_[Axis(axis)])
        if (index < guides_[Axis(axis)].size())
            guides_[Axis(axis)][index] = std::clamp(guides_[Axis(axis)][index] + delta, 0, std::max(extent, 0));
    if (aid_ != nullptr)
        aid_->UpdateSelectionInfo();
    InvalidateGuides();
}

void Design::DeleteSelectedGuides()
{
    InvalidateGuides();
    for (size_t axis = 0; axis < 2; ++axis) {
        for (auto index = selectedGuides_[axis].rbegin(); index != selectedGuides_[axis].rend(); ++index)
            if (*index < guides_[axis].size())
                guides_[axis].erase(guides_[axis].begin() + static_cast<std::ptrdiff_t>(*index));
        selectedGuides_[axis].clear();
        guideDrag_[axis].reset();
    }
    if (aid_ != nullptr)
        aid_->UpdateSelectionInfo();
    InvalidateGuides();
}

// Invalidation.

void Design::InvalidateGuides()
{
    const int width = frame_->GetWidth();
    const int height = frame_->GetHeight();
    for (const int32_t p : guides_[0])
        frame_->Invalidate({p - 2, p + 2, 0, height - 1}, true);
    for (const int32_t p : guides_[1])
        frame_->Invalidate({0, width - 1, p - 2, p + 2}, true);
}

void Design::InvalidateMarquee()
{
    if (!marqueeStart_ || !marqueeEnd_)
        return;
    const Rect m = Normalised(*marqueeStart_, *marqueeEnd_);
    frame_->Invalidate(m, true);
    const int left = m.left + m.Width() / 2 - 52;
    frame_->Invalidate({left, left + 103, m.bottom + 2, m.bottom + 14}, true);
}

void Design::InvalidateCrosshair()
{
    for (const Rect& r : {crossV_, crossH_})
        if (!r.IsEmpty())
            frame_->Invalidate(r, true);
}

void Design::CenterCrosshair()
{
    const Point p = frame_->GetMousePosition();
    crossV_ = {p.x, p.x, 0, frame_->GetHeight() - 1};
    crossH_ = {0, frame_->GetWidth() - 1, p.y, p.y};
}

void Design::InvalidateMeasuringArea()
{
    std::optional<Rect> area;
    const auto add = [&area](const Window* window) {
        if (window != nullptr)
            area = area ? area->Union(window->GetFrameRect()) : window->GetFrameRect();
    };
    for (const Window* window : selection_)
        add(window);
    add(hover_);
    if (!area)
        return;
    Canvas* canvas = frame_->GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(1u, false) : nullptr;
    const int grow = (font ? font->GetLineHeight() : 0) + 5;
    frame_->Invalidate({area->left - 30, area->right + 30, area->top - grow, area->bottom + grow}, true);
}

void Design::EndMarquee()
{
    InvalidateMarquee();
    marqueeStart_.reset();
    marqueeEnd_.reset();
    marqueeContainer_ = nullptr;
}

} // namespace UI
