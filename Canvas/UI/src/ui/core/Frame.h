#pragma once

#include "ui/core/CommandInvocation.h"
#include "ui/core/Geometry.h"
#include "ui/platform/PlatformSupportFactory.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace UI {

class Canvas;
class FocusIndicator;
class Window;

// One per host window: the windows it shows and the state they share (focus, capture, tab
// order, the dirty region). This one keeps what the window base uses in memory, and tests set
// the screen origin, the mouse position and the native window. UI thread only.
class Frame {
public:
    struct DirtyRect {
        Rect rect;
        bool requestUpdate;
    };

    struct BoundsAnimation {
        Window* window;
        int milliseconds;
        Rect from;
        Rect to;
        std::function<void()> completion;
    };

    // Registers with the canvas and makes its focus indicator through the canvas's default
    // widget factory (hidden, always the topmost top-level window).
    explicit Frame(Canvas* canvas, Native::NativeWindow nativeWindow = 0);
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    virtual ~Frame();

    Canvas* GetCanvas() const { return canvas_; }
    Native::NativeWindow GetNativeWindow() const { return nativeWindow_; }
    // Added to every drawing rectangle.
    Point GetDrawingOffset() const { return drawingOffset_; }
    // The client area's top-left on the screen.
    Point GetScreenOrigin() const { return screenOrigin_; }
    // In frame coordinates.
    Point GetMousePosition() const { return mousePosition_; }
    uint32_t GetColor(int index) const { return colors_[size_t(index) % colors_.size()]; }

    // Merges a frame rectangle into the dirty region.
    void Invalidate(const Rect& rect, bool requestUpdate) { dirty_.push_back({rect, requestUpdate}); }

    // Top-level windows, bottom first.
    const std::vector<Window*>& GetTopLevelWindows() const { return topLevel_; }
    void AddTopLevelWindow(Window* window);
    // Above (below) sibling, or at the top (bottom) without one.
    void PlaceTopLevelAbove(Window* window, Window* sibling);
    void PlaceTopLevelBelow(Window* window, Window* sibling);

    // Drops every reference to the window: focus, capture, drop registrations, the top-level
    // list and, when removeTimers, its timers.
    void RemoveWindow(Window* window, bool removeTimers);
    void AddToTabOrder(Window* window) { tabOrder_.push_back(window); }
    void RemoveFromTabOrder(Window* window);
    const std::vector<Window*>& GetTabOrder() const { return tabOrder_; }
    // Re-reads the window's accepted drag types.
    void RefreshDropFormats(Window* window) { dropRefreshes_.push_back(window); }
    void OnWindowCreated(Window*) {}

    Window* GetFocusWindow() const { return focus_; }
    Window* GetCaptureWindow() const { return capture_; }
    void SetCaptureWindow(Window* window) { capture_ = window; }
    // Focus goes to the window's focus delegate when it has one; null focuses nothing.
    void SetFocusWindow(Window* window);
    // Places the focus indicator over the focus window's focus rectangle while the focus cue is
    // active, else hides it.
    void UpdateFocusIndicator(bool animate);
    bool IsFocusCueActive() const { return focusCue_; }
    void SetFocusCueActive(bool active);

    // The deepest visible, enabled window under the frame point that claims the cursor.
    Window* FindCursorWindow(const Point& point) const;

    // Hands the invocation to the canvas's command manager.
    virtual bool HandleCommand(const Command::CommandInvocation& invocation);

    FocusIndicator* GetFocusIndicator() const { return focusIndicator_; }
    // Makes the window the frame's root and sizes it to the client area.
    void SetRootWindow(Window* window);
    Window* GetRootWindow() const { return root_; }
    void SetClientSize(const Size& size) { clientSize_ = size; }
    bool IsPaintEnabled() const { return paintEnabled_; }
    void SetPaintEnabled(bool enabled) { paintEnabled_ = enabled; }
    // No tool tips while in design mode.
    bool IsDesignMode() const { return designMode_; }
    void SetDesignMode(bool on) { designMode_ = on; }
    // Frames of tool windows: design-setting reloads skip them.
    bool IsDesignExcluded() const { return designExcluded_; }
    void SetDesignExcluded(bool excluded) { designExcluded_ = excluded; }
    void ReloadDesignSettings() { ++designReloads_; }
    // Runs the frame's timers, animations and focus cue.
    void Tick() { ++ticks_; }

    // Animator: the id of the started animation, 0 when none started (animations off).
    int AnimateBounds(Window* window, int milliseconds, const Rect& from, const Rect& to,
                      std::function<void()> completion);
    void StopAnimation(int id) { animations_.erase(id); }
    bool AreAnimationsEnabled() const { return animationsEnabled_; }
    void SetAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }

    // Test controls and records.
    void SetDrawingOffset(const Point& offset) { drawingOffset_ = offset; }
    void SetScreenOrigin(const Point& origin) { screenOrigin_ = origin; }
    void SetMousePosition(const Point& position) { mousePosition_ = position; }
    void SetColor(int index, uint32_t color) { colors_[size_t(index) % colors_.size()] = color; }
    std::vector<DirtyRect>& DirtyRects() { return dirty_; }
    const std::vector<Window*>& RemovedWindows() const { return removed_; }
    const std::vector<Window*>& DropRefreshes() const { return dropRefreshes_; }
    int FocusIndicatorUpdates() const { return focusIndicatorUpdates_; }
    const std::vector<Command::CommandInvocation>& Commands() const { return commands_; }
    const std::map<int, BoundsAnimation>& Animations() const { return animations_; }
    // Ends the animation at its end bounds and runs its completion.
    void FinishAnimation(int id);
    int Ticks() const { return ticks_; }
    int DesignReloads() const { return designReloads_; }

private:
    void KeepFocusIndicatorOnTop();

    Canvas* canvas_;
    Native::NativeWindow nativeWindow_;
    Point drawingOffset_;
    Point screenOrigin_;
    Point mousePosition_;
    std::array<uint32_t, 8> colors_ {0xFF000000u, 0xFFFFFFFFu, 0xFFC0C0C0u, 0xFF000000u,
                                     0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    std::vector<DirtyRect> dirty_;
    std::vector<Window*> topLevel_;
    std::vector<Window*> tabOrder_;
    std::vector<Window*> removed_;
    std::vector<Window*> dropRefreshes_;
    std::vector<Command::CommandInvocation> commands_;
    std::map<int, BoundsAnimation> animations_;
    int nextAnimation_ = 1;
    bool animationsEnabled_ = true;
    FocusIndicator* focusIndicator_ = nullptr;
    Window* root_ = nullptr;
    Size clientSize_ {1, 1};
    bool paintEnabled_ = false;
    bool designMode_ = false;
    bool designExcluded_ = false;
    int designReloads_ = 0;
    bool focusCue_ = false;
    int ticks_ = 0;
    Window* focus_ = nullptr;
    Window* capture_ = nullptr;
    int focusIndicatorUpdates_ = 0;
};

} // namespace UI
