#include "ui/core/Window.h"

#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/AccessibilityServer.h"
#include "ui/core/AutomationPropertySink.h"
#include "ui/core/AutomationRequests.h"
#include "ui/core/Canvas.h"
#include "ui/core/DragDrop.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/Layout.h"
#include "ui/core/LayoutFiles.h"
#include "ui/core/PropertyTypes.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cstring>

namespace UI {

namespace {

uint8_t ClampAlpha(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

Rect Offset(const Rect& rect, const Point& by)
{
    return {rect.left + by.x, rect.right + by.x, rect.top + by.y, rect.bottom + by.y};
}

} // namespace

Window::Window(Frame* frame, Window* parent, const String& name)
    : Object(name), frame_(frame), parent_(parent), color_(frame->GetColor(2))
{
    if (parent_ != nullptr)
        parent_->AddChild(this);
    else
        frame_->AddTopLevelWindow(this);
    frame_->OnWindowCreated(this);
    if (parent_ != nullptr)
        PropagateAlpha(parent_->inheritedAlpha_);
    UpdateAbsolutePositions();

    AddProperty<String>("ToolTip", PropertyType::kString, String());
    AddProperty<unsigned>("Color", PropertyType::kColor, color_);
    AddProperty<String>("UndoPrefix", PropertyType::kString, String());
    AddProperty<String>("UndoUnits", PropertyType::kString, String());
    ConnectChanged("ToolTip", boost::bind(&Window::MarkToolTipChanged, this));
    ConnectChanged("Color", boost::bind(&Window::OnColorPropertyChanged, this));
}

Window::~Window()
{
    if (beingDestroyed_)
        return;
    if (visible_)
        Invalidate(GetFrameRect(), true, false);
    beingDestroyed_ = true;
    destroying();
    const std::vector<Window*> children = children_;
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (!HasChild(*child))
            continue; // an earlier one took it along
        if ((*child)->deleteWithParent_)
            delete *child;
        else
            (*child)->SetParent(nullptr, nullptr);
    }
    if (parent_ != nullptr) {
        parent_->RemoveChild(this);
        parent_->OnChildRemoved(this);
    }
    frame_->RemoveWindow(this, true);
}

Canvas* Window::GetCanvas() const
{
    return frame_ != nullptr ? frame_->GetCanvas() : nullptr;
}

Util::PropertySerializer& Window::GetSerializer() const
{
    return GetCanvas()->GetPropertySerializer();
}

Window* Window::GetChild(const String& name) const
{
    auto found = childrenByName_.find(name);
    return found == childrenByName_.end() ? nullptr : found->second;
}

bool Window::HasChild(const Window* window) const
{
    return std::find(children_.begin(), children_.end(), window) != children_.end();
}

bool Window::IsDescendantOf(const Window* other, bool allowSelf) const
{
    if (other == nullptr)
        return false;
    if (allowSelf && other == this)
        return true;
    for (const Window* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->parent_) {
        if (ancestor == other)
            return true;
    }
    return false;
}

bool Window::IsAncestorOf(const Window* other, bool allowSelf) const
{
    return other != nullptr && other->IsDescendantOf(this, allowSelf);
}

bool Window::IsVisibleUpTo(const Window* stop) const
{
    for (const Window* window = this; window != nullptr && window != stop; window = window->parent_) {
        if (!window->visible_)
            return false;
    }
    return true;
}

bool Window::IsEnabledUpTo(const Window* stop) const
{
    for (const Window* window = this; window != nullptr && window != stop; window = window->parent_) {
        if (!window->enabled_)
            return false;
    }
    return true;
}

size_t Window::FindChildIndex(Window* child)
{
    const size_t count = children_.size();
    // Outward from the place last seen: siblings coming and going move a child only a little.
    const size_t hint = std::min(child->indexInParent_, count);
    for (size_t d = 0; d <= hint || hint + d < count; ++d) {
        if (d <= hint && hint - d < count && children_[hint - d] == child)
            return child->indexInParent_ = hint - d;
        if (d > 0 && hint + d < count && children_[hint + d] == child)
            return child->indexInParent_ = hint + d;
    }
    return count;
}

size_t Window::NextVisibleChild(size_t index) const
{
    const size_t count = childVisible_.size();
    if (index >= count)
        return children_.size();
    const void* found = std::memchr(childVisible_.data() + index, 1, count - index);
    return found != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(found) - childVisible_.data())
                            : children_.size();
}

void Window::NoteVisibility()
{
    if (parent_ == nullptr)
        return;
    const size_t at = parent_->FindChildIndex(this);
    if (at < parent_->childVisible_.size())
        parent_->childVisible_[at] = visible_ ? 1 : 0;
    ++parent_->childChanges_;
}

void Window::AddChild(Window* child)
{
    children_.push_back(child);
    childVisible_.push_back(child->visible_ ? 1 : 0);
    child->indexInParent_ = children_.size() - 1;
    ++childListChanges_;
    const String name = child->GetName();
    if (!childrenByName_.emplace(name, child).second)
        SetDiagnostic(String("There is already a child window of %1 named %2").Arg(GetName()).Arg(name));
    OnChildAdded(child);
}

void Window::RemoveChild(Window* child)
{
    const size_t at = FindChildIndex(child);
    if (at < children_.size()) {
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
        childVisible_.erase(childVisible_.begin() + static_cast<std::ptrdiff_t>(at));
        ++childListChanges_;
    }
    auto named = childrenByName_.find(child->GetName());
    if (named != childrenByName_.end() && named->second == child)
        childrenByName_.erase(named);
}

void Window::SetParent(Window* newParent, Frame* newFrame)
{
    if (newFrame == nullptr)
        newFrame = newParent != nullptr ? newParent->frame_ : frame_;
    if ((newParent == parent_ && newFrame == frame_) || newParent == this ||
        (newParent != nullptr && newFrame != newParent->frame_))
        return;
    // A window cannot move below itself: the tree would become a loop.
    if (newParent != nullptr && newParent->IsDescendantOf(this, false))
        return;
    Invalidate();
    const bool frameChanges = newFrame != frame_;
    if (frameChanges)
        RemoveSubtreeFromTabOrder(frame_);
    if (parent_ != nullptr) {
        parent_->RemoveChild(this);
        parent_->OnChildRemoved(this);
    }
    frame_->RemoveWindow(this, frameChanges);
    SetFrameOfSubtree(newFrame);
    parent_ = newParent;
    if (parent_ != nullptr)
        parent_->AddChild(this);
    else
        frame_->AddTopLevelWindow(this);
    // Without a parent the window is drawn at its own opacity again.
    PropagateAlpha(parent_ != nullptr ? parent_->inheritedAlpha_ : 255);
    UpdateAbsolutePositions();
}

void Window::RemoveSubtreeFromTabOrder(Frame* frame)
{
    frame->RemoveFromTabOrder(this);
    for (Window* child : children_)
        child->RemoveSubtreeFromTabOrder(frame);
}

void Window::SetFrameOfSubtree(Frame* frame)
{
    frame_ = frame;
    frame_->RefreshDropFormats(this);
    for (Window* child : children_)
        child->SetFrameOfSubtree(frame);
}

void Window::Reorder(Window* sibling, bool front)
{
    if (parent_ == nullptr) {
        if (front)
            frame_->PlaceTopLevelAbove(this, sibling);
        else
            frame_->PlaceTopLevelBelow(this, sibling);
        return;
    }
    Window& parent = *parent_;
    std::vector<Window*>& list = parent.children_;
    const size_t from = parent.FindChildIndex(this);
    if (from == list.size())
        return;
    const uint8_t shown = parent.childVisible_[from];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    parent.childVisible_.erase(parent.childVisible_.begin() + static_cast<std::ptrdiff_t>(from));
    const auto found = std::find(list.begin(), list.end(), sibling);
    size_t to = static_cast<size_t>(found - list.begin());
    if (sibling == nullptr || found == list.end())
        to = front ? list.size() : 0;
    else if (front)
        ++to;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), this);
    parent.childVisible_.insert(parent.childVisible_.begin() + static_cast<std::ptrdiff_t>(to), shown);
    indexInParent_ = to;
    ++parent.childListChanges_;
    Invalidate();
    if (sibling != nullptr)
        sibling->InvalidateAll();
}

void Window::BringToFront(Window* sibling)
{
    Reorder(sibling, true);
}

void Window::SendToBack(Window* sibling)
{
    Reorder(sibling, false);
}

void Window::DeleteDesignCreatedChildren(Window* window)
{
    const std::vector<Window*> children = window->children_;
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (!window->HasChild(*child))
            continue;
        DeleteDesignCreatedChildren(*child);
        if ((*child)->designCreated_)
            delete *child;
    }
}

void Window::UpdateAbsolutePositions()
{
    const Point base = parent_ != nullptr ? parent_->absolute_ : Point {};
    absolute_ = {base.x + bounds_.left, base.y + bounds_.top};
    for (Window* child : children_)
        child->UpdateAbsolutePositions();
}

Rect Window::GetFrameRect() const
{
    return {absolute_.x, absolute_.x + Width() - 1, absolute_.y, absolute_.y + Height() - 1};
}

Rect Window::GetVisibleFrameRect() const
{
    Rect visible = GetFrameRect();
    for (const Window* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->parent_)
        visible = visible.Intersect(ancestor->GetFrameRect());
    return visible;
}

void Window::SetBounds(int x, int y, int width, int height)
{
    if (widthLocked_)
        width = Width();
    if (heightLocked_)
        height = Height();
    const bool moved = x != bounds_.left || y != bounds_.top;
    const bool resized = width != Width() || height != Height();
    if (!moved && !resized)
        return;
    const Rect before = GetFrameRect();
    bounds_ = {x, x + width - 1, y, y + height - 1};
    if (resized)
        NoteChildChange();
    if (moved)
        UpdateAbsolutePositions();
    if (focused_ || focusWithin_)
        RepositionFocusIndicator();
    OnBoundsChanged();
    if (!visible_)
        return;
    const Rect after = GetFrameRect();
    if (before.Intersect(after).IsEmpty()) {
        Invalidate(before, true, false);
        Invalidate(after, true, false);
    } else {
        Invalidate(before.Union(after), true, false);
    }
}

void Window::SetAbsoluteBounds(int x, int y, int width, int height)
{
    const Point base = parent_ != nullptr ? parent_->absolute_ : Point {};
    SetBounds(x - base.x, y - base.y, width, height);
}

void Window::SetAbsoluteX(int x)
{
    SetAbsoluteBounds(x, absolute_.y, Width(), Height());
}

void Window::SetAbsoluteY(int y)
{
    SetAbsoluteBounds(absolute_.x, y, Width(), Height());
}

void Window::SetWidth(int width)
{
    if (width != Width()) {
        widthLocked_ = false;
        SetBounds(bounds_.left, bounds_.top, width, Height());
    }
    widthLocked_ = true;
}

void Window::SetHeight(int height)
{
    if (height != Height()) {
        heightLocked_ = false;
        SetBounds(bounds_.left, bounds_.top, Width(), height);
    }
    heightLocked_ = true;
}

void Window::SetSize(int width, int height)
{
    if (width != Width() || height != Height()) {
        widthLocked_ = false;
        heightLocked_ = false;
        SetBounds(bounds_.left, bounds_.top, width, height);
    }
    widthLocked_ = true;
    heightLocked_ = true;
}

void Window::UnlockWidth()
{
    if (!widthLocked_)
        return;
    widthLocked_ = false;
    NoteChildChange();
}

void Window::UnlockHeight()
{
    if (!heightLocked_)
        return;
    heightLocked_ = false;
    NoteChildChange();
}

void Window::SetPositionAnchored(int x, int y, int anchor)
{
    const int width = Width();
    const int height = Height();
    switch (anchor) {
    case 1:
        SetPosition(x - width, y);
        break;
    case 2:
        SetPosition(x, y - height);
        break;
    case 3:
        SetPosition(x - width, y - height);
        break;
    case 4:
        SetPosition(x - width / 2, y - height / 2);
        break;
    default:
        SetPosition(x, y);
        break;
    }
}

void Window::RepositionFocusIndicator()
{
    frame_->UpdateFocusIndicator(true);
}

void Window::Invalidate(const std::optional<Rect>& rect, bool absolute, bool force)
{
    if (!force && !IsVisibleUpTo(nullptr))
        return;
    Rect dirty = GetFrameRect();
    if (rect)
        dirty = absolute ? *rect : Offset(*rect, absolute_).Intersect(dirty);
    frame_->Invalidate(dirty, true);
}

void Window::InvalidateArea(int x, int y, int width, int height, bool absolute, bool force)
{
    Invalidate(Rect {x, x + width - 1, y, y + height - 1}, absolute, force);
}

void Window::Show()
{
    if (visible_)
        return;
    visible_ = true;
    NoteVisibility();
    OnShow();
    if (focused_ || focusWithin_)
        RepositionFocusIndicator();
    Invalidate();
    visibilityChanged(true);
}

void Window::Hide()
{
    if (!visible_)
        return;
    const bool wasShown = IsVisibleUpTo(nullptr);
    visible_ = false;
    NoteVisibility();
    OnHide();
    if (focused_ || focusWithin_)
        frame_->SetFocusWindow(nullptr);
    if (wasShown)
        Invalidate(std::nullopt, false, true);
    visibilityChanged(false);
}

void Window::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    OnEnabledChanged();
    if (!enabled && frame_->GetFocusWindow() == this)
        frame_->SetFocusWindow(nullptr);
    Invalidate();
}

void Window::SetFocused(bool focused)
{
    if (focused == focused_)
        return;
    focused_ = focused;
    for (Window* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->parent_)
        ancestor->focusWithin_ = focused;
    if (focused)
        OnFocusGained();
    else
        OnFocusLost();
    Invalidate();
}

void Window::TakeFocus()
{
    if (visible_ && enabled_)
        frame_->SetFocusWindow(this);
}

void Window::PropagateAlpha(uint8_t parentAlpha)
{
    inheritedAlpha_ = ClampAlpha(parentAlpha + subtreeAlpha_ - 255);
    effectiveAlpha_ = ClampAlpha(alpha_ + inheritedAlpha_ - 255);
    for (Window* child : children_)
        child->PropagateAlpha(inheritedAlpha_);
}

void Window::SetAlpha(uint8_t alpha)
{
    if (alpha == alpha_)
        return;
    alpha_ = alpha;
    effectiveAlpha_ = ClampAlpha(alpha_ + inheritedAlpha_ - 255);
    OnAlphaChanged();
    if (visible_)
        Invalidate();
}

void Window::SetSubtreeAlpha(uint8_t alpha)
{
    if (alpha == subtreeAlpha_)
        return;
    subtreeAlpha_ = alpha;
    PropagateAlpha(parent_ != nullptr ? parent_->inheritedAlpha_ : 255);
    Invalidate();
}

void Window::RefreshStyleTree(bool recurse)
{
    if (recurse) {
        for (Window* child : children_)
            child->RefreshStyleTree(true);
    }
    OnStyleRefresh();
    if (visible_)
        Invalidate();
}

void Window::Draw(DrawContext& context)
{
    if (children_.empty())
        return;
    const Point offset = frame_->GetDrawingOffset();
    const Rect clip = Offset(GetFrameRect(), offset).Intersect(context.GetClipRect());
    // A child's drawing may destroy windows, this one included: the walk loses them. This
    // window rides at the end of its children's walk, so that one list watches them all.
    std::vector<Window*> watched;
    watched.reserve(children_.size() + 1);
    watched.assign(children_.begin(), children_.end());
    watched.push_back(this);
    Frame::Walk walk(*frame_, std::move(watched));
    const size_t count = walk.Size() - 1;
    const uint64_t listChanges = childListChanges_;
    for (size_t i = 0; i < count; ++i) {
        // Children of a long list lie far apart in memory, and most of them are hidden: while the
        // list keeps its order the hidden ones are passed over by their flags beside it, without
        // touching them; otherwise the visibility is tested first.
        if (childListChanges_ == listChanges) {
            i = NextVisibleChild(i);
            if (i >= count)
                return;
        }
        Window* child = walk[i];
        if (child != nullptr && child->visible_ && child->parent_ == this && child->effectiveAlpha_ > 0 &&
            Offset(child->GetFrameRect(), offset).Intersect(clip).Area() > 0)
            DrawChild(child, context);
        if (walk[count] == nullptr)
            return;
    }
}

void Window::DrawChild(Window* child, DrawContext& context)
{
    const Point offset = frame_->GetDrawingOffset();
    Canvas* canvas = GetCanvas();
    if (canvas != nullptr)
        canvas->PushDrawingWindow(child);
    const Rect savedClip = context.GetClipRect();
    const Point savedOrigin = context.GetOrigin();
    context.SetClipRect(
        savedClip.Intersect(Offset(GetFrameRect(), offset)).Intersect(Offset(child->GetFrameRect(), offset)));
    context.SetOrigin({child->absolute_.x + offset.x, child->absolute_.y + offset.y});
    child->Draw(context);
    context.SetClipRect(savedClip);
    context.SetOrigin(savedOrigin);
    if (canvas != nullptr)
        canvas->PopDrawingWindow(child);
}

bool Window::ExecuteCommand(const String& name, Window* sender)
{
    return HandleCommand(Command::CommandInvocation(name, sender));
}

bool Window::HandleCommand(const Command::CommandInvocation& invocation)
{
    return frame_->HandleCommand(invocation);
}

int32_t Window::GetAccessibleRole() const
{
    return Native::Role::kClient;
}

Native::AccessibilityServer* Window::CreateAccessible(Native::AccessibilityServerRootImpl* root, Frame* frame,
                                                      Native::AccessibilityServer* parent)
{
    return new Native::AccessibilityServer(root, frame, this, parent);
}

void Window::WriteAutomationClass(TestAutomation::AutomationResponse& response)
{
    TestAutomation::SetClassName<Window>(response);
}

bool Window::GetAutomationInfo(const String& query, const String&, AutomationPropertySink& sink)
{
    const Point origin = frame_->GetScreenOrigin();
    const Point screen {absolute_.x + origin.x, absolute_.y + origin.y};
    if (query == "Info") {
        sink.SetInt("screen-x", screen.x);
        sink.SetInt("screen-y", screen.y);
        sink.SetInt("width", Width());
        sink.SetInt("height", Height());
        sink.SetBool("visible", visible_);
        sink.SetBool("enabled", enabled_);
        sink.SetBool("focused", focused_);
        return true;
    }
    if (query == "GetScreenPos") {
        sink.SetInt("x", screen.x);
        sink.SetInt("y", screen.y);
        return true;
    }
    return false;
}

void Window::OnColorPropertyChanged()
{
    const uint32_t color = GetColorProperty();
    if (color == color_)
        return;
    color_ = color;
    OnColorChanged();
    Invalidate();
}

void Window::ApplyMetric(int index, int)
{
    SetDiagnostic(String("Unimplemented Metric%1 on '%2'").ArgInt(index).Arg(GetName()));
}

void Window::SetMetric(int index, int value, bool apply)
{
    if (index < 0)
        return;
    if (metrics_.size() < size_t(index) + 1)
        metrics_.resize(size_t(index) + 1, 0);
    metrics_[size_t(index)] = value;
    if (apply)
        ApplyMetric(index, value);
}

void Window::SetUndoLabels(const String& prefix, const String& units)
{
    SetProperty<String>("UndoPrefix", prefix);
    SetProperty<String>("UndoUnits", units);
}

std::optional<uint32_t> Window::GetPaletteColor(const String& name) const
{
    return GetCanvas() != nullptr ? GetCanvas()->GetPaletteColor(name) : std::nullopt;
}

std::optional<uint8_t> Window::GetPaletteAlpha(const String& name) const
{
    return GetCanvas() != nullptr ? GetCanvas()->GetPaletteAlpha(name) : std::nullopt;
}

std::optional<bool> Window::GetPaletteBool(const String& name) const
{
    return GetCanvas() != nullptr ? GetCanvas()->GetPaletteBool(name) : std::nullopt;
}

std::optional<int> Window::GetPaletteInt(const String& name) const
{
    return GetCanvas() != nullptr ? GetCanvas()->GetPaletteInt(name) : std::nullopt;
}

unsigned Window::OnDragEnter(int, int, const Native::DragInfo& info)
{
    return info.GetAllowedEffects() & Native::Ole::DROPEFFECT_COPY;
}

void Window::SetAcceptedDragTypes(const std::set<String>& types)
{
    acceptedDragTypes_ = types;
    frame_->RefreshDropFormats(this);
}

void Window::SetCursor(const Cursor& cursor, bool force)
{
    if (cursor == GetCursor() && !force)
        return;
    cursor_ = cursor.GetKind() == 0 ? nullptr : std::make_unique<Cursor>(cursor);
    ApplyCursorIfUnderMouse(force);
}

void Window::SetCursorWithOverride(const Cursor& cursor, bool force)
{
    cursorSetByCode_ = true;
    SetCursor(cursor, force);
}

void Window::ResetCursor()
{
    cursorSetByCode_ = false;
    if (!cursor_)
        return;
    cursor_.reset();
    ApplyCursorIfUnderMouse(false);
}

void Window::ApplyCursorIfUnderMouse(bool force)
{
    const Native::NativeWindow native = frame_->GetNativeWindow();
    if (native == 0)
        return;
    const Point mouse = frame_->GetMousePosition();
    const Window* capture = frame_->GetCaptureWindow();
    if (capture != nullptr && capture != this)
        return;
    if (capture == nullptr && !GetFocusRect().Contains(mouse))
        return;
    const Native::PlatformSupportFactory& platform = Native::PlatformSupportFactory::Instance();
    const Point origin = frame_->GetScreenOrigin();
    if (platform.GetForegroundWindow() == native &&
        platform.WindowFromPoint({mouse.x + origin.x, mouse.y + origin.y}) == native) {
        // Claimed only for the hit test, so the search can end at this window.
        const bool claimed = cursorSetByCode_;
        cursorSetByCode_ = true;
        const Window* hit = frame_->FindCursorWindow(mouse);
        cursorSetByCode_ = claimed;
        if (hit == this) {
            GetCursor().Apply();
            return;
        }
    }
    if (force)
        GetCursor().Apply();
}

bool Window::LoadLayout(const String& name)
{
    return Layout::LoadNamed(name, frame_, this);
}

bool Window::SaveLayout(bool saveChildrenFully)
{
    return Layout::SaveNamed(layoutName_, frame_, this, saveChildrenFully);
}

void ClearPixelBuffer(PixelBuffer& buffer)
{
    if (buffer.pixels != nullptr) {
        for (int y = 0; y < buffer.height; ++y)
            std::fill_n(buffer.pixels + static_cast<ptrdiff_t>(y) * buffer.stride, std::max(buffer.width, 0), 0u);
    }
    buffer.changed = true;
}

} // namespace UI
