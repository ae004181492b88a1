/*
 * Runs the windows shown inside one native window: it collects dirty rectangles and paints them,
 * routes mouse, key, drag and timer events, and tracks which window has focus, capture, hover and
 * the drop. Top-level windows are listed bottom to top, so painting goes forwards through the list
 * and hit testing backwards. Handlers may delete windows while they run, so loops that call them
 * go over a Walk, a registered list in which RemoveWindow turns a dead entry into null; its slot
 * has to be read again after a handler returns. Rectangles hold left, right, top, bottom with
 * inclusive ends. The host window is asked for repaints and timer ticks, and Tick then drives
 * animation, the focus cue and the timers.
 */
#include "ui/core/Frame.h"

#include "ui/core/AccessibilityServer.h"
#include "ui/core/Canvas.h"
#include "ui/core/DesignHooks.h"
#include "ui/core/DragDrop.h"
#include "ui/core/DrawContext.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Font.h"
#include "ui/core/HostWindow.h"
#include "ui/core/RedrawFlash.h"
#include "ui/core/TestAutomation.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnimator.h"

#include <algorithm>

namespace UI {

namespace {

// Compared in Tick with the time since the last ShowFocusIndicator, in the units of Now().
constexpr uint32_t kFocusIndicatorTimeout = 3000;
constexpr int kTab = 9;

// Moves the window next to the sibling in a bottom-to-top list. It is taken out first, because
// erasing after the search would invalidate the position found. With [A, B, C], A above B: the
// list becomes [B, C], the position after B is 1, and the result is [B, A, C]. A null or unlisted
// sibling means the very top or the very bottom. A window not yet in the list is inserted.
void Place(std::vector<Window*>& list, Window* window, Window* sibling, bool above)
{
    std::erase(list, window);
    auto at = std::find(list.begin(), list.end(), sibling);
    if (sibling == nullptr || at == list.end())
        at = above ? list.end() : list.begin();
    else if (above)
        ++at;
    list.insert(at, window);
}

bool IsUsable(const Window* window)
{
    return window->IsVisible() && window->IsEnabled();
}

// Tries the children topmost first and the window itself last, so the innermost window with a
// cursor set by code wins. A child whose subtree has no such cursor does not end the search: the
// siblings beneath it and then the parent get their turn.
Window* Deepest(Window* window, const Point& point)
{
    if (!IsUsable(window) || !window->GetFrameRect().Contains(point))
        return nullptr;
    const auto& children = window->GetChildren();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (Window* found = Deepest(*child, point))
            return found;
    }
    return window->IsCursorSetByCode() ? window : nullptr;
}

// One hidden or disabled ancestor is enough to rule a window out, so the whole parent chain is
// checked; NavigateTab uses this to skip tab stops.
bool IsVisibleAndEnabledChain(const Window* window)
{
    for (const Window* w = window; w != nullptr; w = w->GetParent()) {
        if (!IsUsable(w))
            return false;
    }
    return true;
}

// A window at (100, 50) sees the frame point (130, 60) as (30, 10).
Point Relative(const Window* window, const Point& point)
{
    const Point at = window->GetAbsolutePosition();
    return {point.x - at.x, point.y - at.y};
}

} // namespace

// The frame keeps the address of this object's own list, so a Walk has to stay where it was built
// for as long as it lives.
Frame::Walk::Walk(const Frame& frame, std::vector<Window*> windows) : frame_(frame), windows_(std::move(windows))
{
    frame_.walks_.push_back(&windows_);
}

// Without this, Forget would later write into a list that no longer exists.
Frame::Walk::~Walk()
{
    std::erase(frame_.walks_, &windows_);
}

// Entries are nulled, not erased, so sizes and indexes stay valid for loops in progress, including
// nested ones. Loops over a Walk therefore have to check for null.
void Frame::Forget(Window* window) const
{
    for (std::vector<Window*>* walk : walks_)
        std::replace(walk->begin(), walk->end(), window, static_cast<Window*>(nullptr));
}

Frame::Frame(Canvas* canvas, Native::NativeWindow nativeWindow, DrawContext* drawContext, const Point& deviceOffset,
             const Rect& rect)
    : Object("Frame"), canvas_(canvas), nativeWindow_(nativeWindow), drawContext_(drawContext), width_(rect.Width()),
      height_(rect.Height()), deviceOffset_(deviceOffset), frameRect_(rect)
{
    if (canvas_ != nullptr) {
        canvas_->RegisterFrame(this);
        if (!canvas_->GetFont(0u, true)) {
            // Until fonts come from the settings, one system-renderer face serves all three.
            FontDescription description("Arial", 11.0f, 0);
            description.systemRenderer = 1;
            auto font = std::make_shared<Font>(canvas_, description);
            for (unsigned index = 0; index < 3; ++index)
                canvas_->SetFont(index, font);
        }
    }
    // The design object and the animator come before the focus indicator, the first window made
    // here, because RemoveWindow uses both without a null check.
    design_ = CreateFrameDesign(this);
    animator_ = std::make_unique<WindowAnimator>(this);
    if (canvas_ != nullptr) {
        focusIndicator_ = canvas_->GetDefaultWidgetFactory().CreateFocusIndicator(this, nullptr);
        if (focusIndicator_ != nullptr)
            focusIndicator_->Hide();
    }
    // The first paint has to cover everything, so the whole frame starts out dirty.
    dirty_.push_back(frameRect_);
}

Frame::~Frame()
{
    if (destroying_)
        return;
    // While this is set, AddTopLevelWindow and the two placing methods do nothing,
    // GetAccessibilityRoot creates nothing, and RemoveWindow nulls top-level entries instead of
    // erasing them.
    destroying_ = true;
    if (canvas_ != nullptr && canvas_->GetDesignAidHooks() != nullptr &&
        canvas_->GetDesignAidHooks()->GetAidFrame() != this)
        canvas_->GetDesignAidHooks()->ForgetFrame(this);
    // Clients may hold the tree's objects past the frame: they go inert now.
    if (accessibilityRoot_ != nullptr)
        accessibilityRoot_->Shutdown();
    if (capture_ != nullptr) {
        // Cleared before the platform call, so code that runs during the release finds no capture
        // window.
        capture_ = nullptr;
        Native::PlatformSupportFactory::Instance().ReleaseCapture();
    }
    // Windows that go away now leave null entries, so the indexes stay put.
    for (size_t i = 0; i < topLevel_.size(); ++i) {
        Window* window = topLevel_[i];
        if (window != nullptr && window->GetDeleteWithParent())
            delete window;
    }
    // Comes after the windows are deleted, since RemoveWindow still reports each one it is given
    // to the canvas.
    if (canvas_ != nullptr)
        canvas_->UnregisterFrame(this);
    timers_.clear();
    // Gives back the reference that GetAccessibilityRoot took for the frame.
    if (accessibilityObject_ != nullptr)
        accessibilityObject_->Release();
}

bool Frame::ExecuteCommand(const String& name, Window* sender)
{
    return HandleCommand(Command::CommandInvocation(name, sender));
}

bool Frame::HandleCommand(const Command::CommandInvocation& invocation)
{
    return canvas_ != nullptr && canvas_->HandleCommand(invocation);
}

// The answer false lets RouteMouseEvent go on; true would end the routing before design mode or a
// window gets the event.
bool Frame::PreviewMouseEvent(const MouseEvent&)
{
    return false;
}

std::any Frame::ValueForKey(const String& key)
{
    return canvas_ != nullptr ? canvas_->ValueForKey(key) : std::any();
}

// The translator belongs to the canvas and is shared, so its language is switched for this one
// call and then put back. Without a canvas the text comes back untranslated.
String Frame::Translate(const String& text, uint32_t language) const
{
    if (canvas_ == nullptr)
        return text;
    Language::Translator& translator = canvas_->GetTranslator();
    const uint32_t own = translator.GetLanguage();
    translator.SetLanguage(language);
    const String translated = translator.Translate(text);
    translator.SetLanguage(own);
    return translated;
}

uint32_t Frame::Now() const
{
    return Native::PlatformSupportFactory::Instance().GetTickCount();
}

void Frame::SetNativeWindow(Native::NativeWindow window, DrawContext* drawContext)
{
    if (window == nativeWindow_ && drawContext == drawContext_)
        return;
    nativeWindow_ = window;
    drawContext_ = drawContext;
    if (drawContext_ != nullptr)
        drawContext_->SetDeviceOffset(deviceOffset_);
    // A new surface has none of the old pixels, so one rectangle for the whole frame replaces the
    // list: 800 by 600 gives {0, 799, 0, 599}.
    dirty_.assign(1, Rect {0, width_ - 1, 0, height_ - 1});
    // The pending request is dropped before a new one is made below, so that the new window gets
    // its own.
    if (hostWindow_ != nullptr)
        hostWindow_->ClearPendingUpdate();
    // The pointer may already be over the window when it is attached, with no enter event to come,
    // so the host is asked.
    mouseInside_ = window != 0 && hostWindow_ != nullptr && hostWindow_->IsMouseOver();
    if (window != 0 && hostWindow_ != nullptr)
        hostWindow_->RequestUpdate();
}

void Frame::SetDeviceOffset(const Point& offset)
{
    deviceOffset_ = offset;
    if (drawContext_ != nullptr)
        drawContext_->SetDeviceOffset(offset);
}

void Frame::SetFrameRect(const Rect& given)
{
    // All empty rectangles become one value, so going from one empty rectangle to another counts
    // as no change.
    const Rect rect = given.IsEmpty() ? Rect {0, 0, 0, 0} : given;
    if (rect == frameRect_)
        return;
    frameRect_ = rect;
    width_ = rect.Width();
    height_ = rect.Height();
    // The root keeps its left and top and takes the new size. The frame's rectangle is already
    // stored by now, which Invalidate relies on for clipping.
    if (root_ != nullptr) {
        const Rect bounds = root_->GetBounds();
        root_->SetBounds(bounds.left, bounds.top, width_, height_);
    }
    Invalidate({0, width_ - 1, 0, height_ - 1}, true);
}

Point Frame::GetScreenOrigin() const
{
    if (nativeWindow_ == 0)
        return {};
    // The frame may sit below a band its host window draws (the menu bar).
    const Point client = Native::PlatformSupportFactory::Instance().GetClientScreenOrigin(nativeWindow_);
    return {client.x + deviceOffset_.x, client.y + deviceOffset_.y};
}

Point Frame::GetMousePosition() const
{
    // The stored cursor is what headless tests set; a real window system knows the pointer.
    const auto cursor = Native::PlatformSupportFactory::Instance().GetCursorPositionOver(nativeWindow_);
    const Point origin = GetScreenOrigin();
    if (!cursor.IsValid())
        return {};
    // Screen coordinates become frame coordinates by taking off the origin, which already includes
    // the device offset.
    return {cursor.Value().x - origin.x, cursor.Value().y - origin.y};
}

void Frame::SetBackground(uint32_t color, bool fill)
{
    backgroundColor_ = color;
    fillBackground_ = fill;
}

Window* Frame::FindTopLevelWindow(const String& name) const
{
    for (Window* window : topLevel_) {
        if (window != nullptr && window->GetName() == name)
            return window;
    }
    return nullptr;
}

// A window already listed keeps its place. A new one goes on top of the others, after which the
// focus indicator is moved back above it.
void Frame::AddTopLevelWindow(Window* window)
{
    if (destroying_ || std::find(topLevel_.begin(), topLevel_.end(), window) != topLevel_.end())
        return;
    RefreshDropFormats(window);
    topLevel_.push_back(window);
    KeepFocusIndicatorOnTop();
}

// Only reorders windows that are already listed; a null sibling brings the window to the top, just
// under the focus indicator.
void Frame::PlaceTopLevelAbove(Window* window, Window* sibling)
{
    if (destroying_ || std::find(topLevel_.begin(), topLevel_.end(), window) == topLevel_.end())
        return;
    Place(topLevel_, window, sibling, true);
    KeepFocusIndicatorOnTop();
    window->InvalidateAll();
}

void Frame::PlaceTopLevelBelow(Window* window, Window* sibling)
{
    if (destroying_ || std::find(topLevel_.begin(), topLevel_.end(), window) == topLevel_.end())
        return;
    // Another window ends up beneath its sibling or at the bottom, so it cannot pass the focus
    // indicator and no repair of the order is needed.
    Place(topLevel_, window, sibling, false);
    window->InvalidateAll();
}

void Frame::KeepFocusIndicatorOnTop()
{
    // Place would insert an indicator that is not in the list, hence the check for membership
    // first.
    if (focusIndicator_ != nullptr && std::find(topLevel_.begin(), topLevel_.end(), focusIndicator_) != topLevel_.end())
        Place(topLevel_, focusIndicator_, nullptr, true);
}

// One root cannot replace another directly: the call is ignored until the old root is cleared, by
// passing null or through RemoveWindow. The root fills the frame and is offered keys before the
// focused window.
void Frame::SetRootWindow(Window* window)
{
    if (root_ != nullptr && window != nullptr && window != root_)
        return;
    root_ = window;
    if (root_ != nullptr)
        root_->SetBounds(0, 0, width_, height_);
}

// Drops the frame's references to a window that is going away or, with removeTimers false, is
// being moved within the frame. Focus, capture, hover and running walks let go of it in both
// cases; timers, tab order, drop target, menu and design records survive a move.
void Frame::RemoveWindow(Window* window, bool removeTimers)
{
    if (accessibilityRoot_ != nullptr && removeTimers)
        accessibilityRoot_->RemoveWindow(window);
    Forget(window);
    if (canvas_ != nullptr)
        canvas_->ForgetWindow(window);
    animator_->RemoveWindow(window);
    hover_.erase(window);
    if (focus_ == window)
        focus_ = nullptr;
    if (focusRestore_ == window)
        focusRestore_ = nullptr;
    if (capture_ == window) {
        capture_ = nullptr;
        // A capture left with a gone window would keep the pointer grabbed.
        Native::PlatformSupportFactory::Instance().ReleaseCapture();
    }
    if (removeTimers) {
        // Goes backwards because RemoveTimerAt shifts the later entries down, which would make a
        // forward loop skip one.
        for (size_t i = timers_.size(); i-- > 0;) {
            if (timers_[i].target == window)
                RemoveTimerAt(i);
        }
        if (dropTarget_ == window)
            dropTarget_ = nullptr;
        if (menu_ != nullptr && menuWindow_ == window) {
            menu_ = nullptr;
            menuWindow_ = nullptr;
        }
        RemoveFromTabOrder(window);
        // A window moved within the frame keeps its selection and geometry records.
        design_->ForgetWindow(window);
    }
    ForgetDropFormats(window);
    if (window == focusIndicator_)
        focusIndicator_ = nullptr;
    if (window == root_)
        root_ = nullptr;
    // Only windows without a parent are in this list. During destruction the entry is nulled,
    // because the destructor is still stepping through the list by index.
    if (window->GetParent() == nullptr) {
        if (destroying_)
            std::replace(topLevel_.begin(), topLevel_.end(), window, static_cast<Window*>(nullptr));
        else
            std::erase(topLevel_, window);
    }
}

void Frame::RemoveFromTabOrder(Window* window)
{
    std::erase(tabOrder_, window);
}

// Dirty region and painting.

void Frame::Invalidate(const Rect& rect, bool requestUpdate)
{
    // What lies outside the frame is dropped, and a request with nothing left inside it changes
    // nothing.
    const Rect r = rect.Intersect(frameRect_);
    if (r.IsEmpty())
        return;
    // Widened to 64 bits before the doubling below, which could overflow an int for large areas.
    const auto area = static_cast<unsigned long long>(r.Area());
    size_t target = dirty_.size();
    std::vector<size_t> merged;
    for (size_t i = 0; i < dirty_.size(); ++i) {
        const Rect d = dirty_[i];
        // Grown by one pixel on each side, so rectangles that merely touch count as neighbours.
        const Rect grown {d.left - 1, d.right + 1, d.top - 1, d.bottom + 1};
        const auto joined = static_cast<unsigned long long>(d.Union(r).Area());
        // Joining pays only while the union stays below twice the two areas together. Two adjacent
        // 10 by 10 squares join, 200 against 400. A 100 by 1 row and a 1 by 100 column meeting at
        // a corner stay apart: their union is 10000 pixels against a limit of 400, and nearly all
        // of it would be repainted for nothing.
        if (grown.Intersect(r).Area() == 0 || joined >= 2 * area + 2 * static_cast<unsigned long long>(d.Area()))
            continue;
        if (target == dirty_.size()) {
            target = i;
            dirty_[i] = d.Union(r);
        } else {
            // The new rectangle can link several old ones. The first match takes it in, and later
            // matches are folded into that entry and noted for removal.
            dirty_[target] = dirty_[target].Union(d);
            merged.push_back(i);
        }
    }
    // Has to be worked out before the erasing below changes the size it is compared with.
    const bool anyMerged = target != dirty_.size();
    // The noted indexes ascend, so erasing from the back leaves the remaining ones correct.
    for (auto i = merged.rbegin(); i != merged.rend(); ++i)
        dirty_.erase(dirty_.begin() + static_cast<long>(*i));
    if (!anyMerged)
        dirty_.push_back(r);
    if (nativeWindow_ != 0 && hostWindow_ != nullptr) {
        hostWindow_->DirtyRectAdded(r);
        if (requestUpdate)
            hostWindow_->RequestUpdate();
    }
}

void Frame::PaintRectNow(const Rect& rect)
{
    const Rect r = rect.Intersect(frameRect_);
    if (r.Area() == 0)
        return;
    // Added without merging and painted with false, so everything else pending is painted along
    // with it. The list is kept for the next full pass, for which PaintDirtyRegion asks the host.
    dirty_.push_back(r);
    PaintDirtyRegion(false);
}

void Frame::DrawTopLevel(const Rect& clip)
{
    // Bottom to top, so later windows cover earlier ones. The copy lets a Draw that removes
    // windows leave the loop's indexes intact.
    Walk walk(*this, topLevel_);
    for (size_t i = 0; i < walk.Size(); ++i) {
        Window* window = walk[i];
        if (window == nullptr || !window->IsVisible() || window->GetEffectiveAlpha() == 0)
            continue;
        const Point at = window->GetAbsolutePosition();
        const Rect rect {at.x, at.x + window->Width() - 1, at.y, at.y + window->Height() - 1};
        if (rect.Intersect(clip).Area() == 0)
            continue;
        // Held in a local so that the pop goes to the canvas that got the push, whatever Draw does
        // to the member.
        Canvas* canvas = canvas_;
        if (canvas != nullptr)
            canvas->PushDrawingWindow(window);
        drawContext_->SetClipRect(clip.Intersect(rect));
        drawContext_->SetOrigin(at);
        window->Draw(*drawContext_);
        if (canvas != nullptr)
            canvas->PopDrawingWindow(window);
        drawContext_->SetClipRect(clip);
        drawContext_->SetOrigin({0, 0});
    }
}

void Frame::PaintDirtyRegion(bool full)
{
    if (dirty_.empty() || drawContext_ == nullptr || !paintEnabled_)
        return;
    const int mode = RedrawFlash::GetMode();
    const bool active = RedrawFlash::IsActive(mode);
    const bool textOnly = RedrawFlash::IsTextOnly();
    bool flashing = false;
    // Flashing starts only once the redraw settings match those of the previous full paint. The
    // first full paint after a change stores them and repaints the whole frame plainly, which also
    // wipes colour left by earlier flashes.
    if (full && active == lastHotDrawActive_ && textOnly == lastHotDrawTextOnly_ && mode == lastHotDrawMode_) {
        flashing = active;
    } else if (full) {
        lastHotDrawActive_ = active;
        lastHotDrawTextOnly_ = textOnly;
        lastHotDrawMode_ = mode;
        dirty_.assign(1, frameRect_);
    }
    // Lives to the end of the function, so it spans the windows' drawing, the overlay and Present.
    std::optional<RedrawFlash::TextOnlyOff> textOnlyOff;
    if (!flashing)
        textOnlyOff.emplace();
    // Painting goes over a copy, and a full pass empties the list before any window draws. What
    // gets invalidated during drawing then lands in the fresh list and is picked up by the request
    // at the end, instead of being lost.
    const std::vector<Rect> rects = dirty_;
    if (full)
        dirty_.clear();
    drawContext_->SetSize({frameRect_.Width(), frameRect_.Height()});
    for (const Rect& rect : rects) {
        const Rect clip = rect.Intersect({0, width_ - 1, 0, height_ - 1});
        drawContext_->SetClipRect(clip);
        drawContext_->SetOrigin({0, 0});
        if (fillBackground_)
            drawContext_->DrawRect(clip, 1, backgroundColor_, 255);
        DrawTopLevel(clip);
        // The colour goes over the finished rectangle, so each repainted area shows up on screen.
        if (flashing && !RedrawFlash::IsTextOnly()) {
            drawContext_->SetClipRect(clip);
            drawContext_->SetOrigin({0, 0});
            drawContext_->DrawRect(clip, 1, RedrawFlash::NextColor(), 255);
        }
    }
    // Drawn once after all rectangles, so that it lies over the windows; its clip is the whole
    // frame, not one dirty rectangle.
    if (design_->IsOverlayShown()) {
        drawContext_->SetClipRect({0, width_ - 1, 0, height_ - 1});
        drawContext_->SetOrigin({0, 0});
        design_->DrawOverlay(*drawContext_);
    }
    drawContext_->Present(rects, nativeWindow_);
    if (!dirty_.empty() && nativeWindow_ != 0 && hostWindow_ != nullptr)
        hostWindow_->RequestUpdate();
}

// Mouse input.

bool Frame::Deliver(Window*& slot, const MouseEvent& event)
{
    // The slot belongs to a Walk and turns null if the window is removed, while this copy does
    // not. After a handler has run, only the slot may be trusted to tell whether the window is
    // still there.
    Window* window = slot;
    const auto local = [&](Window* to) {
        MouseEvent moved = event;
        moved.position = Relative(to, event.position);
        moved.dragStart = Relative(to, event.dragStart);
        return moved;
    };
    const MouseEvent here = local(window);
    switch (event.kind) {
    case MouseEventKind::LeftDown:
        return window->OnMouseDown(here);
    case MouseEventKind::LeftUp:
        return window->OnMouseUp(here);
    case MouseEventKind::LeftDoubleClick:
        return window->OnDoubleClick(here);
    case MouseEventKind::RightDown:
        return window->OnRightMouseDown(here);
    case MouseEventKind::RightUp:
        return window->OnRightMouseUp(here);
    case MouseEventKind::RightDoubleClick:
        return window->OnRightDoubleClick(here);
    case MouseEventKind::Wheel:
        return window->OnMouseWheel(here);
    case MouseEventKind::Move: {
        // Enter and leave handlers run here, ahead of the move itself, and may remove this very
        // window; that is why the slot is read again.
        UpdateHover(&event.position);
        window = slot;
        if (window == nullptr)
            return false;
        const MouseModifiers held = event.modifiers;
        // Plain moves are kept from windows that did not ask for them. One gets through with the
        // left or right button held, for the capture window, or for a window that tracks hover;
        // the middle button alone does not count.
        if (held.Left() || held.Right() || capture_ == window || window->GetTracksHover())
            return window->OnMouseMove(local(window));
        return false;
    }
    case MouseEventKind::CursorUpdate:
        return false;
    }
    return false;
}

// Offers the event to the children topmost first, recursively, and to the window itself only when
// none of them handled it. A window that answers false thus lets the event go on to siblings
// beneath it and then to its parent. The cursor window is picked on the way down.
bool Frame::HitTestWindow(Window*& slot, Window*& cursor, const MouseEvent& event)
{
    const Point& point = event.position;
    Window* window = slot;
    if (!window->GetFrameRect().Contains(point) || point.x < 0 || point.y < 0 || point.x > width_ - 1 ||
        point.y > height_ - 1)
        return false;
    // The first window found with a cursor of its own is kept, and only a descendant of it may
    // take over. A window in another branch, lying beneath, cannot replace it.
    if (window->IsCursorSetByCode() && (cursor == nullptr || cursor->IsAncestorOf(window, false)))
        cursor = window;
    Walk children(*this, {});
    // Hidden children are passed over by the flags kept beside the list, without touching each.
    const std::vector<Window*>& all = window->GetChildren();
    for (size_t i = window->NextVisibleChild(0); i < all.size(); i = window->NextVisibleChild(i + 1)) {
        if (IsUsable(all[i]))
            children.Windows().push_back(all[i]);
    }
    for (size_t i = children.Size(); i-- > 0;) {
        // A handler of a child above may have removed this one.
        if (children.Windows()[i] == nullptr)
            continue;
        if (HitTestWindow(children.Windows()[i], cursor, event))
            return true;
        // The window itself went away in a child's handler, so neither its remaining children nor
        // it can be offered the event.
        if (slot == nullptr)
            return false;
    }
    // A cursor update ends here without delivery: its purpose was to fill in the cursor window
    // above.
    if (slot == nullptr || event.kind == MouseEventKind::CursorUpdate)
        return false;
    return Deliver(slot, event);
}

bool Frame::DispatchMouseEvent(const MouseEvent& nativeEvent)
{
    if (nativeWindow_ == 0)
        return false;
    MouseEvent event = nativeEvent;
    // With a device offset of (0, 24), the native point (10, 100) becomes (10, 76) in the frame.
    event.position = {nativeEvent.position.x - deviceOffset_.x, nativeEvent.position.y - deviceOffset_.y};
    // A drag begins at the press and lasts while a button is held; the release still belongs to it.
    if (event.IsPress())
        dragStart_ = event.position;
    // Outside a drag, the start equals the current position, so the distance dragged is zero.
    event.dragStart = dragStart_.value_or(event.position);
    // A move with no button held also ends the drag, which covers a release that did not arrive
    // here. The reset follows the filling of dragStart, so this last event still carries the old
    // start.
    const bool ends = event.kind == MouseEventKind::LeftUp || event.kind == MouseEventKind::RightUp ||
                      (event.kind == MouseEventKind::Move && !event.modifiers.HoldsButton());
    if (ends)
        dragStart_.reset();
    lastModifiers_ = event.modifiers;
    const bool handled = RouteMouseEvent(event);
    TestAutomation::RecordMouse(event, handled, this);
    return handled;
}

// The canvas hears of the event first; then the preview and design mode may each take it, and only
// after that do windows see it. With a capture window it goes there alone, without hit testing;
// otherwise to the top-level windows from the top down.
bool Frame::RouteMouseEvent(const MouseEvent& event)
{
    if (canvas_ != nullptr)
        canvas_->OnFrameMouseEvent(this, event);
    if (event.kind == MouseEventKind::LeftDown || event.kind == MouseEventKind::RightDown)
        EnsureNativeFocus();
    if (PreviewMouseEvent(event))
        return true;
    if (design_->HandleMouseEvent(event))
        return true;
    // Arms UpdateHover for one run. A move declined by several windows passes through Deliver
    // several times, and the hover set should be computed only once.
    hoverUpdate_ = mouseInside_;
    bool handled = false;
    // One slot for the cursor window, kept in a Walk so that it turns null if a handler removes
    // that window before the cursor is applied.
    Walk cursor(*this, std::vector<Window*> {nullptr});
    if (capture_ != nullptr) {
        Walk target(*this, capture_);
        cursor.Windows()[0] = capture_;
        handled = Deliver(target.Windows()[0], event);
    } else {
        Walk top(*this, topLevel_);
        for (size_t i = top.Size(); i-- > 0;) {
            Window* window = top[i];
            // The indicator lies above the window it marks and would otherwise take the clicks
            // meant for that window.
            if (window == nullptr || window == focusIndicator_ || !IsUsable(window))
                continue;
            if (HitTestWindow(top.Windows()[i], cursor.Windows()[0], event)) {
                handled = true;
                break;
            }
        }
    }
    // Applied after delivery, so a cursor changed by the handler shows at once. With no window
    // found, the default cursor is set.
    if (event.kind == MouseEventKind::Move || event.kind == MouseEventKind::CursorUpdate) {
        if (cursor[0] != nullptr)
            cursor[0]->GetCursor().Apply();
        else
            Cursor().Apply();
    }
    // A window with its own cursor under the pointer counts as handling the event, even if every
    // handler declined it.
    return handled || cursor[0] != nullptr;
}

void Frame::UpdateHover(const Point* point)
{
    if (!hoverUpdate_)
        return;
    hoverUpdate_ = false;
    std::set<Window*> now;
    // A null point leaves the new set empty, so every hovered window is left.
    if (point != nullptr) {
        std::vector<Window*> pending;
        for (Window* window : topLevel_) {
            if (window != nullptr && IsUsable(window))
                pending.push_back(window);
        }
        // Hover is not exclusive: every usable window that tracks it and contains the point is in
        // the set, parents along with children. Children are looked at even when their parent does
        // not contain the point.
        while (!pending.empty()) {
            Window* window = pending.back();
            pending.pop_back();
            if (window->GetTracksHover() && window->GetFrameRect().Contains(*point))
                now.insert(window);
            for (Window* child : window->GetChildren()) {
                if (IsUsable(child))
                    pending.push_back(child);
            }
        }
    }
    std::vector<Window*> left, entered;
    // Both sets iterate in the same pointer order, as set_difference requires. From {A, B} to {B,
    // C}, A is left, C is entered and B hears nothing.
    std::set_difference(hover_.begin(), hover_.end(), now.begin(), now.end(), std::back_inserter(left));
    std::set_difference(now.begin(), now.end(), hover_.begin(), hover_.end(), std::back_inserter(entered));
    // Stored before the handlers run, so a window removed by one of them is erased from the
    // current set.
    hover_ = now;
    Walk leaving(*this, left);
    for (Window* window : leaving.Windows()) {
        if (window != nullptr)
            window->OnMouseLeave();
    }
    Walk entering(*this, entered);
    for (Window* window : entering.Windows()) {
        if (window != nullptr)
            window->OnMouseEnter();
    }
}

void Frame::OnMouseEnteredNative()
{
    mouseInside_ = true;
    // The pixel zoom follows the mouse across the frames design mode may run on.
    if (canvas_ != nullptr && canvas_->GetDesignAidHooks() != nullptr && !designExcluded_)
        canvas_->GetDesignAidHooks()->SetPixelZoomTarget(this);
}

void Frame::OnMouseLeftNative()
{
    // UpdateHover does nothing unless this is set, and no mouse event comes along here to set it.
    hoverUpdate_ = true;
    UpdateHover(nullptr);
    mouseInside_ = false;
}

// Looks from the topmost window down and passes over the focus indicator, as RouteMouseEvent does.
Window* Frame::FindCursorWindow(const Point& point) const
{
    for (auto window = topLevel_.rbegin(); window != topLevel_.rend(); ++window) {
        if (*window == nullptr || *window == focusIndicator_)
            continue;
        if (Window* found = Deepest(*window, point))
            return found;
    }
    return nullptr;
}

// Capture.

void Frame::SetCaptureWindow(Window* window)
{
    if (window == capture_)
        return;
    // Watches the new holder while the old one's handler runs, since that handler may remove it.
    Walk incoming(*this, window);
    if (capture_ != nullptr) {
        Window* previous = capture_;
        // The old holder will not see the real release any more, so it gets one now to end its
        // press.
        previous->OnMouseUp(MouseEvent(MouseEventKind::LeftUp, {0, 0}));
        // The handler may have released or passed on the capture itself; then there is nothing of
        // the old holder's left to release.
        if (capture_ == previous) {
            capture_ = nullptr;
            Native::PlatformSupportFactory::Instance().ReleaseCapture();
        }
    }
    if (window != nullptr && incoming[0] == nullptr)
        return; // went away while the old holder let go
    Native::PlatformSupportFactory::Instance().SetCapture(nativeWindow_);
    capture_ = window;
}

// The holder gets no OnMouseUp here, unlike when SetCaptureWindow takes the capture from it.
void Frame::ReleaseCapture()
{
    if (capture_ == nullptr)
        return;
    capture_ = nullptr;
    Native::PlatformSupportFactory::Instance().ReleaseCapture();
}

// Keys and focus.

bool Frame::RouteKey(int type, int key, int character, unsigned modifiers, bool repeat, bool& byDesign)
{
    // Keys go to design mode, then the design aid, the root, Tab navigation, and last the focused
    // window and its parents. The first to accept ends the search; byDesign tells the caller that
    // it was one of the first two.
    byDesign = false;
    if (nativeWindow_ == 0)
        return false;
    if (design_->HandleKeyEvent(type, key, character, modifiers, repeat)) {
        byDesign = true;
        return true;
    }
    // Then the design aid's own key, Alt+F.
    if (canvas_ != nullptr && canvas_->GetDesignAidHooks() != nullptr &&
        canvas_->GetDesignAidHooks()->HandleKey(type, key, modifiers)) {
        byDesign = true;
        return true;
    }
    auto send = [&](Window* window) {
        switch (type) {
        case 0:
            return window->OnKeyDown(key, modifiers, repeat ? 1 : 0);
        case 1:
            return window->OnKeyUp(key, modifiers);
        case 2:
            return window->OnChar(character, modifiers, repeat ? 1 : 0);
        default:
            return false;
        }
    };
    if (root_ != nullptr && send(root_))
        return true;
    // Tab comes after the root, which can therefore claim it, but before the focused window, which
    // does not see its key-down. It counts as handled even when the tab order is empty.
    if (type == 0 && key == kTab) {
        const bool backward = (modifiers & 16u) != 0;
        focusNavigated(backward);
        NavigateTab(backward);
        return true;
    }
    // One slot climbs from the focused window to its parents. If a handler removes the window, the
    // slot is null and the climb ends, because its parent can no longer be asked. The root is left
    // out, having had the key already.
    Walk chain(*this, focus_);
    while (chain[0] != nullptr && chain[0] != root_) {
        if (send(chain[0]))
            return true;
        if (chain[0] == nullptr)
            break;
        chain.Windows()[0] = chain[0]->GetParent();
    }
    return false;
}

bool Frame::DispatchKeyEvent(int type, int key, int character, unsigned modifiers, bool repeat)
{
    constexpr unsigned kButtons = MouseFlag::kLeft | MouseFlag::kMiddle | MouseFlag::kRight;
    constexpr unsigned kKeys = MouseFlag::kCtrl | MouseFlag::kShift | MouseFlag::kAlt;
    // The key event supplies Ctrl, Shift and Alt, while the button bits stay as the last mouse
    // event left them.
    lastModifiers_ = MouseModifiers::FromBits((lastModifiers_.Bits() & kButtons) | (modifiers & kKeys));
    bool byDesign = false;
    bool handled = RouteKey(type, key, character, modifiers, repeat, byDesign);
    const bool handledHere = handled;
    if (!handled && canvas_ != nullptr) {
        Frame* forward = canvas_->GetKeyForwardFrame();
        if (forward != nullptr && forward != this) {
            bool forwardByDesign = false;
            // Calls RouteKey and not DispatchKeyEvent, so the other frame neither forwards the key
            // again nor records it a second time.
            handled = forward->RouteKey(type, key, character, modifiers, repeat, forwardByDesign);
        }
    }
    TestAutomation::RecordKey(type, key, handled);
    // Keys taken by design mode or by the other frame do not bring up the focus cue here.
    if (handledHere && !byDesign)
        ShowFocusIndicator();
    return handled;
}

void Frame::OnNativeFocusLost()
{
    if (nativeWindow_ == 0)
        return;
    // Remembered so that OnNativeFocusGained can give the focus back. The focus is cleared before
    // the old window is told, so its handler already finds none.
    focusRestore_ = focus_;
    Window* previous = focus_;
    focus_ = nullptr;
    if (previous != nullptr)
        previous->SetFocused(false);
}

void Frame::OnNativeFocusGained()
{
    if (nativeWindow_ != 0)
        SetFocusWindow(focusRestore_);
}

void Frame::EnsureNativeFocus()
{
    auto& platform = Native::PlatformSupportFactory::Instance();
    // Asks only when the focus is elsewhere, so a press in a focused window causes no focus
    // traffic.
    if (nativeWindow_ != 0 && !platform.HasFocus(nativeWindow_))
        platform.SetFocus(nativeWindow_);
}

// Passes the focus to the window's delegate if it has one. While the platform focus is elsewhere,
// the wish is only stored, to be carried out by OnNativeFocusGained.
void Frame::SetFocusWindow(Window* window)
{
    if (window != nullptr && window->GetFocusDelegate() != nullptr)
        window = window->GetFocusDelegate();
    if (window == focus_)
        return;
    // Slot 0 is the old focus and slot 1 the new; both may go away in the handlers called below.
    Walk walk(*this, {focus_, window});
    // A frame without a native window (off screen) has no platform focus to wait for.
    if (nativeWindow_ != 0 && !Native::PlatformSupportFactory::Instance().HasFocus(nativeWindow_)) {
        if (walk[0] != nullptr)
            walk[0]->SetFocused(false);
        // Still equal if the old window's handler left the focus alone, and also if that window
        // was removed, as both are then null. Otherwise the handler chose a new focus, and that
        // choice stands.
        if (focus_ == walk[0]) {
            focusRestore_ = walk[1];
            focus_ = nullptr;
            if (focusIndicator_ != nullptr)
                focusIndicator_->Hide();
        }
        return;
    }
    focusRestore_ = nullptr;
    // Set before the handlers run, so that one of them may call SetFocusWindow again. The later
    // comparisons notice this and skip the steps of the outdated change.
    focus_ = window;
    if (walk[0] != nullptr)
        walk[0]->SetFocused(false);
    if (walk[1] != nullptr && focus_ == walk[1]) {
        walk[1]->SetFocused(true);
        if (focus_ == walk[1])
            UpdateFocusIndicator(true);
        if (focus_ == walk[1] && accessibilityRoot_ != nullptr)
            accessibilityRoot_->NotifyFocus(focus_);
    }
}

void Frame::OnWindowCreated(Window* window)
{
    if (accessibilityRoot_ != nullptr)
        accessibilityRoot_->RequestSync(window);
}

// Created on the first request and kept until the frame ends. The pointer is returned without a
// reference for the caller. Once the root exists, Tick no longer times out the focus cue.
Native::Accessible* Frame::GetAccessibilityRoot()
{
    if (accessibilityObject_ == nullptr && !destroying_) {
        Native::AccessibleRef root = Native::CreateAccessibilityRoot(this);
        accessibilityRoot_ = static_cast<Native::AccessibilityServerRootImpl*>(root.Get());
        accessibilityObject_ = root.Get();
        accessibilityObject_->AddRef(); // the frame's own, released with it
    }
    return accessibilityObject_;
}

void Frame::SyncAccessibilityTree()
{
    if (accessibilityRoot_ != nullptr)
        accessibilityRoot_->Sync();
}

void Frame::SetTabOrder(const std::vector<Window*>& windows)
{
    tabOrder_.clear();
    for (Window* window : windows) {
        Window* proxy = window != nullptr ? window->GetFocusDelegate() : nullptr;
        // SetFocusWindow stores the delegate as the focus, so the list has to hold the delegate
        // too, or NavigateTab would not find its place.
        tabOrder_.push_back(proxy != nullptr ? proxy : window);
    }
    // The focused window may just have been hidden; keys should not go on reaching it.
    if (focus_ != nullptr && !focus_->IsVisibleUpTo(nullptr))
        SetFocusWindow(nullptr);
}

void Frame::NavigateTab(bool backward)
{
    const size_t n = tabOrder_.size();
    if (n == 0)
        return;
    // The first Tab only reveals where the focus is; the next one moves it.
    if (!focusIndicatorVisible_ && focus_ != nullptr) {
        ShowFocusIndicator();
        return;
    }
    const auto found = std::find(tabOrder_.begin(), tabOrder_.end(), focus_);
    // If the focus is not in the list, the start is chosen so that the first step lands on an end.
    // With three entries, forward begins at 2 and goes to (2 + 1) % 3 = 0; backward begins at 0
    // and goes to (0 + 3 - 1) % 3 = 2.
    const size_t start = found != tabOrder_.end() ? static_cast<size_t>(found - tabOrder_.begin())
                                                  : (backward ? 0 : n - 1);
    size_t i = start;
    do {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero.
        i = backward ? (i + n - 1) % n : (i + 1) % n;
    } while (i != start && !(tabOrder_[i] != nullptr && IsVisibleAndEnabledChain(tabOrder_[i])));
    // The loop also stops after a full circle, so the entry it stopped on has to be tested again.
    if (tabOrder_[i] != nullptr && IsVisibleAndEnabledChain(tabOrder_[i]))
        SetFocusWindow(tabOrder_[i]);
    ShowFocusIndicator();
}

void Frame::ShowFocusIndicator()
{
    // Restarts the timeout even if the cue is already showing, so continued key use keeps it up.
    focusIndicatorShownAt_ = Now();
    const bool wasVisible = focusIndicatorVisible_;
    focusIndicatorVisible_ = true;
    if (!wasVisible && focus_ != nullptr) {
        Walk walk(*this, focus_);
        focus_->OnFocusCueTimeout();
    }
    UpdateFocusIndicator(true);
}

void Frame::UpdateFocusIndicator(bool animate)
{
    if (focusIndicator_ == nullptr)
        return;
    if (!focusIndicatorVisible_ || focus_ == nullptr) {
        focusIndicator_->Hide();
        return;
    }
    Rect rect = focus_->GetFocusRect();
    focusIndicator_->AdjustRect(rect);
    const int style = focus_->GetFocusIndicatorStyle();
    // A visible indicator moves to the new place, sliding if asked to. A hidden one is set there
    // directly, with any old animation cancelled, so that it does not slide in from its last
    // position.
    if (focusIndicator_->IsVisible()) {
        focusIndicator_->MoveTo(rect, style, !animate);
        return;
    }
    focusIndicator_->SetStyle(style);
    focusIndicator_->CancelAnimation();
    focusIndicator_->SetBoundsRect(rect);
    focusIndicator_->Show();
}

// Drag and drop.

Window* Frame::FindDropTarget(Window* window, const Point& point, const Native::DragInfo& info)
{
    if (!IsUsable(window) || !window->GetFrameRect().Contains(point))
        return nullptr;
    const auto& children = window->GetChildren();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (Window* found = FindDropTarget(*child, point, info))
            return found;
    }
    // There is one entry for each format a window accepts. A window with no match answers null, so
    // the drag falls through to siblings beneath it or to its parent.
    const auto [first, last] = dropFormats_.equal_range(window);
    for (auto it = first; it != last; ++it) {
        if (info.GetFormats().count(it->second) != 0)
            return window;
    }
    return nullptr;
}

Window* Frame::FindDropTargetAtTop(const Point& point, const Native::DragInfo& info)
{
    for (auto window = topLevel_.rbegin(); window != topLevel_.rend(); ++window) {
        if (*window == nullptr)
            continue;
        if (Window* found = FindDropTarget(*window, point, info))
            return found;
    }
    return nullptr;
}

bool Frame::DispatchDragEnter(const Point& point, const Native::DragInfo& info, unsigned& effect)
{
    Window* target = FindDropTargetAtTop(point, info);
    if (target == nullptr)
        return false;
    Walk walk(*this, target);
    effect = target->OnDragEnter(point.x, point.y, info);
    // Null if the handler removed the window, though the drag still counts as accepted. The
    // handler is given the point in frame coordinates, not relative to itself as with mouse
    // events.
    dropTarget_ = walk[0];
    return true;
}

bool Frame::DispatchDragOver(const Point& point, const Native::DragInfo& info, unsigned& effect)
{
    Window* target = FindDropTargetAtTop(point, info);
    if (target == nullptr) {
        // Nothing under the pointer accepts the drag any more, so the last target is told once and
        // forgotten.
        if (dropTarget_ != nullptr) {
            Window* old = dropTarget_;
            dropTarget_ = nullptr;
            old->OnDragLeave();
        }
        return false;
    }
    Walk walk(*this, target);
    if (target != dropTarget_) {
        Window* old = dropTarget_;
        // Switched before the callbacks, so RemoveWindow can clear it if one of them removes the
        // new target.
        dropTarget_ = target;
        if (old != nullptr)
            old->OnDragLeave();
        if (walk[0] == nullptr)
            return false;
        // The effect answered here is ignored, because the OnDragOver that follows supplies the
        // one to report.
        walk[0]->OnDragEnter(point.x, point.y, info);
    }
    if (walk[0] == nullptr)
        return false;
    effect = walk[0]->OnDragOver(point.x, point.y, info);
    return true;
}

bool Frame::DispatchDragLeave()
{
    if (dropTarget_ == nullptr)
        return false;
    Window* old = dropTarget_;
    dropTarget_ = nullptr;
    old->OnDragLeave();
    return true;
}

// The drop goes to the window last entered; the position is not hit-tested again.
bool Frame::DispatchDrop(const Point& point, const Native::DragInfo& info)
{
    // The drag ends here: the next one starts with no window entered.
    Window* target = dropTarget_;
    dropTarget_ = nullptr;
    return target != nullptr && target->OnDrop(point.x, point.y, info);
}

std::set<String> Frame::GetDropFormatUnion() const
{
    std::set<String> formats;
    for (const auto& entry : dropFormats_)
        formats.insert(entry.second);
    return formats;
}

void Frame::RefreshDropFormats(Window* window)
{
    const bool had = dropFormats_.erase(window) != 0;
    const std::set<String> formats = window->GetAcceptedDragTypes();
    for (const String& format : formats)
        dropFormats_.emplace(window, format);
    // The host is told only if the window had formats before or has some now; otherwise the union
    // cannot have changed.
    if ((had || !formats.empty()) && hostWindow_ != nullptr)
        hostWindow_->SetAcceptedDropFormats(GetDropFormatUnion());
}

void Frame::ForgetDropFormats(Window* window)
{
    if (dropFormats_.erase(window) != 0 && hostWindow_ != nullptr)
        hostWindow_->SetAcceptedDropFormats(GetDropFormatUnion());
}

// Timers and the tick.

void Frame::SetHostWindow(Native::HostWindow* host)
{
    hostWindow_ = host;
    // Timers started before there was a host could not ask for its tick, so that is made up for
    // here.
    if (hostWindow_ != nullptr && !timers_.empty())
        hostWindow_->EnsureTimer(kHostTimerInterval);
    // Windows that took drag types before the host came still want its drops.
    if (hostWindow_ != nullptr && !dropFormats_.empty())
        hostWindow_->SetAcceptedDropFormats(GetDropFormatUnion());
}

uint32_t Frame::StartTimer(Window* target, uint32_t interval, bool repeat)
{
    // Frame timers run from the host window's tick, which nothing else may have asked for.
    if (hostWindow_ != nullptr)
        hostWindow_->EnsureTimer(kHostTimerInterval);
    // The list is sorted by id, and the lowest free id is taken. With ids 1, 2, 4 the search stops
    // at index 2, and the new timer gets id 3 and goes in between 2 and 4.
    size_t index = 0;
    while (index < timers_.size() && timers_[index].id == index + 1)
        ++index;
    const auto id = static_cast<uint32_t>(index + 1);
    // A timer started by a firing timer's handler begins unarmed and waits until Tick arms it at
    // the end of the pass.
    timers_.insert(timers_.begin() + static_cast<long>(index),
                   Timer {id, interval, Now(), target, !timerFiring_, repeat});
    // Keep a running pass on its entries.
    if (timerFiring_ && index <= currentTimer_)
        ++currentTimer_;
    if (timerPassActive_ && index < nextTimer_)
        ++nextTimer_;
    return id;
}

void Frame::RemoveTimerAt(size_t index)
{
    timers_.erase(timers_.begin() + static_cast<long>(index));
    // The firing timer itself was removed. Clearing the flag tells Tick to leave its entry alone.
    if (timerFiring_ && index == currentTimer_) {
        currentTimer_ = 0;
        timerFiring_ = false;
    } else if (timerFiring_ && index < currentTimer_) {
        --currentTimer_;
    }
    // With ids 1, 2, 3 and index 1 firing, stopping timer 2 takes the next index from 2 to 1,
    // where timer 3 now is, so it is not skipped.
    if (timerPassActive_ && index < nextTimer_)
        --nextTimer_;
}

// An unknown id is ignored. StartTimer gives out freed ids again, so a caller should forget an id
// once its timer is gone.
void Frame::StopTimer(uint32_t id)
{
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].id == id) {
            RemoveTimerAt(i);
            return;
        }
    }
}

bool Frame::HasTimer(uint32_t id) const
{
    return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

void Frame::Tick()
{
    // Most windows with a timer fire on every pass (many of them hidden popups), and between
    // passes their objects fall out of the cache: fetching them all now lets the misses overlap
    // one another and the animator's step instead of stalling the pass once per timer.
    for (const Timer& entry : timers_)
        __builtin_prefetch(entry.target);
    animator_->Tick();
    design_->Reevaluate();
    // One time serves the whole pass. The unsigned subtractions below survive a wrap of the
    // counter: from 0xFFFFFFF0 to 0x10 gives 32.
    const uint32_t now = Now();
    if (focusIndicatorVisible_ && now - focusIndicatorShownAt_ >= kFocusIndicatorTimeout &&
        accessibilityRoot_ == nullptr) {
        focusIndicatorShownAt_ = 0;
        focusIndicatorVisible_ = false;
        if (focus_ != nullptr) {
            Walk walk(*this, focus_);
            focus_->OnFocusCueTimeout();
        }
        UpdateFocusIndicator(false);
    }
    size_t i = 0;
    while (i < timers_.size()) {
        const Timer& entry = timers_[i];
        // Unarmed timers were started during this pass and are left for the next, so a handler
        // that keeps starting timers cannot make the pass endless.
        if (!entry.armed || now - entry.lastFired < entry.interval) {
            ++i;
            continue;
        }
        currentTimer_ = i;
        timerFiring_ = true;
        nextTimer_ = i + 1;
        timerPassActive_ = true;
        // Copied out because the handler may start or stop timers, which can invalidate the
        // reference into the list.
        const uint32_t id = entry.id;
        entry.target->OnTimer(static_cast<int>(id));
        // Still set only if the fired timer survived its handler; currentTimer_ has followed its
        // entry through insertions and removals.
        if (timerFiring_) {
            Timer& fired = timers_[currentTimer_];
            // Counted from this pass, so a late timer fires once and missed intervals are not made
            // up.
            fired.lastFired = now;
            // A one-shot is stopped after its handler, which therefore still sees its own id as
            // running.
            if (!fired.repeat)
                StopTimer(fired.id);
        }
        // StartTimer and RemoveTimerAt kept this index on the right entry, where i + 1 might now
        // skip or repeat one.
        i = nextTimer_;
        currentTimer_ = 0;
        timerFiring_ = false;
        nextTimer_ = 0;
        timerPassActive_ = false;
    }
    for (Timer& timer : timers_)
        timer.armed = true;
}

bool Frame::IsDesignMode() const
{
    return design_->IsActive();
}

void Frame::SetDesignMode(bool on)
{
    design_->SetActive(on);
}

void Frame::ReloadDesignSettings()
{
    design_->ReloadSettings();
}

void Frame::SetDesignExcluded(bool excluded)
{
    if (excluded == designExcluded_)
        return;
    designExcluded_ = excluded;
    // Takes effect at once instead of waiting for the same call in the next Tick.
    design_->Reevaluate();
}

} // namespace UI
