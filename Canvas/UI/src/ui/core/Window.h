#pragma once

#include "kvbase/util/Object.h"
#include "kvbase/util/PropertyHolder.h"
#include "kvbase/util/PropertySerializer.h"
#include "kvbase/util/text/String.h"
#include "ui/core/CommandInvocation.h"
#include "ui/core/Cursor.h"
#include "ui/core/Geometry.h"
#include "ui/core/MouseEvent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace TestAutomation {
class AutomationResponse;
}

namespace UI {

class AutomationPropertySink;
class Canvas;
class DrawContext;
class Frame;
namespace Native {
class AccessibilityServer;
class AccessibilityServerRootImpl;
class DragInfo;
} // namespace Native

// Toolkit mouse-state bits of mouse events: the bits of MouseModifiers, which the frame hands each
// window with the event. The buttons and keys held are read here, never asked of the platform.
namespace MouseFlag {
inline constexpr unsigned kLeft = static_cast<unsigned>(MouseModifier::Left);
inline constexpr unsigned kMiddle = static_cast<unsigned>(MouseModifier::Middle);
inline constexpr unsigned kRight = static_cast<unsigned>(MouseModifier::Right);
inline constexpr unsigned kCtrl = static_cast<unsigned>(MouseModifier::Control);
inline constexpr unsigned kShift = static_cast<unsigned>(MouseModifier::Shift);
inline constexpr unsigned kAlt = static_cast<unsigned>(MouseModifier::Alt);
} // namespace MouseFlag

// The base of every widget, view, popup and overlay: a place in the window tree of one frame,
// inclusive bounds in parent coordinates, visibility, enabling, focus flags, three-part
// opacity, invalidation towards the frame, its cursor, accepted drag types, design properties
// and its own layout file. The frame delivers drawing, input and notifications through the
// virtual operations. Setters that find no change return before notifying or invalidating.
// UI thread only, like everything here.
class Window : public Object, public Util::PropertyHolder {
public:
    // Layout modes, as the layout writer and the design tools read them.
    static constexpr int kLayoutFull = 0;
    static constexpr int kLayoutFullDesign = 1;
    static constexpr int kLayoutOwnFile = 2;
    static constexpr int kLayoutNameOnly = 3;
    static constexpr int kLayoutHidden = 4;

    Window(Frame* frame, Window* parent, const String& name);
    ~Window() override;

    boost::signals2::signal<void()> destroying;
    boost::signals2::signal<void(bool)> visibilityChanged;
    boost::signals2::signal<void(Window*)> toolTipRequested;
    boost::signals2::signal<void(const String&)> valueTextAnnounced;
    // A finished user change asks for an undo step with this label; the editor makes it.
    boost::signals2::signal<void(const String&)> UndoLabelSignal;

    // Virtual operations, in the frame's order.
    virtual void Refresh() {}
    // A control the design tools select whole, whatever children it has.
    virtual bool IsPickedWhole() const { return false; }
    virtual void Draw(DrawContext& context);
    virtual void TakeFocus();
    virtual Rect GetFocusRect() const { return GetFrameRect(); }
    virtual int GetFocusIndicatorStyle() const { return 0; }
    virtual Window* GetFocusDelegate() const { return nullptr; }
    virtual bool Query7() const { return false; }
    virtual bool Query8() const { return false; }
    virtual bool IsValueControl() const { return false; } // knobs and sliders answer true
    virtual bool IsTextEntry() const { return false; }    // edit boxes answer true
    // A combo box's drop-down list answers true: the host window keeps its owner's caption active.
    virtual bool IsDropDownList() const { return false; }
    virtual bool Query11() const { return false; }
    virtual String GetAccessibleValueText() const { return String(); }
    virtual String GetAccessibleDescriptionText() const { return String(); }
    virtual bool RefusesFocus() const { return true; }
    // Called on every window when the palette is edited; the window is redrawn after it.
    virtual void OnPaletteChanged() {}
    virtual bool ExecuteCommand(const String& name, Window* sender);
    virtual bool HandleCommand(const Command::CommandInvocation& invocation);
    virtual bool GetAutomationInfo(const String& query, const String& second, AutomationPropertySink& sink);
    // What accessibility clients and the test-automation bridge read and do on this kind of window;
    // each widget kind answers for itself, so that the central code names no widget class.
    virtual String GetAccessibleName() const { return GetName(); }
    // None: the window has no value (or no limit) to give.
    virtual std::optional<String> GetAccessibleValue() const { return std::nullopt; }
    virtual std::optional<String> GetAccessibleLimit(bool) const { return std::nullopt; }
    virtual int32_t GetAccessibleRole() const;
    // The checked and pressed bits.
    virtual int32_t GetAccessibleStateBits() const { return 0; }
    virtual bool HasAccessibleEnterShortcut() const { return false; }
    // Empty: no default action.
    virtual String GetAccessibleDefaultAction() const { return String(); }
    // None: no default action; false: refused.
    virtual std::optional<bool> DoAccessibleDefaultAction() { return std::nullopt; }
    // True when the text was applied.
    virtual bool SetAccessibleValue(const String&) { return false; }
    // The change notification raised as a value-change event; none by default.
    virtual boost::signals2::connection ConnectAccessibleChange(const std::function<void()>&) { return {}; }
    // The own rectangle, in local coordinates.
    virtual Rect GetAccessibleBounds() const { return LocalBounds(); }
    // The window that stands for this one when it has the focus.
    virtual Window* GetAccessibleFocusStandIn() { return this; }
    // The server answering for this window; the caller holds the one reference.
    virtual Native::AccessibilityServer* CreateAccessible(Native::AccessibilityServerRootImpl* root, Frame* frame,
                                                          Native::AccessibilityServer* parent);
    // The class part of a widget-info answer.
    virtual void WriteAutomationClass(TestAutomation::AutomationResponse& response);
    // False when this window has no items to show.
    virtual bool EnsureAutomationItemVisible(const String&, TestAutomation::AutomationResponse&) { return false; }
    // Scrolls a child into view where this window scrolls its children; nothing elsewhere.
    virtual void RevealChild(Window*) {}
    virtual void OnChildAdded(Window*) {}
    virtual void OnChildRemoved(Window*) {}
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnEnabledChanged() {}
    virtual void OnBoundsChanged() {}
    virtual void OnColorPropertyChanged();
    virtual void OnColorChanged() {}
    virtual void OnAlphaChanged() {}
    virtual void OnStyleRefresh() {}
    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}
    virtual void OnFocusCueTimeout() {}
    virtual void OnTimer(int) {}
    virtual void ApplyMetric(int index, int value);
    virtual bool OnMouseDown(const MouseEvent&) { return false; }
    virtual bool OnMouseUp(const MouseEvent&) { return false; }
    virtual bool OnDoubleClick(const MouseEvent& event) { return OnMouseDown(event); }
    virtual bool OnRightMouseDown(const MouseEvent&) { return false; }
    virtual bool OnRightMouseUp(const MouseEvent&) { return false; }
    virtual bool OnRightDoubleClick(const MouseEvent& event) { return OnRightMouseDown(event); }
    virtual bool OnMouseMove(const MouseEvent&) { return false; }
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual bool OnMouseWheel(const MouseEvent&) { return false; }
    virtual bool OnKeyDown(int, unsigned, int) { return false; }
    virtual bool OnKeyUp(int, unsigned) { return false; }
    virtual bool OnChar(int, unsigned, int) { return false; }
    // The effect a drag may have here: copy when the source allows it.
    virtual unsigned OnDragEnter(int x, int y, const Native::DragInfo& info);
    virtual unsigned OnDragOver(int x, int y, const Native::DragInfo& info) { return OnDragEnter(x, y, info); }
    virtual void OnDragLeave() {}
    virtual bool OnDrop(int, int, const Native::DragInfo&) { return false; }
    // After a layout has been applied to the window.
    virtual void OnLayoutLoaded() {}
    // After each change of the animation value.
    virtual void OnAnimationValueChanged() {}

    // Tree and lookup.
    Frame* GetFrame() const { return frame_; }
    Canvas* GetCanvas() const;
    Window* GetParent() const { return parent_; }
    Window* GetChild(const String& name) const;
    Window* GetChildAt(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Window*>& GetChildren() const { return children_; }
    // The first child at or after index of GetChildren() whose visible flag is set, or the number
    // of children; read beside the list, without touching the children themselves.
    size_t NextVisibleChild(size_t index) const;
    // Changes whenever a child is shown or hidden, resized, or has a size unlocked: a container
    // may keep what it worked out from its children for as long as this stays the same.
    uint64_t GetChildChangeCount() const { return childChanges_; }
    bool HasChild(const Window* window) const;
    bool IsDescendantOf(const Window* other, bool allowSelf) const;
    bool IsAncestorOf(const Window* other, bool allowSelf) const;
    bool IsVisibleUpTo(const Window* stop) const;
    bool IsEnabledUpTo(const Window* stop) const;
    // A null newFrame means newParent's frame, or this window's without a parent.
    void SetParent(Window* newParent, Frame* newFrame);
    void BringToFront(Window* sibling);
    void SendToBack(Window* sibling);
    static void DeleteDesignCreatedChildren(Window* window);

    bool GetDeleteWithParent() const { return deleteWithParent_; }
    void SetDeleteWithParent(bool deleteWithParent) { deleteWithParent_ = deleteWithParent; }
    bool IsDesignCreated() const { return designCreated_; }
    void SetDesignCreated(bool designCreated) { designCreated_ = designCreated; }
    bool IsBeingDestroyed() const { return beingDestroyed_; }

    // Geometry.
    void SetBounds(int x, int y, int width, int height);
    void SetAbsoluteBounds(int x, int y, int width, int height);
    void SetPosition(int x, int y) { SetBounds(x, y, Width(), Height()); }
    void MoveTo(const Point& point) { SetPosition(point.x, point.y); }
    void SetAbsoluteX(int x);
    void SetAbsoluteY(int y);
    void CenterVerticallyAt(int y) { SetBounds(bounds_.left, y - Height() / 2, Width(), Height()); }
    void SetBoundsRect(const Rect& rect) { SetBounds(rect.left, rect.top, rect.Width(), rect.Height()); }
    void Resize(const Size& size) { SetBounds(bounds_.left, bounds_.top, size.width, size.height); }
    // Explicit sizes: the dimensions they set stay locked against SetBounds.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);
    bool IsWidthLocked() const { return widthLocked_; }
    bool IsHeightLocked() const { return heightLocked_; }
    void UnlockWidth();
    void UnlockHeight();
    // 0 top-left, 1 right edge at x, 2 bottom edge at y, 3 both, 4 centred; others as 0.
    void SetPositionAnchored(int x, int y, int anchor);
    Rect GetBounds() const { return bounds_; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    Rect LocalBounds() const { return {0, Width() - 1, 0, Height() - 1}; }
    Point GetAbsolutePosition() const { return absolute_; }
    Rect GetFrameRect() const;
    Rect GetVisibleFrameRect() const;

    // State.
    bool IsVisible() const { return visible_; }
    bool IsEnabled() const { return enabled_; }
    bool IsFocused() const { return focused_; }
    bool HasFocusWithin() const { return focusWithin_; }
    void Show();
    void Hide();
    void SetEnabled(bool enabled);
    // The frame's call when focus moves.
    void SetFocused(bool focused);
    void SetAlpha(uint8_t alpha);
    void SetSubtreeAlpha(uint8_t alpha);
    uint8_t GetAlpha() const { return alpha_; }
    uint8_t GetSubtreeAlpha() const { return subtreeAlpha_; }
    uint8_t GetInheritedAlpha() const { return inheritedAlpha_; }
    uint8_t GetEffectiveAlpha() const { return effectiveAlpha_; }
    void RefreshStyleTree(bool recurse);
    // A number the frame's animator runs from one value to another.
    float GetAnimationValue() const { return animationValue_; }
    void SetAnimationValue(float value)
    {
        animationValue_ = value;
        OnAnimationValueChanged();
    }
    bool GetTracksHover() const { return tracksHover_; }
    void SetTracksHover(bool tracksHover) { tracksHover_ = tracksHover; }

    // Without a rectangle the whole window. A rectangle in window coordinates is clipped to the
    // window; an absolute one is used as given. Unless forced, nothing while hidden.
    void Invalidate(const std::optional<Rect>& rect = std::nullopt, bool absolute = false, bool force = false);
    void InvalidateAll() { Invalidate(); }
    // The rectangle of that position and size (inclusive edges), passed on to Invalidate.
    void InvalidateArea(int x, int y, int width, int height, bool absolute = false, bool force = false);

    // Properties.
    uint32_t GetColor() const { return color_; }
    void SetColor(uint32_t color) { SetProperty<unsigned>("Color", color); }
    uint32_t GetColorProperty() const { return GetProperty<unsigned>("Color").ValueOr(0); }
    String GetText() const { return GetProperty<String>("Text").ValueOr(String()); }
    void SetUndoLabels(const String& prefix, const String& units);
    String GetUndoPrefix() const { return GetProperty<String>("UndoPrefix").ValueOr(String()); }
    String GetUndoUnits() const { return GetProperty<String>("UndoUnits").ValueOr(String()); }
    // False when the window has no "ToolTip" property.
    bool SetToolTip(const String& text) { return SetProperty<String>("ToolTip", text); }
    String GetToolTip() const { return GetProperty<String>("ToolTip").ValueOr(String()); }
    bool HasToolTipChanged() const { return toolTipChanged_; }
    void ClearToolTipChanged() { toolTipChanged_ = false; }
    // An enumerated property through the canvas's serializer (registers the names on first use).
    template <typename E>
    bool AddEnumProperty(const String& typeName, const char* const* names, unsigned count, const String& propertyName,
                         E initialValue, const std::function<void()>& handler)
    {
        return GetSerializer().AddEnumProperty<E>(*this, typeName, names, count, propertyName, initialValue, handler);
    }
    Util::PropertySerializer& GetSerializer() const;

    // Palette lookups through the canvas; empty without a palette or an entry.
    std::optional<uint32_t> GetPaletteColor(const String& name) const;
    std::optional<uint8_t> GetPaletteAlpha(const String& name) const;
    std::optional<bool> GetPaletteBool(const String& name) const;
    std::optional<int> GetPaletteInt(const String& name) const;

    // Design values.
    void SetMetric(int index, int value, bool apply);
    const std::vector<int>& GetMetrics() const { return metrics_; }
    int GetLayoutMode() const { return layoutMode_; }
    void SetLayoutMode(int mode) { layoutMode_ = mode; }
    String GetLayoutName() const { return layoutName_; }
    // The bounds a layout last gave the window.
    Rect GetLayoutBounds() const { return layoutBounds_; }
    void SetLayoutBounds(const Rect& bounds) { layoutBounds_ = bounds; }
    void SetLayoutName(const String& name) { layoutName_ = name; }
    std::set<String> GetAcceptedDragTypes() const { return acceptedDragTypes_; }
    void SetAcceptedDragTypes(const std::set<String>& types);

    // Tool tips.
    Window* GetOwner() const { return owner_; }
    void SetOwner(Window* owner) { owner_ = owner; }
    bool GetTipWithoutText() const { return tipWithoutText_; }
    void SetTipWithoutText(bool on) { tipWithoutText_ = on; }
    bool IsToolTipBarrier() const { return toolTipBarrier_; }
    void SetToolTipBarrier(bool on) { toolTipBarrier_ = on; }

    // Cursor: a window without one shows the arrow.
    Cursor GetCursor() const { return cursor_ ? *cursor_ : Cursor(); }
    void SetCursor(const Cursor& cursor, bool force);
    void SetCursorWithOverride(const Cursor& cursor, bool force);
    void ResetCursor();
    bool IsCursorSetByCode() const { return cursorSetByCode_; }

    // Layout files: "<layout folder>/<name>.layout", from the override folder first when in use.
    bool LoadLayout(const String& name);
    bool LoadOwnLayout() { return LoadLayout(layoutName_); }
    bool SaveLayout(bool saveChildrenFully);

    // The last diagnostic built for a programming error (a duplicate child name, an unhandled
    // metric); a debug aid, never shown.
    String GetLastDiagnostic() const { return diagnostic_; }

protected:
    void SetDiagnostic(const String& text) { diagnostic_ = text; }

private:
    void MarkToolTipChanged() { toolTipChanged_ = true; }
    void AddChild(Window* child);
    void RemoveChild(Window* child);
    // The child's index in children_, or their number when it is none of them.
    size_t FindChildIndex(Window* child);
    void NoteChildChange()
    {
        if (parent_ != nullptr)
            ++parent_->childChanges_;
    }
    void NoteVisibility();
    void PropagateAlpha(uint8_t parentAlpha);
    void UpdateAbsolutePositions();
    void SetFrameOfSubtree(Frame* frame);
    void RemoveSubtreeFromTabOrder(Frame* frame);
    void RepositionFocusIndicator();
    void ApplyCursorIfUnderMouse(bool force);
    void Reorder(Window* sibling, bool front);
    void DrawChild(Window* child, DrawContext& context);

    std::set<String> acceptedDragTypes_;
    Frame* frame_;
    Window* parent_;
    bool deleteWithParent_ = true;
    int layoutMode_ = kLayoutNameOnly;
    std::vector<int> metrics_;
    String layoutName_;
    std::vector<Window*> children_;
    // One byte a child, beside children_: its visible flag. Long lists are mostly hidden and their
    // children lie far apart in memory; walks that want the visible ones read this instead.
    std::vector<uint8_t> childVisible_;
    // Where this window last stood among its parent's children; checked before it is used.
    size_t indexInParent_ = 0;
    uint64_t childChanges_ = 0;
    // Counts insertions, removals and moves in children_: indices taken before stay good while
    // it stays the same.
    uint64_t childListChanges_ = 0;
    std::map<String, Window*> childrenByName_;
    bool beingDestroyed_ = false;
    bool widthLocked_ = false;
    bool heightLocked_ = false;
    Rect bounds_ {0, 0, 0, 0};
    Rect layoutBounds_ {0, 0, 0, 0};
    Point absolute_;
    bool visible_ = true;
    bool enabled_ = true;
    bool focused_ = false;
    bool focusWithin_ = false;
    bool tracksHover_ = false;
    bool toolTipChanged_ = false;
    uint32_t color_;
    uint8_t alpha_ = 255;
    uint8_t subtreeAlpha_ = 255;
    uint8_t inheritedAlpha_ = 255;
    uint8_t effectiveAlpha_ = 255;
    float animationValue_ = 0;
    std::unique_ptr<Cursor> cursor_;
    bool cursorSetByCode_ = false;
    Window* owner_ = nullptr;
    bool tipWithoutText_ = false;
    bool toolTipBarrier_ = false;
    bool designCreated_ = false;
    String diagnostic_;
};

// A 32-bit pixel buffer as widgets hand it around.
struct PixelBuffer {
    uint32_t* pixels = nullptr;
    int stride = 0; // in pixels
    int width = 0;
    int height = 0;
    bool changed = false;
};

// Every pixel of the buffer becomes 0 (transparent black); sets the changed flag.
void ClearPixelBuffer(PixelBuffer& buffer);

} // namespace UI
