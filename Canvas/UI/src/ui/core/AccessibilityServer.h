#pragma once

#include "kvbase/util/Object.h"
#include "ui/core/Accessible.h"
#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupportFactory.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace UI {
class Frame;
class Window;
} // namespace UI

namespace UI::Native {

class AccessibilityServerRootImpl;

// What the frame calls on its accessibility tree. UI thread only.
class AccessibilityServerRoot {
public:
    virtual ~AccessibilityServerRoot() = default;
    // A window was constructed: asks for one sync message while none is pending.
    virtual void RequestSync(Window* window) = 0;
    virtual void RemoveWindow(Window* window) = 0;
    virtual void NotifyFocus(Window* window) = 0;
    virtual void Sync() = 0;
    virtual void Shutdown() = 0;
    virtual Accessible* GetAccessible() = 0;
};

// One event raised towards accessibility clients.
struct AccessibleEvent {
    uint32_t event;
    NativeWindow window;
    int32_t objectId;
    int32_t childId;
};

// Answers for one exposed window. Lives while references exist; a disconnected server (its
// window removed, pruned or the tree shut down) is inert and answers E_FAIL. UI thread only.
class AccessibilityServer : public Object, public Accessible {
public:
    AccessibilityServer(AccessibilityServerRootImpl* root, Frame* frame, Window* window, AccessibilityServer* parent);
    ~AccessibilityServer() override;

    virtual AccessibilityServer* FindById(const Variant& id) const;
    void Disconnect();

    Window* GetWindow() const { return window_; }
    bool IsConnected() const { return frame_ != nullptr; }
    const std::vector<AccessibleRef>& GetChildren() const { return children_; }
    AccessibilityServer* GetChildServer(size_t index) const;

    HResult QueryInterface(AccessibleInterface interface, Accessible** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HResult GetTypeInfoCount(unsigned* count) override;
    HResult GetTypeInfo(unsigned index, void** info) override;
    HResult GetIDsOfNames() override { return Result::kNotImplemented; }
    HResult Invoke() override { return Result::kNotImplemented; }
    HResult get_accParent(Accessible** parent) override;
    HResult get_accChildCount(int32_t* count) override;
    HResult get_accChild(const Variant& child, Accessible** out) override;
    HResult get_accName(const Variant& child, String* name) override;
    HResult get_accValue(const Variant& child, String* value) override;
    HResult get_accDescription(const Variant& child, String* description) override;
    HResult get_accRole(const Variant& child, Variant* role) override;
    HResult get_accState(const Variant& child, Variant* state) override;
    HResult get_accHelp(const Variant& child, String* help) override;
    HResult get_accHelpTopic(String* file, const Variant& child, int32_t* topic) override;
    HResult get_accKeyboardShortcut(const Variant& child, String* shortcut) override;
    HResult get_accFocus(Variant* focus) override;
    HResult get_accSelection(Variant* selection) override;
    HResult get_accDefaultAction(const Variant& child, String* action) override;
    HResult accSelect(int32_t flags, const Variant& child) override;
    HResult accLocation(int32_t* left, int32_t* top, int32_t* width, int32_t* height, const Variant& child) override;
    HResult accNavigate(int32_t direction, const Variant& start, Variant* end) override;
    HResult accHitTest(int32_t x, int32_t y, Variant* child) override;
    HResult accDoDefaultAction(const Variant& child) override;
    HResult put_accName(const Variant& child, const String& name) override;
    HResult put_accValue(const Variant& child, const String& value) override;

protected:
    friend class AccessibilityServerRootImpl;

    // The server a call for this child id goes to: this one for CHILDID_SELF, else by id; an
    // error when disconnected, not VT_I4 or unknown.
    HResult Route(const Variant& child, AccessibilityServer*& target) const;
    // The own rectangle on the screen, inclusive.
    virtual Rect ScreenRect() const;
    // Appends a child server with its holder's reference.
    void AppendChild(AccessibilityServer* child);
    void RemoveChildAt(size_t index);
    // The change notification of the widget, raised as a value-change event.
    void ConnectChangeSignal();

    std::atomic<uint32_t> references_ {0};
    AccessibilityServerRootImpl* root_;
    Frame* frame_;
    Window* window_;
    AccessibleRef parent_;
    std::vector<AccessibleRef> children_;
    boost::signals2::scoped_connection changed_;
};

// A list-like window whose entries are simple elements with ids 1 to count (entry index + 1).
class AccessibilityServerEntries : public AccessibilityServer {
public:
    using AccessibilityServer::AccessibilityServer;

    HResult get_accChildCount(int32_t* count) override;
    HResult get_accChild(const Variant& child, Accessible** out) override;
    HResult get_accName(const Variant& child, String* name) override;
    HResult get_accValue(const Variant& child, String* value) override;
    HResult get_accDescription(const Variant& child, String* description) override;
    HResult get_accRole(const Variant& child, Variant* role) override;
    HResult get_accState(const Variant& child, Variant* state) override;
    HResult get_accKeyboardShortcut(const Variant& child, String* shortcut) override;
    HResult accLocation(int32_t* left, int32_t* top, int32_t* width, int32_t* height, const Variant& child) override;
    HResult accHitTest(int32_t x, int32_t y, Variant* child) override;

protected:
    virtual size_t EntryCount() const = 0;
    virtual String EntryLabel(size_t index) const = 0;
    virtual bool IsEntrySelected(size_t index) const = 0;
    virtual std::optional<Rect> EntryScreenRect(size_t index) const = 0;
    // The entry index of an id, none for other ids or while disconnected.
    std::optional<size_t> Entry(const Variant& child) const;
};

// A list box: its items.
class AccessibilityServerListBox : public AccessibilityServerEntries {
public:
    using AccessibilityServerEntries::AccessibilityServerEntries;

    HResult get_accSelection(Variant* selection) override;
    HResult get_accDefaultAction(const Variant& child, String* action) override;
    HResult accDoDefaultAction(const Variant& child) override;

protected:
    size_t EntryCount() const override;
    String EntryLabel(size_t index) const override;
    bool IsEntrySelected(size_t index) const override;
    std::optional<Rect> EntryScreenRect(size_t index) const override;
};

// A combo box's drop-down list: the combo box's entries while it is open, the highlighted one
// counting as selected.
class AccessibilityServerComboBoxPopup : public AccessibilityServerEntries {
public:
    using AccessibilityServerEntries::AccessibilityServerEntries;

    HResult get_accValue(const Variant& child, String* value) override;
    HResult get_accSelection(Variant* selection) override;
    HResult get_accDefaultAction(const Variant& child, String* action) override;
    HResult accDoDefaultAction(const Variant& child) override;

protected:
    size_t EntryCount() const override;
    String EntryLabel(size_t index) const override;
    bool IsEntrySelected(size_t index) const override;
    std::optional<Rect> EntryScreenRect(size_t index) const override;
};

// The tree's root: answers for the host window's client area, builds and prunes the tree, gives
// windows their child ids and keeps the log of raised events. UI thread only.
class AccessibilityServerRootImpl : public AccessibilityServer, public AccessibilityServerRoot {
public:
    static constexpr uint32_t kSyncInterval = 3000; // ms
    static constexpr size_t kEventLogSize = 1024;   // the latest events

    explicit AccessibilityServerRootImpl(Frame* frame);
    ~AccessibilityServerRootImpl() override;

    void RequestSync(Window* window) override;
    void RemoveWindow(Window* window) override;
    void NotifyFocus(Window* window) override;
    void Sync() override;
    void Shutdown() override;
    Accessible* GetAccessible() override { return this; }

    // A window's child id: a serial of this root, given on first need and never given again.
    int32_t ChildIdOf(const Window* window);
    AccessibilityServer* FindServer(const Window* window) const;
    AccessibilityServer* FindById(const Variant& id) const override;
    void RaiseEvent(uint32_t event, int32_t childId);
    const std::deque<AccessibleEvent>& GetEvents() const { return events_; }
    void ClearEvents() { events_.clear(); }
    bool IsSyncPending() const { return syncPending_; }

    void BuildTree();
    void PruneTree();

    HResult get_accParent(Accessible** parent) override;
    HResult get_accName(const Variant& child, String* name) override;
    HResult get_accFocus(Variant* focus) override;

protected:
    Rect ScreenRect() const override;

private:
    friend class AccessibilityServer;

    void AddWindowServers(AccessibilityServer& server, Window* window);
    AccessibilityServer* EnsureChild(AccessibilityServer& parent, Window* window);
    // True when the server may go: nothing below it stayed and its window is not a control.
    bool Prune(AccessibilityServer& server);
    void Register(AccessibilityServer& server);
    void Unregister(AccessibilityServer& server);

    std::map<const Window*, AccessibilityServer*> servers_;
    std::map<int32_t, AccessibilityServer*> byId_;
    std::map<const Window*, int32_t> ids_;
    int32_t nextSerial_ = 0;
    uint32_t syncPostedAt_ = 0;
    bool syncPending_ = false;
    std::deque<AccessibleEvent> events_;
};

// Makes the root and its tree; the answer holds the caller's reference.
AccessibleRef CreateAccessibilityRoot(Frame* frame);

// The name without the suffix, compared without case.
String CutSuffix(const String& name, const char* suffix);

// What the standard's properties read from a window.
bool IsAccessibleControl(const Window* window);
String AccessibleName(const Window* window);
Rect AccessibleScreenRect(const Window& window);
// True when the text was applied.
bool SetValueFromText(Window* window, const String& text);
// The window that stands for the frame's focus: a focused slider's parent when it has one.
Window* AccessibleFocusWindow(const Frame& frame);

} // namespace UI::Native
