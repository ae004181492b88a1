#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/DragDrop.h"

#include <cstdint>
#include <utility>

namespace UI::Native {

// The accessibility interface of the toolkit's widgets, in process: the operations, result codes,
// roles, states and child ids of the desktop accessibility standard, with a small variant of our
// own. Clients are the frame, tests and tools in this process. UI thread only.

// The result codes drag and drop uses too.
using HResult = HRESULT;
namespace Result {
inline constexpr HResult kOk = Ole::S_OK;
inline constexpr HResult kFalse = Ole::S_FALSE;
inline constexpr HResult kNotImplemented = Ole::E_NOTIMPL;
inline constexpr HResult kNoInterface = Ole::E_NOINTERFACE;
inline constexpr HResult kFail = Ole::E_FAIL;
inline constexpr HResult kInvalidArgument = Ole::E_INVALIDARG;
inline constexpr HResult kMemberNotFound = static_cast<HResult>(0x80020003u); // DISP_E_MEMBERNOTFOUND
} // namespace Result

namespace Role {
inline constexpr int32_t kClient = 10;
inline constexpr int32_t kDocument = 15;
inline constexpr int32_t kList = 33;
inline constexpr int32_t kListItem = 34;
inline constexpr int32_t kStaticText = 41;
inline constexpr int32_t kText = 42;
inline constexpr int32_t kPushButton = 43;
inline constexpr int32_t kCheckButton = 44;
inline constexpr int32_t kComboBox = 46;
inline constexpr int32_t kSlider = 51;
} // namespace Role

namespace State {
inline constexpr int32_t kSelected = 0x2;
inline constexpr int32_t kFocused = 0x4;
inline constexpr int32_t kPressed = 0x8;
inline constexpr int32_t kChecked = 0x10;
inline constexpr int32_t kReadOnly = 0x40;
inline constexpr int32_t kInvisible = 0x8000;
inline constexpr int32_t kFocusable = 0x100000;
inline constexpr int32_t kSelectable = 0x200000;
} // namespace State

namespace ChildId {
inline constexpr int32_t kSelf = 0;
inline constexpr int32_t kDescription = -13; // name query: the accessible description text
inline constexpr int32_t kMinimum = -14;     // value query
inline constexpr int32_t kMaximum = -15;     // value query
inline constexpr int32_t kValueText = -16;   // name query: the accessible value text
} // namespace ChildId

namespace Event {
inline constexpr uint32_t kObjectFocus = 0x8005;
inline constexpr uint32_t kObjectValueChange = 0x800E;
inline constexpr int32_t kClientObject = -4;
} // namespace Event

enum class AccessibleInterface { kUnknown, kDispatch, kAccessible, kOther };

class Accessible;

// One counted reference: adds one when made from a pointer or copied, releases when dropped.
class AccessibleRef {
public:
    AccessibleRef() = default;
    explicit AccessibleRef(Accessible* object);
    AccessibleRef(const AccessibleRef& other) : AccessibleRef(other.object_) {}
    AccessibleRef(AccessibleRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    AccessibleRef& operator=(AccessibleRef other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~AccessibleRef();
    // Takes over a reference the caller already holds.
    static AccessibleRef Adopt(Accessible* object);

    Accessible* Get() const { return object_; }
    Accessible* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void Reset() { *this = AccessibleRef(); }

private:
    Accessible* object_ = nullptr;
};

struct Variant {
    enum Type { kEmpty, kI4, kDispatch };
    Type type = kEmpty;
    int32_t i4 = 0;
    AccessibleRef dispatch;

    static Variant I4(int32_t value)
    {
        Variant v;
        v.type = kI4;
        v.i4 = value;
        return v;
    }
    static Variant Self() { return I4(ChildId::kSelf); }
    static Variant Object(Accessible* object)
    {
        Variant v;
        v.type = kDispatch;
        v.dispatch = AccessibleRef(object);
        return v;
    }
};

// The interface every accessible object answers, in the standard's order. Strings out are null
// Strings where the standard gives a null text; objects out carry a reference the caller releases.
class Accessible {
public:
    virtual HResult QueryInterface(AccessibleInterface interface, Accessible** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    virtual HResult GetTypeInfoCount(unsigned* count) = 0;
    virtual HResult GetTypeInfo(unsigned index, void** info) = 0;
    virtual HResult GetIDsOfNames() = 0;
    virtual HResult Invoke() = 0;

    virtual HResult get_accParent(Accessible** parent) = 0;
    virtual HResult get_accChildCount(int32_t* count) = 0;
    virtual HResult get_accChild(const Variant& child, Accessible** out) = 0;
    virtual HResult get_accName(const Variant& child, String* name) = 0;
    virtual HResult get_accValue(const Variant& child, String* value) = 0;
    virtual HResult get_accDescription(const Variant& child, String* description) = 0;
    virtual HResult get_accRole(const Variant& child, Variant* role) = 0;
    virtual HResult get_accState(const Variant& child, Variant* state) = 0;
    virtual HResult get_accHelp(const Variant& child, String* help) = 0;
    virtual HResult get_accHelpTopic(String* file, const Variant& child, int32_t* topic) = 0;
    virtual HResult get_accKeyboardShortcut(const Variant& child, String* shortcut) = 0;
    virtual HResult get_accFocus(Variant* focus) = 0;
    virtual HResult get_accSelection(Variant* selection) = 0;
    virtual HResult get_accDefaultAction(const Variant& child, String* action) = 0;
    virtual HResult accSelect(int32_t flags, const Variant& child) = 0;
    virtual HResult accLocation(int32_t* left, int32_t* top, int32_t* width, int32_t* height, const Variant& child) = 0;
    virtual HResult accNavigate(int32_t direction, const Variant& start, Variant* end) = 0;
    virtual HResult accHitTest(int32_t x, int32_t y, Variant* child) = 0;
    virtual HResult accDoDefaultAction(const Variant& child) = 0;
    virtual HResult put_accName(const Variant& child, const String& name) = 0;
    virtual HResult put_accValue(const Variant& child, const String& value) = 0;

protected:
    virtual ~Accessible() = default;
};

inline AccessibleRef::AccessibleRef(Accessible* object) : object_(object)
{
    if (object_ != nullptr)
        object_->AddRef();
}

inline AccessibleRef::~AccessibleRef()
{
    if (object_ != nullptr)
        object_->Release();
}

inline AccessibleRef AccessibleRef::Adopt(Accessible* object)
{
    AccessibleRef ref;
    ref.object_ = object;
    return ref;
}

} // namespace UI::Native
