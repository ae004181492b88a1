#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <functional>
#include <map>
#include <typeindex>
#include <vector>

namespace UI {
class Frame;
class Window;
} // namespace UI

// Creates windows by the type names layout files use, and tells under which name a window's
// class is registered. A name and a class are each registered once; the first registration
// stays. One per canvas; UI thread only.
class WindowFactory {
public:
    using Creator = std::function<UI::Window*(UI::Frame* frame, UI::Window* parent, const String& name)>;

    bool Register(const String& typeName, Creator creator, std::type_index classType);
    // Registers T with a creator that calls its (frame, parent, name) constructor.
    template <typename T> bool Register(const String& typeName)
    {
        return Register(
            typeName,
            [](UI::Frame* frame, UI::Window* parent, const String& name) -> UI::Window* {
                return new T(frame, parent, name);
            },
            std::type_index(typeid(T)));
    }
    bool IsRegistered(const String& typeName) const { return creators_.count(typeName) != 0; }
    // Every registered name, in the order of registration.
    const std::vector<String>& GetTypeNames() const { return order_; }

    // Null for an unknown name or when the creator gives nothing. A created window is marked
    // design-created with layout mode 0.
    UI::Window* Create(const String& typeName, UI::Frame* frame, UI::Window* parent, const String& name) const;

    // The name of the window's most-derived class; a class derived from a registered one is not registered.
    checked_value<String> GetTypeName(const UI::Window* window) const;

private:
    std::map<String, Creator> creators_;
    std::vector<String> order_;
    std::map<std::type_index, String> typeNames_;
};
