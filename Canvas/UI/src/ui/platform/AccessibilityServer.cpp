/*
 * Presents a frame's windows to accessibility clients as a tree of reference-counted servers, in
 * the manner of the platform's IAccessible interface. The root's Sync adds servers for new windows
 * and prunes branches that hold no control. Queries go through Route, which answers for the server
 * itself or passes the call to the server with the given id. Lists and combo box popups answer for
 * their rows by position instead of by object. Clients may hold a server longer than its window
 * lives, so Disconnect clears its pointers, and a null frame_ marks it as dead from then on.
 */
#include "ui/platform/AccessibilityServer.h"

#include "kvbase/util/FloatParam.h"
#include "ui/composite/Button.h"
#include "ui/composite/Edit.h"
#include "ui/composite/ListBox.h"
#include "ui/composite/PushButton.h"
#include "ui/composite/Slider.h"
#include "ui/composite/SliderGroup.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/Knob.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/RegisteredMessages.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindow.h"

#include <algorithm>
#include <cmath>

namespace UI::Native {

namespace {

// A null window gives null. A derived class also matches its base, so the chains below have to
// test the more special class first.
template <typename T>
const T* As(const Window* window)
{
    return dynamic_cast<const T*>(window);
}

// Cuts the ending once: "Gain Slider" without " Slider" is "Gain". A name that does not end so
// comes back unchanged.
String CutSuffix(const String& name, const char* suffix)
{
    const String tail(suffix);
    return name.EndsWith(tail, false) ? name.Left(name.Length() - tail.Length()) : name;
}

// Both far edges belong to the rectangle. {0, -1, 0, -1} therefore contains no point and serves as
// the empty rectangle in this code.
bool Contains(const Rect& r, int32_t x, int32_t y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// Inclusive edges become sizes: left 10 and right 19 give a width of 10, and the empty rectangle
// {0, -1, 0, -1} gives 0.
HResult WriteLocation(const Rect& r, int32_t* left, int32_t* top, int32_t* width, int32_t* height)
{
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left + 1;
    *height = r.bottom - r.top + 1;
    return Result::kOk;
}

bool IsVisibleToTheTop(const Window& window) { return window.IsVisibleUpTo(nullptr); }

} // namespace

// What the properties read.

bool IsAccessibleControl(const Window* window) { return window != nullptr && !window->RefusesFocus(); }

// Window names end in their kind of control, which clients learn from the role already, so the
// ending is cut. The kinds are tested in order and the first that fits decides.
String AccessibleName(const Window* window)
{
    if (window == nullptr)
        return String();
    const String name = window->GetName();
    if (As<PushButton>(window))
        return CutSuffix(CutSuffix(name, " PushButton"), " Button");
    // A radio button is called by its label, not by its window name. Without a label it has an
    // empty name.
    if (const auto* radio = As<RadioButton>(window))
        return radio->GetLabel() != nullptr ? radio->GetLabel()->GetLabelText() : String();
    if (As<Button>(window))
        return CutSuffix(name, " Button");
    // The visible label wins. An empty one lets the group fall through to the name rule below.
    if (const auto* group = As<SliderGroupBase>(window)) {
        const String label = group->GetLabelText();
        if (!label.IsEmpty())
            return label;
    }
    // The inner cut runs first: "Gain SliderGroup Slider" loses " Slider", then " SliderGroup",
    // and leaves "Gain".
    if (As<SliderGroupBase>(window) || As<Slider>(window))
        return CutSuffix(CutSuffix(name, " Slider"), " SliderGroup");
    if (As<Edit>(window))
        return CutSuffix(CutSuffix(name, " Edit"), " Text");
    if (As<ListBox>(window))
        return CutSuffix(name, " ListBox");
    if (As<Text>(window))
        return CutSuffix(name, " Label");
    if (As<ComboBox>(window))
        return CutSuffix(name, " ComboBox");
    if (As<Knob>(window))
        return CutSuffix(name, " Knob");
    return name;
}

// Local bounds plus the window's place in the frame plus the frame's place on the screen. With
// local left 0 and right 9, a window at x 20 and a frame at x 100, the result runs from 120 to
// 129.
Rect AccessibleScreenRect(const Window& window)
{
    Rect own = window.LocalBounds();
    if (const auto* button = As<Button>(&window)) {
        // A button with a hit rectangle of its own reports that area, as it is where clicks count.
        if (!button->hitRect.IsEmpty())
            own = button->hitRect;
    }
    const Point at = window.GetAbsolutePosition();
    const Point origin = window.GetFrame() != nullptr ? window.GetFrame()->GetScreenOrigin() : Point {};
    const int dx = at.x + origin.x;
    const int dy = at.y + origin.y;
    return {own.left + dx, own.right + dx, own.top + dy, own.bottom + dy};
}

// Applies a client's text as if the user had entered it, and returns false when the text does not
// suit the control or the window takes no value.
bool SetValueFromText(Window* window, const String& text)
{
    if (auto* edit = dynamic_cast<Edit*>(window)) {
        edit->SetText(text);
        // Signalled by hand, so that the edit's listeners hear of the new text as they do after
        // typing.
        edit->TextEdited();
        return true;
    }
    if (auto* group = dynamic_cast<SliderGroupBase*>(window)) {
        const checked_value<double> value = text.ToDouble();
        // A client's "nan" or "1e999" must not reach the parameter.
        if (!value || !std::isfinite(static_cast<float>(*value)))
            return false;
        group->SetParamValue(static_cast<float>(*value));
        return true;
    }
    if (auto* slider = dynamic_cast<Slider*>(window)) {
        const checked_value<unsigned> position = text.ToUnsigned();
        if (!position)
            return false;
        // Too large a position is cut to the maximum: 250 with a maximum of 100 gives 100. A
        // negative maximum counts as 0, since it would turn huge as an unsigned number.
        const unsigned limited = std::min(*position, static_cast<unsigned>(std::max(0, slider->GetMaximum())));
        // One signal per applied text: the slider signals a change itself.
        const int before = slider->GetPosition();
        slider->SetPosition(limited);
        // An unchanged position makes the slider itself stay silent, so the signal is raised here.
        if (slider->GetPosition() == before)
            slider->PositionChanged(before);
        return true;
    }
    if (auto* combo = dynamic_cast<ComboBox*>(window)) {
        // The text must equal an item exactly. With duplicates the first one is selected.
        for (unsigned i = 0; i < combo->GetItemCount(); ++i) {
            if (combo->GetItem(i) == text) {
                combo->Select(i);
                return true;
            }
        }
        return false;
    }
    if (auto* check = dynamic_cast<CheckBox*>(window)) {
        const String lowered = text.ToLower();
        // Any mix of upper and lower case will do, but no other words.
        if (lowered == "true" || lowered == "false") {
            check->SetChecked(lowered == "true");
            return true;
        }
        return false;
    }
    return false;
}

// A slider inside another window hands the focus to its parent, so clients see the slider group as
// one control. A slider without a parent stands for itself.
Window* AccessibleFocusWindow(const Frame& frame)
{
    Window* focus = frame.GetFocusWindow();
    if (focus != nullptr && As<Slider>(focus) && focus->GetParent() != nullptr)
        return focus->GetParent();
    return focus;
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

uint32_t AccessibilityServer::AddRef() { return ++references_; }

// The count is copied first, because the object and its counter are gone after the delete.
uint32_t AccessibilityServer::Release()
{
    const uint32_t left = --references_;
    if (left == 0)
        delete this;
    return left;
}

// The reference added here belongs to the caller, who has to release it. An interface that is not
// supported gives null and no reference.
HResult AccessibilityServer::QueryInterface(AccessibleInterface interface, Accessible** out)
{
    if (out == nullptr)
        return Result::kInvalidArgument;
    if (interface == AccessibleInterface::kOther) {
        *out = nullptr;
        return Result::kNoInterface;
    }
    AddRef();
    *out = this;
    return Result::kOk;
}

// No type information is offered. The outputs are still cleared, so that a caller who overlooks
// the result finds 0 or null.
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

// The cast holds because AppendChild takes nothing but servers. An index past the end gives null.
AccessibilityServer* AccessibilityServer::GetChildServer(size_t index) const
{
    return index < children_.size() ? static_cast<AccessibilityServer*>(children_[index].Get()) : nullptr;
}

AccessibilityServer* AccessibilityServer::FindById(const Variant& id) const
{
    return root_ != nullptr ? root_->FindById(id) : nullptr;
}

// Turns a child id into the server that has to answer. Callers pass the call on with
// Variant::Self(), so the target handles it itself and the forwarding ends after one step.
HResult AccessibilityServer::Route(const Variant& child, AccessibilityServer*& target) const
{
    if (child.type != Variant::kI4)
        return Result::kInvalidArgument;
    // After Disconnect nothing can be looked up or read. This test spares the methods that begin
    // with Route one of their own.
    if (frame_ == nullptr)
        return Result::kFail;
    // The const_cast lets const lookups hand out this server to methods that change something,
    // such as put_accValue.
    if (child.i4 == ChildId::kSelf) {
        target = const_cast<AccessibilityServer*>(this);
        return Result::kOk;
    }
    // The id is looked up in the whole tree, not just below this server. Positions 1 to n are not
    // understood here; get_accChild handles those itself.
    target = FindById(child);
    return target != nullptr ? Result::kOk : Result::kInvalidArgument;
}

// Cuts the server and everything below it loose from the windows. Clients may go on holding the
// objects, which then answer with failure. A second call does nothing.
void AccessibilityServer::Disconnect()
{
    if (frame_ == nullptr)
        return;
    // Held: a child's disconnection must not take this server with it.
    const AccessibleRef self(this);
    // The list is moved out first, so that the loop runs over a copy nobody changes and keeps the
    // children alive until it ends.
    const std::vector<AccessibleRef> children = std::move(children_);
    children_.clear();
    for (const AccessibleRef& child : children)
        static_cast<AccessibilityServer*>(child.Get())->Disconnect();
    // Must come while window_ is still set, since Unregister finds the entries by it.
    if (root_ != nullptr)
        root_->Unregister(*this);
    // The connected handler captures this object, so the connection is cut before the pointers it
    // uses are cleared.
    changed_.disconnect();
    root_ = nullptr;
    frame_ = nullptr;
    window_ = nullptr;
    parent_.Reset();
}

// The reference taken by the list keeps the child alive, whether or not a client holds it.
void AccessibilityServer::AppendChild(AccessibilityServer* child) { children_.emplace_back(child); }

void AccessibilityServer::RemoveChildAt(size_t index)
{
    if (index < children_.size())
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Watches the one signal of the window's class that means a new value. Other classes are left
// without a connection.
void AccessibilityServer::ConnectChangeSignal()
{
    // The root and the frame are tested when the signal fires, not when it is connected. The event
    // names the window by its id and carries no value; clients ask for that with get_accValue.
    const auto raise = [this] {
        if (frame_ != nullptr && root_ != nullptr)
            root_->RaiseEvent(Event::kObjectValueChange, root_->ChildIdOf(window_));
    };
    if (auto* group = dynamic_cast<SliderGroup*>(window_))
        changed_ = group->ValueSet.connect(raise);
    else if (auto* slider = dynamic_cast<Slider*>(window_))
        changed_ = slider->PositionChanged.connect([raise](int) { raise(); });
    else if (auto* list = dynamic_cast<ListBox*>(window_))
        changed_ = list->SelectionChanged.connect([raise](checked_value<unsigned>) { raise(); });
    else if (auto* popup = dynamic_cast<ComboBoxPopup*>(window_))
        changed_ = popup->HighlightChanged.connect(raise);
    else if (auto* combo = dynamic_cast<ComboBox*>(window_))
        changed_ = combo->AboutToChoose.connect(raise);
}

// Without a window the result is the empty rectangle, so hit tests fail and the reported size is
// 0.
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
    // No parent is not an error: the answer is null with kFalse.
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

// Accepts a position as well as an id. Numbers from 1 to the child count are positions, so 1 is
// children_[0]; a negative number such as -105 is looked up as an id. The caller receives a
// reference to release.
HResult AccessibilityServer::get_accChild(const Variant& child, Accessible** out)
{
    if (out == nullptr || child.type != Variant::kI4)
        return Result::kInvalidArgument;
    *out = nullptr;
    if (frame_ == nullptr)
        return Result::kFail;
    AccessibilityServer* found = nullptr;
    if (child.i4 == ChildId::kSelf)
        found = this;
    else if (child.i4 >= 1 && static_cast<size_t>(child.i4) <= children_.size())
        found = GetChildServer(static_cast<size_t>(child.i4 - 1));
    else
        found = FindById(child);
    if (found == nullptr)
        return Result::kInvalidArgument;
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
    // These two ids ask for further texts of this very window. They are handled before Route,
    // which would look for a server with such an id.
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
    // The target is asked for itself, so a class with its own get_accName answers in its own way.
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
    // The two limit ids are answered from this server's own window, again ahead of Route.
    if (child.i4 == ChildId::kMinimum || child.i4 == ChildId::kMaximum) {
        const bool minimum = child.i4 == ChildId::kMinimum;
        if (const auto* group = As<SliderGroupBase>(window_)) {
            // A group without a parameter has no range to report and goes on to the slider test.
            if (const Controller::FloatParam* param = group->GetController()) {
                // The limits are written in the short 'g' form, unlike the value further down,
                // which has one fixed decimal.
                const auto range = param->GetRange();
                *value = String("%1").ArgFloat(minimum ? range.first : range.last, -1, 'g');
                return Result::kOk;
            }
        }
        // A plain slider starts at 0, which matches the unsigned positions that SetValueFromText
        // accepts.
        if (const auto* slider = As<Slider>(window_)) {
            *value = minimum ? String("0") : String("%1").ArgInt(slider->GetMaximum());
            return Result::kOk;
        }
        // For a window without a range the value stays empty, and kFalse tells that apart from a
        // real answer.
        return Result::kFalse;
    }
    AccessibilityServer* target = nullptr;
    if (const HResult r = Route(child, target); r != Result::kOk)
        return r;
    if (target != this)
        return target->get_accValue(Variant::Self(), value);
    // The first matching class decides what counts as the value: the text of an edit, the caption
    // of a push button, the chosen item of a list.
    const Window* w = window_;
    if (const auto* edit = As<Edit>(w)) {
        *value = edit->GetText();
    } else if (const auto* push = As<PushButton>(w)) {
        *value = push->GetCaptionText();
    } else if (const auto* check = As<CheckBox>(w)) {
        *value = String(check->IsChecked() ? "1" : "0");
    } else if (const auto* list = As<ListBox>(w)) {
        // The selection is optional. The placeholder text keeps "nothing chosen" apart from an
        // item with an empty label.
        const checked_value<unsigned> selected = list->GetSelection();
        *value = selected ? list->GetItemText(*selected) : String("No selection");
    } else if (const auto* combo = As<ComboBox>(w)) {
        const std::optional<unsigned> selected = combo->GetSelection();
        *value = selected ? combo->GetItem(*selected) : String("No selection");
    } else if (const auto* group = As<SliderGroupBase>(w)) {
        // One decimal, so 0.5 reads "0.5" and 3 reads "3.0". Without a parameter the group reports
        // "0.0".
        const Controller::FloatParam* param = group->GetController();
        *value = String("%1").ArgFloat(param != nullptr ? param->GetValue() : 0.0f, 1, 'f');
    } else if (const auto* text = As<Text>(w)) {
        *value = text->GetLabelText();
    } else if (const auto* slider = As<Slider>(w)) {
        *value = String("%1").ArgInt(slider->GetPosition());
    } else {
        return Result::kFalse;
    }
    return Result::kOk;
}

// The tool tip serves as the description; the root, which has no window, gives an empty text.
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
    const Window* w = window_;
    // Windows that match no class below are plain client areas. Route has already turned away dead
    // servers, so a null window here means the root, which is the document.
    int32_t value = Role::kClient;
    if (w == nullptr)
        value = Role::kDocument;
    else if (As<Edit>(w))
        value = Role::kText;
    else if (As<CheckBox>(w))
        value = Role::kCheckButton;
    else if (As<Button>(w))
        value = Role::kPushButton;
    else if (As<SliderGroupBase>(w) || As<Slider>(w))
        value = Role::kSlider;
    else if (As<ListBox>(w) || As<ComboBoxPopup>(w))
        value = Role::kList;
    else if (As<ComboBox>(w))
        value = Role::kComboBox;
    else if (As<Text>(w))
        value = Role::kStaticText;
    *role = Variant::I4(value);
    return Result::kOk;
}

// Collects state bits from the window as it is at the moment of the call; nothing is cached, so no
// update is needed when the window changes.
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
    if (const Window* w = window_) {
        if (!IsVisibleToTheTop(*w))
            bits |= State::kInvisible;
        // A check box that is on reports checked. The button test below is not reached for it, so
        // checked and pressed never appear together.
        if (const auto* check = As<CheckBox>(w); check != nullptr && check->IsChecked()) {
            bits |= State::kChecked;
        } else if (const auto* button = As<Button>(w)) {
            // Pressed is reported just for the two modes that stay down. A momentary button held
            // by the mouse does not show it.
            const int mode = button->GetMode();
            if ((mode == Button::Latching || mode == Button::Toggle) && button->IsPressed())
                bits |= State::kPressed;
        }
        // A disabled window is reported as read-only and is not focusable, even if its class would
        // take the focus.
        if (!w->IsEnabled())
            bits |= State::kReadOnly;
        else if (IsAccessibleControl(w))
            bits |= State::kFocusable;
        // Compared through AccessibleFocusWindow, so the group around a focused slider has the bit
        // and not the slider.
        if (frame_ != nullptr && AccessibleFocusWindow(*frame_) == w)
            bits |= State::kFocused;
    }
    *state = Variant::I4(bits);
    return Result::kOk;
}

// There is no help text. kFalse says so for a live server and kFail for a dead one.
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

// Controls that can be worked from the keyboard report "Enter". The output is cleared first, so it
// is empty in the other cases.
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
    const Window* w = window_;
    if (w == nullptr)
        return Result::kFail;
    if (As<Edit>(w) || As<PushButton>(w) || As<CheckBox>(w) || As<ComboBox>(w) || As<SliderGroupBase>(w)
        || As<Slider>(w)) {
        *shortcut = String("Enter");
        return Result::kOk;
    }
    return Result::kFalse;
}

// An empty result with kOk means that the focus is not in this branch. A client follows it
// downwards: it asks a server, receives a child, and asks that one in turn.
HResult AccessibilityServer::get_accFocus(Variant* focus)
{
    if (focus == nullptr)
        return Result::kInvalidArgument;
    *focus = Variant();
    if (frame_ == nullptr)
        return Result::kFail;
    const Window* focused = AccessibleFocusWindow(*frame_);
    if (focused == nullptr || window_ == nullptr)
        return Result::kOk;
    if (focused == window_) {
        *focus = Variant::Self();
        return Result::kOk;
    }
    // Spares the walk through the children when the focus lies elsewhere.
    if (!window_->IsAncestorOf(focused, false))
        return Result::kOk;
    for (size_t i = 0; i < children_.size(); ++i) {
        AccessibilityServer* child = GetChildServer(i);
        // A child whose window was removed stays in the list with a null window until the next
        // prune, so it has to be passed over.
        if (child->window_ != nullptr && child->window_->IsAncestorOf(focused, true)) {
            *focus = Variant::Object(child);
            break;
        }
    }
    return Result::kOk;
}

HResult AccessibilityServer::get_accSelection(Variant* selection)
{
    if (selection == nullptr)
        return Result::kInvalidArgument;
    *selection = Variant();
    return frame_ != nullptr ? Result::kOk : Result::kFail;
}

// Gives the word for what the control does, without doing it. Windows with no action get an empty
// text and kFalse.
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
    const Window* w = window_;
    if (As<Button>(w))
        *action = String("Press");
    else if (As<Slider>(w) || As<SliderGroupBase>(w) || As<Edit>(w))
        *action = String("Edit");
    else if (As<ComboBox>(w))
        *action = String("Expand");
    else
        return Result::kFalse;
    return Result::kOk;
}

HResult AccessibilityServer::accSelect(int32_t, const Variant& child)
{
    if (child.type != Variant::kI4)
        return Result::kInvalidArgument;
    return frame_ != nullptr ? Result::kOk : Result::kFail;
}

// The four outputs are checked before Route, so a forwarded call can write to them without looking
// again.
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
    return WriteLocation(ScreenRect(), left, top, width, height);
}

// Moving from sibling to sibling is not offered. The output is cleared so that no old value is
// taken for a target.
HResult AccessibilityServer::accNavigate(int32_t, const Variant&, Variant* end)
{
    if (end != nullptr)
        *end = Variant();
    return Result::kMemberNotFound;
}

// Looks one level down and returns the first child that covers the point, or this server itself. A
// point outside gives an empty result and kFalse.
HResult AccessibilityServer::accHitTest(int32_t x, int32_t y, Variant* child)
{
    if (child == nullptr)
        return Result::kInvalidArgument;
    *child = Variant();
    if (frame_ == nullptr)
        return Result::kFail;
    if (!Contains(ScreenRect(), x, y))
        return Result::kFalse;
    for (size_t i = 0; i < children_.size(); ++i) {
        AccessibilityServer* server = GetChildServer(i);
        int32_t l = 0, t = 0, w = 0, h = 0;
        // A child that cannot tell its place, such as a disconnected one, is skipped and does not
        // fail the whole test.
        if (server->accLocation(&l, &t, &w, &h, Variant::Self()) != Result::kOk)
            continue;
        // accLocation returns sizes, so the inclusive edges are restored: left 10 and width 10
        // give right 19.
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
    // Clicking is for buttons; the words that get_accDefaultAction gives for other controls only
    // describe them.
    auto* button = dynamic_cast<Button*>(window_);
    if (button == nullptr)
        return Result::kMemberNotFound;
    // A click the user could not make is refused.
    if (!button->IsEnabledUpTo(nullptr) || !IsVisibleToTheTop(*button))
        return Result::kFail;
    // Takes the button's own click path, so its handlers run before this call returns.
    button->PerformClick();
    return Result::kOk;
}

HResult AccessibilityServer::put_accName(const Variant&, const String&) { return Result::kNotImplemented; }

// Hands the text to SetValueFromText. Text that does not fit the control is reported as an invalid
// argument.
HResult AccessibilityServer::put_accValue(const Variant& child, const String& value)
{
    AccessibilityServer* target = nullptr;
    if (const HResult r = Route(child, target); r != Result::kOk)
        return r;
    if (target != this)
        return target->put_accValue(Variant::Self(), value);
    return SetValueFromText(window_, value) ? Result::kOk : Result::kInvalidArgument;
}

// List-like windows' entries.

std::optional<size_t> AccessibilityServerEntries::Entry(const Variant& child) const
{
    // Turns a 1-based child id into a 0-based row. With three rows, 1 gives 0 and 3 gives 2, while
    // 0, 4 and negative ids give nothing and are left to the base class.
    if (frame_ == nullptr || window_ == nullptr || child.type != Variant::kI4 || child.i4 < 1
        || static_cast<size_t>(child.i4) > EntryCount())
        return std::nullopt;
    return static_cast<size_t>(child.i4 - 1);
}

// Counts rows, not child servers, as the rows have no servers.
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
    // A row is no object of its own. Null with kFalse tells the client to go on asking this server
    // with the row's number.
    if (out != nullptr && Entry(child)) {
        *out = nullptr;
        return Result::kFalse;
    }
    return AccessibilityServer::get_accChild(child, out);
}

HResult AccessibilityServerEntries::get_accName(const Variant& child, String* name)
{
    // A null output is not handled here but falls through to the base class, which rejects it.
    if (const std::optional<size_t> entry = Entry(child); entry && name != nullptr) {
        *name = EntryLabel(*entry);
        return Result::kOk;
    }
    return AccessibilityServer::get_accName(child, name);
}

HResult AccessibilityServerEntries::get_accValue(const Variant& child, String* value)
{
    // A row's value is the same text as its name.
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
    // A row can always be selected, so that bit is set in any case and the selected bit is added
    // when it applies.
    if (const std::optional<size_t> entry = Entry(child); entry && state != nullptr) {
        *state = Variant::I4(State::kSelectable | (IsEntrySelected(*entry) ? State::kSelected : 0));
        return Result::kOk;
    }
    return AccessibilityServer::get_accState(child, state);
}

// Neither the list nor its rows have a shortcut: the text is empty and kFalse is returned.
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
    // A valid row is placed by its own rectangle. Other ids, the list itself included, go to the
    // base class.
    if (const std::optional<size_t> entry = Entry(child)) {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
            return Result::kInvalidArgument;
        // A row that has no rectangle on the screen at the moment exists but has no place, hence
        // kFail and not an invalid argument.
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
    // Rows take the place of child servers here, and the answer is a number: a hit on row 0 gives
    // 1. Over the list but beside the rows the list itself is returned.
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

// Returns 0 for a window that is not a list. Entry and the loops then let no index through, which
// is why the methods below use the list without testing it.
size_t AccessibilityServerListBox::EntryCount() const
{
    const auto* list = As<ListBox>(window_);
    return list != nullptr ? list->GetItemCount() : 0;
}

// The index must come from Entry or from a loop bounded by EntryCount.
String AccessibilityServerListBox::EntryLabel(size_t index) const { return As<ListBox>(window_)->GetItemText(index); }

bool AccessibilityServerListBox::IsEntrySelected(size_t index) const
{
    return As<ListBox>(window_)->IsItemSelected(index);
}

std::optional<Rect> AccessibilityServerListBox::EntryScreenRect(size_t index) const
{
    const ListBoxItem* item = As<ListBox>(window_)->GetItem(index);
    // A row hidden by itself or by a parent has no screen rectangle, so hit tests pass over it.
    if (item == nullptr || !IsVisibleToTheTop(*item))
        return std::nullopt;
    return AccessibleScreenRect(*item);
}

// The result can hold one row. No selection gives an empty answer with kOk, and a single row gives
// its 1-based number.
HResult AccessibilityServerListBox::get_accSelection(Variant* selection)
{
    if (selection == nullptr)
        return Result::kInvalidArgument;
    *selection = Variant();
    if (frame_ == nullptr || window_ == nullptr)
        return Result::kFail;
    std::optional<size_t> only;
    for (size_t i = 0; i < EntryCount(); ++i) {
        if (!IsEntrySelected(i))
            continue;
        // A second selected row cannot be expressed in the result, so the query is refused rather
        // than answered with half the truth.
        if (only)
            return Result::kMemberNotFound;
        only = i;
    }
    if (only)
        *selection = Variant::I4(static_cast<int32_t>(*only + 1));
    return Result::kOk;
}

// Shares the shortcut's answer, which is an empty text with kFalse for a live list.
HResult AccessibilityServerListBox::get_accDefaultAction(const Variant& child, String* action)
{
    return get_accKeyboardShortcut(child, action);
}

// There is no action to run on a list or its rows, whatever the id.
HResult AccessibilityServerListBox::accDoDefaultAction(const Variant& child)
{
    if (child.type != Variant::kI4)
        return Result::kInvalidArgument;
    return frame_ != nullptr ? Result::kMemberNotFound : Result::kFail;
}

// A closed popup, or one without a combo box, has no rows. Since the ids are checked against this
// count, the methods below can rely on the combo box being there.
size_t AccessibilityServerComboBoxPopup::EntryCount() const
{
    const auto* popup = As<ComboBoxPopup>(window_);
    return popup != nullptr && popup->IsOpen() && popup->GetComboBox() != nullptr
               ? popup->GetComboBox()->GetItemCount()
               : 0;
}

String AccessibilityServerComboBoxPopup::EntryLabel(size_t index) const
{
    return As<ComboBoxPopup>(window_)->GetComboBox()->GetItem(static_cast<unsigned>(index));
}

// Highlighted counts as selected. With nothing highlighted the optional is empty and equals no
// index.
bool AccessibilityServerComboBoxPopup::IsEntrySelected(size_t index) const
{
    return As<ComboBoxPopup>(window_)->GetHighlight() == std::optional<unsigned>(static_cast<unsigned>(index));
}

// The row's rectangle is relative to the popup: with the popup at left 300 and a row from 2 to 97,
// the row lies at 302 to 397 on the screen.
std::optional<Rect> AccessibilityServerComboBoxPopup::EntryScreenRect(size_t index) const
{
    const Rect popup = AccessibleScreenRect(*window_);
    const Rect row = As<ComboBoxPopup>(window_)->GetItemRect(static_cast<unsigned>(index));
    return Rect {popup.left + row.left, popup.left + row.right, popup.top + row.top, popup.top + row.bottom};
}

// Asked for itself, the popup gives the label of the highlighted row. Row numbers and other ids go
// on to the base class.
HResult AccessibilityServerComboBoxPopup::get_accValue(const Variant& child, String* value)
{
    if (value != nullptr && child.type == Variant::kI4 && child.i4 == ChildId::kSelf && frame_ != nullptr
        && window_ != nullptr) {
        const std::optional<unsigned> highlight = As<ComboBoxPopup>(window_)->GetHighlight();
        // A highlight past the last row, or any highlight while the popup is closed and its count
        // is 0, is treated as none.
        if (!highlight || *highlight >= EntryCount()) {
            *value = String();
            return Result::kFalse;
        }
        *value = EntryLabel(*highlight);
        return Result::kOk;
    }
    return AccessibilityServerEntries::get_accValue(child, value);
}

// One row at most can be highlighted, so there is no case of several as in a list box. Row 0 is
// returned as 1.
HResult AccessibilityServerComboBoxPopup::get_accSelection(Variant* selection)
{
    if (selection == nullptr)
        return Result::kInvalidArgument;
    *selection = Variant();
    if (frame_ == nullptr || window_ == nullptr)
        return Result::kFail;
    const std::optional<unsigned> highlight = As<ComboBoxPopup>(window_)->GetHighlight();
    if (highlight && *highlight < EntryCount())
        *selection = Variant::I4(static_cast<int32_t>(*highlight + 1));
    return Result::kOk;
}

// The popup and its rows share one action, so the id is checked for its type and not for its
// range.
HResult AccessibilityServerComboBoxPopup::get_accDefaultAction(const Variant& child, String* action)
{
    if (action == nullptr || child.type != Variant::kI4)
        return Result::kInvalidArgument;
    if (frame_ == nullptr)
        return Result::kFail;
    *action = String("Select");
    return Result::kOk;
}

// Chooses the row with the given number or, when asked for the popup itself, the highlighted row,
// and then closes the popup.
HResult AccessibilityServerComboBoxPopup::accDoDefaultAction(const Variant& child)
{
    if (child.type != Variant::kI4)
        return Result::kInvalidArgument;
    if (frame_ == nullptr || window_ == nullptr)
        return Result::kFail;
    auto* popup = dynamic_cast<ComboBoxPopup*>(window_);
    std::optional<size_t> index = Entry(child);
    if (child.i4 == ChildId::kSelf) {
        if (const std::optional<unsigned> highlight = popup->GetHighlight(); highlight && *highlight < EntryCount())
            index = *highlight;
    }
    // Nothing highlighted leaves nothing to choose, which is no error. An id that is no row may
    // still belong to a server, so the base class looks it up.
    if (!index)
        return child.i4 == ChildId::kSelf ? Result::kFalse : AccessibilityServer::accDoDefaultAction(child);
    // Chosen before closing: the index was checked against an open popup, and a closed one has no
    // rows.
    popup->ChooseIndex(static_cast<unsigned>(*index));
    popup->Close();
    return Result::kOk;
}

// The root.

AccessibilityServerRootImpl::AccessibilityServerRootImpl(Frame* frame)
    : AccessibilityServer(nullptr, frame, nullptr, nullptr)
{
}

AccessibilityServerRootImpl::~AccessibilityServerRootImpl() = default;

// Gives a window the same id for as long as it is known, creating one on first use. Events can
// thus name a window that has no server yet.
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

// The root's table of ids finds a server at any depth. The id for "self" is not in it, because its
// meaning depends on the server asked.
AccessibilityServer* AccessibilityServerRootImpl::FindById(const Variant& id) const
{
    if (id.type != Variant::kI4 || id.i4 == ChildId::kSelf)
        return nullptr;
    const auto found = byId_.find(id.i4);
    return found != byId_.end() ? found->second : nullptr;
}

// Appends to a bounded log. The oldest record is dropped once the log exceeds kEventLogSize, so it
// holds the latest events.
void AccessibilityServerRootImpl::RaiseEvent(uint32_t event, int32_t childId)
{
    const NativeWindow window = frame_ != nullptr ? frame_->GetNativeWindow() : 0;
    events_.push_back({event, window, Event::kClientObject, childId});
    if (events_.size() > kEventLogSize)
        events_.pop_front();
}

// Enters the server under its window and under its id. The table stores plain pointers, so
// Unregister has to run before the server goes.
void AccessibilityServerRootImpl::Register(AccessibilityServer& server)
{
    servers_[server.window_] = &server;
    byId_[ChildIdOf(server.window_)] = &server;
}

void AccessibilityServerRootImpl::Unregister(AccessibilityServer& server)
{
    const auto found = servers_.find(server.window_);
    // The entry is removed only if it still points to this server; one registered later for the
    // same window stays.
    if (found != servers_.end() && found->second == &server) {
        servers_.erase(found);
        // The id itself stays in ids_, so a server built again for the same window is known to
        // clients by the same number.
        const auto id = ids_.find(server.window_);
        if (id != ids_.end())
            byId_.erase(id->second);
    }
}

// Asks for a rebuild later through a posted message, so that a burst of new windows leads to one
// Sync.
void AccessibilityServerRootImpl::RequestSync(Window* window)
{
    // The window is still being constructed: its class cannot be asked yet, so any window asks.
    if (window == nullptr || frame_ == nullptr || frame_->GetNativeWindow() == 0)
        return;
    PlatformSupportFactory& platform = PlatformSupportFactory::Instance();
    const uint32_t now = platform.GetTickCount();
    // A request on its way holds back others for kSyncInterval. After that one is posted again, so
    // a message that got lost does not block syncing for good. The unsigned difference survives
    // the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32.
    if (syncPending_ && now - syncPostedAt_ < kSyncInterval)
        return;
    syncPostedAt_ = now;
    syncPending_ = true;
    platform.PostMessage(frame_->GetNativeWindow(), frame_->GetHostWindow(), Messages::CanvasSyncAccessibilityTree(),
                         0, 0);
}

// The server is disconnected but stays in its parent's list, with a null window, until the next
// prune takes it out.
void AccessibilityServerRootImpl::RemoveWindow(Window* window)
{
    // Goes first, because Unregister needs the id to clear the second table.
    if (AccessibilityServer* server = FindServer(window))
        server->Disconnect();
    // A later window at the same address gets an id of its own.
    ids_.erase(window);
}

void AccessibilityServerRootImpl::NotifyFocus(Window* window)
{
    if (frame_ == nullptr || window == nullptr)
        return;
    // A slider's focus is announced for its parent, in step with AccessibleFocusWindow, so the
    // event and a later query agree.
    Window* standing = window;
    if (As<Slider>(window) && window->GetParent() != nullptr)
        standing = window->GetParent();
    RaiseEvent(Event::kObjectFocus, ChildIdOf(standing));
}

void AccessibilityServerRootImpl::Sync()
{
    // Cleared before the work, so that a window created during the build can post a new request.
    syncPending_ = false;
    if (frame_ == nullptr)
        return;
    // Keeps the root alive to the end, even if a client lets go of the last reference meanwhile.
    const AccessibleRef hold(this);
    // Building adds servers for plain containers as well, since their children are not known yet.
    // Pruning then removes those that turned out to lead to no control.
    BuildTree();
    PruneTree();
}

void AccessibilityServerRootImpl::Shutdown()
{
    const AccessibleRef hold(this);
    // The tables are needed while the servers unregister themselves, so they are emptied
    // afterwards.
    Disconnect();
    servers_.clear();
    byId_.clear();
    ids_.clear();
}

// Returns the server already there or makes one. Reusing it matters: a client's object stays the
// same from one Sync to the next.
AccessibilityServer* AccessibilityServerRootImpl::EnsureChild(AccessibilityServer& parent, Window* window)
{
    for (size_t i = 0; i < parent.children_.size(); ++i) {
        AccessibilityServer* child = parent.GetChildServer(i);
        if (child->window_ == window)
            return child;
    }
    AccessibilityServer* server = nullptr;
    // The class is chosen by the kind of window, once and for good. The two list-like kinds get
    // servers that answer for rows.
    if (As<ListBox>(window))
        server = new AccessibilityServerListBox(this, frame_, window, &parent);
    else if (As<ComboBoxPopup>(window))
        server = new AccessibilityServerComboBoxPopup(this, frame_, window, &parent);
    else
        server = new AccessibilityServer(this, frame_, window, &parent);
    // The parent's list takes its reference before anything else uses the new server. New children
    // go to the end, so the order is that of discovery.
    parent.AppendChild(server);
    Register(*server);
    server->ConnectChangeSignal();
    return server;
}

void AccessibilityServerRootImpl::AddWindowServers(AccessibilityServer& server, Window* window)
{
    // A control is a leaf: the parts inside it, such as the slider in a group, get no servers of
    // their own.
    if (IsAccessibleControl(window))
        return;
    // Copies: a server's construction runs no window code, but the list may change between builds.
    const std::vector<Window*> children = window->GetChildren();
    for (Window* child : children)
        AddWindowServers(*EnsureChild(server, child), child);
}

// Walks down from the frame's top-level windows. It only adds servers and never removes any.
void AccessibilityServerRootImpl::BuildTree()
{
    if (frame_ == nullptr)
        return;
    const std::vector<Window*> topLevel = frame_->GetTopLevelWindows();
    for (Window* window : topLevel)
        AddWindowServers(*EnsureChild(*this, window), window);
}

// Works from the bottom up: the children are pruned first, so a container whose last child has
// just gone is empty by the time it is judged. True tells the caller to remove this server.
bool AccessibilityServerRootImpl::Prune(AccessibilityServer& server)
{
    size_t i = 0;
    while (i < server.children_.size()) {
        AccessibilityServer* child = server.GetChildServer(i);
        if (Prune(*child)) {
            // Taking the child off the list may drop its last reference, and Disconnect still has
            // to run on it.
            const AccessibleRef hold(child);
            server.RemoveChildAt(i);
            child->Disconnect();
        } else {
            // The index moves on just when the child stays. After a removal the next child has
            // slid into the same place.
            ++i;
        }
    }
    // A server whose window is gone counts as no control, so it goes as well once its children
    // have.
    return server.children_.empty() && !IsAccessibleControl(server.window_);
}

// The result for the root is ignored: the root stays even without children.
void AccessibilityServerRootImpl::PruneTree() { Prune(*this); }

Rect AccessibilityServerRootImpl::ScreenRect() const
{
    if (frame_ == nullptr)
        return {0, -1, 0, -1};
    // The root covers the whole frame. A frame at x 100 with a width of 800 runs from 100 to 899,
    // with inclusive edges.
    const Point origin = frame_->GetScreenOrigin();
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
    // The root itself is called by the host window's title, as it has no window to take a name
    // from. Other ids take the usual way.
    if (name != nullptr && child.type == Variant::kI4 && child.i4 == ChildId::kSelf && frame_ != nullptr) {
        const HostWindow* host = frame_->GetHostWindow();
        *name = host != nullptr ? host->GetTitle() : String("");
        return Result::kOk;
    }
    return AccessibilityServer::get_accName(child, name);
}

HResult AccessibilityServerRootImpl::get_accFocus(Variant* focus)
{
    if (focus == nullptr)
        return Result::kInvalidArgument;
    *focus = Variant();
    return frame_ != nullptr ? Result::kOk : Result::kFail;
}

// The first reference is taken before Sync. The hold inside Sync is then never the last one, and
// releasing it does not delete the root. The caller receives a tree that is already filled.
AccessibleRef CreateAccessibilityRoot(Frame* frame)
{
    AccessibleRef root(new AccessibilityServerRootImpl(frame));
    static_cast<AccessibilityServerRootImpl*>(root.Get())->Sync();
    return root;
}

} // namespace UI::Native
