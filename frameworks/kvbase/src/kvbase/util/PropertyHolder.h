#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <boost/signals2/signal.hpp>

#include <any>
#include <map>
#include <memory>
#include <utility>

namespace Util {

class PropertyHolder;

// One property: its type name, the value its owner uses and the value layouts and the property
// editor read and write. The two move together until code sets the value directly.
struct PropertyEntry {
    using Notification = boost::signals2::signal<void()>;

    checked_value<String> TypeName;          // selects the text conversion; never changes
    std::any Value;                          // what the owner reads
    std::any StoredValue;                    // what a layout or the editor last gave
    bool FollowsStored = true;               // cleared for good by the first SetProperty
    bool InLayout = false;                   // set for good by the first successful read from text
    checked_value<String> KeyPathTargetType; // a key-path property: the type its path must reach
    std::shared_ptr<Notification> Changed = std::make_shared<Notification>(); // raised when Value is replaced
};

// What AddProperty answers: the holder and the name of the new entry, or empty when the name was taken.
class PropertyHandle {
public:
    PropertyHandle() = default;
    PropertyHandle(PropertyHolder* holder, String name) : holder_(holder), name_(std::move(name)) {}

    explicit operator bool() const { return holder_ != nullptr; }
    PropertyHolder* GetHolder() const { return holder_; }
    const String& GetName() const { return name_; }

private:
    PropertyHolder* holder_ = nullptr;
    String name_;
};

// Named, typed, observable values of the object it belongs to: the design properties of a window
// and the attributes of an element parameter. A holder only grows. Every setter refuses a value
// whose type differs from the one it replaces, so a property with an empty value cannot be set.
// Not synchronised: one thread at a time (a window's holder: the UI thread).
class PropertyHolder {
public:
    using Slot = PropertyEntry::Notification::slot_type;
    using Entries = std::map<String, PropertyEntry>;

    PropertyHolder() = default;
    PropertyHolder(const PropertyHolder&) = delete;
    PropertyHolder& operator=(const PropertyHolder&) = delete;
    virtual ~PropertyHolder() = default;

    // Creates the property with both values set to initialValue; a taken name changes nothing
    // and gives an empty handle.
    template <typename T> PropertyHandle AddProperty(const String& name, const String& typeName, const T& initialValue)
    {
        return AddPropertyValue(name, typeName, std::any(initialValue));
    }
    PropertyHandle AddPropertyValue(const String& name, const String& typeName, std::any initialValue);

    // A copy of the current value when the property exists and holds exactly a T.
    template <typename T> checked_value<T> GetProperty(const String& name) const
    {
        const PropertyEntry* entry = Find(name);
        if (entry == nullptr)
            return {};
        const T* value = std::any_cast<T>(&entry->Value);
        if (value == nullptr)
            return {};
        return *value;
    }

    // Replaces the current value and raises Changed. The property stops following its stored
    // value even when the type does not match and the call answers false.
    template <typename T> bool SetProperty(const String& name, const T& value)
    {
        return SetPropertyValue(name, std::any(value));
    }
    bool SetPropertyValue(const String& name, std::any value);

    // Replaces the stored value, and the current one while the property follows it.
    bool SetStoredValue(const String& name, std::any value);
    bool SetIntProperty(const String& name, int value) { return SetStoredValue(name, std::any(value)); }

    // The name and a copy of the entry (sharing its Changed); an empty name and a fresh entry
    // without values when the name is absent.
    std::pair<String, PropertyEntry> GetPropertyEntry(const String& name) const;

    // Sets InLayout on an existing property; the text reader calls it after a successful read.
    void MarkInLayout(const String& name);
    // Records once, on an existing property, the type its key path must resolve to: true when it
    // recorded the type now.
    bool SetKeyPathTargetType(const String& name, const String& typeName);

    // Connects the handler to the property's Changed. An absent name gets a notification that
    // never fires, also when a property of that name is added later. Slots bound with
    // boost::bind over a Trackable owner end when the owner dies.
    boost::signals2::connection ConnectChanged(const String& name, const Slot& handler);

    bool HasProperty(const String& name) const { return Find(name) != nullptr; }
    // In byte order of the names.
    const Entries& GetProperties() const { return properties_; }

private:
    const PropertyEntry* Find(const String& name) const;
    PropertyEntry* Find(const String& name);

    Entries properties_;
    PropertyEntry::Notification spare_;
};

} // namespace Util
