#pragma once

#include "kvbase/util/Object.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "kvbase/util/text/String.h"
#include "ui/core/CommandInvocation.h"
#include "ui/core/DesignHooks.h"
#include "ui/core/Geometry.h"
#include "ui/core/MouseEvent.h"
#include "ui/core/PlatformSupportFactory.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace UI {

class Canvas;
class Design;
class DrawContext;
class FocusIndicator;
class Menu;
class Window;
class WindowAnimator;
namespace Native {
class Accessible;
class AccessibilityServerRoot;
class DragInfo;
class HostWindow;
} // namespace Native

// One per host window: joins the native window to a tree of toolkit windows. Keeps the
// top-level windows in z-order, the root window, the dirty region and paints it through its
// drawing context; routes mouse, key, focus, capture and drag input; runs window timers and
// the window animator. Handlers may destroy windows at any point: every walk over windows
// holds them in a list the frame clears of windows that go away. UI thread only.
class Frame : public Object, public Controller::KeyValueCoding {
public:
    boost::signals2::signal<void(bool backward)> focusNavigated;

    // Registers with the canvas, gives it the first font when it has none, makes the design
    // mode, the animator and the hidden focus indicator; the whole frame starts dirty.
    Frame(Canvas* canvas, Native::NativeWindow nativeWindow = 0, DrawContext* drawContext = nullptr,
          const Point& deviceOffset = {}, const Rect& rect = {0, 0, 0, 0});
    ~Frame() override;

    virtual bool ExecuteCommand(const String& name, Window* sender);
    // Hands the invocation to the canvas's command manager.
    virtual bool HandleCommand(const Command::CommandInvocation& invocation);
    // Sees every mouse event before any window; true ends the dispatch.
    virtual bool PreviewMouseEvent(const MouseEvent& event);

    std::any ValueForKey(const String& key) override;
    std::set<String> AllKeys() const override { return {}; }

    Canvas* GetCanvas() const { return canvas_; }
    bool IsDestroying() const { return destroying_; }
    Native::HostWindow* GetHostWindow() const { return hostWindow_; }
    // A host window that takes a frame with timers, or one whose frame starts its first, ticks
    // at kHostTimerInterval unless it has a timer of its own.
    void SetHostWindow(Native::HostWindow* host);
    static constexpr uint32_t kHostTimerInterval = 10;
    Native::NativeWindow GetNativeWindow() const { return nativeWindow_; }
    DrawContext* GetDrawContext() const { return drawContext_; }
    void SetNativeWindow(Native::NativeWindow window, DrawContext* drawContext);
    Point GetDeviceOffset() const { return deviceOffset_; }
    void SetDeviceOffset(const Point& offset);
    // Window drawing happens in frame coordinates: no offset.
    Point GetDrawingOffset() const { return {}; }
    Rect GetFrameRect() const { return frameRect_; }
    // An empty rectangle counts as (0, 0, 0, 0).
    void SetFrameRect(const Rect& rect);
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // The client area's top-left on the screen; (0, 0) without a native window.
    Point GetScreenOrigin() const;
    // In frame coordinates.
    Point GetMousePosition() const;
    uint32_t GetColor(int index) const { return colors_[static_cast<size_t>(index) % colors_.size()]; }
    void SetColor(int index, uint32_t color) { colors_[static_cast<size_t>(index) % colors_.size()] = color; }
    void SetBackground(uint32_t color, bool fill);
    String GetLayoutName() const { return layoutName_; }
    // The frame's own layout file (its top-level windows); false without a layout name, and for
    // saving without the resource override.
    bool LoadLayout();
    bool SaveLayout();
    // The canvas's translation of the text into that language (the translator keeps its own).
    String Translate(const String& text, uint32_t language) const;

    // Top-level windows, bottom first.
    const std::vector<Window*>& GetTopLevelWindows() const { return topLevel_; }
    Window* GetTopLevelWindowAt(size_t index) const { return index < topLevel_.size() ? topLevel_[index] : nullptr; }
    Window* FindTopLevelWindow(const String& name) const;
    void AddTopLevelWindow(Window* window);
    void PlaceTopLevelAbove(Window* window, Window* sibling);
    void PlaceTopLevelBelow(Window* window, Window* sibling);
    // Ignored while another root is set, unless clearing it.
    void SetRootWindow(Window* window);
    Window* GetRootWindow() const { return root_; }
    // Forgets every reference to the window; with removeTimers (destroyed, or moved to another
    // frame) also its timers, the drag target and its tab-order place.
    void RemoveWindow(Window* window, bool removeTimers);

    // Dirty region and painting.
    void Invalidate(const Rect& rect, bool requestUpdate);
    const std::vector<Rect>& GetDirtyRects() const { return dirty_; }
    void Paint() { PaintDirtyRegion(true); }
    void PaintRectNow(const Rect& rect);
    void PaintDirtyRegion(bool full);
    bool IsPaintEnabled() const { return paintEnabled_; }
    void SetPaintEnabled(bool enabled) { paintEnabled_ = enabled; }

    // Input. Points are native (the device offset is subtracted).
    // The event's position and drag start are native; the frame fills in the drag start.
    bool DispatchMouseEvent(const MouseEvent& nativeEvent);
    bool DispatchKeyEvent(int type, int key, int character, unsigned modifiers, bool repeat);
    // The buttons and keys held at the last mouse or key event this frame received. Code that runs
    // between events (a timer's auto-scroll, a cursor chosen on hover) reads them here instead of
    // asking the platform for the key state. A key event brings the keys; the buttons stay those
    // of the last mouse event.
    MouseModifiers GetLastModifiers() const { return lastModifiers_; }
    void OnMouseEnteredNative();
    void OnMouseLeftNative();
    void OnNativeFocusLost();
    void OnNativeFocusGained();
    void EnsureNativeFocus();
    bool IsMouseInside() const { return mouseInside_; }
    const std::set<Window*>& GetHoverWindows() const { return hover_; }

    // Focus.
    Window* GetFocusWindow() const { return focus_; }
    Window* GetFocusRestoreWindow() const { return focusRestore_; }
    void SetFocusWindow(Window* window);
    void SetTabOrder(const std::vector<Window*>& windows);
    void AddToTabOrder(Window* window) { tabOrder_.push_back(window); }
    void RemoveFromTabOrder(Window* window);
    const std::vector<Window*>& GetTabOrder() const { return tabOrder_; }
    void ShowFocusIndicator();
    bool IsFocusIndicatorVisible() const { return focusIndicatorVisible_; }
    // Places the focus indicator over the focus window's focus rectangle while it is visible,
    // else hides it.
    void UpdateFocusIndicator(bool animate);
    FocusIndicator* GetFocusIndicator() const { return focusIndicator_; }
    // The deepest visible, enabled window under the frame point that claims the cursor.
    Window* FindCursorWindow(const Point& point) const;

    // The one in-canvas menu widgets use for context menus; null until one is set. Not owned: it
    // lives in the window tree, and the frame forgets it when it goes.
    Menu* GetMenu() const { return menu_; }
    // Menu is only declared here: the caller converts, and the frame keeps the window it is to
    // forget the menu when that window goes.
    template <class M> void SetMenu(M* menu)
    {
        menu_ = menu;
        menuWindow_ = menu;
    }
    void SetMenu(std::nullptr_t)
    {
        menu_ = nullptr;
        menuWindow_ = nullptr;
    }

    // Capture.
    Window* GetCaptureWindow() const { return capture_; }
    void SetCaptureWindow(Window* window);
    void ReleaseCapture();

    // Drag and drop (frame coordinates).
    bool DispatchDragEnter(const Point& point, const Native::DragInfo& info, unsigned& effect);
    bool DispatchDragOver(const Point& point, const Native::DragInfo& info, unsigned& effect);
    bool DispatchDragLeave();
    bool DispatchDrop(const Point& point, const Native::DragInfo& info);
    Window* GetDropTarget() const { return dropTarget_; }
    void RefreshDropFormats(Window* window);
    void ForgetDropFormats(Window* window);
    std::set<String> GetDropFormatUnion() const;
    // Asks the accessibility tree, once there is one, to take the window in.
    void OnWindowCreated(Window* window);
    // The accessibility tree's root object, made on first need.
    Native::Accessible* GetAccessibilityRoot();
    // The tree's own operations; null until the root is made.
    Native::AccessibilityServerRoot* GetAccessibilityServerRoot() const { return accessibilityRoot_; }
    void SyncAccessibilityTree();

    // Timers and the tick.
    uint32_t StartTimer(Window* target, uint32_t interval, bool repeat);
    void StopTimer(uint32_t id);
    bool HasTimer(uint32_t id) const;
    size_t TimerCount() const { return timers_.size(); }
    // Animator, design mode, focus-indicator timeout, then the timers.
    void Tick();
    WindowAnimator& GetAnimator() const { return *animator_; }

    bool IsDesignMode() const;
    void SetDesignMode(bool on);
    Design& GetDesign() const { return design_->GetDesign(); }
    FrameDesignHooks& GetDesignHooks() const { return *design_; }
    // Frames of tool windows and frames being captured: no design mode, and design-setting
    // reloads skip them. Setting it evaluates design mode again.
    bool IsDesignExcluded() const { return designExcluded_; }
    void SetDesignExcluded(bool excluded);
    void ReloadDesignSettings();

    // A list of windows being walked; the frame nulls entries of windows that go away while
    // it lives. Construct on the stack only.
    class Walk {
    public:
        Walk(const Frame& frame, std::vector<Window*> windows);
        explicit Walk(const Frame& frame, Window* window) : Walk(frame, std::vector<Window*> {window}) {}
        ~Walk();
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        std::vector<Window*>& Windows() { return windows_; }
        Window* operator[](size_t i) const { return windows_[i]; }
        size_t Size() const { return windows_.size(); }

    private:
        const Frame& frame_;
        std::vector<Window*> windows_;
    };

private:
    struct Timer {
        uint32_t id;
        uint32_t interval;
        uint32_t lastFired;
        Window* target;
        bool armed;
        bool repeat;
    };

    // Delivers a mouse event at a frame point; true when a window took it or set the cursor.
    bool RouteMouseEvent(const MouseEvent& event);
    bool RouteKey(int type, int key, int character, unsigned modifiers, bool repeat, bool& byDesign);
    bool HitTestWindow(Window*& slot, Window*& cursor, const MouseEvent& event);
    bool Deliver(Window*& slot, const MouseEvent& event);
    void UpdateHover(const Point* point);
    void NavigateTab(bool backward);
    Window* FindDropTarget(Window* window, const Point& point, const Native::DragInfo& info);
    Window* FindDropTargetAtTop(const Point& point, const Native::DragInfo& info);
    void RemoveTimerAt(size_t index);
    void KeepFocusIndicatorOnTop();
    void DrawTopLevel(const Rect& clip);
    uint32_t Now() const;
    void Forget(Window* window) const;

    Canvas* canvas_;
    Native::HostWindow* hostWindow_ = nullptr;
    Native::NativeWindow nativeWindow_;
    DrawContext* drawContext_;
    int width_;
    int height_;
    bool paintEnabled_ = false;
    Point deviceOffset_;
    Rect frameRect_;
    std::unique_ptr<WindowAnimator> animator_;
    Window* root_ = nullptr;
    std::vector<Window*> topLevel_;
    bool destroying_ = false;
    Window* focus_ = nullptr;
    Window* focusRestore_ = nullptr;
    uint32_t focusIndicatorShownAt_ = 0;
    bool focusIndicatorVisible_ = false;
    std::vector<Window*> tabOrder_;
    FocusIndicator* focusIndicator_ = nullptr;
    Window* capture_ = nullptr;
    Menu* menu_ = nullptr;
    Window* menuWindow_ = nullptr;
    String layoutName_;
    uint32_t backgroundColor_ = 0xFF000000u;
    bool fillBackground_ = true;
    std::vector<Rect> dirty_;
    bool lastHotDrawActive_ = false;
    bool lastHotDrawTextOnly_ = false;
    int lastHotDrawMode_ = 0;
    std::array<uint32_t, 8> colors_ {0xFF000000u, 0xFFFFFFFFu, 0, 0, 0, 0, 0xFFFFFFFFu, 0};
    std::vector<Timer> timers_;
    size_t currentTimer_ = 0;
    bool timerFiring_ = false;
    size_t nextTimer_ = 0;
    bool timerPassActive_ = false;
    std::unique_ptr<FrameDesignHooks> design_;
    std::set<Window*> hover_;
    bool mouseInside_ = false;
    // Where the button of the drag under way went down (frame coordinates); none between drags.
    std::optional<Point> dragStart_;
    MouseModifiers lastModifiers_;
    bool hoverUpdate_ = false;
    std::multimap<Window*, String> dropFormats_;
    Window* dropTarget_ = nullptr;
    bool designExcluded_ = false;
    mutable std::vector<std::vector<Window*>*> walks_;
    // Holds one reference on the tree's root object; both null until it is made.
    Native::Accessible* accessibilityObject_ = nullptr;
    Native::AccessibilityServerRoot* accessibilityRoot_ = nullptr;
};

} // namespace UI
