/*
 * Mirrors a frame's windows as a tree of reference-counted objects that answer accessibility
 * queries for name, value, role, state, location, focus and hits. The root's Sync creates missing
 * servers, enters them in maps by window and by child id, then prunes branches without a control.
 * A query carrying a child id goes through Route: the server answers for itself, or forwards to
 * the server found in the root's map. List-like servers first try the id as the position of an
 * entry, which has no object of its own. Disconnect cuts a server from its window and frame, so
 * references still held outside get failures instead of stale data.
 */
#include "ui/core/AccessibilityServer.h"

#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/RegisteredMessages.h"
#include "ui/core/Window.h"

namespace UI::Native {

namespace {

// All four edges are inclusive: a span of 0 to 9 contains 9 but not 10, and the empty rectangle
// {0, -1, 0, -1} contains nothing.
bool Contains(const Rect& r, int32_t x, int32_t y)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Turns inclusive edges into sizes: left 10 and right 19 give width 10, and an empty rectangle
// gives 0. The callers have already checked the pointers.
HResult WriteLocation(const Rect& r, int32_t* left, int32_t* top, int32_t* width, int32_t* height)
{
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left + 1;
    *height = r.bottom - r.top + 1;
    return Result::kOk;
}

bool IsVisibleToTheTop(const Window& window)
{
    return window.IsVisibleUpTo(nullptr);
}

} // namespace

// What the properties read.

String CutSuffix(const String& name, const char* suffix)
{
    const String tail(suffix);
    // Removes the suffix once: "SaveButton" without "Button" is "Save", and a name equal to the
    // suffix becomes empty. Other names come back unchanged.
    return name.EndsWith(tail, false) ? name.Left(name.Length() - tail.Length()) : name;
}

// Decides the tree's shape: AddWindowServers does not descend into a control, and Prune keeps a
// childless server only if its window is one. A null window, as the root has, does not count.
bool IsAccessibleControl(const Window* window)
{
    return window != nullptr && !window->RefusesFocus();
}

String AccessibleName(const Window* window)
{
    return window != nullptr ? window->GetAccessibleName() : String();
}

// Adds up the window's own bounds, its position and the frame's screen origin. Bounds 0 to 49 at
// position 20 in a frame at 100 give 120 to 169. Without a frame the origin counts as (0, 0).
Rect AccessibleScreenRect(const Window& window)
{
    const Rect own = window.GetAccessibleBounds();
    const Point at = window.GetAbsolutePosition();
    const Point origin = window.GetFrame() != nullptr ? window.GetFrame()->GetScreenOrigin() : Point {};
    const int dx = at.x + origin.x;
    const int dy = at.y + origin.y;
    return {own.left + dx, own.right + dx, own.top + dy, own.bottom + dy};
}

bool SetValueFromText(Window* window, const String& text)
{
    return window != nullptr && window->SetAccessibleValue(text);
}

Window* AccessibleFocusWindow(const Frame& frame)
{
    Window* focus = frame.GetFocusWindow();
    return focus != nullptr ? focus->GetAccessibleFocusStandIn() : nullptr;
}

// Servers.

AccessibilityServer::AccessibilityServer(AccessibilityServerRootImpl* root, Frame* frame, Window* window,
                                         AccessibilityServer* parent)
    : Object(window != nullptr ? String("AccessibilityServer (%1)").Arg(window->GetName())
                               : String("AccessibilityServer (Top-Level)")),
      root_(root), frame_(frame), window_(window), parent_(parent)
{
}

AccessibilityServer::~AccessibilityServer() = default;

uint32_t AccessibilityServer::AddRef()
{
    return ++references_;
}

uint32_t AccessibilityServer::Release()
{
    // The count is copied first because the members are gone after delete. The server deletes
    // itself, so it has to be created with new.
    const uint32_t left = --references_;
    if (left == 0)
        delete this;
    return left;
}

HResult AccessibilityServer::QueryInterface(AccessibleInterface interface, Accessible** out)
{
    if (out == nullptr)
        return Result::kInvalidArgument;
    if (interface == AccessibleInterface::kOther) {
        *out = nullptr;
        return Result::kNoInterface;
    }
    // The caller receives a reference of its own and has to release it. Every interface except
    // kOther is answered by this same object.
    AddRef();
    *out = this;
    return Result::kOk;
}

// No type information is offered; here and in GetTypeInfo the output is still cleared, so a caller
// that ignores the result reads zero or null.
HResult AccessibilityServer::GetTypeInfoCount(unsigned* count)
{
    if (count != nullptr)
        *count = 0;
    return Result::kNotImplemented;
}

HResult AccessibilityServer::GetTypeInfo(unsigned, void** info)
{
    if (info != nullptr)
        *info = nullptr;
    return Result::kNotImplemented;
}

// The cast relies on AppendChild, which takes nothing but servers. The pointer comes without a
// reference of its own, and an index past the end gives null.
AccessibilityServer* AccessibilityServer::GetChildServer(size_t index) const
{
    return index < children_.size() ? static_cast<AccessibilityServer*>(children_[index].Get()) : nullptr;
}

// The root is built with a null root_ and has its own FindById, which reads the id map.
AccessibilityServer* AccessibilityServer::FindById(const Variant& id) const
{
    return root_ != nullptr ? root_->FindById(id) : nullptr;
}

// Picks the server that answers for a child id. A non-numeric id is refused first, then a
// disconnected server; after that the id means this server or one in the root's map. Callers
// forward with Variant::Self(), so the second call ends at its target.
HResult AccessibilityServer::Route(const Variant& child, AccessibilityServer*& target) const
{
    if (child.type != Variant::kI4)
        return Result::kInvalidArgument;
    if (frame_ == nullptr)
        return Result::kFail;
    if (child.i4 == ChildId::kSelf) {
        target = const_cast<AccessibilityServer*>(this);
        return Result::kOk;
    }
    target = FindById(child);
    return target != nullptr ? Result::kOk : Result::kInvalidArgument;
}

void AccessibilityServer::Disconnect()
{
    // A cleared frame_ marks a disconnected server, so a second call does nothing.
    if (frame_ == nullptr)
        return;
    // Held: a child's disconnection must not take this server with it.
    const AccessibleRef self(this);
    // Moved out before the loop, so the member list is already empty while children disconnect,
    // and the local list keeps them alive until the end.
    const std::vector<AccessibleRef> children = std::move(children_);
    children_.clear();
    for (const AccessibleRef& child : children)
        static_cast<AccessibilityServer*>(child.Get())->Disconnect();
    // Unregister looks the server up by window_, so it has to run before the members are cleared.
    if (root_ != nullptr)
        root_->Unregister(*this);
    // The handler captured this as a plain pointer and must not stay connected beyond the server's
    // use.
    changed_.disconnect();
    root_ = nullptr;
    frame_ = nullptr;
    window_ = nullptr;
    parent_.Reset();
}

void AccessibilityServer::AppendChild(AccessibilityServer* child)
{
    children_.emplace_back(child);
}

// Only drops the entry; disconnecting the child is left to the caller, as Prune does. An index
// past the end is ignored.
void AccessibilityServer::RemoveChildAt(size_t index)
{
    if (index < children_.size())
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
}

void AccessibilityServer::ConnectChangeSignal()
{
    // Value changes become events under the window's own child id. The handler tests both pointers
    // because Disconnect clears them. A server without a window connects nothing.
    const auto raise = [this] {
        if (frame_ != nullptr && root_ != nullptr)
            root_->RaiseEvent(Event::kObjectValueChange, root_->ChildIdOf(window_));
    };
    if (window_ != nullptr)
        changed_ = window_->ConnectAccessibleChange(raise);
}

// Without a window the rectangle is empty, so hit tests miss it and its location has size 0.
Rect AccessibilityServer::ScreenRect() const
{
    return window_ != nullptr ? AccessibleScreenRect(*window_) : Rect {0, -1, 0, -1};
}

HResult AccessibilityServer::get_accParent(Accessible** parent)
{
    if (parent == nullptr)
        return Result::kInvalidArgument;
    *parent = nullptr;
    if (frame_ == nullptr)
        return Result::kFail;
    // Having no parent is not an error: the result is kFalse with a null output. Otherwise the
    // reference added below belongs to the caller.
    if (!parent_)
        return Result::kFalse;
    *parent = parent_.Get();
    (*parent)->AddRef();
    return Result::kOk;
}

HResult AccessibilityServer::get_accChildCount(int32_t* count)
{
    if (count == nullptr)
        return Result::kInvalidArgument;
    if (frame_ == nullptr)
        return Result::kFail;
    *count = static_cast<int32_t>(children_.size());
    return Result::kOk;
}

HResult AccessibilityServer::get_accChild(const Variant& child, Accessible** out)
{
    if (out == nullptr || child.type != Variant::kI4)
        return Result::kInvalidArgument;
    *out = nullptr;
    if (frame_ == nullptr)
        return Result::kFail;
    AccessibilityServer* found = nullptr;
    // A positive number is first tried as a position counted from 1, so 2 gives children_[1].
    // Whatever is out of range goes to the root as an id; ChildIdOf hands out negative ids, so the
    // two cannot clash.
    if (child.i4 == ChildId::kSelf)
        found = this;
    else if (child.i4 >= 1 && static_cast<size_t>(child.i4) <= children_.size())
        found = GetChildServer(static_cast<size_t>(child.i4 - 1));
    else
        found = FindById(child);
    if (found == nullptr)
        return Result::kInvalidArgument;
    // The output hands over a reference, which the caller releases.
    found->AddRef();
    *out = found;
    return Result::kOk;
}

HResult AccessibilityServer::get_accName(const Variant& child, String* name)
{
    if (name == nullptr || child.type != Variant::kI4)
        return Result::kInvalidArgument;
    if (frame_ == nullptr)
        return Result::kFail;
    // These two reserved ids ask for extra texts of this window, not for a child. They are handled
    // before Route, which would look them up as server ids. Without a window the text is empty and
    // the call still succeeds.
    if (child.i4 == ChildId::kDescription || child.i4 == ChildId::kValueText) {
        if (window_ == nullptr)
            *name = String("");
        else
            *name = child.i4 == ChildId::kDescription ? window_->GetAccessibleDescriptionText()
                                                      : window_->GetAccessibleValueText();
        return Result::kOk;
    }
    AccessibilityServer* target = nullptr;
    if (const HResult r = Route(child, target); r != Result::kOk)
        return r;
    if (target != this)
        return target->get_accName(Variant::Self(), name);
    *name = AccessibleName(window_);
    return Result::kOk;
}

HResult AccessibilityServer::get_accValue(const Variant& child, String* value)
{
    if (value == nullptr || child.type != Variant::kI4)
        return Result::kInvalidArgument;
    if (frame_ == nullptr)
        return Result::kFail;
    *value = String();
    // The limits share this call through reserved ids, so they too are answered before Route. A
    // window without a limit gives kFalse and an empty string.
    if (child.i4 == ChildId::kMinimum || child.i4 == ChildId::kMaximum) {
        const std::optional<String> limit = window_ != nullptr
                                                ? window_->GetAccessibleLimit(child.i4 == ChildId::kMinimum)
                                                : std::nullopt;
        if (!limit)
            return Result::kFalse;
        *value = *limit;
        return Result::kOk;
    }
    AccessibilityServer* target = nullptr;
    if (const HResult r = Route(child, target); r != Result::kOk)
        return r;
    if (target != this)
        return target->get_accValue(Variant::Self(), value);
    // An absent value gives kFalse, while an empty one is a success with an empty string.
    const std::optional<String> own = window_ != nullptr ? window_->GetAccessibleValue() : std::nullopt;
    if (!own)
        return Result::kFalse;
    *value = *own;
    return Result::kOk;
}

// The tool tip serves as the description. Route has already refused disconnected servers, so
// frame_ needs no test here.
HResult AccessibilityServer::get_accDescription(const Variant& child, String* description)
{
    if (description == nullptr)
        return Result::kInvalidArgument;
    AccessibilityServer* target = nullptr;
    if (const HResult r = Route(child, target); r != Result::kOk)
        return r;
    if (target != this)
        return target->get_accDescription(Variant::Self(), description);
    *description = window_ != nullptr ? window_->GetToolTip() : String("");
    return Result::kOk;
}

HResult AccessibilityServer::get_accRole(const Variant& child, Variant* role)
{
    if (role == nullptr)
        return Result::kInvalidArgument;
    AccessibilityServer* target = nullptr;
    if (const HResult r = Route(child, target); r != Result::kOk)
        return r;
    if (target != this)
        return target->get_accRole(Variant::Self(), role);
    // A server without a window, such as the root, is presented as the document.
    const int32_t value = window_ != nullptr ? window_->GetAccessibleRole() : Role::kDocument;
    *role = Variant::I4(value);
    return Result::kOk;
}

HResult AccessibilityServer::get_accState(const Variant& child, Variant* state)
{
    if (state == nullptr)
        return Result::kInvalidArgument;
    AccessibilityServer* target = nullptr;
    if (const HResult r = Route(child, target); r != Result::kOk)
        return r;
    if (target != this)
        return target->get_accState(Variant::Self(), state);
    int32_t bits = 0;
    // Without a window no bits are set, so the root reports state 0.
    if (const Window* w = window_) {
        if (!IsVisibleToTheTop(*w))
            bits |= State::kInvisible;
        bits |= w->GetAccessibleStateBits();
        // A disabled window is reported as read-only and does not get the focusable bit, even if
        // it is a control.
        if (!w->IsEnabled())
            bits |= State::kReadOnly;
        else if (IsAccessibleControl(w))
            bits |= State::kFocusable;
        if (frame_ != nullptr && AccessibleFocusWindow(*frame_) == w)
            bits |= State::kFocused;
    }
    *state = Variant::I4(bits);
    return Result::kOk;
}

// No help text exists: a connected server answers kFalse with an empty string, a disconnected one
// kFail. get_accHelpTopic follows the same pattern.
HResult AccessibilityServer::get_accHelp(const Variant& child, String* help)
{
    if (help == nullptr || child.type != Variant::kI4)
        return Result::kInvalidArgument;
    *help = String();
    return frame_ != nullptr ? Result::kFalse : Result::kFail;
}

HResult AccessibilityServer::get_accHelpTopic(String* file, const Variant& child, int32_t* topic)
{
    if (file == nullptr || topic == nullptr || child.type != Variant::kI4)
        return Result::kInvalidArgument;
    *file = String();
    *topic = 0;
    return frame_ != nullptr ? Result::kFalse : Result::kFail;
}

HResult AccessibilityServer::get_accKeyboardShortcut(const Variant& child, String* shortcut)
{
    if (shortcut == nullptr)
        return Result::kInvalidArgument;
    *shortcut = String();
    AccessibilityServer* target = nullptr;
    if (const HResult r = Route(child, target); r != Result::kOk)
        return r;
    if (target != this)
        return target->get_accKeyboardShortcut(Variant::Self(), shortcut);
    // Enter is the one shortcut reported here, and the window decides whether it applies. A server
    // without a window fails instead of answering kFalse.
    const Window* w = window_;
    if (w == nullptr)
        return Result::kFail;
    if (w->HasAccessibleEnterShortcut()) {
        *shortcut = String("Enter");
        return Result::kOk;
    }
    return Result::kFalse;
}

HResult AccessibilityServer::get_accFocus(Variant* focus)
{
    if (focus == nullptr)
        return Result::kInvalidArgument;
    *focus = Variant();
    if (frame_ == nullptr)
        return Result::kFail;
    const Window* focused = AccessibleFocusWindow(*frame_);
    // An empty variant with kOk means that the focus is not in this subtree.
    if (focused == nullptr || window_ == nullptr)
        return Result::kOk;
    if (focused == window_) {
        *focus = Variant::Self();
        return Result::kOk;
    }
    if (!window_->IsAncestorOf(focused, false))
        return Result::kOk;
    // Answers with the direct child that leads to the focus, not with the focused window's own
    // server; the caller asks that child in turn. If no child leads there, the variant stays
    // empty.
    for (size_t i = 0; i < children_.size(); ++i) {
        AccessibilityServer* child = GetChildServer(i);
        if (child->window_ != nullptr && child->window_->IsAncestorOf(focused, true)) {
            *focus = Variant::Object(child);
            break;
        }
    }
    return Result::kOk;
}

// A connected server succeeds with an empty variant, meaning that nothing is selected.
HResult AccessibilityServer::get_accSelection(Variant* selection)
{
    if (selection == nullptr)
        return Result::kInvalidArgument;
    *selection = Variant();
    return frame_ != nullptr ? Result::kOk : Result::kFail;
}

HResult AccessibilityServer::get_accDefaultAction(const Variant& child, String* action)
{
    if (action == nullptr)
        return Result::kInvalidArgument;
    *action = String();
    AccessibilityServer* target = nullptr;
    if (const HResult r = Route(child, target); r != Result::kOk)
        return r;
    if (target != this)
        return target->get_accDefaultAction(Variant::Self(), action);
    const String own = window_ != nullptr ? window_->GetAccessibleDefaultAction() : String();
    // A window without a default action returns an empty text, which becomes kFalse.
    if (own.IsEmpty())
        return Result::kFalse;
    *action = own;
    return Result::kOk;
}

// Accepts any numeric child on a connected server and changes nothing; the flags are ignored.
HResult AccessibilityServer::accSelect(int32_t, const Variant& child)
{
    if (child.type != Variant::kI4)
        return Result::kInvalidArgument;
    return frame_ != nullptr ? Result::kOk : Result::kFail;
}

HResult AccessibilityServer::accLocation(int32_t* left, int32_t* top, int32_t* width, int32_t* height,
                                         const Variant& child)
{
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
        return Result::kInvalidArgument;
    AccessibilityServer* target = nullptr;
    if (const HResult r = Route(child, target); r != Result::kOk)
        return r;
    if (target != this)
        return target->accLocation(left, top, width, height, Variant::Self());
    // ScreenRect supplies the rectangle, and WriteLocation converts its inclusive edges to a
    // position and size.
    return WriteLocation(ScreenRect(), left, top, width, height);
}

HResult AccessibilityServer::accNavigate(int32_t, const Variant&, Variant* end)
{
    if (end != nullptr)
        *end = Variant();
    return Result::kMemberNotFound;
}

HResult AccessibilityServer::accHitTest(int32_t x, int32_t y, Variant* child)
{
    if (child == nullptr)
        return Result::kInvalidArgument;
    *child = Variant();
    if (frame_ == nullptr)
        return Result::kFail;
    if (!Contains(ScreenRect(), x, y))
        return Result::kFalse;
    // The first child in list order that contains the point wins, and the search goes one level
    // deep: the caller continues with the child it receives. A child whose location fails is
    // passed over.
    for (size_t i = 0; i < children_.size(); ++i) {
        AccessibilityServer* server = GetChildServer(i);
        int32_t l = 0, t = 0, w = 0, h = 0;
        if (server->accLocation(&l, &t, &w, &h, Variant::Self()) != Result::kOk)
            continue;
        // Turns the size back into inclusive edges: left 10 and width 5 cover 10 to 14.
        if (Contains({l, l + w - 1, t, t + h - 1}, x, y)) {
            *child = Variant::Object(server);
            return Result::kOk;
        }
    }
    *child = Variant::Self();
    return Result::kOk;
}

HResult AccessibilityServer::accDoDefaultAction(const Variant& child)
{
    AccessibilityServer* target = nullptr;
    if (const HResult r = Route(child, target); r != Result::kOk)
        return r;
    if (target != this)
        return target->accDoDefaultAction(Variant::Self());
    const std::optional<bool> done = window_ != nullptr ? window_->DoAccessibleDefaultAction() : std::nullopt;
    // Three outcomes: no value means that the window has no default action, false that the action
    // failed, true that it ran.
    if (!done)
        return Result::kMemberNotFound;
    return *done ? Result::kOk : Result::kFail;
}

HResult AccessibilityServer::put_accName(const Variant&, const String&)
{
    return Result::kNotImplemented;
}

HResult AccessibilityServer::put_accValue(const Variant& child, const String& value)
{
    AccessibilityServer* target = nullptr;
    if (const HResult r = Route(child, target); r != Result::kOk)
        return r;
    if (target != this)
        return target->put_accValue(Variant::Self(), value);
    // A missing window and a text the window refuses both end as an invalid argument.
    return SetValueFromText(window_, value) ? Result::kOk : Result::kInvalidArgument;
}

// List-like windows' entries.

std::optional<size_t> AccessibilityServerEntries::Entry(const Variant& child) const
{
    // Maps positions 1 to EntryCount() to indexes from 0, so 3 gives 2. kSelf, server ids and
    // disconnected servers yield no entry, which sends the callers on to the base class. Testing
    // for less than 1 keeps 0 from turning into index -1.
    if (frame_ == nullptr || window_ == nullptr || child.type != Variant::kI4 || child.i4 < 1 ||
        static_cast<size_t>(child.i4) > EntryCount())
        return std::nullopt;
    return static_cast<size_t>(child.i4 - 1);
}

// Counts entries instead of child servers, so the number matches the positions that Entry accepts.
HResult AccessibilityServerEntries::get_accChildCount(int32_t* count)
{
    if (count == nullptr)
        return Result::kInvalidArgument;
    if (frame_ == nullptr || window_ == nullptr)
        return Result::kFail;
    *count = static_cast<int32_t>(EntryCount());
    return Result::kOk;
}

HResult AccessibilityServerEntries::get_accChild(const Variant& child, Accessible** out)
{
    // kFalse with a null output tells the caller that the entry has no object; its properties are
    // asked of this server with the same position.
    if (out != nullptr && Entry(child)) {
        *out = nullptr;
        return Result::kFalse;
    }
    return AccessibilityServer::get_accChild(child, out);
}

HResult AccessibilityServerEntries::get_accName(const Variant& child, String* name)
{
    if (const std::optional<size_t> entry = Entry(child); entry && name != nullptr) {
        *name = EntryLabel(*entry);
        return Result::kOk;
    }
    return AccessibilityServer::get_accName(child, name);
}

HResult AccessibilityServerEntries::get_accValue(const Variant& child, String* value)
{
    // An entry's value is the same label that get_accName gives.
    if (const std::optional<size_t> entry = Entry(child); entry && value != nullptr) {
        *value = EntryLabel(*entry);
        return Result::kOk;
    }
    return AccessibilityServer::get_accValue(child, value);
}

HResult AccessibilityServerEntries::get_accDescription(const Variant& child, String* description)
{
    if (Entry(child) && description != nullptr) {
        *description = String();
        return Result::kFalse;
    }
    return AccessibilityServer::get_accDescription(child, description);
}

HResult AccessibilityServerEntries::get_accRole(const Variant& child, Variant* role)
{
    if (Entry(child) && role != nullptr) {
        *role = Variant::I4(Role::kListItem);
        return Result::kOk;
    }
    return AccessibilityServer::get_accRole(child, role);
}

HResult AccessibilityServerEntries::get_accState(const Variant& child, Variant* state)
{
    // Every entry can be selected; the selected bit is added for those that are.
    if (const std::optional<size_t> entry = Entry(child); entry && state != nullptr) {
        *state = Variant::I4(State::kSelectable | (IsEntrySelected(*entry) ? State::kSelected : 0));
        return Result::kOk;
    }
    return AccessibilityServer::get_accState(child, state);
}

// Answers alike for the list and its entries: there is no shortcut. The base class's Enter answer
// is bypassed even for the list itself.
HResult AccessibilityServerEntries::get_accKeyboardShortcut(const Variant& child, String* shortcut)
{
    if (shortcut == nullptr || child.type != Variant::kI4)
        return Result::kInvalidArgument;
    *shortcut = String();
    return frame_ != nullptr ? Result::kFalse : Result::kFail;
}

HResult AccessibilityServerEntries::accLocation(int32_t* left, int32_t* top, int32_t* width, int32_t* height,
                                                const Variant& child)
{
    if (const std::optional<size_t> entry = Entry(child)) {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
            return Result::kInvalidArgument;
        // An entry may have no rectangle at the moment, and then the call fails without writing
        // the outputs.
        const std::optional<Rect> rect = EntryScreenRect(*entry);
        return rect ? WriteLocation(*rect, left, top, width, height) : Result::kFail;
    }
    return AccessibilityServer::accLocation(left, top, width, height, child);
}

HResult AccessibilityServerEntries::accHitTest(int32_t x, int32_t y, Variant* child)
{
    if (child == nullptr)
        return Result::kInvalidArgument;
    *child = Variant();
    if (frame_ == nullptr || window_ == nullptr)
        return Result::kFail;
    if (!Contains(ScreenRect(), x, y))
        return Result::kFalse;
    // A hit returns the entry's position counted from 1, the same number the other calls accept.
    // Entries without a rectangle are skipped, and a point between entries belongs to the list
    // itself.
    for (size_t i = 0; i < EntryCount(); ++i) {
        const std::optional<Rect> rect = EntryScreenRect(i);
        if (rect && Contains(*rect, x, y)) {
            *child = Variant::I4(static_cast<int32_t>(i + 1));
            return Result::kOk;
        }
    }
    *child = Variant::Self();
    return Result::kOk;
}

// The root.

AccessibilityServerRootImpl::AccessibilityServerRootImpl(Frame* frame)
    : AccessibilityServer(nullptr, frame, nullptr, nullptr)
{
}

AccessibilityServerRootImpl::~AccessibilityServerRootImpl() = default;

// An id is given on first request, even to a window that has no server yet, and stays the same
// until RemoveWindow or Shutdown. With a serial of 5 the id is -105.
int32_t AccessibilityServerRootImpl::ChildIdOf(const Window* window)
{
    const auto found = ids_.find(window);
    if (found != ids_.end())
        return found->second;
    // Negative and past the reserved ids, so never a position among children.
    const int32_t id = -(100 + nextSerial_++);
    ids_[window] = id;
    return id;
}

AccessibilityServer* AccessibilityServerRootImpl::FindServer(const Window* window) const
{
    const auto found = servers_.find(window);
    return found != servers_.end() ? found->second : nullptr;
}

AccessibilityServer* AccessibilityServerRootImpl::FindById(const Variant& id) const
{
    // kSelf means the server being asked, which Route settles before the lookup, so it is not
    // searched for in the map.
    if (id.type != Variant::kI4 || id.i4 == ChildId::kSelf)
        return nullptr;
    const auto found = byId_.find(id.i4);
    return found != byId_.end() ? found->second : nullptr;
}

// Appends to a log capped at kEventLogSize entries, where the oldest gives way. Without a frame
// the event carries window 0.
void AccessibilityServerRootImpl::RaiseEvent(uint32_t event, int32_t childId)
{
    const NativeWindow window = frame_ != nullptr ? frame_->GetNativeWindow() : 0;
    events_.push_back({event, window, Event::kClientObject, childId});
    if (events_.size() > kEventLogSize)
        events_.pop_front();
}

// The maps hold plain pointers and own nothing, so a server has to be unregistered before it goes
// away; Disconnect does that. Registering a second server for a window replaces the first in both
// maps.
void AccessibilityServerRootImpl::Register(AccessibilityServer& server)
{
    servers_[server.window_] = &server;
    byId_[ChildIdOf(server.window_)] = &server;
}

void AccessibilityServerRootImpl::Unregister(AccessibilityServer& server)
{
    const auto found = servers_.find(server.window_);
    // A newer server may have taken over the window, and its entries must survive the old one's
    // disconnection. ids_ is left alone, so a server rebuilt for the same window gets its old id
    // back.
    if (found != servers_.end() && found->second == &server) {
        servers_.erase(found);
        const auto id = ids_.find(server.window_);
        if (id != ids_.end())
            byId_.erase(id->second);
    }
}

void AccessibilityServerRootImpl::RequestSync(Window* window)
{
    // The window is still being constructed: its class cannot be asked yet, so any window asks.
    if (window == nullptr || frame_ == nullptr || frame_->GetNativeWindow() == 0)
        return;
    PlatformSupportFactory& platform = PlatformSupportFactory::Instance();
    const uint32_t now = platform.GetTickCount();
    // Requests within the interval merge into the message already posted. Unsigned subtraction
    // survives the counter's wrap: posted at 0xFFFFFFF0 and now 0x10 gives 32. Once the interval
    // has passed a new message goes out even if the first was never handled.
    if (syncPending_ && now - syncPostedAt_ < kSyncInterval)
        return;
    syncPostedAt_ = now;
    syncPending_ = true;
    platform.PostMessage(frame_->GetNativeWindow(), frame_->GetHostWindow(), Messages::CanvasSyncAccessibilityTree(), 0,
                         0);
}

void AccessibilityServerRootImpl::RemoveWindow(Window* window)
{
    // Disconnect has to come before the id is erased, because Unregister needs the id to clear
    // byId_. The parent still lists the dead server; having neither window nor children, it goes
    // at the next prune.
    if (AccessibilityServer* server = FindServer(window))
        server->Disconnect();
    // A later window at the same address gets an id of its own.
    ids_.erase(window);
}

void AccessibilityServerRootImpl::NotifyFocus(Window* window)
{
    if (frame_ == nullptr || window == nullptr)
        return;
    RaiseEvent(Event::kObjectFocus, ChildIdOf(window->GetAccessibleFocusStandIn()));
}

void AccessibilityServerRootImpl::Sync()
{
    // Cleared before the work, so that a request made during the build posts a new message instead
    // of being merged into this one.
    syncPending_ = false;
    if (frame_ == nullptr)
        return;
    // Keeps the root alive until both steps are done, should the last outside reference be dropped
    // meanwhile.
    const AccessibleRef hold(this);
    // Building adds a server even for containers that hold no control; pruning then removes those,
    // so the order matters.
    BuildTree();
    PruneTree();
}

void AccessibilityServerRootImpl::Shutdown()
{
    const AccessibleRef hold(this);
    // Disconnecting comes first because each server still looks itself up in the maps. The
    // clearing afterwards also forgets the ids of windows that had no server.
    Disconnect();
    servers_.clear();
    byId_.clear();
    ids_.clear();
}

AccessibilityServer* AccessibilityServerRootImpl::EnsureChild(AccessibilityServer& parent, Window* window)
{
    // An existing server is reused, so references held by clients stay valid from one sync to the
    // next. New ones go at the end, so the order is that of creation.
    for (size_t i = 0; i < parent.children_.size(); ++i) {
        AccessibilityServer* child = parent.GetChildServer(i);
        if (child->window_ == window)
            return child;
    }
    // The window chooses the class of its server. The parent's list takes it before it is
    // registered.
    AccessibilityServer* server = window->CreateAccessible(this, frame_, &parent);
    parent.AppendChild(server);
    Register(*server);
    server->ConnectChangeSignal();
    return server;
}

void AccessibilityServerRootImpl::AddWindowServers(AccessibilityServer& server, Window* window)
{
    // A control is a leaf: windows inside it get no servers of their own.
    if (IsAccessibleControl(window))
        return;
    // Copies: a server's construction runs no window code, but the list may change between builds.
    const std::vector<Window*> children = window->GetChildren();
    for (Window* child : children)
        AddWindowServers(*EnsureChild(server, child), child);
}

void AccessibilityServerRootImpl::BuildTree()
{
    if (frame_ == nullptr)
        return;
    const std::vector<Window*> topLevel = frame_->GetTopLevelWindows();
    for (Window* window : topLevel)
        AddWindowServers(*EnsureChild(*this, window), window);
}

// Returns whether the caller should drop this server. Children are judged first, so a panel that
// holds nothing but an empty panel goes as well: the inner one is removed, which leaves the outer
// one without children.
bool AccessibilityServerRootImpl::Prune(AccessibilityServer& server)
{
    size_t i = 0;
    while (i < server.children_.size()) {
        AccessibilityServer* child = server.GetChildServer(i);
        if (Prune(*child)) {
            // Removing the entry may drop the last reference, and Disconnect still needs the
            // object. The index stays put because the next child moves into the freed place.
            const AccessibleRef hold(child);
            server.RemoveChildAt(i);
            child->Disconnect();
        } else {
            ++i;
        }
    }
    return server.children_.empty() && !IsAccessibleControl(server.window_);
}

void AccessibilityServerRootImpl::PruneTree()
{
    // The result is ignored, so the root stays even when the tree is empty.
    Prune(*this);
}

Rect AccessibilityServerRootImpl::ScreenRect() const
{
    if (frame_ == nullptr)
        return {0, -1, 0, -1};
    const Point origin = frame_->GetScreenOrigin();
    // Inclusive edges again: an origin of 100 and a width of 800 give 100 to 899.
    return {origin.x, origin.x + frame_->GetWidth() - 1, origin.y, origin.y + frame_->GetHeight() - 1};
}

HResult AccessibilityServerRootImpl::get_accParent(Accessible** parent)
{
    if (parent == nullptr)
        return Result::kInvalidArgument;
    *parent = nullptr;
    // In process there is no object for the host window itself.
    return frame_ != nullptr ? Result::kFalse : Result::kFail;
}

HResult AccessibilityServerRootImpl::get_accName(const Variant& child, String* name)
{
    // The root has no window to take a name from, so its own name is the host window's title.
    // Every other id follows the base class.
    if (name != nullptr && child.type == Variant::kI4 && child.i4 == ChildId::kSelf && frame_ != nullptr) {
        const HostWindow* host = frame_->GetHostWindow();
        *name = host != nullptr ? host->GetTitle() : String("");
        return Result::kOk;
    }
    return AccessibilityServer::get_accName(child, name);
}

// Names no focused child and leaves the variant empty. Which window has the focus shows in the
// focused state of its server.
HResult AccessibilityServerRootImpl::get_accFocus(Variant* focus)
{
    if (focus == nullptr)
        return Result::kInvalidArgument;
    *focus = Variant();
    return frame_ != nullptr ? Result::kOk : Result::kFail;
}

AccessibleRef CreateAccessibilityRoot(Frame* frame)
{
    AccessibleRef root(new AccessibilityServerRootImpl(frame));
    // Builds the tree at once instead of waiting for a posted message. The root has to be held by
    // root already, because Sync takes and releases a reference of its own.
    static_cast<AccessibilityServerRootImpl*>(root.Get())->Sync();
    return root;
}

} // namespace UI::Native
